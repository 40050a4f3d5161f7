// The window layer on SDL's headless driver: the key table, the translation of
// SDL input into window messages (routing, capture, focus, key and character
// messages), requests posted from other threads, painting and the present
// path read back from the renderer, full screen and message boxes.
#include "host/Display.h"

#include "host/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

using namespace host;

namespace {

// One delivered message. The thread is kept so that tests can prove delivery happened on the
// window thread even when another thread made the request.
struct Recorded {
    WindowId window;
    unsigned message;
    intptr_t wParam;
    intptr_t lParam;
    std::thread::id thread;
};

// Global because a window procedure is a plain function and cannot reach the fixture. SetUp()
// empties it, and tests clear it again after creating their windows to drop the creation messages.
std::vector<Recorded> g_messages;
// Box given to the paint handler by takeInvalid, per paint.
std::vector<Box> g_paintAreas;

// Logs the message first and then lets the default procedure answer, so the tests see normal
// behaviour. Painting is the exception: it takes the invalid area, which leaves the window valid,
// and stores it for the test.
intptr_t recordingProcedure(WindowId window, unsigned message, intptr_t wParam, intptr_t lParam)
{
    g_messages.push_back({ window, message, wParam, lParam, std::this_thread::get_id() });
    if (message == Message::kPaint) {
        Box area;
        bool erase = false;
        Display::takeInvalid(window, &area, &erase);
        g_paintAreas.push_back(area);
        return 0;
    }
    return Display::defaultProcedure(window, message, wParam, lParam);
}

// The messages of the kinds given, in order.
std::vector<Recorded> only(std::initializer_list<unsigned> kinds)
{
    std::vector<Recorded> out;
    // The outer loop runs over the log, so arrival order is kept whatever the order of the kinds.
    // A kind listed twice would return its messages twice.
    for (const Recorded& r : g_messages)
        for (unsigned kind : kinds)
            if (r.message == kind)
                out.push_back(r);
    return out;
}

class DisplayTest : public ::testing::Test {
protected:
    // The display is started afresh for each test, and both logs are emptied because they outlive
    // the fixture.
    void SetUp() override
    {
        ASSERT_TRUE(Display::init());
        Display::setClock(&clock);
        g_messages.clear();
        g_paintAreas.clear();
    }

    void TearDown() override
    {
        // Shutdown comes first, while the clock is still valid. The clock is a member of the
        // fixture, so the pointer to it must be withdrawn before the fixture goes.
        Display::shutdown();
        Display::setClock(nullptr);
    }

    WindowId makeTop(int width = 200, int height = 100)
    {
        CreateParams params;
        params.x = 10;
        params.y = 10;
        params.width = width;
        params.height = height;
        params.visible = true;
        return Display::createWindow(params, recordingProcedure);
    }

    WindowId makeChild(WindowId parent, int x, int y, int width, int height)
    {
        // The position is relative to the parent's own area, which the pointer tests rely on when
        // they work out child coordinates.
        CreateParams params;
        params.parent = parent;
        params.x = x;
        params.y = y;
        params.width = width;
        params.height = height;
        params.visible = true;
        return Display::createWindow(params, recordingProcedure);
    }

    // Drops the result. Tests that care whether the loop should go on call Display::pump directly.
    static void pump() { Display::pump(0); }

    ManualClock clock { 50000 };
};

} // namespace

