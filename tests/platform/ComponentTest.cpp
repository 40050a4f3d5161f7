// The window procedure's work, driven through real (injected) SDL input on
// the headless display: mouse events with click counts, modifiers, capture
// and its loss; key and character events offered up the parent chain; the
// private messages; cursor requests; painting around children; and the
// present path a render thread uses.
#include "host/Display.h"
#include "lang/Synchronized.h"
#include "platform/Cursor.h"
#include "platform/Event.h"
#include "platform/Graphics.h"
#include "platform/Region.h"
#include "support/WindowFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using namespace lang;
using host::Display;
using host::MouseButton;
using testwindows::Seen;
using testwindows::WindowTest;

namespace {

// Alpha of a presented pixel; the tests combine it with a colour written as 0xRRGGBB.
constexpr uint32_t kOpaque = 0xFF000000;

// Input is injected at the frame's window in frame coordinates, and the child is reached through
// its position, the capture or the focus. Nothing is certain to have arrived until pump() has run,
// so each helper ends with it.
class ComponentTest : public WindowTest {
protected:
    // A press and release at a point of the child (child coordinates).
    void click(MouseButton button, int x, int y)
    {
        // The child's origin is added because injection takes frame coordinates, while the
        // handlers report child coordinates.
        Display::injectMouseButton(frame->hwnd, button, true, kChildX + x, kChildY + y);
        Display::injectMouseButton(frame->hwnd, button, false, kChildX + x, kChildY + y);
        pump();
    }

    // Handles Ctrl and Shift only; other bits are passed along but press no key. Pair it with
    // releaseKeys(), or the keys stay down for the next input.
    void holdKeys(int modifiers)
    {
        // The modifier keys' own presses set the key state, as the keyboard does.
        if (modifiers & host::kModifierControl)
            Display::injectKey(frame->hwnd, "Left Ctrl", true, modifiers);
        if (modifiers & host::kModifierShift)
            Display::injectKey(frame->hwnd, "Left Shift", true, modifiers);
        pump();
    }

    // Lets go of both keys whichever were held, so callers needn't remember their mask.
    void releaseKeys()
    {
        Display::injectKey(frame->hwnd, "Left Ctrl", false, 0);
        Display::injectKey(frame->hwnd, "Left Shift", false, 0);
        pump();
    }
};

} // namespace

// A press continues the run when it comes less than 500 ms after the previous one, whichever
// button either used. The cases form one sequence, so their order matters.
TEST_F(ComponentTest, PressesInARowCountClicksAcrossBothButtons)
{
    struct Case {
        MouseButton button;
        // Milliseconds the test clock is moved on before this press; the gap is exact and doesn't
        // depend on how fast the test runs.
        int msBefore;
        int clickCount;
        int modifiers;
    };
    // The gaps of 200, 100 and 499 ms carry the count to 2, 3 and 4, the right press included. The
    // gap of exactly 500 ms starts again at 1.
    const Case cases[] = {
        { MouseButton::Left, 0, 1, 0 },
        { MouseButton::Left, 200, 2, 0 },
        { MouseButton::Right, 100, 3, Event::RBUTTON_MASK },
        { MouseButton::Left, 499, 4, 0 },
        { MouseButton::Left, 500, 1, 0 },
    };
    for (const Case& c : cases) {
        clock.advance(c.msBefore);
        // Each round must see only its own press and release, as the size checks demand exactly
        // one of each.
        log.clear();
        click(c.button, 30, 40);
        auto downs = seen("mouseDown");
        ASSERT_EQ(downs.size(), 1u);
        EXPECT_EQ(downs[0].component, child);
        EXPECT_EQ(downs[0].id, Event::MOUSE_DOWN);
        EXPECT_EQ(downs[0].x, 30);
        EXPECT_EQ(downs[0].y, 40);
        EXPECT_EQ(downs[0].clickCount, c.clickCount);
        EXPECT_EQ(downs[0].modifiers, c.modifiers);
        EXPECT_EQ(static_cast<uint32_t>(downs[0].when), clock.tickCount());
        auto ups = seen("mouseUp");
        ASSERT_EQ(ups.size(), 1u);
        // The release carries the same button mask as its press, so a handler can tell which
        // button went up.
        EXPECT_EQ(ups[0].modifiers, c.modifiers);
    }
}

