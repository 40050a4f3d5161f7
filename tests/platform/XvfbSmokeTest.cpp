// The real window on a real X server: run by tests/scripts/xvfb_smoke.sh,
// which starts Xvfb and names its display in TK_XVFB_DISPLAY (skipped
// otherwise). An 800 x 600 frame is drawn, a click is sent through the X
// server with xdotool, and a screenshot taken with xwd shows the picture.
#include "host/Display.h"
#include "platform/Event.h"
#include "platform/Graphics.h"
#include "support/WindowFixtures.h"
#include "support/XvfbFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace lang;
using host::Display;
using testwindows::RecordingComponent;
using testwindows::RecordingFrame;
using testwindows::Seen;

using testxvfb::pumpUntil;
using testxvfb::readScreenshot;
using testxvfb::Screenshot;

// Puts a red child inside a blue frame, draws a green rectangle on the child, clicks on it and
// checks both the recorded mouse events and the pixels on the desktop. The window's real position
// is read once, and the click and the pixel checks are offsets from it, so a window manager may
// place the frame anywhere. The main thread must keep pumping events while xdotool runs, because
// painting and mouse handling happen only inside the pump. The screenshot comes after the click,
// when the window is known to be up and drawn.
TEST(XvfbSmoke, ARealFrameShowsItsPictureAndReceivesAClick)
{
    const char* display = std::getenv("TK_XVFB_DISPLAY");
    if (!display)
        GTEST_SKIP() << "runs under tests/scripts/xvfb_smoke.sh";
    const char* shotPath = std::getenv("TK_XVFB_SHOT");
    ASSERT_NE(shotPath, nullptr);

    ASSERT_TRUE(Display::init());
    ASSERT_TRUE(Display::hasScreen());
    std::vector<Seen> log;
    auto* frame = new RecordingFrame(&log);
    Rectangle frameBounds(0, 0, 800, 600);
    ASSERT_TRUE(frame->create(nullptr, &frameBounds));
    Display::setTitle(frame->hwnd, "Tavri Kestrune smoke");
    frame->setBackground(Color(0, 0, 255));
    auto* child = new RecordingComponent(&log);
    Rectangle childBounds(100, 50, 400, 300);
    ASSERT_TRUE(child->create(frame, &childBounds));
    child->setBackground(Color(255, 0, 0));
    child->setVisible(true);
    frame->setVisible(true);
    ASSERT_TRUE(pumpUntil([&] { return child->paints > 0; }, 5000)) << "the window was never painted";

    // Drawn as the render thread will draw: through a surface on the
    // window, then the area handed over for presenting.
    Graphics* g = child->getGraphics();
    g->setColor(Color(0, 255, 0));
    g->fillRect(200, 150, 100, 80);
    g->dispose();
    g->release();
    child->presentRect(Rectangle(200, 150, 100, 80));
    pumpUntil([] { return false; }, 300);

    host::Box place = Display::windowBounds(frame->hwnd);
    // The target is the child's origin (100, 50) plus (250, 190) inside the child, which lies in
    // the green area from (200, 150) to (299, 229).
    int screenX = place.x + 100 + 250;
    int screenY = place.y + 50 + 190;
    // Stays -1 until the command has returned, so a value of 0 or more tells the pump that xdotool
    // is done.
    std::atomic<int> clicked { -1 };
    std::thread clicker([&] {
        std::string command = "xdotool mousemove --sync " + std::to_string(screenX) + " " + std::to_string(screenY)
            + " click 1";
        clicked = std::system(command.c_str());
    });
    // Waiting for the release, not the press, makes sure the whole click is in the log before it
    // is searched.
    auto releaseSeen = [&] {
        for (const Seen& s : log)
            if (s.handler == "mouseUp")
                return true;
        return false;
    };
    pumpUntil([&] { return clicked.load() >= 0 && releaseSeen(); }, 10000);
    clicker.join();
    EXPECT_EQ(clicked.load(), 0) << "xdotool failed";

    const Seen* down = nullptr;
    for (const Seen& s : log)
        if (s.handler == "mouseDown" && !down)
            down = &s;
    ASSERT_NE(down, nullptr) << "the click never arrived";
    EXPECT_EQ(down->component, child);
    EXPECT_EQ(down->id, Event::MOUSE_DOWN);
    // Events carry coordinates relative to the child: the screen point less the window's position
    // and less (100, 50).
    EXPECT_EQ(down->x, 250);
    EXPECT_EQ(down->y, 190);
    EXPECT_EQ(down->clickCount, 1);
    EXPECT_EQ(down->modifiers, 0);

    std::string command = std::string("xwd -root -silent -out ") + shotPath;
    ASSERT_EQ(std::system(command.c_str()), 0) << "xwd failed";
    Screenshot shot;
    ASSERT_TRUE(readScreenshot(shotPath, shot));
    EXPECT_EQ(shot.rgb(place.x + 10, place.y + 10), 0x0000FFu) << "the frame's background";
    EXPECT_EQ(shot.rgb(place.x + 110, place.y + 60), 0xFF0000u) << "the child's background";
    EXPECT_EQ(shot.rgb(place.x + 100 + 250, place.y + 50 + 190), 0x00FF00u) << "what was drawn";
    // At x 310 the point is past the green area's right edge at 300 but still inside the 400 wide
    // child, so red shows that the fill stopped in time.
    EXPECT_EQ(shot.rgb(place.x + 100 + 310, place.y + 50 + 190), 0xFF0000u);

    Display::shutdown();
    child->release();
    frame->release();
}
