// The window table: creating and destroying windows, their tree, geometry,
// visibility and invalid areas, and the paint pass of the window thread.
#include "host/DisplayTable.h"

#include "host/Clock.h"
#include "host/CodePage.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace host {

namespace display {

// Built on the first call, which the language makes thread-safe, and kept until the process ends,
// so a thread still running at exit never meets a destroyed lock or table.
State& state()
{
    static State* shared = new State();
    return *shared;
}


// The state lock must be held by the caller. The table owns the record, and destroyNow can take it
// out once the lock is free, so code that has let the lock go looks the id up again. An unknown id
// gives null.
Window* find(WindowId id)
{
    auto& windows = state().windows;
    auto it = windows.find(id);
    return it == windows.end() ? nullptr : it->second.get();
}

// Needs the state lock. Null in gives null out, and so does a chain whose parent is no longer in
// the table, so callers test the result once for both cases.
Window* topOf(Window* window)
{
    while (window && window->parent)
        window = find(window->parent);
    return window;
}

// Needs the state lock. Child windows have no SDL window and are passed over, so what is found is
// a top-level record or null.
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
    // The walk stops before adding the top-level window's own x and y, which are a place on the
    // screen and not in the buffer. A window at (10, 20) in a child at (5, 5) of the top comes out
    // at (15, 25).
    Box box { 0, 0, window->bounds.width, window->bounds.height };
    for (Window* up = window; up && up->parent; up = find(up->parent)) {
        box.x += up->bounds.x;
        box.y += up->bounds.y;
    }
    return box;
}

// The smallest box around both, gap included: {0, 0, 10, 10} with {20, 5, 10, 10} gives {0, 0, 30,
// 15}. An empty box adds nothing, so a sum may start from one without pulling in the origin.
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

// Edges are half open, so boxes that merely touch share nothing: {0, 0, 10, 10} and {10, 0, 5, 5}
// give left 10, right 10 and thus an empty box.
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

// Moves the request to the heap and sends its pointer through SDL's queue as a user event. Whoever
// takes the event out owns the pointer and deletes it, as drainRequests does. False means that the
// request will not run, so callers must undo any "posted" flag they set for it.
bool pushRequest(Request request)
{
    State& s = state();
    // The all-ones value is what SDL_RegisterEvents gives when it has no event type left, so it
    // stands for having none.
    if (!s.started.load() || s.requestEvent == static_cast<uint32_t>(-1))
        return false;
    SDL_Event event;
    SDL_zero(event);
    event.type = s.requestEvent;
    auto* payload = new Request(std::move(request));
    event.user.data1 = payload;
    // SDL answers 1 only when the event was queued; 0 (filtered out) and negative values (an
    // error) leave the payload with us.
    if (SDL_PushEvent(&event) != 1) {
        delete payload;
        return false;
    }
    return true;
}

// Runs at once on the window thread, else posts.
bool onWindowThread(Request request)
{
    // Callers must not hold the state lock, since the request may run right here and take it, and
    // the mutex is not recursive. True from another thread says that the request is queued, not
    // that it is done.
    if (Display::isWindowThread()) {
        request();
        return true;
    }
    return pushRequest(std::move(request));
}

uint32_t now()
{
    // A clock given to setClock replaces the system's for every caller of this function; it is
    // read anew each time, so a change takes effect at once.
    Clock* clock = state().clock.load();
    return clock ? clock->tickCount() : Clock::system().tickCount();
}

// Needs the state lock and posts nothing; the caller asks for the paint pass with postPaint after
// letting the lock go. The area is in the window's own coordinates and is clipped to its size;
// null means all of it.
void markInvalid(Window* window, const Box* area, bool erase)
{
    Box whole { 0, 0, window->bounds.width, window->bounds.height };
    Box box = area ? intersect(*area, whole) : whole;
    // An area wholly outside is dropped, unless erasing is asked for: then the window is marked
    // even with an empty box and still gets its kPaint.
    if (box.isEmpty() && !erase)
        return;
    // The flag decides whether the old box counts, because dispatchPaints clears the flag and
    // leaves the box as it was. Uniting without looking at it would bring back an area already
    // painted.
    window->invalid = window->hasInvalid ? unite(window->invalid, box) : box;
    window->hasInvalid = true;
    // Counts every marking, so that dispatchPaints can tell one made during a paint from the one
    // it is serving.
    window->invalidations += 1;
    window->erase = window->erase || erase;
}