// Only left presses combine the modifier keys. With Shift held, a right press still reports
// RBUTTON_MASK alone.
TEST_F(ComponentTest, LeftPressesCarryCtrlAndShiftRightPressesOnlyTheirMask)
{
    struct Case {
        int keys;
        MouseButton button;
        int modifiers;
    };
    const Case cases[] = {
        { host::kModifierControl, MouseButton::Left, Event::CTRL_MASK },
        { host::kModifierShift, MouseButton::Left, Event::SHIFT_MASK },
        { host::kModifierControl | host::kModifierShift, MouseButton::Left, Event::CTRL_MASK | Event::SHIFT_MASK },
        { host::kModifierShift, MouseButton::Right, Event::RBUTTON_MASK },
    };
    for (const Case& c : cases) {
        // A second lies beyond the 500 ms click limit, so no press continues the run of the case
        // before.
        clock.advance(1000);
        holdKeys(c.keys);
        log.clear();
        click(c.button, 5, 5);
        // Released in every round so the next case starts with its own keys only: Shift alone must
        // not inherit Ctrl from the first case.
        releaseKeys();
        auto downs = seen("mouseDown");
        ASSERT_EQ(downs.size(), 1u);
        EXPECT_EQ(downs[0].modifiers, c.modifiers);
    }
}

TEST_F(ComponentTest, ADragLeavingTheWindowKeepsReportingToItUntilRelease)
{
    Display::injectMouseMotion(frame->hwnd, kChildX + 10, kChildY + 10);
    Display::injectMouseButton(frame->hwnd, MouseButton::Left, true, kChildX + 10, kChildY + 10);
    pump();
    // The press alone takes the capture, which is what sends the motion below to the child after
    // the pointer has left it.
    EXPECT_EQ(Display::getCapture(), child->hwnd);
    // buttonsDown is a bit set: left is 1 and right is 2.
    EXPECT_EQ(child->buttonsDown, 1);

    // This point lies on the frame outside the child. The drag and the release still belong to the
    // child, with coordinates counted from its corner, so they may be negative.
    Display::injectMouseMotion(frame->hwnd, 20, 30);
    Display::injectMouseButton(frame->hwnd, MouseButton::Left, false, 20, 30);
    pump();
    auto events = seen();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].handler, "mouseMove");
    EXPECT_EQ(events[1].handler, "mouseDown");
    EXPECT_EQ(events[2].handler, "mouseDrag");
    EXPECT_EQ(events[2].id, Event::MOUSE_DRAG);
    EXPECT_EQ(events[2].component, child);
    EXPECT_EQ(events[2].x, 20 - kChildX);
    EXPECT_EQ(events[2].y, 30 - kChildY);
    EXPECT_EQ(events[3].handler, "mouseUp");
    EXPECT_EQ(events[3].x, 20 - kChildX);
    EXPECT_EQ(events[3].y, 30 - kChildY);
    // Releasing the last held button gives the capture back.
    EXPECT_EQ(Display::getCapture(), 0u);
    EXPECT_EQ(child->buttonsDown, 0);

    // A right drag carries the right button's mask; a plain move goes to
    // whatever lies under the pointer.
    log.clear();
    Display::injectMouseButton(frame->hwnd, MouseButton::Right, true, kChildX + 1, kChildY + 1);
    Display::injectMouseMotion(frame->hwnd, kChildX + 2, kChildY + 3);
    Display::injectMouseButton(frame->hwnd, MouseButton::Right, false, kChildX + 2, kChildY + 3);
    // No button is held any more, so this motion goes by position and reaches the frame in the
    // frame's own coordinates.
    Display::injectMouseMotion(frame->hwnd, 5, 6);
    pump();
    events = seen();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1].handler, "mouseDrag");
    EXPECT_EQ(events[1].modifiers, Event::RBUTTON_MASK);
    EXPECT_EQ(events[3].handler, "mouseMove");
    EXPECT_EQ(events[3].component, frame);
    EXPECT_EQ(events[3].x, 5);
    EXPECT_EQ(events[3].y, 6);
}