TEST(DisplayKeys, TheTableGivesTheVirtualKeyCodes)
{
    struct Case {
        const char* name;
        int virtualKey;
    };
    // Letters and digits give their ASCII codes, and a letter's case makes no difference. Left and
    // right variants share one code, as with 16 for Shift. A name without a code, or an empty one,
    // gives 0.
    const Case cases[] = {
        { "Left", 37 }, { "Up", 38 }, { "Right", 39 }, { "Down", 40 }, { "Delete", 46 }, { "F1", 112 },
        { "F2", 113 }, { "F3", 114 }, { "F4", 115 }, { "F5", 116 }, { "Escape", 27 }, { "Return", 13 },
        { "Backspace", 8 }, { "Tab", 9 }, { "Space", 32 }, { "A", 65 }, { "a", 65 }, { "Z", 90 }, { "0", 48 },
        { "9", 57 }, { "Left Shift", 16 }, { "Right Ctrl", 17 }, { "Keypad 5", 101 }, { ";", 186 },
        { "[", 219 }, { "Left Alt", 0 }, { "", 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Display::virtualKeyForName(c.name), c.virtualKey) << c.name;
}

TEST(DisplayKeys, CharactersOfKeysWithAndWithoutCtrl)
{
    struct Case {
        int virtualKey;
        bool shift;
        int character; // keyCharacter
        int control; // controlCharacter with Ctrl held
        int plainControl; // controlCharacter without Ctrl
    };
    // 0 means no character. Ctrl turns a letter into its place in the alphabet, A into 1 and Z
    // into 26, with or without Shift; Return becomes 10 and Backspace 127. Without Ctrl just
    // Escape, Return, Backspace and Tab give a control character, so printable keys are not
    // reported twice beside the typed text.
    const Case cases[] = {
        { 'A', false, 'a', 1, 0 },
        { 'A', true, 'A', 1, 0 },
        { 'Z', false, 'z', 26, 0 },
        { '1', false, '1', 0, 0 },
        { '1', true, '!', 0, 0 },
        { 27, false, 27, 27, 27 },
        { 13, false, 13, 10, 13 },
        { 8, false, 8, 127, 8 },
        { 9, false, 9, 0, 9 },
        { 32, false, ' ', ' ', 0 },
        { 219, false, '[', 27, 0 },
        { 186, true, ':', 0, 0 },
        { 115, false, 0, 0, 0 }, // F4 has no character
        { 37, false, 0, 0, 0 },
        { 16, false, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Display::keyCharacter(c.virtualKey, c.shift), c.character) << c.virtualKey;
        EXPECT_EQ(Display::controlCharacter(c.virtualKey, true), c.control) << c.virtualKey;
        EXPECT_EQ(Display::controlCharacter(c.virtualKey, false), c.plainControl) << c.virtualKey;
    }
}

TEST_F(DisplayTest, CreationAndDestructionSendTheirMessagesInOrder)
{
    WindowId top = makeTop();
    ASSERT_NE(top, 0u);
    WindowId child = makeChild(top, 5, 5, 50, 50);
    ASSERT_NE(child, 0u);
    EXPECT_TRUE(Display::isChild(top, child));
    EXPECT_EQ(Display::topLevelOf(child), top);
    g_messages.clear();

    ASSERT_TRUE(Display::destroyWindow(top));
    auto lifecycle = only({ Message::kDestroy, Message::kNcDestroy });
    // The two messages travel in opposite directions: kDestroy reaches the parent before the
    // child, kNcDestroy the child before the parent. A parent can therefore still reach its child
    // while handling kDestroy.
    ASSERT_EQ(lifecycle.size(), 4u);
    EXPECT_EQ(lifecycle[0].window, top);
    EXPECT_EQ(lifecycle[0].message, Message::kDestroy);
    EXPECT_EQ(lifecycle[1].window, child);
    EXPECT_EQ(lifecycle[1].message, Message::kDestroy);
    EXPECT_EQ(lifecycle[2].window, child);
    EXPECT_EQ(lifecycle[2].message, Message::kNcDestroy);
    EXPECT_EQ(lifecycle[3].window, top);
    EXPECT_FALSE(Display::isWindow(top));
    EXPECT_FALSE(Display::isWindow(child));
    // A destroyed window's id must be refused, because a late post can still arrive from a holder
    // of the old id.
    EXPECT_FALSE(Display::postMessage(top, Message::kUser, 0, 0));
}

TEST_F(DisplayTest, AQuitRequestAsksEveryTopLevelWindowToClose)
{
    WindowId first = makeTop();
    WindowId second = makeTop();
    // The child is there to show that it is not asked: two kClose messages are expected for three
    // windows.
    makeChild(first, 5, 5, 20, 20);
    g_messages.clear();
    Display::injectQuitRequest();
    EXPECT_TRUE(Display::pump(0)); // closing is the windows' own business
    auto closes = only({ Message::kClose });
    ASSERT_EQ(closes.size(), 2u);
    EXPECT_EQ(closes[0].window, first);
    EXPECT_EQ(closes[1].window, second);

    Display::destroyWindow(first);
    Display::destroyWindow(second);
    Display::injectQuitRequest();
    EXPECT_FALSE(Display::pump(0)); // with no window left the loop ends
}

TEST_F(DisplayTest, MouseMessagesGoToTheChildUnderThePointerOrToTheCapture)
{
    WindowId top = makeTop();
    WindowId child = makeChild(top, 20, 30, 50, 40);
    pump();
    g_messages.clear();

    // The child starts at (20, 30), so the point (25, 35) of the frame is (5, 5) inside it. The
    // last move, to (5, 5) of the frame, lies outside the child.
    Display::injectMouseMotion(top, 25, 35);
    Display::injectMouseButton(top, MouseButton::Left, true, 25, 35);
    Display::injectMouseMotion(top, 5, 5);
    pump();
    auto mouse = only({ Message::kMouseMove, Message::kLeftButtonDown });
    ASSERT_EQ(mouse.size(), 3u);
    EXPECT_EQ(mouse[0].message, Message::kMouseMove);
    EXPECT_EQ(mouse[0].window, child);
    EXPECT_EQ(pointX(mouse[0].lParam), 5);
    EXPECT_EQ(pointY(mouse[0].lParam), 5);
    EXPECT_EQ(mouse[1].message, Message::kLeftButtonDown);
    EXPECT_EQ(mouse[1].wParam & kMouseLeft, kMouseLeft);
    // Without the capture the move outside the child goes to the frame.
    EXPECT_EQ(mouse[2].window, top);
    EXPECT_EQ(pointX(mouse[2].lParam), 5);
    // The button was never released, so the move still reports it as held although another window
    // receives the message.
    EXPECT_EQ(mouse[2].wParam & kMouseLeft, kMouseLeft);
    // The cursor question comes first, to the child and then (unanswered)
    // to its parent.
    ASSERT_GE(g_messages.size(), 2u);
    EXPECT_EQ(g_messages[0].message, Message::kSetCursor);
    EXPECT_EQ(g_messages[0].window, child);
    EXPECT_EQ(g_messages[1].message, Message::kSetCursor);
    EXPECT_EQ(g_messages[1].window, top);

    g_messages.clear();
    // With the capture the child gets moves outside its area too, in its own coordinates: 5 - 20 =
    // -15 and 5 - 30 = -25. The packed point must keep its sign.
    Display::setCapture(child);
    Display::injectMouseMotion(top, 5, 5);
    pump();
    auto captured = only({ Message::kMouseMove, Message::kSetCursor });
    // One message for two kinds: the cursor question is not asked while the mouse is captured.
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].window, child);
    EXPECT_EQ(pointX(captured[0].lParam), -15);
    EXPECT_EQ(pointY(captured[0].lParam), -25);
    int x = 0;
    int y = 0;
    Display::getCursorPos(child, &x, &y);
    EXPECT_EQ(x, -15);
    EXPECT_EQ(y, -25);
}

