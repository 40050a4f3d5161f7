// The canvas's threads where they meet the window thread: the render and
// input threads run while the window thread paints, exposes, resizes and
// posts clicks. The run is bounded by work (clicks posted and handled,
// frames rendered), never by a time verdict; under ThreadSanitizer any
// unguarded access between the threads fails it.
#include "engine/GameCanvas2.h"

#include "host/Clock.h"
#include "host/Display.h"
#include "lang/Hashtable.h"
#include "lang/Synchronized.h"
#include "lang/Vector.h"
#include "platform/Event.h"
#include "platform/Image.h"
#include "sprite/Sprite.h"
#include "support/CanvasFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

using lang::ObjectRef;
using testcanvas::CanvasWindow;

namespace {

constexpr int kClicks = 300;
constexpr int kFrames = 600;
constexpr int kCanvasWidth = 400;
constexpr int kCanvasHeight = 300;
constexpr int kResizedWidth = 420;
constexpr int kResizedHeight = 310;
// Only a guard against a hang: the verdict never depends on it.
constexpr auto kHangGuard = std::chrono::seconds(120);

// Moves one sprite every frame on the render thread and shows or hides
// another at every click on the input thread, both under the canvas monitor.
class BusyCanvas : public GameCanvas2 {
public:
    void updateFrame() override
    {
        lang::Synchronized guard(this, true);
        if (mover)
            mover->setLocation(frameCounter % 200, 40);
        GameCanvas2::updateFrame();
    }

    void renderFrame() override
    {
        GameCanvas2::renderFrame();
        renders.fetch_add(1);
    }

    bool mousePressed(lang::Event* e, lang::Object** target, lang::String& command) override
    {
        lang::Synchronized guard(this, true);
        if (marker)
            marker->setVisible(!marker->isVisible());
        clicks.fetch_add(1);
        return GameCanvas2::mousePressed(e, target, command);
    }

    Sprite* mover { nullptr };
    Sprite* marker { nullptr };
    std::atomic<int> renders { 0 };
    std::atomic<int> clicks { 0 };
};

} // namespace

TEST(GameCanvasStress, ThreadsRunWhileTheWindowThreadPaintsExposesResizesAndClicks)
{
    ObjectRef<BusyCanvas> canvas(new BusyCanvas());
    canvas->displayList = new lang::Vector();
    canvas->spriteNames = new lang::Hashtable();
    CanvasWindow window(canvas.get(), kCanvasWidth, kCanvasHeight);
    ObjectRef<Sprite> mover(testcanvas::makeBlockSprite(0xFF0000, 0, 40, 30, 30));
    ObjectRef<Sprite> marker(testcanvas::makeBlockSprite(0x00FF00, 300, 200, 20, 20));
    canvas->addSprite("mover", mover.get(), -1);
    canvas->addSprite("marker", marker.get(), -1);
    canvas->mover = mover.get();
    canvas->marker = marker.get();
    // A clock that never sleeps: the render thread turns as fast as it can.
    host::ManualClock renderClock(0);
    canvas->setClock(&renderClock);
    canvas->start();

    host::WindowId frame = window.frame->hwnd;
    int posted = 0;
    bool resized = false;
    auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    for (int step = 0; posted < kClicks || canvas->renders.load() < kFrames; ++step) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the threads stopped making progress";
        if (posted < kClicks) {
            host::Display::injectMouseButton(frame, host::MouseButton::Left, true, 310, 210);
            host::Display::injectMouseButton(frame, host::MouseButton::Left, false, 310, 210);
            ++posted;
        }
        if (step % 3 == 0) {
            canvas->repaint();
            host::Display::injectWindowEvent(frame, host::WindowEvent::Exposed);
        }
        if (step % 7 == 0) {
            resized = !resized;
            canvas->setSize(resized ? kResizedWidth : kCanvasWidth, resized ? kResizedHeight : kCanvasHeight);
        }
        CanvasWindow::pump();
    }
    // Every click posted is handled, however the threads were scheduled.
    while (canvas->clicks.load() < kClicks) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "clicks were lost";
        CanvasWindow::pump();
    }
    canvas->stop();
    CanvasWindow::pump();

    EXPECT_EQ(canvas->clicks.load(), kClicks);
    EXPECT_GE(canvas->renders.load(), kFrames);
    // The back image follows the last size asked for.
    lang::Synchronized drawing(&canvas->dirtyRegion, true);
    ASSERT_NE(canvas->backBuffer, nullptr);
    EXPECT_EQ(canvas->backBuffer->getWidth(), resized ? kResizedWidth : kCanvasWidth);
    EXPECT_EQ(canvas->backBuffer->getHeight(), resized ? kResizedHeight : kCanvasHeight);
}
