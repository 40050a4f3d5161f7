// Event translation: SDL's mouse, key, text and window events become the
// window messages of the procedures; the event loop, the keyboard table,
// focus, capture and the pointer, and the input a test injects.
#include "host/DisplayTable.h"

#include "host/CodePage.h"

#include <SDL.h>

#include <cstring>
#include <string>

namespace host {

namespace {

using namespace display;

// The key data of a key message: repeat count 1 in the low word, the scan
// code in bits 16 to 23, the previous key state in bit 30, the transition
// (released) in bit 31.
constexpr uint32_t kKeyRepeatCount = 1;
constexpr int kKeyScanShift = 16;
constexpr uint32_t kKeyWasDown = 1u << 30;
constexpr uint32_t kKeyReleased = 1u << 31;

// KMOD_SHIFT, KMOD_CTRL and KMOD_ALT each cover the left and the right key, so either side sets
// the one bit kept here. Other SDL modifiers, such as Num Lock, are dropped.
int modifiersOf(uint16_t mod)
{
    int modifiers = 0;
    if (mod & KMOD_SHIFT)
        modifiers |= kModifierShift;
    if (mod & KMOD_CTRL)
        modifiers |= kModifierControl;
    if (mod & KMOD_ALT)
        modifiers |= kModifierAlt;
    if (mod & KMOD_CAPS)
        modifiers |= kModifierCapsLock;
    return modifiers;
}
// The deepest shown window under the point (top-level coordinates), the
// newest child first.
Window* hitTest(Window* window, int x, int y)
{
    // Later entries lie on top, so the walk runs backwards. The first child hit decides: its
    // siblings below are not tried, even if the search inside it finds no deeper window.
    for (auto it = window->children.rbegin(); it != window->children.rend(); ++it) {
        Window* child = find(*it);
        if (!child || !child->visible || child->destroying)
            continue;
        // Bounds are relative to the parent and half-open: a child at x 10 with width 20 takes 10
        // to 29. A point at 15 goes down to it as 5.
        const Box& b = child->bounds;
        if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height)
            return hitTest(child, x - b.x, y - b.y);
    }
    return window;
}

// The target is held by id and value, so the message can be sent after the lock is released and
// the window pointer is no longer relied on.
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
    // Held for the lookup only. The mutex is not recursive, and a procedure reached through
    // sendMessage may call getCursorPos, which takes it too.
    std::lock_guard<std::mutex> guard(s.lock);
    Window* target = nullptr;
    // The capture counts only inside the top-level window that got the event; with the capture
    // elsewhere, the window under the point is used.
    if (Window* captured = find(s.capture.load()); captured && topOf(captured) == top)
        target = captured;
    if (!target)
        target = hitTest(top, x, y);
    // With the client area at (30, 40), the point (35, 42) becomes (5, 2). A captured window also
    // gets points outside itself: (20, 42) becomes (-10, 2), so the coordinates may be negative.
    Box client = clientInTop(target);
    return { target->id, x - client.x, y - client.y };
}

// Keys go to the focus window only if it lies in the top-level window that got the event and is
// not being destroyed. With no focus, or one that fails this, the top-level window takes them
// itself.
WindowId keyTarget(Window* top)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* focused = find(s.focus.load());
    if (focused && topOf(focused) == top && !focused->destroying)
        return focused->id;
    return top->id;
}

// The flags come from the tracked state, not from the mouse event: the buttons as
// handleMouseButton left them and the modifiers of the last key event. Alt and Caps Lock have no
// flag here.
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

// Null when the SDL id belongs to no window in the table, for example one already gone; the
// handlers then drop the event.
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
        // getCursorPos answers from this record, so it must be current before any procedure runs.
        std::lock_guard<std::mutex> guard(state().lock);
        top->pointerX = motion.x;
        top->pointerY = motion.y;
    }
    Target target = mouseTarget(top, motion.x, motion.y);
    // The cursor message goes out before the move. While a window holds the capture none is sent,
    // so the cursor stays as that window set it.
    if (state().capture.load() == 0)
        Display::sendMessage(target.id, Message::kSetCursor, static_cast<intptr_t>(target.id), kHitClient);
    Display::sendMessage(target.id, Message::kMouseMove, mouseFlags(), packPoint(target.x, target.y));
}