TEST_F(DisplayTest, CaptureGoesWithTheFocusAndTheLoserIsTold)
{
    WindowId top = makeTop();
    WindowId first = makeChild(top, 0, 0, 50, 50);
    WindowId second = makeChild(top, 60, 0, 50, 50);
    pump();
    g_messages.clear();

    Display::setCapture(first);
    Display::setCapture(second);
    auto changed = only({ Message::kCaptureChanged });
    // The first capture took nothing from anyone, so a single message is expected. It goes to the
    // loser and names the new holder in lParam.
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].window, first);
    EXPECT_EQ(static_cast<WindowId>(changed[0].lParam), second);

    g_messages.clear();
    Display::injectWindowEvent(top, WindowEvent::FocusLost);
    pump();
    auto lost = only({ Message::kCaptureChanged, Message::kActivate });
    // The capture is released before the window hears that it is inactive, so its handler for
    // kActivate already finds no capture.
    ASSERT_EQ(lost.size(), 2u);
    EXPECT_EQ(lost[0].window, second);
    EXPECT_EQ(lost[0].message, Message::kCaptureChanged);
    EXPECT_EQ(lost[1].window, top);
    EXPECT_EQ(lost[1].wParam, 0);
    EXPECT_EQ(lost[1].lParam, 0);
    EXPECT_EQ(Display::getCapture(), 0u);
}