// Needs the state lock for the whole descent. Hidden children are marked too; dispatchPaints
// passes them over and their mark waits until they are shown.
void invalidateTree(Window* window, bool erase)
{
    markInvalid(window, nullptr, erase);
    for (WindowId child : window->children)
        if (Window* record = find(child))
            invalidateTree(record, erase);
}

void dispatchPaints();

// Many invalidations share one queued pass: while paintPosted is set, further calls return at
// once. It takes the state lock, so it must be called without it.
void postPaint()
{
    State& s = state();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.paintPosted)
            return;
        s.paintPosted = true;
    }
    // With the flag left set after a failed push, each later call would return early and no paint
    // pass would be queued again.
    if (!pushRequest([] { dispatchPaints(); })) {
        std::lock_guard<std::mutex> guard(s.lock);
        s.paintPosted = false;
    }
}

// Window thread: every window with an invalid area receives kPaint, parents
// before their children (ids grow with creation).
void dispatchPaints()
{
    State& s = state();
    std::vector<WindowId> pending;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        // Cleared under the same lock that gathers the ids: a window marked earlier is in this
        // pass, and one marked later finds the flag down and posts another.
        s.paintPosted = false;
        // Ids are gathered rather than records, since a paint procedure may create or destroy
        // windows and change the table under the loop.
        for (auto& [id, window] : s.windows)
            if (window->hasInvalid && !window->destroying)
                pending.push_back(id);
    }
    for (WindowId id : pending) {
        // False as well for a window that an earlier paint of this pass destroyed. A hidden one
        // keeps its invalid area, and showWindow posts the pass that will paint it.
        if (!Display::isWindowVisible(id)) {
            continue;
        }
        uint64_t before = 0;
        {
            // The count is read before the message and the lock is released again, because
            // sendMessage and the calls a procedure makes take it themselves.
            std::lock_guard<std::mutex> guard(s.lock);
            if (Window* window = find(id))
                before = window->invalidations;
        }
        Display::sendMessage(id, Message::kPaint, 0, 0);
        // A procedure that does not paint validates all the same, so the
        // window is not asked again and again; but an area invalidated while
        // it painted (by another thread, or by the paint itself) stays
        // invalid for the next pass, which that invalidation has asked for.
        std::lock_guard<std::mutex> guard(s.lock);
        // With a count of 4 before and 4 after, the mark is cleared; with 5 after, something was
        // invalidated meanwhile and the mark stays. takeInvalid leaves the count alone, so a
        // procedure that took its area still compares equal.
        if (Window* window = find(id); window && window->invalidations == before)
            window->hasInvalid = window->erase = false;
    }
}

// Records the window's minimised state; answers whether it changed.
bool setMinimized(WindowId id, bool minimized)
{
    // The check and the change share one lock, so a state reported twice answers true once and
    // minimizeWindow sends its message once.
    std::lock_guard<std::mutex> guard(state().lock);
    Window* record = find(id);
    if (!record || record->minimized == minimized)
        return false;
    record->minimized = minimized;
    return true;
}

// Needs the state lock. A window goes in ahead of its descendants, the order destroyNow relies on
// for both its message rounds.
void collectTree(WindowId id, std::vector<WindowId>& out)
{
    Window* window = find(id);
    if (!window)
        return;
    out.push_back(id);
    for (WindowId child : window->children)
        collectTree(child, out);
}

