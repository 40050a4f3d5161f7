// The window layer on SDL2. One lock guards the window table, the invalid
// areas and the staged present boxes; no procedure is ever called with it held.
// Requests from other threads travel as one SDL user event type whose payload
// is a closure run on the window thread.
#include "host/Display.h"

#include "host/Clock.h"
#include "host/CodePage.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace host {

namespace {

// More boxes than this waiting for one present are merged into their bounds.
constexpr size_t kMaxPresentBoxes = 32;
// The key data of a key message: repeat count 1 in the low word, the scan
// code in bits 16 to 23, the previous key state in bit 30, the transition
// (released) in bit 31.
constexpr uint32_t kKeyRepeatCount = 1;
constexpr int kKeyScanShift = 16;
constexpr uint32_t kKeyWasDown = 1u << 30;
constexpr uint32_t kKeyReleased = 1u << 31;

// One record per window, child or top-level; a parent of 0 marks a top-level window. Links between
// windows are ids rather than pointers, so a link to a window that has gone resolves to null in
// find() and does not dangle.
struct Window {
    WindowId id { 0 };
    WindowId parent { 0 };
    WindowProcedure procedure { nullptr };
    void* userData { nullptr };
    // Measured in the parent's client coordinates for a child and in screen coordinates for a
    // top-level window.
    Box bounds;
    bool visible { false };
    bool destroying { false };
    // Kept in creation order, the newest last. hitTest() walks it backwards, so of two overlapping
    // siblings the newer one gets the mouse.
    std::vector<WindowId> children;
    // The invalid area, in the window's client coordinates.
    Box invalid;
    // Kept apart from the box because an erase request with an empty box still has to bring a
    // kPaint. When this is false the box may hold an old value, which markInvalid() then replaces
    // instead of uniting with.
    bool hasInvalid { false };
    bool erase { false };

    // Top-level windows only.
    SDL_Window* sdlWindow { nullptr };
    SDL_Renderer* renderer { nullptr };
    SDL_Texture* texture { nullptr };
    // Shared ownership, so a holder of the pointer can outlast the window record.
    std::shared_ptr<uint32_t[]> pixels;
    // The picture size in pixels, fixed by makeTopLevel(). Later changes to the bounds do not
    // reallocate the buffer; SDL scales the picture instead. The width is also the row length of
    // both `pixels` and `staged`.
    int bufferWidth { 0 };
    int bufferHeight { 0 };
    // What the present boxes copied out of `pixels`, for the window thread
    // to upload: the drawing threads never meet the upload in `pixels`.
    std::vector<uint32_t> staged;
    // Already clipped to the buffer by present(), so presentNow() can compute addresses from them
    // without checking again.
    std::vector<Box> presentBoxes;
    // True while a present request is queued. It keeps the queue to one request per top-level
    // window, however often the drawing threads call present().
    bool presentPosted { false };
    bool fullScreen { false };
    bool minimized { false };
    // Side length of the square in the bottom-right corner that hitTestGrip() treats as a resize
    // handle.
    int resizeGrip { 0 };
    // The last known pointer position in picture coordinates, fed by mouse events and by
    // setCursorPos(). getCursorPos() answers from here and does not ask SDL.
    int pointerX { 0 };
    int pointerY { 0 };
};

// The mutex is not recursive: a function that takes it must not be called by one that holds it.
// The atomics can be read either way, which is why the targeting code can load the focus or
// capture while it holds the lock.
struct State {
    std::mutex lock;
    // Ordered by id, which dispatchPaints() relies on: a parent must exist before its child is
    // created, so its id is smaller and comes first.
    std::map<WindowId, std::unique_ptr<Window>> windows;
    // Starts at 1 because 0 stands for "no window" in parents, focus, capture and return values.
    WindowId nextId { 1 };
    std::atomic<bool> started { false };
    std::thread::id windowThread;
    // All bits set means not registered, and is also what SDL_RegisterEvents returns on failure.
    // Once obtained the number survives shutdown() and is used again by the next init().
    uint32_t requestEvent { static_cast<uint32_t>(-1) };
    // True while a dispatchPaints() request is queued; one request serves all windows.
    bool paintPosted { false };

