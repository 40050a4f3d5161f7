// Presenting: the pixel buffer the layers above draw into, and how the
// boxes presented from it reach the screen in one coalesced request: at 1:1
// through the window surface when windowed, through a renderer and one
// streaming texture when full screen scales the picture; full screen itself.
#include "host/DisplayTable.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace host {

namespace {

using namespace display;

// More boxes than this waiting for one present are merged into their bounds.
constexpr size_t kMaxPresentBoxes = 32;

// Copies a box of rows between two 32-bit pictures of the same layout.
void copyRows(uint32_t* target, int targetStride, const uint32_t* source, int sourceStride, const Box& box)
{
    for (int row = box.y; row < box.y + box.height; ++row)
        std::memcpy(target + static_cast<size_t>(row) * targetStride + box.x,
            source + static_cast<size_t>(row) * sourceStride + box.x, static_cast<size_t>(box.width) * 4);
}

// Our pixels are 0xAARRGGBB words; a window surface of either 32-bit RGB
// layout takes them byte for byte, any other through SDL's conversion.
bool sameLayout(const SDL_Surface* surface)
{
    return surface->format->format == SDL_PIXELFORMAT_RGB888 || surface->format->format == SDL_PIXELFORMAT_ARGB8888;
}

// With the state lock held: the box of the buffer into the window surface.
void copyToSurface(Window* top, const Box& box)
{
    SDL_Surface* surface = top->surface;
    Box inside = intersect(box, { 0, 0, surface->w, surface->h });
    if (inside.isEmpty())
        return;
    if (sameLayout(surface)) {
        copyRows(static_cast<uint32_t*>(surface->pixels), surface->pitch / 4, top->pixels.get(), top->bufferWidth, inside);
        return;
    }
    const uint32_t* source = top->pixels.get() + static_cast<size_t>(inside.y) * top->bufferWidth + inside.x;
    auto* target = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(inside.y) * surface->pitch
        + static_cast<size_t>(inside.x) * surface->format->BytesPerPixel;
    SDL_ConvertPixels(inside.width, inside.height, SDL_PIXELFORMAT_ARGB8888, source, top->bufferWidth * 4,
        surface->format->format, target, surface->pitch);
}

// Window thread, state lock held. Windowed, the buffer is shown at 1:1
// through the window surface, which the drawing threads copy into directly;
// SDL may replace that surface whenever the window changes, so it is fetched
// anew before each showing, and a new one (whose pixels are unknown) gets the
// whole tree repainted. Answers whether that repaint is due.
bool showThroughSurface(Window* top)
{
    SDL_Surface* previous = top->surface;
    const int previousWidth = top->surfaceWidth;
    const int previousHeight = top->surfaceHeight;
    fetchSurface(top);
    SDL_Surface* current = top->surface;
    bool replaced = current != previous || (current && (current->w != previousWidth || current->h != previousHeight));
    if (!current) {
        top->presentBoxes.clear();
        return false;
    }
    if (replaced) {
        top->presentBoxes.clear();
        invalidateTree(top, true);
        return true;
    }
    std::vector<SDL_Rect> rects;
    rects.reserve(top->presentBoxes.size());
    for (const Box& box : top->presentBoxes) {
        Box inside = intersect(box, { 0, 0, current->w, current->h });
        if (!inside.isEmpty())
            rects.push_back({ inside.x, inside.y, inside.width, inside.height });
    }
    top->presentBoxes.clear();
    if (!rects.empty())
        SDL_UpdateWindowSurfaceRects(top->sdlWindow, rects.data(), static_cast<int>(rects.size()));
    return false;
}

// Window thread, state lock held. Scaled (full screen), the staged boxes'
// rows go up into the streaming texture, which the renderer draws scaled
// to the window.
void showThroughRenderer(Window* top)
{
    for (const Box& box : top->presentBoxes) {
        SDL_Rect rect { box.x, box.y, box.width, box.height };
        const uint32_t* source = top->staged.data() + static_cast<size_t>(box.y) * top->bufferWidth + box.x;
        SDL_UpdateTexture(top->texture, &rect, source, top->bufferWidth * 4);
    }
    top->presentBoxes.clear();
    SDL_SetRenderDrawColor(top->renderer, 0, 0, 0, 255);
    SDL_RenderClear(top->renderer);
    SDL_RenderCopy(top->renderer, top->texture, nullptr, nullptr);
}

// Window thread: shows the boxes presented since the last showing.
void presentNow(WindowId id)
{
    State& s = state();
    SDL_Renderer* renderer = nullptr;
    bool repaint = false;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        Window* top = find(id);
        if (!top || !top->sdlWindow)
            return;
        top->presentPosted = false;
        if (top->renderer) {
            showThroughRenderer(top);
            renderer = top->renderer;
        } else {
            repaint = showThroughSurface(top);
        }
    }
    if (renderer)
        SDL_RenderPresent(renderer);
    if (repaint)
        postPaint();
}

