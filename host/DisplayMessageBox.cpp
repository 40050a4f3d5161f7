// Message boxes: "title: text" on standard error always, and with a screen
// SDL's message box, shown by the window thread.
#include "host/DisplayTable.h"

#include "host/CodePage.h"

#include <SDL.h>

#include <cstdio>
#include <string>

namespace host {

using namespace display;

void Display::messageBox(const char* title, const char* text)
{
    std::string utf8Title = CodePage::toUtf8(title ? title : "");
    std::string utf8Text = CodePage::toUtf8(text ? text : "");
    std::fprintf(stderr, "%s: %s\n", utf8Title.c_str(), utf8Text.c_str());
    std::fflush(stderr);
    if (!hasScreen())
        return;
    onWindowThread([utf8Title, utf8Text] {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, utf8Title.c_str(), utf8Text.c_str(), nullptr);
    });
}

} // namespace host