    std::atomic<WindowId> focus { 0 };
    std::atomic<WindowId> capture { 0 };
    std::atomic<int> modifiers { 0 };
    std::atomic<CursorShape> cursor { CursorShape::Arrow };
    std::atomic<Clock*> clock { nullptr };
    std::atomic<uint32_t> messageTime { 0 };
    // Window thread only.
    int buttons { 0 };
    // Ends the current pump(), which clears it again.
    bool quitSeen { false };
    // Indexed by CursorShape, filled on first use by setCursor() and freed in shutdown().
    SDL_Cursor* cursors[4] {};
};

State& state()
{
    // The object is never deleted, so its mutex and tables stay usable for threads that are still
    // running while static objects are destroyed at exit.
    static State* shared = new State();
    return *shared;
}

using Request = std::function<void()>;

// The caller must hold the state lock. Id 0 gives null, since no window has it. Windows in the
// middle of destruction are still found, so a caller that must not touch those has to test
// `destroying` itself.
Window* find(WindowId id)
{
    auto& windows = state().windows;
    auto it = windows.find(id);
    return it == windows.end() ? nullptr : it->second.get();
}

// Null goes through as null, and the result is also null when a parent on the way up is no longer
// in the table. Needs the state lock.
Window* topOf(Window* window)
{
    while (window && window->parent)
        window = find(window->parent);
    return window;
}

// Children have no SDL window and are passed over. Needs the state lock.
Window* findBySdlId(uint32_t sdlId)
{
    for (auto& [id, window] : state().windows)
        if (window->sdlWindow && SDL_GetWindowID(window->sdlWindow) == sdlId)
            return window.get();
    return nullptr;
}

// The window's client area in its top-level window's coordinates.
Box clientInTop(Window* window)
{
    // Adds up positions from the window towards the top but leaves out the top-level window's own,
    // which is a screen position. A window of 30 by 10 at (5, 5), inside a child at (10, 20),
    // gives { 15, 25, 30, 10 }.
    Box box { 0, 0, window->bounds.width, window->bounds.height };
    for (Window* up = window; up && up->parent; up = find(up->parent)) {
        box.x += up->bounds.x;
        box.y += up->bounds.y;
    }
    return box;
}

// The smallest box around both. An empty box counts for nothing, so a default Box can start off an
// accumulation without pulling the result towards the origin. { 0, 0, 10, 10 } and { 20, 5, 10, 10
// } give { 0, 0, 30, 15 }.
Box unite(const Box& a, const Box& b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    int left = std::min(a.x, b.x);
    int top = std::min(a.y, b.y);
    int right = std::max(a.x + a.width, b.x + b.width);
    int bottom = std::max(a.y + a.height, b.y + b.height);
    return { left, top, right - left, bottom - top };
}

// Right and bottom edges are exclusive, so boxes that merely touch give an empty result. { 0, 0,
// 100, 50 } and { 90, 40, 30, 30 } meet in { 90, 40, 10, 10 }.
Box intersect(const Box& a, const Box& b)
{
    int left = std::max(a.x, b.x);
    int top = std::max(a.y, b.y);
    int right = std::min(a.x + a.width, b.x + b.width);
    int bottom = std::min(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top)
        return {};
    return { left, top, right - left, bottom - top };
}

// Queues a closure for the window thread from any thread. False means it was not queued and will
// not run, so callers that set a "posted" flag beforehand must take it back.
bool pushRequest(Request request)
{
    State& s = state();
    if (!s.started.load() || s.requestEvent == static_cast<uint32_t>(-1))
        return false;
    SDL_Event event;
    SDL_zero(event);
    event.type = s.requestEvent;
    // The queue carries only a raw pointer, so ownership goes with the event: handleEvent()
    // deletes the closure after running it, and drainRequests() deletes those left at shutdown.
    auto* payload = new Request(std::move(request));
    event.user.data1 = payload;
    // SDL answers 1 only when the event really went in; 0 means it was filtered and a negative
    // value means an error. In both cases the closure is still ours to delete.
    if (SDL_PushEvent(&event) != 1) {
        delete payload;
        return false;
    }
    return true;
}

// Runs at once on the window thread, else posts.
bool onWindowThread(Request request)
{
    // For the window thread, true means the work is done on return. For other threads it means
    // only that it is queued, so a request has to look its window up again when it runs. The
    // caller must not hold the state lock, which the requests take themselves.
    if (Display::isWindowThread()) {
        request();
        return true;
    }
    return pushRequest(std::move(request));
}

uint32_t now()
{
    // Uses the clock given to setClock(), or the system clock when there is none.
    Clock* clock = state().clock.load();
    return clock ? clock->tickCount() : Clock::system().tickCount();
}

int modifiersOf(uint16_t mod)
{
    // SDL's KMOD_SHIFT, KMOD_CTRL and KMOD_ALT each cover the left and the right key, so either
    // side sets the bit.
    int modifiers = 0;
    if (mod & KMOD_SHIFT)
        modifiers |= kModifierShift;
    if (mod & KMOD_CTRL)
        modifiers |= kModifierControl;
    if (mod & KMOD_ALT)
        modifiers |= kModifierAlt;
    return modifiers;
}

// Adds to the window's invalid area; a null area means the whole client area. The caller holds the
// state lock and must call postPaint() after releasing it, since nothing is queued here.
void markInvalid(Window* window, const Box* area, bool erase)
{
    Box whole { 0, 0, window->bounds.width, window->bounds.height };
    Box box = area ? intersect(*area, whole) : whole;
    // A box clipped away to nothing is dropped, unless an erase is asked for, which has to reach
    // the window even without an area.
    if (box.isEmpty() && !erase)
        return;
    // Only one bounding box is kept, so two small areas in opposite corners, { 0, 0, 10, 10 } and
    // { 90, 90, 10, 10 }, become { 0, 0, 100, 100 }. An erase request sticks until the area is
    // taken or validated.
    window->invalid = window->hasInvalid ? unite(window->invalid, box) : box;
    window->hasInvalid = true;
    window->erase = window->erase || erase;
}

// Changes a window's bounds under the state lock and marks what that
// repaints: the area a shown child leaves in its parent and the child
// itself, or the window itself whatever it is with repaintAlways. False when
// the window is gone; otherwise its SDL window (null for a child) goes to
// *sdlWindow.
template<typename Change>
bool changeBounds(WindowId window, Change change, bool repaintAlways, SDL_Window** sdlWindow)
{
    std::lock_guard<std::mutex> guard(state().lock);
    Window* record = find(window);
    if (!record)
        return false;
    *sdlWindow = record->sdlWindow;
    // Copied before the change runs, because the change alters the bounds in place and the parent
    // must repaint the place the child used to cover.
    const Box oldArea = record->bounds;
    change(record->bounds);
    // Null for a top-level window, whose parent id is 0. Only the old area is marked in the
    // parent; the new one is covered by the child, which is repainted in full.
    Window* up = find(record->parent);
    const bool shownChild = up && record->visible;
    if (shownChild)
        markInvalid(up, &oldArea, true);
    if (shownChild || repaintAlways)
        markInvalid(record, nullptr, true);
    return true;
}

// Marks hidden windows as well; dispatchPaints() passes over them and leaves their mark standing.
// Needs the state lock and leaves the posting to the caller.
void invalidateTree(Window* window, bool erase)
{
    markInvalid(window, nullptr, erase);
    for (WindowId child : window->children)
        if (Window* record = find(child))
            invalidateTree(record, erase);
}

void dispatchPaints();
void presentNow(WindowId id);

// Makes sure a paint round is queued. It takes the state lock itself, so it must be called with
// the lock released.
void postPaint()
{
    State& s = state();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.paintPosted)
            return;
        // Set before the push. In the other order the window thread could run the request and
        // clear the flag first, and the late set would then block every further paint.
        s.paintPosted = true;
    }
    if (!pushRequest([] { dispatchPaints(); })) {
        // The request never got into the queue, so the flag is taken back; otherwise later
        // invalidations would wait for a paint that is not coming.
        std::lock_guard<std::mutex> guard(s.lock);
        s.paintPosted = false;
    }
}

// Window thread: every window with an invalid area receives kPaint, parents
// before their children (ids grow with creation).
void dispatchPaints()
{
    State& s = state();
    // Ids are collected rather than pointers, because a paint procedure may destroy windows
    // further down the list.
    std::vector<WindowId> pending;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        // Cleared in the same locked section that collects the windows, so an invalidation after
        // this point queues a new round.
        s.paintPosted = false;
        for (auto& [id, window] : s.windows)
            if (window->hasInvalid && !window->destroying)
                pending.push_back(id);
    }
    for (WindowId id : pending) {
        // A hidden window, or one inside a hidden parent, keeps its invalid mark for a later
        // round. A window destroyed since the list was made also ends up here.
        if (!Display::isWindowVisible(id)) {
            continue;
        }
        Display::sendMessage(id, Message::kPaint, 0, 0);
        // A procedure that does not paint validates all the same, so the
        // window is not asked again and again.
        std::lock_guard<std::mutex> guard(s.lock);
        if (Window* window = find(id))
            window->hasInvalid = window->erase = false;
    }
}

// The clear paints black over what the scaled picture leaves free, such as the bars beside it when
// the window's proportions differ. The two nulls copy the whole texture to the whole logical area.
// Needs the state lock.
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
        // The window can have been destroyed between the posting of this request and its run.
        if (!top || !top->renderer)
            return;
        // Cleared under the same lock as the boxes: a present() that comes later adds its box to
        // an empty list and posts a new request, so no box is left without one.
        top->presentPosted = false;
        for (const Box& box : top->presentBoxes) {
            SDL_Rect rect { box.x, box.y, box.width, box.height };
            // Address of the box's first pixel. In a buffer 640 wide, a box at (10, 2) starts at
            // index 2 * 640 + 10 = 1290. The pitch handed to SDL is that of the whole buffer row,
            // 2560 bytes, not of the box.
            const uint32_t* source = top->staged.data() + static_cast<size_t>(box.y) * top->bufferWidth + box.x;
            SDL_UpdateTexture(top->texture, &rect, source, top->bufferWidth * 4);
        }
        top->presentBoxes.clear();
        renderTexture(top);
        renderer = top->renderer;
    }
    // Done without the lock, since presenting can wait for the display and would hold up the
    // drawing threads. The renderer stays valid meanwhile because SDL parts are destroyed on this
    // same thread.
    SDL_RenderPresent(renderer);
}

// The deepest shown window under the point (top-level coordinates), the
// newest child first.
Window* hitTest(Window* window, int x, int y)
{
    // Each level moves the point into the child's coordinates before descending. Right and bottom
    // edges are exclusive: a child at x 10 with width 20 takes 10 to 29. When no child matches,
    // the window itself is the answer. Needs the state lock.
    for (auto it = window->children.rbegin(); it != window->children.rend(); ++it) {
        Window* child = find(*it);
        if (!child || !child->visible || child->destroying)
            continue;
        const Box& b = child->bounds;
        if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height)
            return hitTest(child, x - b.x, y - b.y);
    }
    return window;
}

// Holds an id instead of a pointer so that it can be used after the lock is released and after a
// handler has destroyed the window.
struct Target {
    WindowId id { 0 };
    int x { 0 };
    int y { 0 };
};

// Where a mouse message at (x, y) of the top-level window goes, with the point
// in that window's client coordinates.
Target mouseTarget(Window* top, int x, int y)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* target = nullptr;
    // Capture counts only inside its own top-level window; a mouse event of another one is
    // hit-tested as usual. For the capturing window the resulting point can be negative or beyond
    // its size, because the pointer may be outside it.
    if (Window* captured = find(s.capture.load()); captured && topOf(captured) == top)
        target = captured;
    if (!target)
        target = hitTest(top, x, y);
    Box client = clientInTop(target);
    return { target->id, x - client.x, y - client.y };
}