// The system sizes a resizable window from its bottom-right corner.
SDL_HitTestResult hitTestGrip(SDL_Window* sdlWindow, const SDL_Point* point, void* data)
{
    auto* window = static_cast<Window*>(data);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(sdlWindow, &width, &height);
    if (point->x >= width - window->resizeGrip && point->y >= height - window->resizeGrip)
        return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
    return SDL_HITTEST_NORMAL;
}

} // namespace

namespace display {

void fillDesktopWithoutWindowManager(SDL_Window* sdlWindow)
{
    // SDL asks the window manager for full screen and takes the desktop's
    // size as granted; with no window manager nobody moves or sizes the
    // window, so it is done here.
    if (windowManagerRuns(sdlWindow))
        return;
    SDL_Rect desktop;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(sdlWindow)), &desktop) == 0)
        coverDesktop(sdlWindow, desktop.x, desktop.y, desktop.w, desktop.h);
}

void forgetSurface(Window* window)
{
    window->surface = nullptr;
    window->surfaceWidth = window->surfaceHeight = 0;
}

void fetchSurface(Window* window)
{
    SDL_Surface* surface = window->renderer ? nullptr : SDL_GetWindowSurface(window->sdlWindow);
    window->surface = surface;
    window->surfaceWidth = surface ? surface->w : 0;
    window->surfaceHeight = surface ? surface->h : 0;
}

// A renderer and one streaming texture of the buffer's size, drawn scaled
// to the window with the picture's proportions kept; SDL turns the pointer's
// coordinates back into picture coordinates. SDL's software renderer draws
// into the window surface, so the window never has to be remade for GL.
bool startScaling(Window* window)
{
    forgetSurface(window);
    window->renderer = SDL_CreateRenderer(window->sdlWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!window->renderer)
        return false;
    window->texture = SDL_CreateTexture(window->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
        window->bufferWidth, window->bufferHeight);
    if (!window->texture) {
        stopScaling(window);
        return false;
    }
    SDL_RenderSetLogicalSize(window->renderer, window->bufferWidth, window->bufferHeight);
    return true;
}

void stopScaling(Window* window)
{
    forgetSurface(window);
    if (window->texture)
        SDL_DestroyTexture(window->texture);
    if (window->renderer)
        SDL_DestroyRenderer(window->renderer);
    window->texture = nullptr;
    window->renderer = nullptr;
}

void destroySdlParts(Window* window)
{
    stopScaling(window);
    if (window->sdlWindow)
        SDL_DestroyWindow(window->sdlWindow);
    window->sdlWindow = nullptr;
}