// Works in four steps: mark the tree as dying, send the messages while the records can still be
// found, take the records out under the lock, then free the SDL parts. It belongs on the window
// thread, as sendMessage delivers nothing elsewhere.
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
        // A procedure that destroys its own window, or a child of it, while handling these
        // messages ends up here, and the messages are not sent twice.
        if (!window || window->destroying)
            return;
        collectTree(id, tree);
        // From here isWindow answers false, invalidate ignores these windows and a new paint pass
        // leaves them out, while sendMessage still reaches them.
        for (WindowId member : tree)
            find(member)->destroying = true;
        parent = window->parent;
        area = window->bounds;
        wasVisible = window->visible;
    }
    for (WindowId member : tree)
        Display::sendMessage(member, Message::kDestroy, 0, 0);
    // Backwards, so children hear it before their parents. For window 1 holding 2, which holds 3,
    // kDestroy goes to 1, 2, 3 and kNcDestroy to 3, 2, 1.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it)
        Display::sendMessage(*it, Message::kNcDestroy, 0, 0);
    // Takes over the records so that they outlive their place in the table; their SDL parts are
    // then destroyed with the lock free.
    std::vector<std::unique_ptr<Window>> removed;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        for (WindowId member : tree) {
            auto it = s.windows.find(member);
            if (it == s.windows.end())
                continue;
            removed.push_back(std::move(it->second));
            s.windows.erase(it);
            // Clears focus and capture only where they still name this window. A failed exchange
            // writes the current value into expected, so it is set again before the second one.
            WindowId expected = member;
            s.focus.compare_exchange_strong(expected, 0);
            expected = member;
            s.capture.compare_exchange_strong(expected, 0);
        }
        // Only the root has to leave a child list, for the lists naming its descendants go away
        // with their own records. The parent repaints the area the root covered when its
        // destruction began.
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
    // Takes out events of our own type alone and leaves input and window events queued. A request
    // that posts another while it runs has that one handled by the same loop.
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, s.requestEvent, s.requestEvent) == 1) {
        auto* request = static_cast<Request*>(event.user.data1);
        if (request && run)
            (*request)();
        delete request;
    }
}

} // namespace display

using namespace display;

namespace {

// Changes a window's bounds under the state lock and marks what that
// repaints: the area a shown child leaves in its parent and the child
// itself, or the window itself whatever it is with repaintAlways. False when
// the window is gone; otherwise its SDL window (null for a child) goes to
// *sdlWindow.
template<typename Change>
bool changeBounds(WindowId window, Change change, bool repaintAlways, SDL_Window** sdlWindow)
{
    // The lock is held while change runs, so change may only touch the box it is given and must
    // not call back into Display.
    std::lock_guard<std::mutex> guard(state().lock);
    Window* record = find(window);
    if (!record)
        return false;
    *sdlWindow = record->sdlWindow;
    // A copy, since the parent has to repaint where the child was before the change.
    const Box oldArea = record->bounds;
    change(record->bounds);
    Window* up = find(record->parent);
    const bool shownChild = up && record->visible;
    if (shownChild)
        markInvalid(up, &oldArea, true);
    // A top-level window that merely moves takes its picture along and needs no repaint, so
    // setWindowPosition passes false; a new size does need one, so setWindowSize passes true.
    if (shownChild || repaintAlways)
        markInvalid(record, nullptr, true);
    return true;
}


} // namespace

// The thread that makes the first successful call becomes the window thread. A failure leaves
// started false, so a later call may try again.
bool Display::init()
{
    State& s = state();
    if (s.started.load())
        return true;
    // Otherwise SDL would post a quit event of its own when the last window closes. The hints are
    // set before the video subsystem starts, as some are read while it does.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A click that activates the window is still a click, as on the original.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The frame decides itself what leaving full screen on deactivation does.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // SDL reads this when a texture is created; it smooths the picture that full screen scales.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // The window surface is the X server's shared memory, not a texture of
    // a GL renderer: without a GPU that renderer is GL in software, costing
    // milliseconds of CPU a present.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    // Registered once per process and kept across shutdown, because SDL cannot take an event type
    // back.
    if (s.requestEvent == static_cast<uint32_t>(-1))
        s.requestEvent = SDL_RegisterEvents(1);
    if (s.requestEvent == static_cast<uint32_t>(-1)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    s.windowThread = std::this_thread::get_id();
    s.quitSeen = false;
    s.buttons = 0;
    // Set last: a thread that sees started as true must also find the thread id and the event type
    // in place.
    s.started.store(true);
    return true;
}

void Display::shutdown()
{
    State& s = state();
    if (!s.started.load() || !isWindowThread())
        return;
    // Top-level windows suffice, since destroyNow takes the children along. Their ids are copied
    // first because it locks and changes the table itself.
    std::vector<WindowId> tops;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        for (auto& [id, window] : s.windows)
            if (!window->parent)
                tops.push_back(id);
    }
    for (WindowId id : tops)
        destroyNow(id);
    // Requests left over are dropped and not run, as the windows they were meant for are gone.
    drainRequests(false);
    for (SDL_Cursor*& cursor : s.cursors) {
        if (cursor)
            SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
    // Not before the windows are destroyed: sendMessage delivers nothing once this is false, and
    // the procedures would miss kDestroy and kNcDestroy.
    s.started.store(false);
    {
        std::lock_guard<std::mutex> guard(s.lock);
        // The drained queue may have held the paint request. If its flag stayed set, postPaint
        // would queue nothing after the next init.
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
    return s.started.load() && s.windowThread == std::this_thread::get_id();
}

// These three drivers run without showing anything, so windows can be created under them although
// there is no screen.
bool Display::hasScreen()
{
    if (!state().started.load())
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver)
        return false;
    return std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "evdev") != 0;
}