TEST_F(DisplayTest, KeysGoToTheFocusWithTheCharactersSdlDoesNotType)
{
    WindowId top = makeTop();
    WindowId child = makeChild(top, 0, 0, 50, 50);
    // Keys are injected at the top window but must arrive at the child, because it has the focus.
    Display::setFocus(child);
    pump();

    struct Case {
        const char* name;
        int modifiers;
        const char* text; // what SDL's text input adds, or null
        std::vector<std::pair<unsigned, int>> expected;
    };
    // A plain letter gets its kChar from the injected text, while Ctrl+A, Escape and Return get
    // theirs from the key itself. F4 and Delete produce none. With Alt even the injected text is
    // swallowed, so the expected list is empty.
    const Case cases[] = {
        { "A", 0, "a", { { Message::kKeyDown, 65 }, { Message::kChar, 'a' }, { Message::kKeyUp, 65 } } },
        { "A", kModifierControl, nullptr, { { Message::kKeyDown, 65 }, { Message::kChar, 1 }, { Message::kKeyUp, 65 } } },
        { "Escape", 0, nullptr, { { Message::kKeyDown, 27 }, { Message::kChar, 27 }, { Message::kKeyUp, 27 } } },
        { "Return", 0, nullptr, { { Message::kKeyDown, 13 }, { Message::kChar, 13 }, { Message::kKeyUp, 13 } } },
        { "F4", 0, nullptr, { { Message::kKeyDown, 115 }, { Message::kKeyUp, 115 } } },
        { "Delete", 0, nullptr, { { Message::kKeyDown, 46 }, { Message::kKeyUp, 46 } } },
        // Alt makes system keys, which no window handles.
        { "A", kModifierAlt, "a", {} },
    };
    for (const Case& c : cases) {
        g_messages.clear();
        Display::injectKey(top, c.name, true, c.modifiers);
        if (c.text)
            Display::injectText(top, c.text);
        Display::injectKey(top, c.name, false, c.modifiers);
        pump();
        auto keys = only({ Message::kKeyDown, Message::kChar, Message::kKeyUp });
        // Fatal, because the loop below indexes the expected list with the position in the
        // received one.
        ASSERT_EQ(keys.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(keys[i].window, child) << c.name;
            EXPECT_EQ(keys[i].message, c.expected[i].first) << c.name << " " << i;
            EXPECT_EQ(keys[i].wParam, c.expected[i].second) << c.name << " " << i;
        }
    }
}

TEST_F(DisplayTest, TypedTextArrivesInWindows1252)
{
    WindowId top = makeTop();
    pump();
    g_messages.clear();
    Display::injectText(top, "\xC3\xA9\xE2\x82\xAC"); // é and the euro sign
    pump();
    auto chars = only({ Message::kChar });
    // Five UTF-8 bytes make two characters and so two messages, each carrying one Windows-1252
    // byte: 0xE9 and 0x80.
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[0].window, top);
    EXPECT_EQ(chars[0].wParam, 0xE9);
    EXPECT_EQ(chars[1].wParam, 0x80);
}