// The focused window gets the keys only if it belongs to the top-level window SDL reports and is
// not being destroyed. In all other cases, including no focus at all, the top-level window itself
// does.
WindowId keyTarget(Window* top)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* focused = find(s.focus.load());
    if (focused && topOf(focused) == top && !focused->destroying)
        return focused->id;
    return top->id;
}

// Buttons come from the mouse events handled so far, Shift and Ctrl from the last key event.
// Window thread only, because the buttons are not guarded.
int mouseFlags()
{
    State& s = state();
    int flags = 0;
    if (s.buttons & kMouseLeft)
        flags |= kMouseLeft;
    if (s.buttons & kMouseRight)
        flags |= kMouseRight;
    int modifiers = s.modifiers.load();
    if (modifiers & kModifierShift)
        flags |= kMouseShift;
    if (modifiers & kModifierControl)
        flags |= kMouseControl;
    return flags;
}

// The pointer is used after the lock is released. That holds because the event handlers run on the
// window thread, and records are removed on that thread only. Null for an SDL id that is not ours,
// including 0.
Window* topForEvent(uint32_t sdlWindowId)
{
    std::lock_guard<std::mutex> guard(state().lock);
    return findBySdlId(sdlWindowId);
}

void handleMouseMotion(const SDL_MouseMotionEvent& motion)
{
    Window* top = topForEvent(motion.windowID);
    if (!top)
        return;
    {
        std::lock_guard<std::mutex> guard(state().lock);
        top->pointerX = motion.x;
        top->pointerY = motion.y;
    }
    // Worked out before any message is sent. If the cursor handler destroys the target, the move
    // that follows finds no procedure and does nothing.
    Target target = mouseTarget(top, motion.x, motion.y);
    // While the mouse is captured the cursor is left to the capturing window and no window is
    // asked for a shape.
    if (state().capture.load() == 0)
        Display::sendMessage(target.id, Message::kSetCursor, static_cast<intptr_t>(target.id), kHitClient);
    Display::sendMessage(target.id, Message::kMouseMove, mouseFlags(), packPoint(target.x, target.y));
}

void handleMouseButton(const SDL_MouseButtonEvent& button)
{
    // Buttons other than left and right give 0 and are ignored.
    int bit = button.button == SDL_BUTTON_LEFT ? kMouseLeft : button.button == SDL_BUTTON_RIGHT ? kMouseRight : 0;
    if (!bit)
        return;
    Window* top = topForEvent(button.windowID);
    if (!top)
        return;
    bool down = button.type == SDL_MOUSEBUTTONDOWN;
    State& s = state();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        top->pointerX = button.x;
        top->pointerY = button.y;
    }
    // Updated before the message goes out, so the flags of a button-down include that button and
    // those of its button-up no longer do.
    if (down)
        s.buttons |= bit;
    else
        s.buttons &= ~bit;
    Target target = mouseTarget(top, button.x, button.y);
    unsigned message = bit == kMouseLeft ? (down ? Message::kLeftButtonDown : Message::kLeftButtonUp)
                                         : (down ? Message::kRightButtonDown : Message::kRightButtonUp);
    Display::sendMessage(target.id, message, mouseFlags(), packPoint(target.x, target.y));
}

void handleKey(const SDL_KeyboardEvent& key)
{
    Window* top = topForEvent(key.windowID);
    State& s = state();
    int modifiers = modifiersOf(key.keysym.mod);
    // Stored before the early returns, so that mouse messages and keyModifiers() are right even
    // after keys that reach no window.
    s.modifiers.store(modifiers);
    if (!top)
        return;
    // Alt turns keys into system keys, which no window handles.
    if (modifiers & kModifierAlt)
        return;
    // The key is identified by SDL's name for it, which virtualKeyForName() turns into a code;
    // names it does not know end here.
    const char* name = SDL_GetKeyName(key.keysym.sym);
    int virtualKey = Display::virtualKeyForName(name);
    if (!virtualKey)
        return;
    WindowId target = keyTarget(top);
    // The scan code is SDL's own, cut to eight bits. Scan code 4 gives 0x00040001 for a first
    // press; the release adds the two top bits and gives 0xC0040001.
    uint32_t keyData = kKeyRepeatCount | ((static_cast<uint32_t>(key.keysym.scancode) & 0xFF) << kKeyScanShift);
    if (key.type == SDL_KEYUP) {
        Display::sendMessage(target, Message::kKeyUp, virtualKey, static_cast<intptr_t>(keyData | kKeyWasDown | kKeyReleased));
        return;
    }
    // Auto-repeat arrives as further key-downs; the previous-state bit is what tells them from the
    // first press.
    if (key.repeat)
        keyData |= kKeyWasDown;
    Display::sendMessage(target, Message::kKeyDown, virtualKey, static_cast<intptr_t>(keyData));
    // The characters SDL's text input does not give: the control keys, and
    // every character typed with Ctrl held.
    bool ctrl = (modifiers & kModifierControl) != 0;
    // The key-down handler may have destroyed the target, for instance by closing a dialog on
    // Escape, so the window is checked again before the character is sent.
    int character = Display::controlCharacter(virtualKey, ctrl);
    if (character && Display::isWindow(target))
        Display::sendMessage(target, Message::kChar, character, static_cast<intptr_t>(keyData));
}

void handleText(const SDL_TextInputEvent& text)
{
    Window* top = topForEvent(text.windowID);
    if (!top)
        return;
    // With Ctrl the key-down made the character already; with Alt it is a
    // system key.
    if (state().modifiers.load() & (kModifierControl | kModifierAlt))
        return;
    WindowId target = keyTarget(top);
    // One event can carry several characters; after the conversion each byte is one character and
    // becomes one kChar message.
    std::string ansi = CodePage::fromUtf8(text.text);
    for (char byte : ansi) {
        auto character = static_cast<unsigned char>(byte);
        // Control characters are delivered by handleKey() from the key-down. Passing them on here
        // too would send them twice.
        if (character < 0x20 || character == 0x7F)
            continue;
        // A text event names no key, so the scan code bits stay 0 and only the repeat count is
        // filled in.
        Display::sendMessage(target, Message::kChar, character, static_cast<intptr_t>(kKeyRepeatCount));
    }
}

// The other window of ours that takes the focus from `losing`, when SDL has
// already queued that.
WindowId windowGainingFocus(uint32_t losing)
{
    SDL_Event events[16];
    // Peeking leaves the events in the queue for their normal turn. At most the first 16 window
    // events are looked at; 0 means none of them gives the focus to another of our windows.
    int count = SDL_PeepEvents(events, 16, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < count; ++i) {
        const SDL_WindowEvent& event = events[i].window;
        if (event.event == SDL_WINDOWEVENT_FOCUS_GAINED && event.windowID != losing) {
            std::lock_guard<std::mutex> guard(state().lock);
            if (Window* other = findBySdlId(event.windowID))
                return other->id;
        }
    }
    return 0;
}

// Records the window's minimised state; answers whether it changed.
bool setMinimized(WindowId id, bool minimized)
{
    // The answer lets a caller send its notification once when both a direct call and an SDL event
    // report the same change.
    std::lock_guard<std::mutex> guard(state().lock);
    Window* record = find(id);
    if (!record || record->minimized == minimized)
        return false;
    record->minimized = minimized;
    return true;
}