bool makeTopLevel(Window* window, const CreateParams& params)
{
    uint32_t flags = params.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (params.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    if (params.borderless)
        flags |= SDL_WINDOW_BORDERLESS;
    if (params.alwaysOnTop)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (params.fullScreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int width = std::max(1, params.width);
    int height = std::max(1, params.height);
    window->sdlWindow = SDL_CreateWindow("", params.x, params.y, width, height, flags);
    if (!window->sdlWindow)
        return false;
    if (params.resizable && params.resizeGrip > 0) {
        window->resizeGrip = params.resizeGrip;
        SDL_SetWindowHitTest(window->sdlWindow, hitTestGrip, window);
    }
    size_t count = static_cast<size_t>(width) * height;
    window->pixels = std::shared_ptr<uint32_t[]>(new uint32_t[count]());
    window->staged.assign(count, 0);
    window->bufferWidth = width;
    window->bufferHeight = height;
    window->fullScreen = params.fullScreen;
    window->bounds.width = params.width;
    window->bounds.height = params.height;
    if (params.fullScreen) {
        fillDesktopWithoutWindowManager(window->sdlWindow);
        return startScaling(window);
    }
    fetchSurface(window);
    return true;
}

} // namespace display

using namespace display;

bool Display::setFullScreen(WindowId window, bool on)
{
    if (!isWindowThread())
        return false;
    State& s = state();
    SDL_Window* sdlWindow = nullptr;
    int width = 0;
    int height = 0;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        Window* record = find(window);
        if (!record || !record->sdlWindow)
            return false;
        sdlWindow = record->sdlWindow;
        width = record->bufferWidth;
        height = record->bufferHeight;
        forgetSurface(record);
    }
    if (on && (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_MAXIMIZED))
        SDL_RestoreWindow(sdlWindow);
    if (SDL_SetWindowFullscreen(sdlWindow, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        return false;
    SDL_SetWindowAlwaysOnTop(sdlWindow, on ? SDL_TRUE : SDL_FALSE);
    if (on)
        fillDesktopWithoutWindowManager(sdlWindow);
    if (!on) {
        SDL_RestoreWindow(sdlWindow);
        SDL_SetWindowSize(sdlWindow, width, height);
    }
    bool scaled = true;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (Window* record = find(window)) {
            if (on)
                scaled = record->renderer || startScaling(record);
            else
                stopScaling(record);
            if (!record->renderer)
                fetchSurface(record);
            if (scaled) {
                record->fullScreen = on;
                record->awaitingWindowManager = true;
                record->bounds.width = width;
                record->bounds.height = height;
                if (on)
                    record->bounds.x = record->bounds.y = 0;
            }
            invalidateTree(record, true);
        }
    }
    if (!scaled) {
        // Without a way to scale, the picture stays in a window.
        SDL_SetWindowFullscreen(sdlWindow, 0);
        SDL_SetWindowAlwaysOnTop(sdlWindow, SDL_FALSE);
        SDL_SetWindowSize(sdlWindow, width, height);
    }
    postPaint();
    return scaled;
}

PixelBuffer Display::pixels(WindowId window)
{
    std::lock_guard<std::mutex> guard(state().lock);
    PixelBuffer buffer;
    Window* record = find(window);
    Window* top = topOf(record);
    if (!top || !top->pixels)
        return buffer;
    buffer.memory = top->pixels;
    buffer.width = top->bufferWidth;
    buffer.height = top->bufferHeight;
    buffer.stride = top->bufferWidth;
    buffer.client = clientInTop(record);
    return buffer;
}

void Display::present(WindowId window, const Box* boxes, int count)
{
    State& s = state();
    WindowId topId = 0;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        Window* top = topOf(find(window));
        if (!top || !top->pixels)
            return;
        Box whole { 0, 0, top->bufferWidth, top->bufferHeight };
        for (int i = 0; i < count; ++i) {
            Box box = intersect(boxes[i], whole);
            if (box.isEmpty())
                continue;
            // Windowed, straight into the window surface; scaled, into the
            // staging copy the window thread uploads from.
            if (top->surface && !top->renderer)
                copyToSurface(top, box);
            else
                copyRows(top->staged.data(), top->bufferWidth, top->pixels.get(), top->bufferWidth, box);
            top->presentBoxes.push_back(box);
        }
        if (top->presentBoxes.size() > kMaxPresentBoxes) {
            Box bounds;
            for (const Box& box : top->presentBoxes)
                bounds = unite(bounds, box);
            top->presentBoxes.assign(1, bounds);
        }
        if (top->presentPosted)
            return;
        top->presentPosted = true;
        topId = top->id;
    }
    if (!pushRequest([topId] { presentNow(topId); })) {
        std::lock_guard<std::mutex> guard(s.lock);
        if (Window* top = find(topId))
            top->presentPosted = false;
    }
}

bool Display::readPresented(WindowId window, const Box& box, uint32_t* out)
{
    if (!isWindowThread() || box.isEmpty())
        return false;
    std::lock_guard<std::mutex> guard(state().lock);
    Window* top = topOf(find(window));
    if (!top || !top->sdlWindow)
        return false;
    if (!top->renderer) {
        // Windowed: the window surface holds the picture as shown.
        SDL_Surface* surface = top->surface;
        if (!surface || box.x < 0 || box.y < 0 || box.x + box.width > surface->w || box.y + box.height > surface->h)
            return false;
        const auto* source = static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(box.y) * surface->pitch
            + static_cast<size_t>(box.x) * surface->format->BytesPerPixel;
        if (SDL_ConvertPixels(box.width, box.height, surface->format->format, source, surface->pitch,
                SDL_PIXELFORMAT_ARGB8888, out, box.width * 4) != 0)
            return false;
        // The window shows no transparency: what is read back is opaque.
        for (size_t i = 0; i < static_cast<size_t>(box.width) * box.height; ++i)
            out[i] |= 0xFF000000u;
        return true;
    }
    // Scaled: render into a picture-sized target so that what is read is
    // the picture SDL shows, whatever the window's scale.
    SDL_Texture* target = SDL_CreateTexture(top->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, top->bufferWidth, top->bufferHeight);
    if (!target)
        return false;
    SDL_SetRenderTarget(top->renderer, target);
    SDL_RenderCopy(top->renderer, top->texture, nullptr, nullptr);
    SDL_Rect rect { box.x, box.y, box.width, box.height };
    bool read = SDL_RenderReadPixels(top->renderer, &rect, SDL_PIXELFORMAT_ARGB8888, out, box.width * 4) == 0;
    SDL_SetRenderTarget(top->renderer, nullptr);
    SDL_DestroyTexture(target);
    return read;
}

} // namespace host
