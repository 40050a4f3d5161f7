// The frame: the display-mode preference, where the window is made, its size
// answers, full-screen switching (on the window thread only, asked for from
// anywhere without waiting), maximising, and focus restoring.
#include "host/Display.h"
#include "lang/Synchronized.h"
#include "platform/Event.h"
#include "platform/Frame.h"
#include "platform/Image.h"
#include "support/ArchiveFixture.h"
#include "support/ImageFixtures.h"
#include "support/WindowFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

using namespace lang;
using host::Display;
using testwindows::RecordingFrame;
using testwindows::WindowTest;

namespace {

using Mode = Frame::ModeCandidate;

// Adds nothing to WindowTest; it only groups these tests under a name of their own. The frame, its
// child and the pump come from the base fixture.
class FrameTest : public WindowTest {
};

} // namespace

TEST(FrameModes, ThePreferredModeOfTheClientSize)
{
    // The value in chosen is an index into modes, or -1 when no mode qualifies.
    struct Case {
        const char* what;
        std::vector<Mode> modes;
        int chosen;
    };
    // Pairs listed in both orders show that the result does not hang on list order: 32 bits beats
    // 16, and 16 beats 24, whichever comes first. Flags outweigh depth, since an interlaced 32
    // loses to a plain 16. Fields left out of a row take the defaults of ModeCandidate.
    const Case cases[] = {
        { "16 and 32 bits: 32", { { 800, 600, 16 }, { 800, 600, 32 } }, 1 },
        { "32 then 16: 32 stays", { { 800, 600, 32 }, { 800, 600, 16 } }, 0 },
        { "only 24 and 16: 16", { { 800, 600, 24 }, { 800, 600, 16 } }, 1 },
        { "16 then 24: 16 stays", { { 800, 600, 16 }, { 800, 600, 24 } }, 0 },
        { "another size never", { { 1024, 768, 32 }, { 640, 480, 32 } }, -1 },
        { "fewer than 15 bits never", { { 800, 600, 8 } }, -1 },
        { "15 bits qualify", { { 800, 600, 15 } }, 0 },
        { "a failed test switch never", { { 800, 600, 32, 0, false }, { 800, 600, 16 } }, 1 },
        { "an interlaced 32 does not replace a plain 16", { { 800, 600, 16 }, { 800, 600, 32, Mode::kInterlaced } }, 0 },
        { "grey-scale like the kept one may replace it",
            { { 800, 600, 16, Mode::kGreyScale }, { 800, 600, 32, Mode::kGreyScale } }, 1 },
        { "a plain 32 replaces an interlaced 16", { { 800, 600, 16, Mode::kInterlaced }, { 800, 600, 32 } }, 1 },
        { "no modes", {}, -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Frame::chooseDisplayMode(c.modes, 800, 600), c.chosen) << c.what;
}

TEST_F(FrameTest, AWindowedFrameIsCentredInTheWorkArea)
{
    host::Box work = Display::workArea();
    host::Box bounds = Display::windowBounds(frame->hwnd);
    // Both halves are taken separately, in whole pixels, and offset by the origin of the work
    // area. With a work area 1024 wide starting at 0, x is 512 - 400 = 112.
    EXPECT_EQ(bounds.x, work.x + (work.width / 2 - 400));
    EXPECT_EQ(bounds.y, work.y + (work.height / 2 - 300));
    EXPECT_EQ(bounds.width, 800);
    EXPECT_EQ(bounds.height, 600);
    EXPECT_EQ(frame->getSize().width, 800);
    EXPECT_EQ(frame->getSize().height, 600);
    EXPECT_EQ(frame->getTopLevelWindow(), frame->hwnd);
    // Asked of a child, the call answers with the window of the frame around it, not the child's
    // own.
    EXPECT_EQ(child->getTopLevelWindow(), frame->hwnd);
    EXPECT_TRUE(frame->instanceOf("Frame"));
    EXPECT_TRUE(frame->instanceOf("Component"));
    EXPECT_FALSE(child->instanceOf("Frame"));
}

TEST_F(FrameTest, ANegativeWidthFitsTheClientAreaIntoTheWorkArea)
{
    auto* fitted = new RecordingFrame(&log);
    fitted->clientWidth = 4000;
    fitted->clientHeight = 3000;
    // The minus sign on the width is the request to fit; the magnitudes repeat the client size set
    // above. That size is meant to exceed the work area, so the frame has to shrink.
    Rectangle request(0, 0, -4000, 3000);
    ASSERT_TRUE(fitted->create(nullptr, &request));
    host::Box work = Display::workArea();
    // Only bounds are checked, because the exact size depends on the display the test runs on.
    EXPECT_LE(fitted->getSize().width, work.width);
    EXPECT_LT(fitted->getSize().height, work.height);
    EXPECT_GT(fitted->getSize().width, 0);
    fitted->release();
}

TEST_F(FrameTest, TheSizeAnswersDependOnResizing)
{
    host::MinMaxInfo fixed;
    // With resizing off, the maximum is the client size itself and the two tracking fields checked
    // here are zero.
    frame->getMinMaxInfo(fixed);
    EXPECT_EQ(fixed.maxWidth, 800);
    EXPECT_EQ(fixed.maxHeight, 600);
    EXPECT_EQ(fixed.minTrackWidth, 0);
    EXPECT_EQ(fixed.maxTrackWidth, 0);

    frame->resizable = true;
    // A fresh structure, so that values left from the first answer cannot pass for the second. Now
    // the client size becomes the lower limit for dragging and the work area the upper one.
    host::MinMaxInfo resizing;
    frame->getMinMaxInfo(resizing);
    host::Box work = Display::workArea();
    EXPECT_EQ(resizing.minTrackWidth, 800);
    EXPECT_EQ(resizing.minTrackHeight, 600);
    EXPECT_EQ(resizing.maxWidth, work.width);
    EXPECT_EQ(resizing.maxTrackHeight, work.height);
}

TEST_F(FrameTest, FullScreenScalesThePictureAndThePointerComesBackInClientTerms)
{
    // The second argument is the force flag, whose effect on leaving is covered by
    // LeavingFullScreenNeedsAWindowedDepthOrForce.
    frame->setFullScreen(true, false);
    EXPECT_TRUE(frame->fullScreen);
    EXPECT_TRUE(Display::isFullScreen(frame->hwnd));
    pump();
    EXPECT_EQ(frame->getSize().width, 800) << "the client size stays";

    host::Box screen = Display::screenBounds();
    // The middle of the screen must come back as the middle of the 800 x 600 client area, whatever
    // the screen's real size.
    Display::injectMouseMotion(frame->hwnd, screen.width / 2, screen.height / 2);
    pump();
    auto moves = seen("mouseMove");
    // Stops the test unless there is exactly one event, since moves[0] is read next.
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].component, child);
    // The event's position is relative to the child, so the child's offset is added to get client
    // coordinates. The tolerance of 1 allows for rounding: on a screen 1367 wide the middle is
    // 683, and 683 x 800 / 1367 is about 399.7.
    EXPECT_NEAR(moves[0].x + kChildX, 400, 1);
    EXPECT_NEAR(moves[0].y + kChildY, 300, 1);

    frame->setFullScreen(false, false);
    EXPECT_FALSE(frame->fullScreen);
    pump();
    host::Box work = Display::workArea();
    // Leaving full screen puts the window back at the centred position it had when it was made.
    EXPECT_EQ(Display::windowBounds(frame->hwnd).x, work.x + (work.width / 2 - 400));
}

