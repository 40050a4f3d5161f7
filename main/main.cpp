// The program entry: opens the resource archive, creates the main frame and
// runs the window thread's event loop until the quit request.
#include "engine/User.h"
#include "game/ClassRecords.h"
#include "game/MyFrame.h"
#include "host/Display.h"
#include "lang/Exception.h"
#include "lang/ResourceFile.h"
#include "platform/Rectangle.h"

int main()
{
    linkClassRecords();
    if (!host::Display::init()) {
        host::Display::messageBox("Quillmoor Error", "No display is available.");
        return 1;
    }
    try {
        lang::ResourceFile::addResourceFile(lang::String("TavriKestrune.bin"));
    } catch (lang::Exception* e) {
        // Without its archive the game has nothing to show: say so and stop.
        host::Display::messageBox("Error", e->toString().c_str());
        e->release();
        host::Display::shutdown();
        return 1;
    }
    // The game name names the settings key; a damaged one would silently open
    // another key, as if the player's progress were lost.
    if (!User::isValidGameName(lang::String::loadText(lang::String("GAMENAME")))) {
        host::Display::messageBox("Error", "The game data could not be loaded: GAMENAME");
        lang::ResourceFile::closeResourceFiles();
        host::Display::shutdown();
        return 1;
    }

    auto* frame = new MyFrame;
    lang::Rectangle bounds(0, 0, MyFrame::kClientWidth, MyFrame::kClientHeight);
    if (frame->create(nullptr, &bounds))
        host::Display::run();
    frame->release();

    lang::ResourceFile::closeResourceFiles();
    host::Display::shutdown();
    return 0;
}