bool Display::hasWindowManager()
{
    return state().started.load() && screenHasWindowManager();
}

// The pointer is borrowed: the clock must live until another is set. Null goes back to the system
// clock.
void Display::setClock(Clock* clock)
{
    state().clock.store(clock);
}

uint32_t Display::messageTime()
{
    return state().messageTime.load();
}

// The first call may start the display and so make its thread the window thread; calls from other
// threads get 0. A child gets just a record, while a top-level window also gets its SDL window and
// pixel buffer, before it enters the table.
WindowId Display::createWindow(const CreateParams& params, WindowProcedure procedure)
{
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
        // makeTopLevel can fail with its SDL window already made, for example when full screen
        // finds no way to scale, so what exists is freed here.
        destroySdlParts(window.get());
        return 0;
    }
    if (!params.parent && params.fullScreen)
        window->bounds.x = window->bounds.y = 0;
    WindowId id;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        id = s.nextId++;
        window->id = id;
        if (Window* parent = find(params.parent))
            parent->children.push_back(id);
        s.windows[id] = std::move(window);
    }
    // The procedure gets the address of the caller's own parameters; it must copy what it needs,
    // as they need not outlive this call.
    auto lParam = reinterpret_cast<intptr_t>(&params);
    sendMessage(id, Message::kNcCreate, 0, lParam);
    sendMessage(id, Message::kCreate, 0, lParam);
    if (!params.parent) {
        MinMaxInfo info;
        sendMessage(id, Message::kGetMinMaxInfo, 0, reinterpret_cast<intptr_t>(&info));
        std::lock_guard<std::mutex> guard(s.lock);
        // Looked up again because the procedure may have destroyed the window during its creation
        // messages.
        Window* created = find(id);
        if (created && params.resizable && info.minTrackWidth > 0 && info.minTrackHeight > 0)
            SDL_SetWindowMinimumSize(created->sdlWindow, info.minTrackWidth, info.minTrackHeight);
    }
    // Only queues the first paint; kPaint arrives after this call has returned the id.
    if (params.visible) {
        invalidate(id, nullptr, true);
    }
    return id;
}

// On the window thread the window is gone on return; from another thread true means that its
// destruction is queued.
bool Display::destroyWindow(WindowId window)
{
    if (!isWindow(window))
        return false;
    return onWindowThread([window] { destroyNow(window); });
}