TEST_F(DisplayTest, OtherThreadsPostAndNeverWait)
{
    WindowId top = makeTop();
    WindowId child = makeChild(top, 0, 0, 50, 50);
    pump();
    g_messages.clear();

    // The window thread does not pump while the other thread works: any
    // call that waited for it would never return.
    auto worker = std::async(std::launch::async, [=] {
        // The user message is posted before the child is destroyed and must still be delivered, so
        // requests have to be carried out in the order they were made.
        Display::postMessage(child, Message::kUser + 7, 1, 2);
        Display::setWindowPosition(child, 30, 40);
        Display::showWindow(child, false);
        Display::setCursor(CursorShape::Wait);
        Display::destroyWindow(child);
        Display::postQuit();
        return Display::setFocus(top);
    });
    // A bounded wait turns a call that blocks on the window thread into a failed assertion at this
    // point.
    ASSERT_EQ(worker.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(worker.get(), 0u) << "setFocus off the window thread does nothing";
    // Nothing has been carried out yet: the child still exists at its old position until the
    // window thread pumps.
    EXPECT_TRUE(Display::isWindow(child));
    EXPECT_EQ(Display::windowBounds(child).x, 0);

    EXPECT_FALSE(Display::pump(0)) << "the quit request was seen";
    auto user = only({ Message::kUser + 7 });
    ASSERT_EQ(user.size(), 1u);
    EXPECT_EQ(user[0].thread, std::this_thread::get_id());
    EXPECT_EQ(user[0].wParam, 1);
    EXPECT_EQ(user[0].lParam, 2);
    EXPECT_EQ(Display::currentCursor(), CursorShape::Wait);
    EXPECT_FALSE(Display::isWindow(child));
    // The refused setFocus was not queued for later either, so there is still no focus after the
    // pump.
    EXPECT_EQ(Display::getFocus(), 0u);
    EXPECT_TRUE(Display::pump(0)) << "the loop goes on after one quit";
}

TEST_F(DisplayTest, InvalidAreasMergeAndArePaintedOnTheWindowThread)
{
    WindowId top = makeTop(200, 100);
    pump();
    g_messages.clear();
    g_paintAreas.clear();

    std::thread other([=] {
        Box first { 10, 10, 20, 20 };
        Box second { 50, 40, 10, 10 };
        Display::invalidate(top, &first, false);
        Display::invalidate(top, &second, false);
    });
    // Both areas are on record before the window thread pumps, which is why a single paint must
    // cover them.
    other.join();
    pump();
    auto paints = only({ Message::kPaint });
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].thread, std::this_thread::get_id());
    ASSERT_EQ(g_paintAreas.size(), 1u);
    // The smallest box around both: the first ends at (30, 30) and the second at (60, 50), so from
    // (10, 10) the size is 50 by 40.
    EXPECT_EQ(g_paintAreas[0], (Box { 10, 10, 50, 40 }));

    // Exposure repaints everything.
    g_paintAreas.clear();
    Display::injectWindowEvent(top, WindowEvent::Exposed);
    pump();
    ASSERT_EQ(g_paintAreas.size(), 1u);
    EXPECT_EQ(g_paintAreas[0], (Box { 0, 0, 200, 100 }));
}

namespace {

// Paints like a window whose picture another thread changes meanwhile: after
// taking its invalid area, the first paint waits while another thread
// invalidates the window again.
intptr_t invalidatedWhilePainting(WindowId window, unsigned message, intptr_t wParam, intptr_t lParam)
{
    if (message != Message::kPaint)
        return Display::defaultProcedure(window, message, wParam, lParam);
    Box area;
    bool erase = false;
    Display::takeInvalid(window, &area, &erase);
    g_paintAreas.push_back(area);
    // Just the first paint asks for another one; doing it each time would keep the window painting
    // forever.
    if (g_paintAreas.size() == 1) {
        std::thread other([window] {
            Box again { 5, 5, 10, 10 };
            Display::invalidate(window, &again, false);
        });
        // Waiting here puts the new request inside the running paint, after its area was taken. It
        // also means that invalidating must not wait for the paint to finish, or neither thread
        // could go on.
        other.join();
    }
    return 0;
}

} // namespace

TEST_F(DisplayTest, AnAreaInvalidatedDuringAPaintIsPaintedAgain)
{
    CreateParams params;
    params.width = 100;
    params.height = 50;
    params.visible = true;
    WindowId top = Display::createWindow(params, invalidatedWhilePainting);
    ASSERT_NE(top, 0u);
    // More rounds than the two paints need, so a window that kept repainting itself would show up
    // as a third area.
    for (int i = 0; i < 5; ++i)
        pump();
    ASSERT_EQ(g_paintAreas.size(), 2u) << "the second invalidation was dropped";
    // The second paint gets the new box alone, without the area the first paint had already taken.
    EXPECT_EQ(g_paintAreas[1], (Box { 5, 5, 10, 10 }));
    Box area;
    bool erase = false;
    EXPECT_FALSE(Display::takeInvalid(top, &area, &erase)) << "the window ends valid";
}

