// The window table shared by the display modules: one record per window,
// the state of the window thread, and the helpers every module uses. One
// lock guards the table, the invalid areas and the staged present boxes; no
// procedure is ever called with it held. Requests from other threads travel
// as one SDL user event type whose payload is a closure run on the window
// thread.
#pragma once

#include "host/Display.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct SDL_Cursor;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;
union SDL_Event;

namespace host::display {

struct Window {
    WindowId id { 0 };
    WindowId parent { 0 };
    WindowProcedure procedure { nullptr };
    void* userData { nullptr };
    Box bounds;
    bool visible { false };
    bool destroying { false };
    std::vector<WindowId> children;
    // The invalid area, in the window's client coordinates.
    Box invalid;
    bool hasInvalid { false };
    bool erase { false };
    // Counts the invalidations, so a paint pass knows whether one came
    // while the window painted.
    uint64_t invalidations { 0 };

    // Top-level windows only.
    SDL_Window* sdlWindow { nullptr };
    // Windowed, the window surface the buffer is shown through at 1:1, as
    // last fetched on the window thread (null until then, and whenever SDL
    // may have replaced it). In full screen, the renderer and streaming
    // texture that scale the buffer to the window instead.
    SDL_Surface* surface { nullptr };
    int surfaceWidth { 0 };
    int surfaceHeight { 0 };
    SDL_Renderer* renderer { nullptr };
    SDL_Texture* texture { nullptr };
    std::shared_ptr<uint32_t[]> pixels;
    int bufferWidth { 0 };
    int bufferHeight { 0 };
    // In full screen, what the present boxes copied out of `pixels`, for the
    // window thread to upload: the drawing threads never meet the upload in
    // `pixels`.
    std::vector<uint32_t> staged;
    std::vector<Box> presentBoxes;
    bool presentPosted { false };
    bool fullScreen { false };
    // Full screen was asked for or left, and the window manager has not yet
    // shown the state asked for.
    bool awaitingWindowManager { false };
    bool minimized { false };
    // The icon SDL was given, kept to be read back.
    std::vector<uint32_t> icon;
    int iconWidth { 0 };
    int iconHeight { 0 };
    int resizeGrip { 0 };
    int pointerX { 0 };
    int pointerY { 0 };
};

struct State {
    std::mutex lock;
    std::map<WindowId, std::unique_ptr<Window>> windows;
    WindowId nextId { 1 };
    std::atomic<bool> started { false };
    std::thread::id windowThread;
    uint32_t requestEvent { static_cast<uint32_t>(-1) };
    bool paintPosted { false };

    std::atomic<WindowId> focus { 0 };
    std::atomic<WindowId> capture { 0 };
    std::atomic<int> modifiers { 0 };
    std::atomic<CursorShape> cursor { CursorShape::Arrow };
    std::atomic<Clock*> clock { nullptr };
    std::atomic<uint32_t> messageTime { 0 };
    // Window thread only.
    int buttons { 0 };
    bool quitSeen { false };
    // Message boxes of ours up now; and whether one took the focus since the
    // windows last had it, so that losing it to the box is no deactivation.
    std::atomic<int> boxesShown { 0 };
    std::atomic<bool> boxTookFocus { false };
    SDL_Cursor* cursors[4] {};
};


State& state();

using Request = std::function<void()>;

Window* find(WindowId id);
Window* topOf(Window* window);
Window* findBySdlId(uint32_t sdlId);
// The window's client area in its top-level window's coordinates.
Box clientInTop(Window* window);
Box unite(const Box& a, const Box& b);
Box intersect(const Box& a, const Box& b);
// Queues a request for the window thread; false when no event loop exists.
bool pushRequest(Request request);
// Runs at once on the window thread, else posts.
bool onWindowThread(Request request);
// The tick count by the display's clock.
uint32_t now();
// With the state lock held: adds the area (null for all) to the window's
// invalid area.
void markInvalid(Window* window, const Box* area, bool erase);
// With the state lock held: the window and every window below it.
void invalidateTree(Window* window, bool erase);
// Asks the window thread for one paint pass over every invalid window.
void postPaint();
// Records the window's minimised state; answers whether it changed.
bool setMinimized(WindowId id, bool minimized);
// Window thread: kDestroy and kNcDestroy to the window and its tree, then
// removes them.
void destroyNow(WindowId id);
// Runs or drops every request still queued, so no closure is leaked.
void drainRequests(bool run);

// Presenting (DisplayPresent.cpp). Window thread: the SDL side of a
// top-level window, made and destroyed.
bool makeTopLevel(Window* window, const CreateParams& params);
void destroySdlParts(Window* window);
// Window thread, state lock held: drops the window surface, before any SDL
// call that may replace it.
void forgetSurface(Window* window);
// Window thread, state lock held: the window surface SDL has now (none while
// the window is scaled).
void fetchSurface(Window* window);
// Window thread, state lock held: the scaled road of full screen, made and
// dropped.
bool startScaling(Window* window);
void stopScaling(Window* window);

// The X11 side SDL does not cover (DisplayX11.cpp); other drivers answer
// as if a window manager did the work. Window thread.
bool windowManagerRuns(SDL_Window* window);
bool screenHasWindowManager();
// Without a window manager: the window moved and sized over the desktop.
void coverDesktop(SDL_Window* window, int x, int y, int width, int height);
// The full-screen state the window manager gave the window: 1 on, 0 off,
// -1 unknown.
int windowManagerFullScreen(SDL_Window* window);

// A full-screen window over the whole desktop, also where no window manager
// puts it there (DisplayPresent.cpp).
void fillDesktopWithoutWindowManager(SDL_Window* window);

// Event translation (DisplayEvents.cpp).
void handleEvent(::SDL_Event& event);

} // namespace host::display