bool Display::isWindow(WindowId window)
{
    std::lock_guard<std::mutex> guard(state().lock);
    Window* record = find(window);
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

// Looks through all levels of parents. A window is not its own child, and an unknown one is
// nobody's.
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

// The procedure is copied under the lock and called without it, so it may use Display freely, even
// to destroy its own window. Other threads get 0 and nothing is delivered; they use postMessage.
intptr_t Display::sendMessage(WindowId window, unsigned message, intptr_t wParam, intptr_t lParam)
{
    if (!isWindowThread())
        return 0;
    WindowProcedure procedure = nullptr;
    {
        std::lock_guard<std::mutex> guard(state().lock);
        if (Window* record = find(window))
            procedure = record->procedure;
    }
    if (!procedure)
        return 0;
    return procedure(window, message, wParam, lParam);
}

// Queues even on the window thread. A window gone by delivery time is passed over by sendMessage,
// and anything lParam points to must stay valid until then.
bool Display::postMessage(WindowId window, unsigned message, intptr_t wParam, intptr_t lParam)
{
    if (!isWindow(window))
        return false;
    return pushRequest([=] { sendMessage(window, message, wParam, lParam); });
}

intptr_t Display::defaultProcedure(WindowId window, unsigned message, intptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case Message::kSetCursor: {
        // The parent may set a cursor for its children; else the arrow.
        WindowId parent = getParent(window);
        // If the parent leaves this to the default too, the question climbs on to its own parent;
        // the first nonzero answer ends it.
        if (parent && sendMessage(parent, Message::kSetCursor, wParam, lParam))
            return 1;
        if (!parent && lParam == kHitClient)
            setCursor(CursorShape::Arrow);
        return 0;
    }
    case Message::kPaint: {
        Box area;
        bool erase = false;
        // Takes the area and throws it away, which counts as painted.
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
        // The window may have gone between the check above and a queued run, so the lookup in
        // changeBounds decides.
        if (!changeBounds(window, move, false, &sdlWindow))
            return;
        // A child has no SDL window to move, so its messages and its repaint are seen to here.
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
        // In full screen the SDL window keeps covering the desktop and just the recorded size
        // changes.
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
    // Asking for the state it already has does nothing: no message, no repaint. Showing marks the
    // whole tree; hiding marks the area uncovered in the parent, if there is one.
    return onWindowThread([=] {
        State& s = state();
        SDL_Window* sdlWindow = nullptr;
        {
            std::lock_guard<std::mutex> guard(s.lock);
            Window* record = find(window);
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
            // Asked after the lock is released, since isFullScreen takes it. Without a window
            // manager the newly shown window has to be fitted to the desktop here.
            if (show && isFullScreen(window))
                fillDesktopWithoutWindowManager(sdlWindow);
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
    // One hidden ancestor is enough: a child with its own flag set inside a hidden parent counts
    // as hidden.
    for (; record; record = find(record->parent))
        if (!record->visible)
            return false;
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

// The first display without the space its panels reserve, or the whole of it when SDL cannot tell.
Box Display::workArea()
{
    SDL_Rect rect;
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
        // Depth is the storage size, so a format with 24 colour bits kept in 4 bytes is listed as
        // 32. The refresh rate is not kept, so modes differing in that alone appear as equal
        // entries.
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
    // Direct children in order of creation, placed in the parent's coordinates. Whether the parent
    // itself is visible plays no part.
    for (WindowId id : record->children)
        if (Window* child = find(id); child && child->visible && !child->destroying)
            boxes.push_back(child->bounds);
    return boxes;
}

void Display::setIcon(WindowId window, const uint32_t* pixels, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0)
        return;
    // Copied because the request may run after the caller's pixels are gone.
    std::vector<uint32_t> copy(pixels, pixels + static_cast<size_t>(width) * height);
    onWindowThread([window, copy = std::move(copy), width, height]() mutable {
        SDL_Window* sdlWindow = nullptr;
        {
            std::lock_guard<std::mutex> guard(state().lock);
            Window* top = find(window);
            if (!top || !top->sdlWindow)
                return;
            sdlWindow = top->sdlWindow;
        }
        // The surface borrows the copy's memory, so the copy is moved into the record only after
        // the surface is freed.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(copy.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!surface)
            return;
        SDL_SetWindowIcon(sdlWindow, surface);
        SDL_FreeSurface(surface);
        std::lock_guard<std::mutex> guard(state().lock);
        if (Window* top = find(window)) {
            top->icon = std::move(copy);
            top->iconWidth = width;
            top->iconHeight = height;
        }
    });
}

bool Display::windowIcon(WindowId window, std::vector<uint32_t>* pixels, int* width, int* height)
{
    std::lock_guard<std::mutex> guard(state().lock);
    Window* top = find(window);
    if (!top || top->icon.empty())
        return false;
    *pixels = top->icon;
    *width = top->iconWidth;
    *height = top->iconHeight;
    return true;
}

void Display::setTitle(WindowId window, const char* title)
{
    // Converted before posting, so the closure owns its text and the caller's string need not
    // last. Null gives an empty title.
    std::string utf8 = CodePage::toUtf8(title ? title : "");
    onWindowThread([window, utf8] {
        std::lock_guard<std::mutex> guard(state().lock);
        Window* top = find(window);
        if (top && top->sdlWindow)
            SDL_SetWindowTitle(top->sdlWindow, utf8.c_str());
    });
}

// Callable from any thread. Marks this window alone, not its children, and lets the lock go before
// postPaint takes it.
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

bool Display::takeInvalid(WindowId window, Box* area, bool* erase)
{
    // Taking and clearing share one lock, so an area marked by another thread is either in this
    // answer or kept for the next. The outputs are reset first: false leaves an empty box and no
    // erasing.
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

} // namespace host