void handleWindowEvent(const SDL_WindowEvent& event)
{
    Window* top = topForEvent(event.windowID);
    if (!top)
        return;
    // Messages sent below can destroy the window, so later steps go by the id and look the record
    // up again.
    WindowId id = top->id;
    State& s = state();
    switch (event.event) {
    // This only asks. The window stays open unless its procedure destroys it; defaultProcedure()
    // does nothing with kClose.
    case SDL_WINDOWEVENT_CLOSE:
        Display::sendMessage(id, Message::kClose, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Display::sendMessage(id, Message::kActivate, 1, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST: {
        // Capture is given up whether this window or any of its descendants holds it. It happens
        // before the deactivation message, so the handler already sees no capture.
        WindowId captured = s.capture.load();
        if (captured && Display::topLevelOf(captured) == id)
            Display::releaseCapture();
        // The release of a button held now may go to another program, and without this the button
        // would seem pressed from then on.
        s.buttons = 0;
        // The second parameter names the window of ours that becomes active next, or 0 when the
        // focus leaves the program.
        Display::sendMessage(id, Message::kActivate, 0, static_cast<intptr_t>(windowGainingFocus(event.windowID)));
        break;
    }
    case SDL_WINDOWEVENT_EXPOSED: {
        {
            std::lock_guard<std::mutex> guard(s.lock);
            if (Window* window = find(id))
                invalidateTree(window, true);
        }
        postPaint();
        break;
    }
    case SDL_WINDOWEVENT_MOVED: {
        {
            std::lock_guard<std::mutex> guard(s.lock);
            // In full screen the recorded position stays at the origin that setFullScreen() put
            // there, though the messages below are still sent.
            if (Window* window = find(id); window && !window->fullScreen) {
                window->bounds.x = event.data1;
                window->bounds.y = event.data2;
            }
        }
        Display::sendMessage(id, Message::kMove, 0, packPoint(event.data1, event.data2));
        Display::sendMessage(id, Message::kWindowPosChanged, 0, 0);
        break;
    }
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        // In full screen the picture is scaled: the client size stays.
        bool fullScreen = Display::isFullScreen(id);
        if (fullScreen)
            break;
        {
            std::lock_guard<std::mutex> guard(s.lock);
            if (Window* window = find(id)) {
                window->bounds.width = event.data1;
                window->bounds.height = event.data2;
            }
        }
        Display::sendMessage(id, Message::kSize, kSizeRestored, packPoint(event.data1, event.data2));
        Display::sendMessage(id, Message::kWindowPosChanged, 0, 0);
        break;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
        setMinimized(id, true);
        Display::sendMessage(id, Message::kSize, kSizeMinimized, 0);
        Display::sendMessage(id, Message::kWindowPosChanged, 0, 0);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        // SDL also reports a restore when a maximised window returns to normal size. Only a return
        // from the minimised state is passed on.
        if (setMinimized(id, false))
            Display::sendMessage(id, Message::kWindowPosChanged, 0, 0);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        // Handed to the procedure as a system command, leaving it to decide what maximising means.
        Display::sendMessage(id, Message::kSysCommand, kCommandMaximize, 0);
        break;
    default:
        break;
    }
}

// SDL turns SIGINT and SIGTERM into a quit request. Each top-level window is
// asked to close as if its close box were clicked, so the program leaves
// through its own orderly exit; with no window left it simply quits.
void handleQuitRequest()
{
    // Collected first and messaged afterwards: a close handler may destroy windows, which takes
    // the lock and changes the table.
    std::vector<WindowId> topLevel;
    {
        State& s = state();
        std::lock_guard guard(s.lock);
        for (auto& [id, window] : s.windows) {
            if (window->parent == 0 && !window->destroying)
                topLevel.push_back(id);
        }
    }
    if (topLevel.empty()) {
        state().quitSeen = true;
        return;
    }
    for (WindowId id : topLevel)
        Display::sendMessage(id, Message::kClose, 0, 0);
}

void handleEvent(SDL_Event& event)
{
    State& s = state();
    // The time at which handling begins, taken from our clock and not from SDL's timestamp. All
    // messages sent while this event is handled share it.
    s.messageTime.store(now());
    // The number is assigned at run time and cannot be a case label, hence the test ahead of the
    // switch.
    if (event.type == s.requestEvent) {
        auto* request = static_cast<Request*>(event.user.data1);
        if (request)
            (*request)();
        delete request;
        return;
    }
    switch (event.type) {
    case SDL_WINDOWEVENT:
        handleWindowEvent(event.window);
        break;
    case SDL_MOUSEMOTION:
        handleMouseMotion(event.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        handleMouseButton(event.button);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        handleKey(event.key);
        break;
    case SDL_TEXTINPUT:
        handleText(event.text);
        break;
    case SDL_QUIT:
        handleQuitRequest();
        break;
    default:
        break;
    }
}

// Dependent parts go first: the texture belongs to the renderer and the renderer to the window.
// Null parts are skipped, so this serves children, a half-built top-level window and a second call
// alike. Window thread only.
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

// The system sizes a resizable window from its bottom-right corner.
SDL_HitTestResult hitTestGrip(SDL_Window* sdlWindow, const SDL_Point* point, void* data)
{
    // The record given to SDL_SetWindowHitTest. It is held by a unique_ptr, so its address did not
    // change when it was moved into the window table.
    auto* window = static_cast<Window*>(data);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(sdlWindow, &width, &height);
    // With a grip of 16 in a window of 400 by 300, the corner from x 384 and y 284 on resizes.
    // Everywhere else the mouse events come through as usual.
    if (point->x >= width - window->resizeGrip && point->y >= height - window->resizeGrip)
        return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
    return SDL_HITTEST_NORMAL;
}

// On failure the parts made so far stay in the record; createWindow() then clears them with
// destroySdlParts().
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
    // The window, texture and buffers need at least one pixel each way. The recorded bounds keep
    // the size that was asked for, even if it is 0.
    int width = std::max(1, params.width);
    int height = std::max(1, params.height);
    window->sdlWindow = SDL_CreateWindow("", params.x, params.y, width, height, flags);
    if (!window->sdlWindow)
        return false;
    // Takes the first driver that works, then falls back explicitly to software rendering.
    window->renderer = SDL_CreateRenderer(window->sdlWindow, -1, 0);
    if (!window->renderer)
        window->renderer = SDL_CreateRenderer(window->sdlWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!window->renderer)
        return false;
    // Four bytes per pixel, matching the uint32_t buffers; the pitches computed as width * 4 in
    // this layer depend on it.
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
    // Widened before multiplying, so a large picture does not overflow int.
    size_t count = static_cast<size_t>(width) * height;
    // The trailing parentheses zero the memory, so both buffers start out alike. They have the
    // same layout, which lets present() use one offset for both.
    window->pixels = std::shared_ptr<uint32_t[]>(new uint32_t[count]());
    window->staged.assign(count, 0);
    window->bufferWidth = width;
    window->bufferHeight = height;
    window->fullScreen = params.fullScreen;
    window->bounds.width = params.width;
    window->bounds.height = params.height;
    return true;
}

// Lists a window before its descendants, the order destroyNow() needs for its two rounds of
// messages. Needs the state lock.
void collectTree(WindowId id, std::vector<WindowId>& out)
{
    Window* window = find(id);
    if (!window)
        return;
    out.push_back(id);
    for (WindowId child : window->children)
        collectTree(child, out);
}

// Takes a window and its whole subtree down in three stages: mark, notify, remove. The lock is
// released for the notifications, which may call back into this layer. Window thread only.
void destroyNow(WindowId id)
{
    State& s = state();
    std::vector<WindowId> tree;
    WindowId parent = 0;
    Box area;
    bool wasVisible = false;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        Window* window = find(id);
        // A handler that destroys its own window again, or one in the same subtree, gets no
        // further than this, so each window is notified once.
        if (!window || window->destroying)
            return;
        collectTree(id, tree);
        // The whole subtree is marked before the first message, so isWindow() is already false for
        // all of it while the handlers run. sendMessage() does not look at the mark and still
        // delivers.
        for (WindowId member : tree)
            find(member)->destroying = true;
        parent = window->parent;
        area = window->bounds;
        wasVisible = window->visible;
    }
    // kDestroy goes from parent to children, kNcDestroy from the deepest child back up, so a
    // parent gets its last message after its children have had theirs.
    for (WindowId member : tree)
        Display::sendMessage(member, Message::kDestroy, 0, 0);
    for (auto it = tree.rbegin(); it != tree.rend(); ++it)
        Display::sendMessage(*it, Message::kNcDestroy, 0, 0);
    // The records are moved here so that the SDL calls and the freeing of the memory happen after
    // the lock is released.
    std::vector<std::unique_ptr<Window>> removed;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        for (WindowId member : tree) {
            auto it = s.windows.find(member);
            if (it == s.windows.end())
                continue;
            removed.push_back(std::move(it->second));
            s.windows.erase(it);
            // Focus and capture are cleared only if this very window holds them. A failed exchange
            // overwrites `expected` with the current holder, so it has to be set again before the
            // second one.
            WindowId expected = member;
            s.focus.compare_exchange_strong(expected, 0);
            expected = member;
            s.capture.compare_exchange_strong(expected, 0);
        }
        // Null for a top-level window. A child that was shown leaves an area its parent must erase
        // and repaint.
        if (Window* up = find(parent)) {
            std::erase(up->children, id);
            if (wasVisible)
                markInvalid(up, &area, true);
        }
    }
    for (auto& window : removed)
        destroySdlParts(window.get());
    if (parent && wasVisible)
        postPaint();
}