// No release is injected here. The child must make up the missing mouseUp events itself, or its
// handlers would go on believing that buttons are held.
TEST_F(ComponentTest, LosingTheCaptureReleasesEveryHeldButtonLeftFirst)
{
    Display::injectMouseButton(frame->hwnd, MouseButton::Left, true, kChildX + 10, kChildY + 20);
    Display::injectMouseButton(frame->hwnd, MouseButton::Right, true, kChildX + 10, kChildY + 20);
    pump();
    // Left 1 and right 2 together.
    EXPECT_EQ(child->buttonsDown, 3);
    log.clear();

    // Another program takes the focus: the capture goes with it.
    Display::injectWindowEvent(frame->hwnd, host::WindowEvent::FocusLost);
    pump();
    auto ups = seen("mouseUp");
    ASSERT_EQ(ups.size(), 2u);
    // Left comes first and has no mask; the right one follows with RBUTTON_MASK. Both use the
    // position of the presses, (10, 20) in the child.
    EXPECT_EQ(ups[0].modifiers, 0);
    EXPECT_EQ(ups[1].modifiers, Event::RBUTTON_MASK);
    for (const Seen& up : ups) {
        EXPECT_EQ(up.component, child);
        EXPECT_EQ(up.x, 10);
        EXPECT_EQ(up.y, 20);
    }
    EXPECT_EQ(child->buttonsDown, 0);
    EXPECT_EQ(Display::getCapture(), 0u);
    EXPECT_EQ(frame->activations, std::vector<bool> { false });
}

