// Shell on Linux: posix_spawnp of xdg-open with the address as argv[1]. The
// child is reaped on a detached thread, so the caller never waits for the
// browser and no zombie stays behind.
#include "host/Shell.h"

#include <atomic>
#include <cstring>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace host {

namespace {

constexpr const char* kOpener = "xdg-open";

bool spawnDetached(const char* program, const char* argument)
{
    pid_t child = 0;
    char* argv[] = { const_cast<char*>(program), const_cast<char*>(argument), nullptr };
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0)
        return false;
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
    return true;
}

std::atomic<Shell::Launcher> launcher { &spawnDetached };

bool hasPrefix(const char* text, const char* prefix)
{
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

} // namespace

bool Shell::isWebAddress(const char* address)
{
    if (!address)
        return false;
    const char* rest = nullptr;
    if (hasPrefix(address, "http://"))
        rest = address + std::strlen("http://");
    else if (hasPrefix(address, "https://"))
        rest = address + std::strlen("https://");
    if (!rest || *rest == '\0')
        return false;
    for (const char* c = address; *c; ++c) {
        unsigned char byte = static_cast<unsigned char>(*c);
        if (byte < 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

bool Shell::openWebAddress(const char* address)
{
    if (!isWebAddress(address))
        return false;
    return launcher.load()(kOpener, address);
}

void Shell::setLauncher(Launcher replacement)
{
    launcher.store(replacement ? replacement : &spawnDetached);
}

} // namespace host