void handleMouseButton(const SDL_MouseButtonEvent& button)
{
    // Buttons other than left and right give 0 and are ignored, without touching the pointer
    // record or the button state.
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
    // Updated before mouseFlags is read: a button-down message carries its own button's flag, and
    // a button-up message no longer does.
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
    // Stored before the early returns, because mouseFlags and handleText read it later, even when
    // this key belongs to no window or is dropped as a system key.
    s.modifiers.store(modifiers);
    if (!top)
        return;
    // Alt turns keys into system keys, which no window handles.
    if (modifiers & kModifierAlt)
        return;
    // The key is matched by SDL's name for it, through the same table that virtualKeyForName
    // offers to callers. A key without an entry gives 0 and is dropped below.
    const char* name = SDL_GetKeyName(key.keysym.sym);
    int virtualKey = Display::virtualKeyForName(name);
    // F10 is the desktop's system key (it opens the window menu there), and
    // a system key reaches no window's key handlers.
    if (!virtualKey || virtualKey == VirtualKey::kF10)
        return;
    WindowId target = keyTarget(top);
    // SDL's own scan code is used, cut to 8 bits. For the A key it is 4, so a first press gives
    // 0x00040001 and the release, with bits 30 and 31, 0xC0040001.
    uint32_t keyData = kKeyRepeatCount | ((static_cast<uint32_t>(key.keysym.scancode) & 0xFF) << kKeyScanShift);
    if (key.type == SDL_KEYUP) {
        Display::sendMessage(target, Message::kKeyUp, virtualKey, static_cast<intptr_t>(keyData | kKeyWasDown | kKeyReleased));
        return;
    }
    // An auto-repeated press differs from the first only in bit 30: 0x40040001 for the A key.
    if (key.repeat)
        keyData |= kKeyWasDown;
    Display::sendMessage(target, Message::kKeyDown, virtualKey, static_cast<intptr_t>(keyData));
    // The characters SDL's text input does not give: the control keys, and
    // every character typed with Ctrl held.
    bool ctrl = (modifiers & kModifierControl) != 0;
    int character = Display::controlCharacter(virtualKey, ctrl);
    // The key-down handler may have destroyed the target, so it is checked again before the
    // character follows.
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
    std::string ansi = CodePage::fromUtf8(text.text);
    // One character message per byte of the converted text, so a text event with several
    // characters gives several messages in order.
    for (char byte : ansi) {
        // Without the unsigned cast, a byte such as 0xE9 could be negative where char is signed,
        // and the test below would drop it as a control character.
        auto character = static_cast<unsigned char>(byte);
        // Control characters are made by handleKey on the key-down; passing them here too would
        // deliver them twice.
        if (character < 0x20 || character == 0x7F)
            continue;
        Display::sendMessage(target, Message::kChar, character, static_cast<intptr_t>(kKeyRepeatCount));
    }
}

// The other window of ours that takes the focus from `losing`, when SDL has
// already queued that.
WindowId windowGainingFocus(uint32_t losing)
{
    SDL_Event events[16];
    // Peeking leaves the events queued, so the gain is still handled in its turn. At most 16
    // window events are looked at.
    int count = SDL_PeepEvents(events, 16, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < count; ++i) {
        const SDL_WindowEvent& event = events[i].window;
        if (event.event == SDL_WINDOWEVENT_FOCUS_GAINED && event.windowID != losing) {
            std::lock_guard<std::mutex> guard(state().lock);
            if (Window* other = findBySdlId(event.windowID))
                return other->id;
        }
    }
    // Zero tells the losing window that no other window of ours is known to take the focus.
    return 0;
}

