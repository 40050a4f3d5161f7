// Message boxes: "title: text" on standard error always, and with a screen
// SDL's message box, shown by the window thread. A quit request (SIGINT,
// SIGTERM) while a box is up takes the box down, so the program can end.
#include "host/DisplayTable.h"

#include "host/CodePage.h"

#include <SDL.h>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <string>

namespace host {

using namespace display;

namespace {

// How often a quit request is looked for while a box is up.
constexpr int kQuitPollMs = 50;

// Set by a SIGINT or SIGTERM that arrives while a box is up.
volatile sig_atomic_t quitDuringBox = 0;
struct sigaction previousInterrupt;
struct sigaction previousTerminate;

bool handsOn(const struct sigaction& previous);

// Notes the request, then hands the signal on to SDL, which turns it into
// the quit request the event loop sees once the box is down.
void onQuitSignal(int signalNumber)
{
    quitDuringBox = 1;
    const struct sigaction& previous = signalNumber == SIGINT ? previousInterrupt : previousTerminate;
    if (handsOn(previous))
        previous.sa_handler(signalNumber);
}

std::string linkTarget(const std::string& path)
{
    char buffer[4096];
    ssize_t length = readlink(path.c_str(), buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

// The parent process id in /proc/<pid>/stat (the field after the command,
// which is in parentheses and may hold anything).
pid_t parentOf(const std::string& pid)
{
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return 0;
    size_t close = line.rfind(')');
    if (close == std::string::npos || close + 4 > line.size())
        return 0;
    return static_cast<pid_t>(std::atol(line.c_str() + close + 4));
}

// SDL shows its X11 box from a forked copy of the program, which waits for
// its OK whatever signals the program gets. Those copies (our children
// running our own executable, unlike a program the shell started) are ended.
void endBoxProcesses()
{
    const pid_t self = getpid();
    const std::string program = linkTarget("/proc/self/exe");
    DIR* processes = opendir("/proc");
    if (!processes)
        return;
    while (dirent* entry = readdir(processes)) {
        std::string pid = entry->d_name;
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        if (parentOf(pid) != self || linkTarget("/proc/" + pid + "/exe") != program)
            continue;
        kill(static_cast<pid_t>(std::atol(pid.c_str())), SIGKILL);
    }
    closedir(processes);
}

bool handsOn(const struct sigaction& previous)
{
    return previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler;
}

// The window over which a box stands: a full-screen window of ours, which
// would otherwise cover it. Null (no owner) otherwise.
SDL_Window* boxOwner()
{
    std::lock_guard<std::mutex> guard(state().lock);
    for (auto& [id, window] : state().windows)
        if (window->sdlWindow && window->fullScreen && !window->destroying)
            return window->sdlWindow;
    return nullptr;
}

// Window thread. A watcher takes the box down when a quit request arrives;
// the request itself stays with SDL, so the event loop leaves through the
// program's own exit once the box is gone.
void showBox(const std::string& title, const std::string& text)
{
    State& s = state();
    s.boxesShown.fetch_add(1);
    s.boxTookFocus.store(true);
    struct sigaction watching {};
    watching.sa_handler = onQuitSignal;
    sigemptyset(&watching.sa_mask);
    quitDuringBox = 0;
    sigaction(SIGINT, &watching, &previousInterrupt);
    sigaction(SIGTERM, &watching, &previousTerminate);
    std::atomic<bool> shown { true };
    std::thread watcher([&shown] {
        while (shown.load()) {
            if (quitDuringBox)
                endBoxProcesses();
            SDL_Delay(kQuitPollMs);
        }
    });
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), boxOwner());
    shown.store(false);
    watcher.join();
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
    // Without SDL's own handlers nobody else makes the request.
    if (quitDuringBox && !handsOn(previousTerminate)) {
        SDL_Event quit {};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    s.boxesShown.fetch_sub(1);
}

} // namespace

void Display::messageBox(const char* title, const char* text)
{
    std::string utf8Title = CodePage::toUtf8(title ? title : "");
    std::string utf8Text = CodePage::toUtf8(text ? text : "");
    std::fprintf(stderr, "%s: %s\n", utf8Title.c_str(), utf8Text.c_str());
    std::fflush(stderr);
    if (!hasScreen())
        return;
    onWindowThread([utf8Title, utf8Text] { showBox(utf8Title, utf8Text); });
}

bool Display::isMessageBoxShown()
{
    return state().boxesShown.load() > 0;
}

} // namespace host