TEST_F(ComponentTest, KeysBecomeKeyEventsByTheKeyRules)
{
    // Key input goes to the window with the focus, so without this the child would see none of the
    // cases.
    child->requestFocus();
    pump();
    struct Expected {
        const char* handler;
        // A press reports a character where the key has one, and some other keys report 1000 plus
        // their key code: Delete is 1046 and Left is 1037. F4 and Home are given without the 1000,
        // as 115 and 36, though F1 is 1112.
        int key;
        // The modifiers held count for presses only; every release in the table expects 0, even
        // with Shift or Ctrl down.
        int modifiers;
    };
    struct Case {
        const char* name;
        int modifiers;
        const char* text; // SDL's text input for the key, or null
        std::vector<Expected> expected;
    };
    // Letter A shows the rules together. Plain, it presses as 97 but releases as key code 65. With
    // Ctrl it presses twice, first as the letter and then as control character 1. Caps Lock turns
    // the letter into 65, and Shift on top turns it back to 97. Delete releases as 46, while the
    // arrows keep their 1000 on release too.
    const Case cases[] = {
        { "A", 0, "a", { { "keyDown", 97, 0 }, { "keyUp", 65, 0 } } },
        { "A", host::kModifierShift, "A", { { "keyDown", 65, Event::SHIFT_MASK }, { "keyUp", 65, 0 } } },
        { "A", host::kModifierControl, nullptr,
            { { "keyDown", 97, Event::CTRL_MASK }, { "keyDown", 1, Event::CTRL_MASK }, { "keyUp", 65, 0 } } },
        { "Escape", 0, nullptr, { { "keyDown", 27, 0 }, { "keyUp", 27, 0 } } },
        { "Return", 0, nullptr, { { "keyDown", 13, 0 }, { "keyUp", 13, 0 } } },
        { "Backspace", 0, nullptr, { { "keyDown", 8, 0 }, { "keyUp", 8, 0 } } },
        { "Tab", 0, nullptr, { { "keyDown", 9, 0 }, { "keyUp", 9, 0 } } },
        { "F4", 0, nullptr, { { "keyDown", 115, 0 }, { "keyUp", 115, 0 } } },
        { "F4", host::kModifierControl, nullptr, { { "keyDown", 115, Event::CTRL_MASK }, { "keyUp", 115, 0 } } },
        { "Delete", 0, nullptr, { { "keyDown", 1046, 0 }, { "keyUp", 46, 0 } } },
        { "Left", 0, nullptr, { { "keyDown", 1037, 0 }, { "keyUp", 1037, 0 } } },
        { "Up", 0, nullptr, { { "keyDown", 1038, 0 }, { "keyUp", 1038, 0 } } },
        { "Right", 0, nullptr, { { "keyDown", 1039, 0 }, { "keyUp", 1039, 0 } } },
        { "Down", host::kModifierShift, nullptr, { { "keyDown", 1040, Event::SHIFT_MASK }, { "keyUp", 1040, 0 } } },
        { "F1", 0, nullptr, { { "keyDown", 1112, 0 }, { "keyUp", 1112, 0 } } },
        { "F2", 0, nullptr, { { "keyDown", 1113, 0 }, { "keyUp", 1113, 0 } } },
        { "F3", 0, nullptr, { { "keyDown", 1114, 0 }, { "keyUp", 1114, 0 } } },
        { "F5", 0, nullptr, { { "keyDown", 1116, 0 }, { "keyUp", 1116, 0 } } },
        { "Home", 0, nullptr, { { "keyDown", 36, 0 }, { "keyUp", 36, 0 } } },
        // Ctrl+letter translates with Caps Lock as the keyboard has it.
        { "A", host::kModifierControl | host::kModifierCapsLock, nullptr,
            { { "keyDown", 65, Event::CTRL_MASK }, { "keyDown", 1, Event::CTRL_MASK }, { "keyUp", 65, 0 } } },
        { "A", host::kModifierControl | host::kModifierShift | host::kModifierCapsLock, nullptr,
            { { "keyDown", 97, Event::CTRL_MASK | Event::SHIFT_MASK }, { "keyDown", 1, Event::CTRL_MASK | Event::SHIFT_MASK },
                { "keyUp", 65, 0 } } },
        // F10 is the desktop's system key: no window sees it.
        { "F10", 0, nullptr, {} },
        { "F10", host::kModifierShift, nullptr, {} },
    };
    for (const Case& c : cases) {
        log.clear();
        // The modifiers are passed as state without pressing their keys, unlike holdKeys(), so no
        // event of a Ctrl or Shift key gets into the log.
        Display::injectKey(frame->hwnd, c.name, true, c.modifiers);
        // Printable characters arrive as separate text input after the key press. Keys with null
        // text must produce their keyDown from the key press alone.
        if (c.text)
            Display::injectText(frame->hwnd, c.text);
        Display::injectKey(frame->hwnd, c.name, false, c.modifiers);
        pump();
        // The child takes no keys: each press reaches the frame as well.
        std::vector<Seen> mine;
        for (const Seen& s : log)
            if (s.component == child)
                mine.push_back(s);
        // Asserted rather than expected, because the loop below indexes both lists by the same i.
        // For F10 both must be empty.
        ASSERT_EQ(mine.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < mine.size(); ++i) {
            EXPECT_EQ(mine[i].handler, c.expected[i].handler) << c.name << " " << i;
            EXPECT_EQ(mine[i].key, c.expected[i].key) << c.name << " " << i;
            EXPECT_EQ(mine[i].modifiers, c.expected[i].modifiers) << c.name << " " << i;
            EXPECT_EQ(mine[i].id, mine[i].handler == "keyUp" ? Event::KEY_RELEASE : Event::KEY_PRESS);
        }
    }
}

TEST_F(ComponentTest, AKeyPressCarriesTheKeyCodeAndData)
{
    child->requestFocus();
    pump();
    Display::injectKey(frame->hwnd, "Delete", true, 0);
    Display::injectText(frame->hwnd, "q");
    pump();
    auto presses = seen("keyDown");
    // The order is Delete at the child, Delete at the frame, then q at the child and at the frame;
    // index 2 is therefore the child's q.
    ASSERT_EQ(presses.size(), 4u); // child and frame, for each
    // For a key press x is the key code, without the 1000 that the key field adds, and the low 16
    // bits of y are the repeat count. Presses from text have neither, so both are 0.
    EXPECT_EQ(presses[0].x, 46);
    EXPECT_EQ(presses[0].y & 0xFFFF, 1) << "one key stroke";
    EXPECT_EQ(presses[2].key, 'q');
    EXPECT_EQ(presses[2].x, 0);
    EXPECT_EQ(presses[2].y, 0);
}

