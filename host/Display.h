// Windows, their messages, the pointer, full screen and message boxes, on SDL2.
// The thread that calls init is the window thread: it runs the event loop and
// makes every SDL window call. Other threads post their requests as SDL user
// events and never wait for the window thread. A top-level window is one SDL
// window with one pixel buffer; a child window is a rectangle of it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace host {

class Clock;

// A window; 0 is none. Ids are never reused, so a stale id finds nothing.
using WindowId = uint32_t;

// A window's procedure: answers the message's result.
using WindowProcedure = intptr_t (*)(WindowId window, unsigned message, intptr_t wParam, intptr_t lParam);

// The messages a procedure receives. Mouse messages carry the pointer as
// lParam = (y << 16) | (x & 0xFFFF), each half a signed 16-bit value, and the
// button and modifier flags in wParam.
namespace Message {
constexpr unsigned kNcCreate = 1; // lParam: const CreateParams*
constexpr unsigned kCreate = 2; // lParam: const CreateParams*
constexpr unsigned kDestroy = 3;
constexpr unsigned kNcDestroy = 4;
constexpr unsigned kMove = 5; // lParam: packed position of the client area
constexpr unsigned kSize = 6; // wParam: kSizeRestored or kSizeMinimized; lParam: packed width, height
constexpr unsigned kActivate = 7; // wParam: 1 active, 0 inactive; lParam: the other window of ours, or 0
constexpr unsigned kPaint = 8;
constexpr unsigned kClose = 9;
constexpr unsigned kEraseBackground = 10; // wParam: the context to erase with
constexpr unsigned kSetCursor = 11; // lParam: kHitClient or kHitOther; answer 1 when a cursor was set
constexpr unsigned kGetMinMaxInfo = 12; // lParam: MinMaxInfo*
constexpr unsigned kWindowPosChanged = 13;
constexpr unsigned kKeyDown = 14; // wParam: virtual-key code; lParam: key data
constexpr unsigned kKeyUp = 15; // wParam: virtual-key code; lParam: key data
constexpr unsigned kChar = 16; // wParam: the Windows-1252 character; lParam: key data
constexpr unsigned kSysCommand = 17; // wParam: kCommandMaximize
constexpr unsigned kMouseMove = 18;
constexpr unsigned kLeftButtonDown = 19;
constexpr unsigned kLeftButtonUp = 20;
constexpr unsigned kRightButtonDown = 21;
constexpr unsigned kRightButtonUp = 22;
constexpr unsigned kCaptureChanged = 23; // lParam: the window taking the capture, or 0
// The window manager put a top-level window into full screen (wParam 1) or
// out of it (0) by itself.
constexpr unsigned kFullScreenChanged = 24;
// The first message number a program may give its own meaning.
constexpr unsigned kUser = 0x400;
} // namespace Message

// wParam flags of the mouse messages.
constexpr int kMouseLeft = 1;
constexpr int kMouseRight = 2;
constexpr int kMouseShift = 4;
constexpr int kMouseControl = 8;

constexpr int kSizeRestored = 0;
constexpr int kSizeMinimized = 1;
constexpr int kHitOther = 0;
constexpr int kHitClient = 1;
constexpr int kCommandMaximize = 1;

// Keyboard modifiers, as the injection calls and keyModifiers() give them.
constexpr int kModifierShift = 1;
constexpr int kModifierControl = 2;
constexpr int kModifierAlt = 4;
constexpr int kModifierCapsLock = 8;

// The virtual-key codes the layers above use by name.
namespace VirtualKey {
constexpr int kBack = 8;
constexpr int kTab = 9;
constexpr int kReturn = 13;
constexpr int kShift = 16;
constexpr int kControl = 17;
constexpr int kEscape = 27;
constexpr int kSpace = 32;
constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kDown = 40;
constexpr int kDelete = 46;
constexpr int kF1 = 112;
constexpr int kF2 = 113;
constexpr int kF3 = 114;
constexpr int kF4 = 115;
constexpr int kF5 = 116;
constexpr int kF10 = 121;
} // namespace VirtualKey

inline intptr_t packPoint(int x, int y)
{
    return static_cast<intptr_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}