TEST_F(DisplayTest, PresentedBoxesReachTheScreenInOneCoalescedPresent)
{
    WindowId top = makeTop(64, 32);
    pump();
    PixelBuffer buffer = Display::pixels(top);
    ASSERT_TRUE(buffer.memory);
    ASSERT_EQ(buffer.width, 64);
    ASSERT_EQ(buffer.height, 32);
    constexpr uint32_t kRed = 0xFFFF0000;
    constexpr uint32_t kBlue = 0xFF0000FF;
    for (int i = 0; i < 64 * 32; ++i)
        buffer.memory[i] = kRed;

    // Two boxes handed over by another thread; the second area is drawn
    // again after its present, which must not show until presented again.
    std::thread renderer([&] {
        // Boxes are x, y, width and height, so this one covers columns and rows 0 to 7, and the
        // other columns 40 to 43 and rows 10 to 13.
        Box left { 0, 0, 8, 8 };
        Box right { 40, 10, 4, 4 };
        Display::present(top, &left, 1);
        Display::present(top, &right, 1);
        for (int y = 10; y < 14; ++y)
            for (int x = 40; x < 44; ++x)
                buffer.memory[y * 64 + x] = kBlue;
    });
    renderer.join();
    pump();

    std::vector<uint32_t> shown(64 * 32);
    ASSERT_TRUE(Display::readPresented(top, { 0, 0, 64, 32 }, shown.data()));
    EXPECT_EQ(shown[0], kRed);
    // (7, 7) is the last pixel inside the left box and (8, 8) the first beyond its corner. The
    // mask leaves out the alpha byte, which says nothing about whether a colour was shown.
    EXPECT_EQ(shown[7 * 64 + 7], kRed);
    EXPECT_EQ(shown[8 * 64 + 8] & 0xFFFFFF, 0u) << "never presented";
    EXPECT_EQ(shown[10 * 64 + 40], kRed) << "the copy taken at present time";

    Box right { 40, 10, 4, 4 };
    Display::present(top, &right, 1);
    pump();
    ASSERT_TRUE(Display::readPresented(top, { 40, 10, 4, 4 }, shown.data()));
    // The result is packed from the requested box's corner, so index 0 is now the pixel (40, 10).
    EXPECT_EQ(shown[0], kBlue);
}

