// Presenting: the SDL side of a top-level window (window, renderer and
// streaming texture), the pixel buffer the layers above draw into, the
// present boxes staged from it and shown by one coalesced request, and full
// screen.
#include "host/DisplayTable.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace host {

namespace {

using namespace display;

// More boxes than this waiting for one present are merged into their bounds.
constexpr size_t kMaxPresentBoxes = 32;
void renderTexture(Window* top)
{
    SDL_SetRenderDrawColor(top->renderer, 0, 0, 0, 255);
    SDL_RenderClear(top->renderer);
    SDL_RenderCopy(top->renderer, top->texture, nullptr, nullptr);
}

// Window thread: uploads the staged boxes and shows the picture.
void presentNow(WindowId id)
{
    State& s = state();
    SDL_Renderer* renderer = nullptr;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        Window* top = find(id);
        if (!top || !top->renderer)
            return;
        top->presentPosted = false;
        for (const Box& box : top->presentBoxes) {
            SDL_Rect rect { box.x, box.y, box.width, box.height };
            const uint32_t* source = top->staged.data() + static_cast<size_t>(box.y) * top->bufferWidth + box.x;
            SDL_UpdateTexture(top->texture, &rect, source, top->bufferWidth * 4);
        }
        top->presentBoxes.clear();
        renderTexture(top);
        renderer = top->renderer;
    }
    SDL_RenderPresent(renderer);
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

void destroySdlParts(Window* window)
{
    if (window->texture)
        SDL_DestroyTexture(window->texture);
    if (window->renderer)
        SDL_DestroyRenderer(window->renderer);
    if (window->sdlWindow)
        SDL_DestroyWindow(window->sdlWindow);
    window->texture = nullptr;
    window->renderer = nullptr;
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
    window->renderer = SDL_CreateRenderer(window->sdlWindow, -1, 0);
    if (!window->renderer)
        window->renderer = SDL_CreateRenderer(window->sdlWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!window->renderer)
        return false;
    window->texture = SDL_CreateTexture(window->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!window->texture)
        return false;
    // The picture keeps its size; SDL scales it to the window and turns the
    // pointer's coordinates back into picture coordinates.
    SDL_RenderSetLogicalSize(window->renderer, width, height);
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
    }
    if (on && (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_MAXIMIZED))
        SDL_RestoreWindow(sdlWindow);
    if (SDL_SetWindowFullscreen(sdlWindow, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        return false;
    SDL_SetWindowAlwaysOnTop(sdlWindow, on ? SDL_TRUE : SDL_FALSE);
    if (!on) {
        SDL_RestoreWindow(sdlWindow);
        SDL_SetWindowSize(sdlWindow, width, height);
    }
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (Window* record = find(window)) {
            record->fullScreen = on;
            record->bounds.width = width;
            record->bounds.height = height;
            if (on)
                record->bounds.x = record->bounds.y = 0;
            invalidateTree(record, true);
        }
    }
    postPaint();
    return true;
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
            for (int row = box.y; row < box.y + box.height; ++row) {
                size_t offset = static_cast<size_t>(row) * top->bufferWidth + box.x;
                std::memcpy(top->staged.data() + offset, top->pixels.get() + offset, static_cast<size_t>(box.width) * 4);
            }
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
    if (!top || !top->renderer)
        return false;
    // Render into a picture-sized target so that what is read is the
    // picture SDL shows, whatever the window's scale.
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