inline int pointX(intptr_t packed) { return static_cast<int16_t>(packed & 0xFFFF); }
inline int pointY(intptr_t packed) { return static_cast<int16_t>((packed >> 16) & 0xFFFF); }

struct Box {
    int x { 0 };
    int y { 0 };
    int width { 0 };
    int height { 0 };

    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool operator==(const Box&) const = default;
};

struct CreateParams {
    WindowId parent { 0 };
    // A child: its place in the parent's client area. A top-level window:
    // the screen position of its client area, and the client size.
    int x { 0 };
    int y { 0 };
    int width { 0 };
    int height { 0 };
    bool visible { false };
    // Top-level windows only.
    bool resizable { false };
    bool borderless { false };
    bool alwaysOnTop { false };
    bool fullScreen { false };
    // A resizable window is sized from a square of this many pixels at its
    // bottom-right corner.
    int resizeGrip { 0 };
    // Handed to the creation messages unchanged.
    void* creationParameter { nullptr };
};

// The sizes a top-level window answers to kGetMinMaxInfo; 0 x 0 is no limit.
struct MinMaxInfo {
    int maxPositionX { 0 };
    int maxPositionY { 0 };
    int maxWidth { 0 };
    int maxHeight { 0 };
    int minTrackWidth { 0 };
    int minTrackHeight { 0 };
    int maxTrackWidth { 0 };
    int maxTrackHeight { 0 };
};

// Where a window draws: the pixels of its top-level window's buffer
// (0xAARRGGBB, rows top-down) and the window's client area within them.
struct PixelBuffer {
    std::shared_ptr<uint32_t[]> memory;
    int width { 0 };
    int height { 0 };
    int stride { 0 };
    Box client;
};

struct DisplayMode {
    int width { 0 };
    int height { 0 };
    int bitsPerPixel { 0 };
};

enum class CursorShape { Arrow, Hand, Cross, Wait };

enum class MouseButton { Left, Right };

// Window-manager happenings a test can make.
enum class WindowEvent { Close, FocusGained, FocusLost, Exposed, Maximized, Minimized, Restored };

class Display {
public:
    // Starts SDL's video on the calling thread, which becomes the window
    // thread; true when video runs (also when it already did).
    static bool init();
    // Destroys every window left and stops SDL's video.
    static void shutdown();
    static bool isWindowThread();
    // Whether windows are shown to a person (a video driver other than the
    // headless ones).
    static bool hasScreen();
    // Whether a window manager runs on the X screen (false off X11).
    static bool hasWindowManager();

    // The clock that stamps messages; null for the system clock.
    static void setClock(Clock* clock);
    // The tick count of the message being handled.
    static uint32_t messageTime();

    // Window thread only. Sends kNcCreate and kCreate to the procedure
    // before it returns; 0 when the window cannot be made.
    static WindowId createWindow(const CreateParams& params, WindowProcedure procedure);
    // Window thread only: kDestroy to the window, then to its children;
    // kNcDestroy to the children, then to the window. From another thread
    // the request is posted.
    static bool destroyWindow(WindowId window);
    static bool isWindow(WindowId window);
    static WindowId getParent(WindowId window);
    static WindowId topLevelOf(WindowId window);
    // Whether `window` lies below `ancestor` in the window tree.
    static bool isChild(WindowId ancestor, WindowId window);
    static void setUserData(WindowId window, void* data);
    static void* getUserData(WindowId window);

    // Window thread only: the window's procedure's answer (0 for no window).
    static intptr_t sendMessage(WindowId window, unsigned message, intptr_t wParam, intptr_t lParam);
    // Any thread: queued for the window thread; false when the window is gone
    // or no event loop exists.
    static bool postMessage(WindowId window, unsigned message, intptr_t wParam, intptr_t lParam);
    // What a message that the procedure does not handle does.
    static intptr_t defaultProcedure(WindowId window, unsigned message, intptr_t wParam, intptr_t lParam);