// Runs or drops every request still queued, so no closure is leaked.
void drainRequests(bool run)
{
    State& s = state();
    SDL_Event event;
    // Takes only events of our own type out of the queue; other SDL events stay where they are.
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, s.requestEvent, s.requestEvent) == 1) {
        auto* request = static_cast<Request*>(event.user.data1);
        if (request && run)
            (*request)();
        delete request;
    }
}

// A US keyboard's characters of the non-letter keys, unshifted and shifted.
struct KeyCharacters {
    int virtualKey;
    char plain;
    char shifted;
};

// The keypad operators 106 to 111 carry the same character twice, because Shift does not change
// them.
constexpr KeyCharacters kPunctuation[] = {
    { 186, ';', ':' }, { 187, '=', '+' }, { 188, ',', '<' }, { 189, '-', '_' }, { 190, '.', '>' },
    { 191, '/', '?' }, { 192, '`', '~' }, { 219, '[', '{' }, { 220, '\\', '|' }, { 221, ']', '}' },
    { 222, '\'', '"' }, { 106, '*', '*' }, { 107, '+', '+' }, { 109, '-', '-' }, { 110, '.', '.' },
    { 111, '/', '/' },
};

// Indexed by the digit, so the character for 0 comes first: Shift and 2 give '@'.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

// Names are matched exactly, including case and spaces. Several names may share a code, as the
// left and right Shift do.
struct NamedKey {
    const char* name;
    int virtualKey;
};

// SDL's names of the keys without a character of their own (and of the
// character keys whose name is not their character).
constexpr NamedKey kNamedKeys[] = {
    { "Backspace", 8 }, { "Tab", 9 }, { "Return", 13 }, { "Keypad Enter", 13 }, { "Left Shift", 16 },
    { "Right Shift", 16 }, { "Left Ctrl", 17 }, { "Right Ctrl", 17 }, { "Pause", 19 }, { "CapsLock", 20 },
    { "Escape", 27 }, { "Space", 32 }, { "PageUp", 33 }, { "PageDown", 34 }, { "End", 35 }, { "Home", 36 },
    { "Left", 37 }, { "Up", 38 }, { "Right", 39 }, { "Down", 40 }, { "PrintScreen", 44 }, { "Insert", 45 },
    { "Delete", 46 }, { "Menu", 93 }, { "Application", 93 }, { "Keypad 0", 96 }, { "Keypad 1", 97 },
    { "Keypad 2", 98 }, { "Keypad 3", 99 }, { "Keypad 4", 100 }, { "Keypad 5", 101 }, { "Keypad 6", 102 },
    { "Keypad 7", 103 }, { "Keypad 8", 104 }, { "Keypad 9", 105 }, { "Keypad *", 106 }, { "Keypad +", 107 },
    { "Keypad -", 109 }, { "Keypad .", 110 }, { "Keypad /", 111 }, { "F1", 112 }, { "F2", 113 },
    { "F3", 114 }, { "F4", 115 }, { "F5", 116 }, { "F6", 117 }, { "F7", 118 }, { "F8", 119 }, { "F9", 120 },
    { "F10", 121 }, { "F11", 122 }, { "F12", 123 }, { "Numlock", 144 }, { "ScrollLock", 145 },
    { ";", 186 }, { "=", 187 }, { ",", 188 }, { "-", 189 }, { ".", 190 }, { "/", 191 }, { "`", 192 },
    { "[", 219 }, { "\\", 220 }, { "]", 221 }, { "'", 222 },
};

} // namespace