TEST_F(ComponentTest, AKeyPressNobodyTakesIsOfferedUpToTheFrame)
{
    child->requestFocus();
    pump();
    Display::injectText(frame->hwnd, "x");
    pump();
    auto presses = seen("keyDown");
    // The child is asked first and declines, so the same press then goes to its parent.
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0].component, child);
    EXPECT_EQ(presses[1].component, frame);

    log.clear();
    // Now the child claims the press, which must stop it from going on to the frame.
    child->takesKeys = true;
    Display::injectText(frame->hwnd, "x");
    Display::injectKey(frame->hwnd, "F4", false, 0);
    pump();
    // The whole log is taken here, so a size of 2 also proves that the frame received nothing.
    presses = seen();
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0].component, child);
    EXPECT_EQ(presses[1].handler, "keyUp");
    EXPECT_EQ(presses[1].component, child) << "releases go to the focus only";
}

TEST_F(ComponentTest, FocusAndDestructionAskedFromAnotherThreadArePosted)
{
    ASSERT_EQ(Display::getFocus(), 0u);
    auto worker = std::async(std::launch::async, [this] { child->requestFocus(); });
    // This thread waits without pumping, so requestFocus() can only finish if it doesn't wait for
    // the window thread.
    ASSERT_EQ(worker.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // The wish is recorded at once, from any thread; the real focus follows when the posted
    // message is handled.
    EXPECT_EQ(Component::focusWindow.load(), child->hwnd);
    EXPECT_EQ(Display::getFocus(), 0u) << "only the window thread gives the focus";
    pump();
    EXPECT_EQ(Display::getFocus(), child->hwnd);

    // Kept because child->hwnd is zero once the window is gone.
    host::WindowId childWindow = child->hwnd;
    int frameReferences = frame->referenceCount();
    auto closer = std::async(std::launch::async, [this] { frame->close(); });
    ASSERT_EQ(closer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // close() from another thread has only posted its request; the window lives until the pump
    // below.
    EXPECT_EQ(frame->destroyed, 0);
    pump();
    EXPECT_EQ(frame->destroyed, 1);
    EXPECT_EQ(frame->hwnd, 0u);
    // Destroying the frame takes its child along, and a focus recorded for the child is cleared as
    // well.
    EXPECT_EQ(child->hwnd, 0u);
    EXPECT_FALSE(Display::isWindow(childWindow));
    EXPECT_EQ(Component::focusWindow.load(), 0u);
    EXPECT_EQ(frame->referenceCount(), frameReferences - 1) << "the window's reference is dropped";
}

TEST_F(ComponentTest, TheCloseBoxOnlyTellsTheFrame)
{
    Display::injectWindowEvent(frame->hwnd, host::WindowEvent::Close);
    pump();
    // The close box is a notice, not a command: the window stays until close() is called.
    EXPECT_EQ(frame->closing, 1);
    EXPECT_EQ(frame->destroyed, 0);
    EXPECT_TRUE(Display::isWindow(frame->hwnd));
}

TEST_F(ComponentTest, DeactivationInFavourOfAnotherWindowOfOursIsNotReported)
{
    Display::injectWindowEvent(frame->hwnd, host::WindowEvent::FocusGained);
    pump();
    // The last argument names the window that becomes active. The child is one of ours, so this
    // deactivation goes unreported; the next call passes 0, meaning a window of another program,
    // and is reported as false.
    frame->handleMessage(host::Message::kActivate, 0, static_cast<intptr_t>(child->hwnd));
    frame->handleMessage(host::Message::kActivate, 0, 0);
    EXPECT_EQ(frame->activations, (std::vector<bool> { true, false }));
}

TEST_F(ComponentTest, CursorsAreHeldAndShownOverTheirWindow)
{
    // The cursors are shared objects, so the test compares with the count found here instead of a
    // fixed number.
    int references = Cursor::handCursor->referenceCount();
    auto worker = std::async(std::launch::async, [this] { child->setCursor(Cursor::handCursor); });
    ASSERT_EQ(worker.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // The reference is taken inside setCursor(), before the window thread has handled anything, so
    // the caller may drop its own straight away.
    EXPECT_EQ(Cursor::handCursor->referenceCount(), references + 1);
    pump();
    EXPECT_EQ(Display::currentCursor(), host::CursorShape::Hand);

    Display::injectMouseMotion(frame->hwnd, 5, 5);
    pump();
    EXPECT_EQ(Display::currentCursor(), host::CursorShape::Arrow) << "the frame holds no cursor";
    Display::injectMouseMotion(frame->hwnd, kChildX + 5, kChildY + 5);
    pump();
    EXPECT_EQ(Display::currentCursor(), host::CursorShape::Hand);

    child->setCursor(Cursor::crossCursor);
    EXPECT_EQ(Display::currentCursor(), host::CursorShape::Cross) << "at once on the window thread";
    // Replacing the cursor gives back the reference taken for the old one.
    EXPECT_EQ(Cursor::handCursor->referenceCount(), references);
    // Leaves the shared crossCursor without a holder in this window.
    child->setCursor(nullptr);
}

TEST_F(ComponentTest, PaintingFillsTheBackgroundAndTheFramePaintsAroundItsChild)
{
    frame->setBackground(Color(0, 0, 255));
    child->setBackground(Color(255, 0, 0));
    frame->repaint();
    child->repaint();
    pump();
    EXPECT_EQ(presentedPixel(10, 10), kOpaque | 0x0000FF);
    EXPECT_EQ(presentedPixel(kChildX, kChildY), kOpaque | 0xFF0000);
    // The child is 400 x 300, so offset (399, 299) is its last pixel and the column at 400 is the
    // frame's again.
    EXPECT_EQ(presentedPixel(kChildX + 399, kChildY + 299), kOpaque | 0xFF0000);
    EXPECT_EQ(presentedPixel(kChildX + 400, kChildY + 299), kOpaque | 0x0000FF);

    // A child that paints nothing shows that the frame never drew under it.
    frame->setBackground(Color(0, 255, 0));
    // The child's last red must remain on the screen; green there would mean that the frame had
    // painted across it.
    child->paintsItself = false;
    frame->repaint();
    child->repaint();
    pump();
    EXPECT_EQ(presentedPixel(10, 10), kOpaque | 0x00FF00);
    EXPECT_EQ(presentedPixel(kChildX + 5, kChildY + 5), kOpaque | 0xFF0000);
}

TEST_F(ComponentTest, HidingAChildUncoversTheFrame)
{
    frame->setBackground(Color(0, 0, 255));
    child->setBackground(Color(255, 0, 0));
    frame->repaint();
    child->repaint();
    pump();
    // No repaint is asked for afterwards: hiding the child must itself cause the uncovered area to
    // be painted by the frame.
    child->setVisible(false);
    pump();
    EXPECT_FALSE(child->isVisible());
    EXPECT_EQ(presentedPixel(kChildX + 5, kChildY + 5), kOpaque | 0x0000FF);
}

TEST_F(ComponentTest, ARenderThreadDrawsAndHandsItsDirtyAreaOver)
{
    frame->repaint();
    child->repaint();
    pump();
    // The child's background as presented so far, to compare with the places that must not change.
    uint32_t before = presentedPixel(kChildX + 60, kChildY + 60);

    // The render thread's path: draw through a surface on the window, hand
    // over the dirty region; the window thread presents it. An area drawn but
    // not handed over does not reach the screen.
    std::thread renderer([this] {
        Graphics* g = child->getGraphics();
        g->setColor(Color(0, 255, 0));
        g->fillRect(0, 0, 20, 10);
        g->fillRect(30, 0, 10, 10);
        // Drawn on purpose but left out of the dirty region below.
        g->fillRect(60, 60, 5, 5);
        g->dispose();
        g->release();
        // Two separate rectangles with a gap from x = 20 to 29. The region tells the window thread
        // which pixels it may copy to the screen.
        Region dirty;
        dirty.add(0, 0, 20, 10);
        dirty.add(30, 0, 10, 10);
        child->present(&dirty);
    });
    // The renderer has to finish while this thread isn't pumping, so present() must not wait for
    // the window thread.
    renderer.join();
    pump();
    EXPECT_EQ(presentedPixel(kChildX, kChildY), kOpaque | 0x00FF00);
    EXPECT_EQ(presentedPixel(kChildX + 19, kChildY + 9), kOpaque | 0x00FF00);
    EXPECT_EQ(presentedPixel(kChildX + 35, kChildY + 5), kOpaque | 0x00FF00);
    // The gap between the rectangles was neither drawn nor handed over and keeps the background.
    EXPECT_EQ(presentedPixel(kChildX + 25, kChildY + 5), before);
    // Green here would mean that more than the dirty region was copied.
    EXPECT_EQ(presentedPixel(kChildX + 60, kChildY + 60), before);
}

// The render thread writes the child's pixels between its presents; a paint
// of the frame alone (an uncovered frame, a repaint) must not put those
// half-drawn pixels on the screen: only the child presents its area.
TEST_F(ComponentTest, AFramePaintLeavesItsChildsAreaToTheChild)
{
    frame->setBackground(Color(0, 0, 255));
    child->setBackground(Color(255, 0, 0));
    frame->repaint();
    child->repaint();
    pump();
    // Makes sure red has reached the screen first, or the last check would prove nothing.
    ASSERT_EQ(presentedPixel(kChildX + 5, kChildY + 5), kOpaque | 0xFF0000);

    // Drawn into the child's pixels as the render thread does, not yet
    // handed over.
    Graphics* g = child->getGraphics();
    g->setColor(Color(0, 255, 0));
    g->fillRect(0, 0, 50, 50);
    g->dispose();
    g->release();
    // Only the frame is repainted. Repainting the child as well would present its area by right
    // and hide the difference being tested.
    frame->repaint();
    pump();
    EXPECT_EQ(presentedPixel(10, 10), kOpaque | 0x0000FF) << "the frame's own area is presented";
    EXPECT_EQ(presentedPixel(kChildX + 5, kChildY + 5), kOpaque | 0xFF0000) << "the frame presented its child's area";
}

TEST_F(ComponentTest, SizeAndPlaceFollowTheWindow)
{
    child->setSize(200, 100);
    pump();
    EXPECT_EQ(child->getSize().width, 200);
    EXPECT_EQ(child->getSize().height, 100);
    EXPECT_EQ(child->getBounds().width, 200);
    // One change of size lays the child out exactly once.
    EXPECT_EQ(child->validations, 1);
    // contains() takes the parent's coordinates, not the child's. At a width of 200 the offset 199
    // is inside and 200 is outside.
    EXPECT_TRUE(child->contains(kChildX, kChildY));
    EXPECT_TRUE(child->contains(kChildX + 199, kChildY + 99));
    EXPECT_FALSE(child->contains(kChildX + 200, kChildY));

    Display::injectMouseMotion(frame->hwnd, kChildX + 199, kChildY + 99);
    pump();
    EXPECT_TRUE(child->isMouseInside());
    // Unlike contains(), this answers in the child's own coordinates, so the last pixel is (199,
    // 99).
    Point point = child->getMousePosition();
    EXPECT_EQ(point.x, 199);
    EXPECT_EQ(point.y, 99);
    // One pixel further right is outside the child after the resize, though it lay inside the
    // earlier width of 400.
    Display::injectMouseMotion(frame->hwnd, kChildX + 200, kChildY + 99);
    pump();
    EXPECT_FALSE(child->isMouseInside());
}