    // Geometry. From another thread the change is posted.
    static bool setWindowPosition(WindowId window, int x, int y);
    static bool setWindowSize(WindowId window, int width, int height);
    // The client area: a child's place in its parent, a top-level window's
    // on the screen.
    static Box windowBounds(WindowId window);
    static bool showWindow(WindowId window, bool show);
    // Shown, and every ancestor shown too.
    static bool isWindowVisible(WindowId window);
    // The client areas of the window's shown children, in its coordinates.
    static std::vector<Box> visibleChildBounds(WindowId window);
    // Window titles are Windows-1252 text.
    static void setTitle(WindowId window, const char* title);
    // The icon of a top-level window (and its task-bar entry): width x height
    // 0xAARRGGBB words, copied. Window thread; posted otherwise.
    static void setIcon(WindowId window, const uint32_t* pixels, int width, int height);
    // The icon last set on the window, as SDL was given it; false without.
    static bool windowIcon(WindowId window, std::vector<uint32_t>* pixels, int* width, int* height);
    // Window thread only: desktop full screen with the buffer scaled to fit,
    // or back to a window of the buffer's size centred in the work area.
    // False when the switch fails.
    static bool setFullScreen(WindowId window, bool on);
    static bool isFullScreen(WindowId window);
    // Minimises a top-level window (posted from another thread). The window
    // counts as minimised until the system restores it; both changes reach
    // the window as kWindowPosChanged.
    static bool minimizeWindow(WindowId window);
    static bool isMinimized(WindowId window);
    static Box workArea();
    static Box screenBounds();
    static std::vector<DisplayMode> displayModes();

    // Keyboard focus: where key messages go. Answers the previous focus, or
    // 0 and does nothing when called off the window thread.
    static WindowId setFocus(WindowId window);
    static WindowId getFocus();
    static int keyModifiers();

    // Mouse capture: every mouse message goes to the capturing window. A
    // window losing it receives kCaptureChanged.
    static WindowId setCapture(WindowId window);
    static void releaseCapture();
    static WindowId getCapture();
    // The pointer in the window's client coordinates (the last position seen).
    static void getCursorPos(WindowId window, int* x, int* y);
    static void setCursorPos(WindowId window, int x, int y);
    // Shows a cursor now (window thread; posted otherwise).
    static void setCursor(CursorShape shape);
    static CursorShape currentCursor();

    // Painting. The invalid area and its erase flag are kept under a lock;
    // any thread may invalidate, and the window thread then sends kPaint.
    static void invalidate(WindowId window, const Box* area, bool erase);
    // Window thread: hands over the invalid area (window coordinates) and
    // erase flag, leaving the window valid; false when nothing was invalid.
    static bool takeInvalid(WindowId window, Box* area, bool* erase);
    static PixelBuffer pixels(WindowId window);
    // Any thread: the boxes (coordinates of the top-level window's buffer)
    // are copied now and shown by one coalesced present on the window thread.
    static void present(WindowId window, const Box* boxes, int count);

    // "title: text" on standard error; with a screen also a message box,
    // shown by the window thread (posted, never waited for, from another
    // thread). Texts in Windows-1252.
    static void messageBox(const char* title, const char* text);
    // Whether a message box of the program's is up.
    static bool isMessageBoxShown();

    // The event loop: runs until postQuit's request arrives.
    static void run();
    // Handles the events there are, waiting up to timeoutMs for the first;
    // false once the quit request has been seen.
    static bool pump(int timeoutMs);
    static void postQuit();

    // The keyboard table. The virtual-key code for an SDL key name (0 when
    // the key has no code); the character a key gives with the Ctrl key
    // taken out (0 when none); the control character Ctrl with the key gives
    // (0 when none).
    static int virtualKeyForName(const char* keyName);
    // With Caps Lock on, letters come out in the other case.
    static int keyCharacter(int virtualKey, bool shift, bool capsLock = false);
    static int controlCharacter(int virtualKey, bool ctrl);

    // Input for tests: real SDL events, translated like the system's. Points
    // are in the top-level window's client coordinates.
    static void injectMouseButton(WindowId window, MouseButton button, bool down, int x, int y);
    static void injectMouseMotion(WindowId window, int x, int y);
    static void injectKey(WindowId window, const char* keyName, bool down, int modifiers);
    static void injectText(WindowId window, const char* utf8);
    static void injectWindowEvent(WindowId window, WindowEvent event);
    // The quit request SDL makes of SIGINT and SIGTERM.
    static void injectQuitRequest();
    // Window thread: renders the window's picture as presented and reads the
    // box back (width x height words); false without a renderer.
    static bool readPresented(WindowId window, const Box& box, uint32_t* out);
};

} // namespace host