// May be called again while running and then does nothing. The thread whose call succeeds becomes
// the window thread, which alone can create windows and pump events.
bool Display::init()
{
    State& s = state();
    if (s.started.load())
        return true;
    // Closing the last window must not make SDL send a quit request of its own; the program ends
    // by postQuit() or an outside quit request.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A click that activates the window is still a click, as on the original.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The frame decides itself what leaving full screen on deactivation does.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Smooths the picture when it is scaled. SDL reads the hint when a texture is created, so it
    // has to be set before the first window.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    // Event numbers cannot be given back to SDL, so one from an earlier init() is kept.
    if (s.requestEvent == static_cast<uint32_t>(-1))
        s.requestEvent = SDL_RegisterEvents(1);
    if (s.requestEvent == static_cast<uint32_t>(-1)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    s.windowThread = std::this_thread::get_id();
    s.quitSeen = false;
    s.buttons = 0;
    // Set last: other threads test this before they read the window thread's id or the event
    // number, and so find both filled in.
    s.started.store(true);
    return true;
}

// Does nothing on any other thread or when not started. The order matters: windows, queued
// requests and cursors go while SDL's video part is still up.
void Display::shutdown()
{
    State& s = state();
    if (!s.started.load() || !isWindowThread())
        return;
    std::vector<WindowId> tops;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        for (auto& [id, window] : s.windows)
            if (!window->parent)
                tops.push_back(id);
    }
    // `started` must still be true here, because sendMessage() delivers nothing otherwise and the
    // windows would miss their destroy messages.
    for (WindowId id : tops)
        destroyNow(id);
    // Dropped without running: the windows they refer to are gone.
    drainRequests(false);
    for (SDL_Cursor*& cursor : s.cursors) {
        if (cursor)
            SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
    s.started.store(false);
    {
        std::lock_guard<std::mutex> guard(s.lock);
        // The queued paint may have been among the dropped requests. A flag left set would stop
        // all painting after the next init().
        s.paintPosted = false;
    }
    s.focus.store(0);
    s.capture.store(0);
    s.modifiers.store(0);
    s.cursor.store(CursorShape::Arrow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Display::isWindowThread()
{
    State& s = state();
    // False on every thread before init() and after shutdown().
    return s.started.load() && s.windowThread == std::this_thread::get_id();
}

bool Display::hasScreen()
{
    if (!state().started.load())
        return false;
    // These drivers work without anything a person could see. messageBox() asks here so that it
    // does not open a box nobody can close.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver)
        return false;
    return std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "evdev") != 0;
}

void Display::setClock(Clock* clock)
{
    // The clock is not owned and must stay valid for as long as it is set. Null returns to the
    // system clock.
    state().clock.store(clock);
}

uint32_t Display::messageTime()
{
    return state().messageTime.load();
}

WindowId Display::createWindow(const CreateParams& params, WindowProcedure procedure)
{
    // The first window starts the display, which makes the calling thread the window thread. Any
    // other thread gets 0.
    if (!state().started.load() && !init())
        return 0;
    if (!isWindowThread())
        return 0;
    State& s = state();
    auto window = std::make_unique<Window>();
    window->procedure = procedure;
    window->bounds = { params.x, params.y, params.width, params.height };
    window->visible = params.visible;
    window->parent = params.parent;
    if (params.parent) {
        std::lock_guard<std::mutex> guard(s.lock);
        if (!find(params.parent))
            return 0;
    } else if (!makeTopLevel(window.get(), params)) {
        destroySdlParts(window.get());
        return 0;
    }
    if (!params.parent && params.fullScreen)
        window->bounds.x = window->bounds.y = 0;
    // The window is in the table before its creation messages go out, so its procedure can already
    // use the id for user data, size or child windows.
    WindowId id;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        id = s.nextId++;
        window->id = id;
        if (Window* parent = find(params.parent))
            parent->children.push_back(id);
        s.windows[id] = std::move(window);
    }
    // The parameters travel by address and are valid only during these two messages. What the
    // procedure answers is not looked at.
    auto lParam = reinterpret_cast<intptr_t>(&params);
    sendMessage(id, Message::kNcCreate, 0, lParam);
    sendMessage(id, Message::kCreate, 0, lParam);
    if (!params.parent) {
        // The procedure may fill this in. A minimum is set only when both values are positive and
        // the window can be resized; the record is looked up again because a creation handler may
        // have destroyed it.
        MinMaxInfo info;
        sendMessage(id, Message::kGetMinMaxInfo, 0, reinterpret_cast<intptr_t>(&info));
        std::lock_guard<std::mutex> guard(s.lock);
        Window* created = find(id);
        if (created && params.resizable && info.minTrackWidth > 0 && info.minTrackHeight > 0)
            SDL_SetWindowMinimumSize(created->sdlWindow, info.minTrackWidth, info.minTrackHeight);
    }
    if (params.visible) {
        invalidate(id, nullptr, true);
    }
    return id;
}

bool Display::destroyWindow(WindowId window)
{
    if (!isWindow(window))
        return false;
    // From another thread, true says that the destruction is queued, not that it has happened.
    return onWindowThread([window] { destroyNow(window); });
}

bool Display::isWindow(WindowId window)
{
    std::lock_guard<std::mutex> guard(state().lock);
    Window* record = find(window);
    // A window counts as gone from the moment its destruction begins, although it still receives
    // its destroy messages.
    return record && !record->destroying;
}

WindowId Display::getParent(WindowId window)
{
    std::lock_guard<std::mutex> guard(state().lock);
    Window* record = find(window);
    return record ? record->parent : 0;
}

WindowId Display::topLevelOf(WindowId window)
{
    std::lock_guard<std::mutex> guard(state().lock);
    Window* top = topOf(find(window));
    return top ? top->id : 0;
}

// True at any depth below the ancestor. A window is not its own child.
bool Display::isChild(WindowId ancestor, WindowId window)
{
    std::lock_guard<std::mutex> guard(state().lock);
    Window* record = find(window);
    while (record && record->parent) {
        if (record->parent == ancestor)
            return true;
        record = find(record->parent);
    }
    return false;
}

void Display::setUserData(WindowId window, void* data)
{
    std::lock_guard<std::mutex> guard(state().lock);
    if (Window* record = find(window))
        record->userData = data;
}

void* Display::getUserData(WindowId window)
{
    std::lock_guard<std::mutex> guard(state().lock);
    Window* record = find(window);
    return record ? record->userData : nullptr;
}

// Calls the procedure directly and returns its answer. Other threads get 0 without a call and have
// to use postMessage(). A missing window or one without a procedure also gives 0.
intptr_t Display::sendMessage(WindowId window, unsigned message, intptr_t wParam, intptr_t lParam)
{
    if (!isWindowThread())
        return 0;
    WindowProcedure procedure = nullptr;
    {
        // Only the lookup is locked; the procedure runs unlocked, so it may call any function of
        // this layer.
        std::lock_guard<std::mutex> guard(state().lock);
        if (Window* record = find(window))
            procedure = record->procedure;
    }
    if (!procedure)
        return 0;
    return procedure(window, message, wParam, lParam);
}

bool Display::postMessage(WindowId window, unsigned message, intptr_t wParam, intptr_t lParam)
{
    if (!isWindow(window))
        return false;
    // Always goes through the queue, even on the window thread, and the answer is lost. A pointer
    // passed in a parameter must stay valid until the message is handled.
    return pushRequest([=] { sendMessage(window, message, wParam, lParam); });
}

intptr_t Display::defaultProcedure(WindowId window, unsigned message, intptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case Message::kSetCursor: {
        // The parent may set a cursor for its children; else the arrow.
        WindowId parent = getParent(window);
        // A nonzero answer means that the parent has set a cursor. If the parent also falls back
        // to this procedure, the question climbs on to the top-level window, which sets the arrow.
        if (parent && sendMessage(parent, Message::kSetCursor, wParam, lParam))
            return 1;
        if (!parent && lParam == kHitClient)
            setCursor(CursorShape::Arrow);
        return 0;
    }
    case Message::kPaint: {
        Box area;
        bool erase = false;
        // Taking the area marks it as painted; its contents are not used.
        takeInvalid(window, &area, &erase);
        return 0;
    }
    case Message::kEraseBackground:
        return 0;
    default:
        return 0;
    }
}

bool Display::setWindowPosition(WindowId window, int x, int y)
{
    if (!isWindow(window))
        return false;
    return onWindowThread([=] {
        SDL_Window* sdlWindow = nullptr;
        auto move = [=](Box& bounds) {
            bounds.x = x;
            bounds.y = y;
        };
        if (!changeBounds(window, move, false, &sdlWindow))
            return;
        // For a top-level window SDL reports the move as an event, and handleWindowEvent() sends
        // the messages. A child has no SDL window and no such event, so they are sent here.
        if (sdlWindow) {
            SDL_SetWindowPosition(sdlWindow, x, y);
        } else {
            sendMessage(window, Message::kMove, 0, packPoint(x, y));
            sendMessage(window, Message::kWindowPosChanged, 0, 0);
            postPaint();
        }
    });
}

bool Display::setWindowSize(WindowId window, int width, int height)
{
    if (!isWindow(window))
        return false;
    return onWindowThread([=] {
        SDL_Window* sdlWindow = nullptr;
        auto resize = [=](Box& bounds) {
            bounds.width = width;
            bounds.height = height;
        };
        if (!changeBounds(window, resize, true, &sdlWindow))
            return;
        // In full screen only the recorded size changes; the SDL window keeps covering the
        // display.
        if (sdlWindow && !isFullScreen(window))
            SDL_SetWindowSize(sdlWindow, width, height);
        sendMessage(window, Message::kSize, kSizeRestored, packPoint(width, height));
        sendMessage(window, Message::kWindowPosChanged, 0, 0);
        postPaint();
    });
}

Box Display::windowBounds(WindowId window)
{
    std::lock_guard<std::mutex> guard(state().lock);
    Window* record = find(window);
    return record ? record->bounds : Box {};
}

bool Display::showWindow(WindowId window, bool show)
{
    if (!isWindow(window))
        return false;
    return onWindowThread([=] {
        State& s = state();
        SDL_Window* sdlWindow = nullptr;
        {
            std::lock_guard<std::mutex> guard(s.lock);
            Window* record = find(window);
            // Showing what is shown, or hiding what is hidden, causes no repaint.
            if (!record || record->visible == show)
                return;
            record->visible = show;
            sdlWindow = record->sdlWindow;
            if (show)
                invalidateTree(record, true);
            else if (Window* up = find(record->parent))
                markInvalid(up, &record->bounds, true);
        }
        if (sdlWindow) {
            if (show)
                SDL_ShowWindow(sdlWindow);
            else
                SDL_HideWindow(sdlWindow);
        }
        postPaint();
    });
}

bool Display::isWindowVisible(WindowId window)
{
    std::lock_guard<std::mutex> guard(state().lock);
    Window* record = find(window);
    if (!record)
        return false;
    // A window counts as visible only when all its parents do too.
    for (; record; record = find(record->parent))
        if (!record->visible)
            return false;
    return true;
}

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
        // The picture size, not the current window size: on leaving full screen the window returns
        // to one window pixel per picture pixel.
        width = record->bufferWidth;
        height = record->bufferHeight;
    }
    // The maximised state is undone first, so that it does not carry over into full screen.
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
            // Recorded before control goes back to the pump, so the size events that the switch
            // has queued are handled by the new state. While it is true they leave the client size
            // alone.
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

bool Display::isFullScreen(WindowId window)
{
    std::lock_guard<std::mutex> guard(state().lock);
    Window* record = find(window);
    return record && record->fullScreen;
}

