// What SDL does not tell about a window on X11: whether a window manager
// runs, and the full-screen state it gave the window; and, with no window
// manager to do it, a full-screen window moved and sized over the desktop
// by hand. Other video drivers answer as if a window manager did the work.
#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace host::display {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

struct XWindow {
    ::Display* display { nullptr };
    ::Window window { 0 };
};

XWindow xWindowOf(SDL_Window* sdlWindow)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdlWindow || !SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11)
        return {};
    return { info.info.x11.display, info.info.x11.window };
}

// The atoms of a list property of the window (empty when it has none).
template<typename Visit>
void forEachAtom(const XWindow& x, ::Window window, const char* property, Atom type, Visit visit)
{
    Atom name = XInternAtom(x.display, property, True);
    if (name == 0)
        return;
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    constexpr long kLongest = 64;
    if (XGetWindowProperty(x.display, window, name, 0, kLongest, False, type, &actualType, &format, &count, &remaining, &data)
            != Success
        || !data)
        return;
    if (actualType == type && format == 32)
        for (unsigned long i = 0; i < count; ++i)
            visit(reinterpret_cast<unsigned long*>(data)[i]);
    XFree(data);
}

// A window manager names its check window on the root window (EWMH).
bool checkWindowNamed(const XWindow& x)
{
    bool found = false;
    forEachAtom(x, DefaultRootWindow(x.display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW,
        [&found](unsigned long window) { found = found || window != 0; });
    return found;
}

} // namespace

bool windowManagerRuns(SDL_Window* sdlWindow)
{
    XWindow x = xWindowOf(sdlWindow);
    if (!x.display)
        return true;
    return checkWindowNamed(x);
}

bool screenHasWindowManager()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_strcmp(driver, "x11") != 0)
        return false;
    XWindow x;
    x.display = XOpenDisplay(nullptr);
    if (!x.display)
        return false;
    bool found = checkWindowNamed(x);
    XCloseDisplay(x.display);
    return found;
}

void coverDesktop(SDL_Window* sdlWindow, int x, int y, int width, int height)
{
    XWindow xw = xWindowOf(sdlWindow);
    if (!xw.display || width <= 0 || height <= 0)
        return;
    XMoveResizeWindow(xw.display, xw.window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XRaiseWindow(xw.display, xw.window);
    XFlush(xw.display);
}

int windowManagerFullScreen(SDL_Window* sdlWindow)
{
    XWindow x = xWindowOf(sdlWindow);
    if (!x.display)
        return -1;
    Atom fullScreen = XInternAtom(x.display, "_NET_WM_STATE_FULLSCREEN", True);
    if (fullScreen == 0)
        return 0;
    bool on = false;
    forEachAtom(x, x.window, "_NET_WM_STATE", XA_ATOM, [&](unsigned long atom) { on = on || atom == fullScreen; });
    return on ? 1 : 0;
}

#else

bool windowManagerRuns(SDL_Window*)
{
    return true;
}

bool screenHasWindowManager()
{
    return false;
}

void coverDesktop(SDL_Window*, int, int, int, int)
{
}

int windowManagerFullScreen(SDL_Window*)
{
    return -1;
}

#endif

} // namespace host::display