TEST_F(FrameTest, LeavingFullScreenNeedsAWindowedDepthOrForce)
{
    frame->setFullScreen(true, false);
    ASSERT_TRUE(frame->fullScreen);
    // With this off, an unforced request to leave is ignored, and both the frame's flag and the
    // real window stay full screen. The forced request after it goes through all the same.
    frame->windowedAllowed = false;
    frame->setFullScreen(false, false);
    EXPECT_TRUE(frame->fullScreen);
    EXPECT_TRUE(Display::isFullScreen(frame->hwnd));
    frame->setFullScreen(false, true);
    EXPECT_FALSE(frame->fullScreen);
    EXPECT_FALSE(Display::isFullScreen(frame->hwnd));

    frame->screenPopup = true;
    frame->setFullScreen(true, false);
    EXPECT_FALSE(frame->fullScreen) << "a screen pop-up never switches";
}

TEST_F(FrameTest, FullScreenAskedForUnderAMonitorOnAnotherThreadIsPosted)
{
    // The input thread asks while holding the canvas monitor; the window
    // thread's exit path takes that monitor. Asking must not wait.
    Object canvasMonitor;
    // The launch policy guarantees a real second thread. The future is declared after the monitor
    // and so destroyed before it; its destructor waits for the lambda, so the monitor outlives its
    // use even if the assertion below ends the test early.
    auto input = std::async(std::launch::async, [&] {
        Synchronized guard(&canvasMonitor, true);
        frame->setFullScreen(true, false);
    });
    // Ten seconds is an upper limit and not a delay: the wait ends as soon as the lambda returns.
    ASSERT_EQ(input.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    {
        // Nothing has been pumped yet, so the request is still queued while this thread takes the
        // same monitor. The switch happens only in the pump that follows.
        Synchronized exitPath(&canvasMonitor, true);
        EXPECT_FALSE(frame->fullScreen) << "switched only by the window thread";
    }
    pump();
    EXPECT_TRUE(frame->fullScreen);
    EXPECT_TRUE(Display::isFullScreen(frame->hwnd));
}

TEST_F(FrameTest, MaximisingAFixedSizeFrameSwitchesToFullScreen)
{
    // The resizable case goes first because it must leave fullScreen false; after the fixed-size
    // case the flag would already be set.
    frame->resizable = true;
    Display::injectWindowEvent(frame->hwnd, host::WindowEvent::Maximized);
    pump();
    EXPECT_FALSE(frame->fullScreen);

    frame->resizable = false;
    Display::injectWindowEvent(frame->hwnd, host::WindowEvent::Maximized);
    pump();
    EXPECT_TRUE(frame->fullScreen);
}

TEST_F(FrameTest, RestoringFocusPostsItToTheChildThatHadIt)
{
    child->requestFocus();
    pump();
    ASSERT_EQ(Display::getFocus(), child->hwnd);
    // Moving the focus to the frame itself makes the child the one that had it last.
    Display::setFocus(frame->hwnd);

    // With false nothing is handed back, so even after a pump the focus is still on the frame.
    frame->restoreFocus(false);
    pump();
    EXPECT_EQ(Display::getFocus(), frame->hwnd);
    frame->restoreFocus(true);
    EXPECT_EQ(Display::getFocus(), frame->hwnd) << "posted, not done at once";
    pump();
    EXPECT_EQ(Display::getFocus(), child->hwnd);
}

// The window icon comes from the archive item "icon", a 32 x 32 picture; a
// data set without it leaves the window without an icon, and no error.
TEST_F(FrameTest, TheIconPictureOfTheArchiveIsSetOnTheWindow)
{
    constexpr int kSide = 32;
    fixtures::PngFixture picture;
    picture.width = picture.height = kSide;
    picture.kind = fixtures::PngKind::Rgba;
    // Red grows with x and green with y, in steps of 8 up to 31 x 8 = 248, which still fits a
    // byte. Blue is constant. The left half is opaque and the right half has alpha 0x80, so
    // swapped axes, swapped channels or lost alpha would show.
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            picture.samples.insert(picture.samples.end(),
                { static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 8), 0x40, static_cast<uint8_t>(x < 16 ? 0xFF : 0x80) });
    fixtures::Bytes png = fixtures::encodePng(picture);
    tools::ArchiveWriter writer;
    // The length is passed explicitly because PNG data contains zero bytes, which would cut off a
    // C string.
    writer.addItem("icon", std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    testsupport::ArchiveFixture archive(writer);

    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    EXPECT_FALSE(Display::windowIcon(frame->hwnd, &pixels, &width, &height)) << "no icon before one is set";
    // The plus sign marks the rest of the name as an archive item. The archive has no "noicon", so
    // setting this image must leave the window without an icon.
    ObjectRef<Image> missing(new Image(String("+noicon")));
    frame->setIcon(missing.get());
    pump();
    EXPECT_FALSE(Display::windowIcon(frame->hwnd, &pixels, &width, &height));

    ObjectRef<Image> icon(new Image(String("+icon")));
    // Checks the decoding on its own first, so that a bad picture is not mistaken for a failure of
    // setIcon.
    ASSERT_NE(icon->getPixels(), nullptr);
    frame->setIcon(icon.get());
    pump();
    ASSERT_TRUE(Display::windowIcon(frame->hwnd, &pixels, &width, &height));
    EXPECT_EQ(width, kSide);
    EXPECT_EQ(height, kSide);
    ASSERT_EQ(pixels.size(), size_t { kSide * kSide });
    // Pixels are packed with alpha in the top byte, then red, green and blue. The next check reads
    // x = 3, y = 5: red 3 x 8 = 0x18, green 5 x 8 = 0x28, blue 0x40.
    EXPECT_EQ(pixels[0], 0xFF000040u);
    EXPECT_EQ(pixels[5 * kSide + 3], 0xFF182840u);
    EXPECT_EQ(pixels[kSide * kSide - 1] >> 24, 0x80u) << "the icon keeps its transparency";
}