bool Display::minimizeWindow(WindowId window)
{
    if (!isWindow(window))
        return false;
    return onWindowThread([window] {
        SDL_Window* sdlWindow = nullptr;
        {
            std::lock_guard<std::mutex> guard(state().lock);
            Window* record = find(window);
            if (!record || !record->sdlWindow)
                return;
            sdlWindow = record->sdlWindow;
        }
        SDL_MinimizeWindow(sdlWindow);
        // Drivers without window management (the headless one) send no
        // event, so the state is recorded here as well.
        if (setMinimized(window, true))
            sendMessage(window, Message::kWindowPosChanged, 0, 0);
    });
}

bool Display::isMinimized(WindowId window)
{
    std::lock_guard<std::mutex> guard(state().lock);
    Window* record = find(window);
    return record && record->minimized;
}

Box Display::workArea()
{
    SDL_Rect rect;
    // Of the first display, without the parts that the desktop reserves for bars and docks; if SDL
    // cannot say, the whole display.
    if (state().started.load() && SDL_GetDisplayUsableBounds(0, &rect) == 0)
        return { rect.x, rect.y, rect.w, rect.h };
    return screenBounds();
}

Box Display::screenBounds()
{
    SDL_Rect rect;
    if (state().started.load() && SDL_GetDisplayBounds(0, &rect) == 0)
        return { rect.x, rect.y, rect.w, rect.h };
    return { 0, 0, 0, 0 };
}

std::vector<DisplayMode> Display::displayModes()
{
    std::vector<DisplayMode> modes;
    if (!state().started.load())
        return modes;
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        // Depth is counted from the bytes a pixel occupies, so a format with 24 colour bits stored
        // in four bytes is listed as 32.
        if (SDL_GetDisplayMode(0, i, &mode) == 0)
            modes.push_back({ mode.w, mode.h, static_cast<int>(SDL_BYTESPERPIXEL(mode.format)) * 8 });
    }
    return modes;
}

std::vector<Box> Display::visibleChildBounds(WindowId window)
{
    std::lock_guard<std::mutex> guard(state().lock);
    std::vector<Box> boxes;
    Window* record = find(window);
    if (!record)
        return boxes;
    // In creation order and in the window's client coordinates. The visibility of the window
    // itself plays no part.
    for (WindowId id : record->children)
        if (Window* child = find(id); child && child->visible && !child->destroying)
            boxes.push_back(child->bounds);
    return boxes;
}

void Display::setTitle(WindowId window, const char* title)
{
    // Converted before queueing, so the request owns its text and the caller's pointer need not
    // last. A child has no title and is left alone.
    std::string utf8 = CodePage::toUtf8(title ? title : "");
    onWindowThread([window, utf8] {
        std::lock_guard<std::mutex> guard(state().lock);
        Window* top = find(window);
        if (top && top->sdlWindow)
            SDL_SetWindowTitle(top->sdlWindow, utf8.c_str());
    });
}

WindowId Display::setFocus(WindowId window)
{
    // 0 is allowed and clears the focus. A refused call also returns 0, just like one with no
    // previous focus. No message is sent to either window.
    if (!isWindowThread() || (window && !isWindow(window)))
        return 0;
    return state().focus.exchange(window);
}

WindowId Display::getFocus()
{
    return state().focus.load();
}

int Display::keyModifiers()
{
    return state().modifiers.load();
}

WindowId Display::setCapture(WindowId window)
{
    if (!isWindowThread() || !isWindow(window))
        return 0;
    // Exchanged before the old holder is told, so its handler already sees the new capture. The
    // message carries the id of the window that took over.
    WindowId previous = state().capture.exchange(window);
    if (previous && previous != window)
        sendMessage(previous, Message::kCaptureChanged, 0, static_cast<intptr_t>(window));
    // Keeps the mouse events coming while the pointer is outside the SDL window.
    SDL_CaptureMouse(SDL_TRUE);
    return previous;
}

void Display::releaseCapture()
{
    if (!isWindowThread())
        return;
    WindowId previous = state().capture.exchange(0);
    // SDL's capture is ended even when none of our windows held any. The 0 in the message says
    // that no window took over.
    SDL_CaptureMouse(SDL_FALSE);
    if (previous)
        sendMessage(previous, Message::kCaptureChanged, 0, 0);
}

WindowId Display::getCapture()
{
    return state().capture.load();
}

void Display::getCursorPos(WindowId window, int* x, int* y)
{
    std::lock_guard<std::mutex> guard(state().lock);
    *x = 0;
    *y = 0;
    Window* record = find(window);
    Window* top = topOf(record);
    if (!top)
        return;
    // The stored position is relative to the top-level window; subtracting the client origin makes
    // it the window's own, negative when the pointer is left of or above it.
    Box client = clientInTop(record);
    *x = top->pointerX - client.x;
    *y = top->pointerY - client.y;
}

void Display::setCursorPos(WindowId window, int x, int y)
{
    if (!isWindow(window))
        return;
    onWindowThread([=] {
        SDL_Window* sdlWindow = nullptr;
        SDL_Renderer* renderer = nullptr;
        int topX = 0;
        int topY = 0;
        {
            std::lock_guard<std::mutex> guard(state().lock);
            Window* record = find(window);
            Window* top = topOf(record);
            if (!top)
                return;
            Box client = clientInTop(record);
            topX = client.x + x;
            topY = client.y + y;
            // Recorded at once, so getCursorPos() agrees before SDL's own motion event arrives.
            top->pointerX = topX;
            top->pointerY = topY;
            sdlWindow = top->sdlWindow;
            renderer = top->renderer;
        }
        int windowX = topX;
        int windowY = topY;
        // SDL warps in window pixels, so the scaling has to be applied: with a 640 by 480 picture
        // in a 1280 by 960 window, (100, 50) becomes (200, 100).
        if (renderer)
            SDL_RenderLogicalToWindow(renderer, static_cast<float>(topX), static_cast<float>(topY), &windowX, &windowY);
        SDL_WarpMouseInWindow(sdlWindow, windowX, windowY);
    });
}

void Display::setCursor(CursorShape shape)
{
    onWindowThread([shape] {
        State& s = state();
        s.cursor.store(shape);
        // The shape's value indexes both the cache and the table below, so the order of the table
        // has to follow that of CursorShape.
        auto index = static_cast<size_t>(shape);
        if (!s.cursors[index]) {
            static constexpr SDL_SystemCursor kSystemCursors[] = {
                SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_HAND, SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_WAIT
            };
            s.cursors[index] = SDL_CreateSystemCursor(kSystemCursors[index]);
        }
        // A driver may have no system cursors. The shape is stored all the same, and
        // currentCursor() reports it.
        if (s.cursors[index])
            SDL_SetCursor(s.cursors[index]);
    });
}

CursorShape Display::currentCursor()
{
    return state().cursor.load();
}

// Can be called from any thread; the paint itself happens later on the window thread. A null area
// means the whole client area.
void Display::invalidate(WindowId window, const Box* area, bool erase)
{
    {
        std::lock_guard<std::mutex> guard(state().lock);
        Window* record = find(window);
        if (!record || record->destroying)
            return;
        markInvalid(record, area, erase);
    }
    postPaint();
}

// Reads and clears in one locked step, so an invalidation from another thread falls either into
// this area or into the next. True with an empty box means that only an erase was asked for.
bool Display::takeInvalid(WindowId window, Box* area, bool* erase)
{
    std::lock_guard<std::mutex> guard(state().lock);
    *area = {};
    *erase = false;
    Window* record = find(window);
    if (!record || !record->hasInvalid)
        return false;
    *area = record->invalid;
    *erase = record->erase;
    record->hasInvalid = false;
    record->erase = false;
    record->invalid = {};
    return true;
}