// Only the changed boxes travel to the screen, windowed through the window
// surface and in full screen through the texture: after a run of partial
// presents (some frames with more boxes than are kept apart) the screen
// holds what one present of the whole picture would show.
TEST_F(DisplayTest, DirtyBoxPresentsLeaveTheScreenAsAFullPresentWould)
{
    struct Case {
        const char* name;
        bool fullScreen;
    };
    for (const Case& c : { Case { "windowed", false }, Case { "full screen", true } }) {
        SCOPED_TRACE(c.name);
        constexpr int kWidth = 64;
        constexpr int kHeight = 48;
        WindowId top = makeTop(kWidth, kHeight);
        if (c.fullScreen) {
            // Switched before the first present, so that the whole run takes the full screen path.
            ASSERT_TRUE(Display::setFullScreen(top, true));
        }
        pump();
        PixelBuffer buffer = Display::pixels(top);
        ASSERT_TRUE(buffer.memory);
        // The buffer keeps ownership, so this pointer is valid while buffer lives, which includes
        // the renderer threads joined below.
        uint32_t* pixels = buffer.memory.get();
        // Nearly every pixel gets a different colour, so a box copied to the wrong place is
        // noticed. The product wraps at 32 bits and the shift leaves 24, which keeps the alpha
        // byte at FF.
        for (int i = 0; i < kWidth * kHeight; ++i)
            pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        Box whole { 0, 0, kWidth, kHeight };
        // Puts a known picture on the screen first; the boxes that follow cover just parts of it.
        Display::present(top, &whole, 1);
        pump();

        // A fixed seed repeats the same boxes in each run and in both cases. The high bits are
        // used because the low bits of such a generator repeat after a few steps.
        uint32_t seed = 12345;
        auto next = [&seed](int range) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 16) % static_cast<uint32_t>(range));
        };
        // Frames 4, 9, 14, 19, 24 and 29 hand over 40 boxes, the others one to three.
        for (int frame = 0; frame < 30; ++frame) {
            // Every fifth frame hands over more boxes than one present keeps.
            int boxes = frame % 5 == 4 ? 40 : 1 + next(3);
            std::thread renderer([&] {
                for (int i = 0; i < boxes; ++i) {
                    // Braces evaluate from left to right, so the random numbers are used in a
                    // fixed order. A box may run over the edge, for example from x 63 with width
                    // 20; drawing stops at the picture's edge, but present gets the box uncut.
                    Box box { next(kWidth), next(kHeight), 1 + next(20), 1 + next(20) };
                    uint32_t colour = 0xFF000000u | static_cast<uint32_t>(next(0x1000000));
                    for (int y = box.y; y < std::min(kHeight, box.y + box.height); ++y)
                        for (int x = box.x; x < std::min(kWidth, box.x + box.width); ++x)
                            pixels[y * kWidth + x] = colour;
                    Display::present(top, &box, 1);
                }
            });
            // The join also hands the generator's state and the pixels back, so no two threads use
            // them at once.
            renderer.join();
            pump();
        }
        std::vector<uint32_t> dirty(kWidth * kHeight);
        // Read before the whole picture is presented, since that would repair any pixel the
        // partial presents had missed.
        ASSERT_TRUE(Display::readPresented(top, whole, dirty.data()));
        Display::present(top, &whole, 1);
        pump();
        std::vector<uint32_t> full(kWidth * kHeight);
        ASSERT_TRUE(Display::readPresented(top, whole, full.data()));
        // Shows that the full present equals the buffer, which makes it a fit standard for the
        // partial result.
        EXPECT_EQ(full, std::vector<uint32_t>(pixels, pixels + kWidth * kHeight));
        // Counting the differences keeps a failure readable; comparing the vectors would print
        // thousands of pixels.
        int differing = 0;
        for (size_t i = 0; i < full.size(); ++i)
            differing += dirty[i] != full[i];
        EXPECT_EQ(differing, 0);
        Display::destroyWindow(top);
        pump();
    }
}

TEST_F(DisplayTest, FullScreenScalesThePictureAndThePointer)
{
    WindowId top = makeTop(800, 600);
    pump();
    ASSERT_TRUE(Display::setFullScreen(top, true));
    EXPECT_TRUE(Display::isFullScreen(top));
    pump();
    Box screen = Display::screenBounds();
    ASSERT_GT(screen.width, 0);
    // The picture is scaled to fit, centred: the pointer at the window's
    // centre is the picture's centre.
    g_messages.clear();
    // In full screen the pointer comes in screen coordinates and must be scaled back to the 800 by
    // 600 picture, where the centre is (400, 300). The tolerance of 1 allows for rounding.
    Display::injectMouseMotion(top, screen.width / 2, screen.height / 2);
    pump();
    auto moves = only({ Message::kMouseMove });
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_NEAR(pointX(moves[0].lParam), 400, 1);
    EXPECT_NEAR(pointY(moves[0].lParam), 300, 1);

    ASSERT_TRUE(Display::setFullScreen(top, false));
    EXPECT_FALSE(Display::isFullScreen(top));
    // Leaving full screen must bring back the window's own size, not the screen's.
    EXPECT_EQ(Display::windowBounds(top).width, 800);
}

TEST_F(DisplayTest, AMessageBoxWithoutAScreenOnlyWritesToStandardError)
{
    ASSERT_FALSE(Display::hasScreen());
    testing::internal::CaptureStderr();
    Display::messageBox("Quillmoor Error", "Unable to switch to Fullscreen mode.");
    Display::messageBox("T\xE9te", "\x80 5"); // Windows-1252 texts
    std::string written = testing::internal::GetCapturedStderr();
    // Title and text are joined by a colon and a space and end with a newline. The Windows-1252
    // bytes must come out as UTF-8, so E9 becomes C3 A9 and 80 becomes E2 82 AC.
    EXPECT_EQ(written, "Quillmoor Error: Unable to switch to Fullscreen mode.\nT\xC3\xA9te: \xE2\x82\xAC 5\n");
}
