// The desktop format through SDL. When no one has started SDL's video yet the
// query starts it for the moment and stops it again (SDL counts the starts).
#include "host/Screen.h"

#include <SDL.h>

#include <atomic>

namespace host {

namespace {

std::atomic<int> overriddenDepth { 0 };

} // namespace

void Screen::overrideDepth(int depth)
{
    overriddenDepth.store(depth);
}

int Screen::depth()
{
    if (int forced = overriddenDepth.load())
        return forced;
    bool started = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!started && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return kDefaultDepth;
    int depth = kDefaultDepth;
    SDL_DisplayMode mode;
    if (SDL_GetNumVideoDisplays() > 0 && SDL_GetDesktopDisplayMode(0, &mode) == 0 && SDL_BYTESPERPIXEL(mode.format) > 0)
        depth = SDL_BYTESPERPIXEL(mode.format) * 8;
    if (!started)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return depth;
}

} // namespace host