PixelBuffer Display::pixels(WindowId window)
{
    std::lock_guard<std::mutex> guard(state().lock);
    PixelBuffer buffer;
    Window* record = find(window);
    // Children have no pixels of their own and draw into the top-level window's buffer. Pixel (x,
    // y) of the window is at (client.y + y) * stride + client.x + x, the stride being counted in
    // pixels.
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

// Can be called from any thread. The boxes are in the top-level window's picture coordinates even
// when `window` is a child; parts outside the picture are cut off.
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
        // The 33rd box triggers the merge. The bounds may cover areas nobody presented, but
        // `staged` still holds there what was last staged, so uploading them shows nothing new.
        if (top->presentBoxes.size() > kMaxPresentBoxes) {
            Box bounds;
            for (const Box& box : top->presentBoxes)
                bounds = unite(bounds, box);
            top->presentBoxes.assign(1, bounds);
        }
        // The request already queued will pick up these boxes too.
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

void Display::messageBox(const char* title, const char* text)
{
    std::string utf8Title = CodePage::toUtf8(title ? title : "");
    std::string utf8Text = CodePage::toUtf8(text ? text : "");
    // Written to the error stream in every case, so the text is not lost when there is no screen.
    std::fprintf(stderr, "%s: %s\n", utf8Title.c_str(), utf8Text.c_str());
    std::fflush(stderr);
    if (!hasScreen())
        return;
    onWindowThread([utf8Title, utf8Text] {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, utf8Title.c_str(), utf8Text.c_str(), nullptr);
    });
}

void Display::run()
{
    while (pump(-1)) {
    }
}

// Waits for one event, then handles all that are queued. A negative timeout waits without limit.
// False means quit, or a call from the wrong thread; running out of time still gives true.
bool Display::pump(int timeoutMs)
{
    State& s = state();
    if (!isWindowThread())
        return false;
    SDL_Event event;
    int got = timeoutMs < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeoutMs);
    // SDL's poll stops at the events that were there when it began; what
    // the handlers post (paints, presents) is handled in the same pump.
    while (got == 1) {
        handleEvent(event);
        // Events behind the quit stay in the queue.
        if (s.quitSeen)
            break;
        got = SDL_PollEvent(&event);
        if (got != 1 && SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
            got = SDL_PollEvent(&event);
    }
    if (s.quitSeen) {
        // Used up here, so one quit ends one loop and pumping can go on afterwards.
        s.quitSeen = false;
        return false;
    }
    return true;
}

void Display::postQuit()
{
    // Goes through the queue, so messages posted earlier are still delivered before the loop ends.
    pushRequest([] { state().quitSeen = true; });
}

int Display::virtualKeyForName(const char* keyName)
{
    if (!keyName || !*keyName)
        return 0;
    // The table is searched first, so that single-character names such as ";" get their own code
    // and do not reach the letter and digit rule.
    for (const NamedKey& key : kNamedKeys)
        if (std::strcmp(key.name, keyName) == 0)
            return key.virtualKey;
    // Letters and digits: the key's code is its capital or digit.
    if (keyName[1] == '\0') {
        // Both cases of a letter give the same code: 'a' and 'A' are 65.
        char c = keyName[0];
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 'A';
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            return c;
    }
    return 0;
}

int Display::keyCharacter(int virtualKey, bool shift)
{
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return shift ? virtualKey : virtualKey - 'A' + 'a';
    if (virtualKey >= '0' && virtualKey <= '9')
        return shift ? kShiftedDigits[virtualKey - '0'] : virtualKey;
    // Keypad digits ignore Shift: 101 gives 48 + 101 - 96 = 53, which is '5'.
    if (virtualKey >= 96 && virtualKey <= 105)
        return '0' + virtualKey - 96;
    switch (virtualKey) {
    case VirtualKey::kBack:
    case VirtualKey::kTab:
    case VirtualKey::kReturn:
    case VirtualKey::kEscape:
    case VirtualKey::kSpace:
        return virtualKey;
    default:
        break;
    }
    for (const KeyCharacters& key : kPunctuation)
        if (key.virtualKey == virtualKey)
            return shift ? key.shifted : key.plain;
    return 0;
}

// Gives only the characters that handleKey() has to send itself. 0 means that none is due or that
// SDL's text input supplies it, as it does for a plain space.
int Display::controlCharacter(int virtualKey, bool ctrl)
{
    constexpr int kControlBit = 0x1F;
    constexpr int kDeleteCharacter = 127;
    constexpr int kLineFeed = 10;
    if (!ctrl) {
        switch (virtualKey) {
        case VirtualKey::kBack:
        case VirtualKey::kTab:
        case VirtualKey::kReturn:
        case VirtualKey::kEscape:
            return virtualKey;
        default:
            return 0;
        }
    }
    // Keeps the low five bits, so C, code 67, becomes 3.
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return virtualKey & kControlBit;
    switch (virtualKey) {
    case 219: // [
    case 220: // backslash
    case 221: // ]
        // The same masking, applied to the key's character: '[' is 91 and gives 27, the backslash
        // 28 and ']' 29.
        return keyCharacter(virtualKey, false) & kControlBit;
    case VirtualKey::kReturn:
        return kLineFeed;
    case VirtualKey::kBack:
        return kDeleteCharacter;
    case VirtualKey::kEscape:
    // Space belongs here only with Ctrl, because handleText() drops all text while Ctrl is held.
    case VirtualKey::kSpace:
        return virtualKey;
    default:
        return 0;
    }
}

namespace {

// SDL events name top-level windows, so a child is replaced by its top. 0 matches none of our
// windows, and the handlers then drop the event.
uint32_t sdlWindowIdOf(WindowId window)
{
    std::lock_guard<std::mutex> guard(state().lock);
    Window* top = topOf(find(window));
    return top && top->sdlWindow ? SDL_GetWindowID(top->sdlWindow) : 0;
}

// Sets the left-hand key only, which is enough because modifiersOf() accepts either side.
uint16_t sdlModifiers(int modifiers)
{
    uint16_t mod = KMOD_NONE;
    if (modifiers & kModifierShift)
        mod |= KMOD_LSHIFT;
    if (modifiers & kModifierControl)
        mod |= KMOD_LCTRL;
    if (modifiers & kModifierAlt)
        mod |= KMOD_LALT;
    return mod;
}

} // namespace

// Queues an SDL event that takes the same path as a real click when the pump reaches it. The
// position counts from the top-level window even if a child is given, and hit testing decides who
// receives it.
void Display::injectMouseButton(WindowId window, MouseButton button, bool down, int x, int y)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = sdlWindowIdOf(window);
    event.button.button = button == MouseButton::Left ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

void Display::injectMouseMotion(WindowId window, int x, int y)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = sdlWindowIdOf(window);
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

void Display::injectKey(WindowId window, const char* keyName, bool down, int modifiers)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = sdlWindowIdOf(window);
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = SDL_GetKeyFromName(keyName);
    event.key.keysym.scancode = SDL_GetScancodeFromKey(event.key.keysym.sym);
    // The modifiers travel with the key itself, so no separate Shift or Ctrl press is needed.
    // handleKey() stores them, and they stay in force until the next key event.
    event.key.keysym.mod = sdlModifiers(modifiers);
    SDL_PushEvent(&event);
}

void Display::injectText(WindowId window, const char* utf8)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_TEXTINPUT;
    event.text.windowID = sdlWindowIdOf(window);
    // Longer text is cut to the event's fixed array. The last byte is left out of the copy and is
    // still 0 from SDL_zero, so the text is always terminated.
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    SDL_PushEvent(&event);
}

void Display::injectQuitRequest()
{
    SDL_Event event {};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

void Display::injectWindowEvent(WindowId window, WindowEvent kind)
{
    // Indexed by WindowEvent, whose order it has to follow.
    static constexpr SDL_WindowEventID kEvents[] = {
        SDL_WINDOWEVENT_CLOSE, SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_EXPOSED,
        SDL_WINDOWEVENT_MAXIMIZED, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED
    };
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = sdlWindowIdOf(window);
    event.window.event = static_cast<uint8_t>(kEvents[static_cast<size_t>(kind)]);
    SDL_PushEvent(&event);
}

// Copies part of the picture into `out`, which needs room for width * height pixels without gaps
// between rows. The box is in picture coordinates of the top-level window. False for an empty box,
// a missing window or another thread.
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
    // The window must be the render target again before the temporary texture goes, or later
    // presents would not reach the screen.
    SDL_SetRenderTarget(top->renderer, nullptr);
    SDL_DestroyTexture(target);
    return read;
}

} // namespace host
