// Opening a web address in the user's browser: the address goes to
// xdg-open as its one argument, never through a shell, and only http://
// and https:// addresses are handed over.
#pragma once

namespace host {

class Shell {
public:
    // Starts a program with one argument; answers whether it started.
    using Launcher = bool (*)(const char* program, const char* argument);

    // An http:// or https:// address (scheme in any case) without control
    // characters.
    static bool isWebAddress(const char* address);
    // Hands a web address to xdg-open; false when the address is refused or
    // the opener could not be started.
    static bool openWebAddress(const char* address);
    // Replaces the launcher (null restores posix_spawnp), so that tests can
    // see what would be started without starting anything.
    static void setLauncher(Launcher launcher);
};

} // namespace host