bool followWindowManager(WindowId id);

void handleWindowEvent(const SDL_WindowEvent& event)
{
    Window* top = topForEvent(event.windowID);
    if (!top)
        return;
    // The id is kept because a procedure may destroy the window during a message. The steps below
    // look it up again instead of using the pointer.
    WindowId id = top->id;
    State& s = state();
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        Display::sendMessage(id, Message::kClose, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // Ends the mark that showBox sets, so the next loss of focus counts as a real one again.
        s.boxTookFocus.store(false);
        Display::sendMessage(id, Message::kActivate, 1, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST: {
        WindowId captured = s.capture.load();
        // A capture in this window's tree ends before the deactivation is sent; a capture in
        // another top-level window is left alone.
        if (captured && Display::topLevelOf(captured) == id)
            Display::releaseCapture();
        // A button let go while another program has the focus may never be reported here, and a
        // stale bit would show up in later mouse flags.
        s.buttons = 0;
        // A message box of ours is a window of this program, whatever
        // process SDL shows it from: losing the focus to it is no
        // deactivation. The loss may be handled after the box is down.
        WindowId gaining = s.boxTookFocus.load() ? id : windowGainingFocus(event.windowID);
        Display::sendMessage(id, Message::kActivate, 0, static_cast<intptr_t>(gaining));
        break;
    }
    case SDL_WINDOWEVENT_EXPOSED: {
        // The window manager may set its state after the new size.
        followWindowManager(id);
        {
            std::lock_guard<std::mutex> guard(s.lock);
            if (Window* window = find(id))
                invalidateTree(window, true);
        }
        postPaint();
        break;
    }
    case SDL_WINDOWEVENT_MOVED: {
        followWindowManager(id);
        {
            std::lock_guard<std::mutex> guard(s.lock);
            // In full screen the recorded position is left as it was, though the move messages are
            // still sent.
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
        // When the window was just told of a full-screen change, this size belongs to that change,
        // so it is neither recorded nor sent as an ordinary resize.
        if (followWindowManager(id))
            break;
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
        // SDL also reports a restore when a window leaves the maximized state, so the message
        // depends on the answer of setMinimized. No kSize is sent here.
        if (setMinimized(id, false))
            Display::sendMessage(id, Message::kWindowPosChanged, 0, 0);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        // A maximize by the window manager arrives as a system command, leaving it to the
        // procedure to decide what it means.
        Display::sendMessage(id, Message::kSysCommand, kCommandMaximize, 0);
        break;
    default:
        break;
    }
}

// A window manager can put a window into full screen or take it out by
// itself (its own key or menu), which SDL does not notice. When its state
// differs from the one asked for last (once it had granted that one), the
// window is told, so it can follow: answers whether it was. No window
// manager, no answer.
bool followWindowManager(WindowId id)
{
    SDL_Window* sdlWindow = nullptr;
    bool ours = false;
    bool awaiting = false;
    {
        std::lock_guard<std::mutex> guard(state().lock);
        Window* window = find(id);
        // Only a top-level window with an SDL window of its own has a state the window manager
        // could change.
        if (!window || !window->sdlWindow || window->parent)
            return false;
        sdlWindow = window->sdlWindow;
        ours = window->fullScreen;
        awaiting = window->awaitingWindowManager;
    }
    // Asked without the lock, on the values copied above. A negative answer means the state is not
    // known, and then nothing is compared.
    int answer = windowManagerFullScreen(sdlWindow);
    if (answer < 0 || !windowManagerRuns(sdlWindow))
        return false;
    bool theirs = answer == 1;
    // While a request of ours is pending, a difference is only delay. Asking for full screen gives
    // ours true and theirs false, which is ignored; once theirs is true the wait ends, and a later
    // false is the user's doing and is reported.
    if (awaiting) {
        if (theirs == ours) {
            std::lock_guard<std::mutex> guard(state().lock);
            if (Window* window = find(id))
                window->awaitingWindowManager = false;
        }
        return false;
    }
    if (theirs == ours)
        return false;
    // The record is not changed here. Until handling the message brings fullScreen into line, each
    // further check finds the same difference and tells the window again.
    Display::sendMessage(id, Message::kFullScreenChanged, theirs ? 1 : 0, 0);
    return true;
}

// SDL turns SIGINT and SIGTERM into a quit request. Each top-level window is
// asked to close as if its close box were clicked, so the program leaves
// through its own orderly exit; with no window left it simply quits.
void handleQuitRequest()
{
    // The ids are collected first and the messages sent without the lock, since closing a window
    // may change the table being walked.
    std::vector<WindowId> topLevel;
    {
        State& s = state();
        std::lock_guard guard(s.lock);
        for (auto& [id, window] : s.windows) {
            if (window->parent == 0 && !window->destroying)
                topLevel.push_back(id);
        }
    }
    // With windows present quitSeen is not set here, so the loop goes on until their close
    // handling ends it. A window that ignores kClose keeps the program running.
    if (topLevel.empty()) {
        state().quitSeen = true;
        return;
    }
    for (WindowId id : topLevel)
        Display::sendMessage(id, Message::kClose, 0, 0);
}

// A US keyboard's characters of the non-letter keys, unshifted and shifted.
struct KeyCharacters {
    int virtualKey;
    char plain;
    char shifted;
};

// Codes 186 to 222 are keys of the main block. Codes 106 to 111 are on the keypad, where Shift
// changes nothing, so both characters are the same.
constexpr KeyCharacters kPunctuation[] = {
    { 186, ';', ':' }, { 187, '=', '+' }, { 188, ',', '<' }, { 189, '-', '_' }, { 190, '.', '>' },
    { 191, '/', '?' }, { 192, '`', '~' }, { 219, '[', '{' }, { 220, '\\', '|' }, { 221, ']', '}' },
    { 222, '\'', '"' }, { 106, '*', '*' }, { 107, '+', '+' }, { 109, '-', '-' }, { 110, '.', '.' },
    { 111, '/', '/' },
};

// Indexed by the digit: Shift with 2 takes entry 2, '@', and Shift with 0 takes entry 0, ')'.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

struct NamedKey {
    // Compared whole and with case, so it must be spelled exactly as SDL_GetKeyName gives it.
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

namespace display {

void handleEvent(SDL_Event& event)
{
    State& s = state();
    // Set before any handling, so that procedures run by this event already see its time.
    s.messageTime.store(now());
    // The request type is a value known only at run time, so it cannot be a case of the switch
    // below.
    if (event.type == s.requestEvent) {
        // The event owns the request: it is run once, here on the thread that pumps, and then
        // deleted.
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

} // namespace display

using namespace display;

// Answers the previous focus window; 0 as argument clears the focus. Zero also comes back from
// another thread or for an unknown window, so it does not prove that the focus changed. No message
// is sent.
WindowId Display::setFocus(WindowId window)
{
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
    // Exchanged before the old holder is told, so getCapture already gives the new window inside
    // its handler. Capturing again for the same window tells nobody.
    WindowId previous = state().capture.exchange(window);
    if (previous && previous != window)
        sendMessage(previous, Message::kCaptureChanged, 0, static_cast<intptr_t>(window));
    // Lets SDL report mouse motion outside the window as well, which a drag past the border needs.
    SDL_CaptureMouse(SDL_TRUE);
    return previous;
}

void Display::releaseCapture()
{
    if (!isWindowThread())
        return;
    // Cleared before the message: a handler that calls releaseCapture again finds 0, and no second
    // message follows.
    WindowId previous = state().capture.exchange(0);
    SDL_CaptureMouse(SDL_FALSE);
    if (previous)
        sendMessage(previous, Message::kCaptureChanged, 0, 0);
}

WindowId Display::getCapture()
{
    return state().capture.load();
}

// Gives the last recorded pointer place in the window's client coordinates, not a fresh query.
// Both values are 0 for an unknown window, which looks the same as its top left corner.
void Display::getCursorPos(WindowId window, int* x, int* y)
{
    std::lock_guard<std::mutex> guard(state().lock);
    *x = 0;
    *y = 0;
    Window* record = find(window);
    Window* top = topOf(record);
    if (!top)
        return;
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
            // Looked up again because the window may have gone between the check above and the
            // moment the window thread runs this.
            Window* record = find(window);
            Window* top = topOf(record);
            if (!top)
                return;
            Box client = clientInTop(record);
            topX = client.x + x;
            topY = client.y + y;
            // Recorded at once, so getCursorPos agrees before SDL reports the motion.
            top->pointerX = topX;
            top->pointerY = topY;
            sdlWindow = top->sdlWindow;
            renderer = top->renderer;
        }
        int windowX = topX;
        int windowY = topY;
        // The picture may be scaled, while the warp needs real window coordinates: at twice the
        // size, without borders, a logical (100, 50) becomes (200, 100). Without a renderer the
        // point is used as it is.
        if (renderer)
            SDL_RenderLogicalToWindow(renderer, static_cast<float>(topX), static_cast<float>(topY), &windowX, &windowY);
        SDL_WarpMouseInWindow(sdlWindow, windowX, windowY);
    });
}

void Display::setCursor(CursorShape shape)
{
    onWindowThread([shape] {
        State& s = state();
        // Stored even if SDL cannot make the cursor, so currentCursor answers the shape asked for
        // last.
        s.cursor.store(shape);
        auto index = static_cast<size_t>(shape);
        // Each system cursor is created on first use and kept for later calls.
        if (!s.cursors[index]) {
            // Indexed by the value of the shape, so the order here must match that of CursorShape.
            static constexpr SDL_SystemCursor kSystemCursors[] = {
                SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_HAND, SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_WAIT
            };
            s.cursors[index] = SDL_CreateSystemCursor(kSystemCursors[index]);
        }
        if (s.cursors[index])
            SDL_SetCursor(s.cursors[index]);
    });
}

CursorShape Display::currentCursor()
{
    return state().cursor.load();
}

void Display::run()
{
    while (pump(-1)) {
    }
}

// False means quit, or a call from another thread; true also covers a timeout with no event. The
// timeout limits only the wait for the first event: after that the queue is emptied without
// waiting.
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
        // A quit stops at once and leaves later events in the queue.
        if (s.quitSeen)
            break;
        got = SDL_PollEvent(&event);
        // A poll can answer 0 at its own end mark while newer events wait behind it, so the queue
        // is checked and polled once more before giving up.
        if (got != 1 && SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
            got = SDL_PollEvent(&event);
    }
    if (s.quitSeen) {
        // Taken back so that a later pump or run starts afresh instead of ending at once.
        s.quitSeen = false;
        return false;
    }
    return true;
}

// Queued as a request instead of setting the flag directly: it wakes a loop that is waiting, and
// events queued earlier are handled first.
void Display::postQuit()
{
    pushRequest([] { state().quitSeen = true; });
}

// The table is searched before the one-character rule, so ";" gives 186 from the table, while "a"
// and "A" both give 65. Null, empty and unknown names give 0.
int Display::virtualKeyForName(const char* keyName)
{
    if (!keyName || !*keyName)
        return 0;
    for (const NamedKey& key : kNamedKeys)
        if (std::strcmp(key.name, keyName) == 0)
            return key.virtualKey;
    // Letters and digits: the key's code is its capital or digit.
    if (keyName[1] == '\0') {
        char c = keyName[0];
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 'A';
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            return c;
    }
    return 0;
}

int Display::keyCharacter(int virtualKey, bool shift, bool capsLock)
{
    // Shift and Caps Lock cancel each other: for 65, one of them gives 'A', and both or neither
    // give 'a'. Caps Lock affects letters only.
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return shift != capsLock ? virtualKey : virtualKey - 'A' + 'a';
    if (virtualKey >= '0' && virtualKey <= '9')
        return shift ? kShiftedDigits[virtualKey - '0'] : virtualKey;
    // Keypad digits ignore Shift: 101 gives '0' + 5, which is '5'.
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

int Display::controlCharacter(int virtualKey, bool ctrl)
{
    constexpr int kControlBit = 0x1F;
    constexpr int kDeleteCharacter = 127;
    constexpr int kLineFeed = 10;
    // Without Ctrl only these four keys make a character here. Space and printable keys come
    // through SDL's text input and would be typed twice if they were answered too.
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
    // Keeping the low five bits maps A to Z onto 1 to 26: Ctrl+C is 67 & 31 = 3.
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return virtualKey & kControlBit;
    switch (virtualKey) {
    case 219: // [
    case 220: // backslash
    case 221: // ]
        // The same mask on the characters: '[' is 91 and gives 27, the backslash 28 and ']' 29.
        return keyCharacter(virtualKey, false) & kControlBit;
    case VirtualKey::kReturn:
        return kLineFeed;
    case VirtualKey::kBack:
        return kDeleteCharacter;
    case VirtualKey::kEscape:
    case VirtualKey::kSpace:
        return virtualKey;
    default:
        return 0;
    }
}

namespace {

// A child answers with its top-level window's id, since only that one has an SDL window. Zero
// means none was found, and an event carrying it is dropped by the handlers.
uint32_t sdlWindowIdOf(WindowId window)
{
    std::lock_guard<std::mutex> guard(state().lock);
    Window* top = topOf(find(window));
    return top && top->sdlWindow ? SDL_GetWindowID(top->sdlWindow) : 0;
}

// The reverse of modifiersOf. The left-hand keys stand for both sides, as modifiersOf accepts
// either.
uint16_t sdlModifiers(int modifiers)
{
    uint16_t mod = KMOD_NONE;
    if (modifiers & kModifierShift)
        mod |= KMOD_LSHIFT;
    if (modifiers & kModifierControl)
        mod |= KMOD_LCTRL;
    if (modifiers & kModifierAlt)
        mod |= KMOD_LALT;
    if (modifiers & kModifierCapsLock)
        mod |= KMOD_CAPS;
    return mod;
}

} // namespace

// The point is in coordinates of the top-level window, not of the window given: it passes through
// mouseTarget like real input, so another child under it, or the capture holder, may get the
// message.
void Display::injectMouseButton(WindowId window, MouseButton button, bool down, int x, int y)
{
    SDL_Event event;
    // The unused fields must be zero, as the handlers read the event just like one from SDL.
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

// Takes SDL's key names; an unknown one becomes a key without a name, which handleKey drops. No
// text event is made, so printable characters need injectText as well.
void Display::injectKey(WindowId window, const char* keyName, bool down, int modifiers)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = sdlWindowIdOf(window);
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = SDL_GetKeyFromName(keyName);
    event.key.keysym.scancode = SDL_GetScancodeFromKey(event.key.keysym.sym);
    event.key.keysym.mod = sdlModifiers(modifiers);
    SDL_PushEvent(&event);
}

void Display::injectText(WindowId window, const char* utf8)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_TEXTINPUT;
    event.text.windowID = sdlWindowIdOf(window);
    // The copy stops one byte short of the array, and the zeroed last byte ends the string. Text
    // beyond that is cut.
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    SDL_PushEvent(&event);
}

// Follows the path of SIGINT: the top-level windows are asked to close, and the loop ends directly
// only if there are none.
void Display::injectQuitRequest()
{
    SDL_Event event {};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

void Display::injectWindowEvent(WindowId window, WindowEvent kind)
{
    // Indexed by the value of the kind, so the order must match WindowEvent. Moves and size
    // changes are not among them: their handlers need data1 and data2, which stay zero here.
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

} // namespace host
