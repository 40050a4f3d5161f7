// Full screen and message boxes on a real X server, run by
// tests/scripts/xvfb_screen.sh twice: with no window manager and under
// openbox (TK_XVFB_WM names which; skipped without the script). Screenshots
// taken with xwd show where the picture really is on the desktop.
#include "host/Display.h"
#include "platform/Event.h"
#include "support/WindowFixtures.h"
#include "support/XvfbFixtures.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <dirent.h>

#include <atomic>
#include <fstream>
#include <cstdlib>
#include <string>
#include <thread>

using namespace lang;
using host::Display;
using testwindows::RecordingComponent;
using testwindows::RecordingFrame;
using testwindows::Seen;
using testxvfb::pumpUntil;
using testxvfb::Screenshot;
using testxvfb::takeScreenshot;

namespace {

constexpr uint32_t kFrameBlue = 0x0000FF;
constexpr uint32_t kChildRed = 0xFF0000;
constexpr int kChildX = 100;
constexpr int kChildY = 50;
constexpr int kChildWidth = 400;
constexpr int kChildHeight = 300;
// Generous bounds for what the X server and the window manager do.
constexpr int kSettleMs = 10000;

class XvfbScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* wm = std::getenv("TK_XVFB_WM");
        const char* shots = std::getenv("TK_XVFB_SHOTS");
        if (!wm || !shots)
            GTEST_SKIP() << "runs under tests/scripts/xvfb_screen.sh";
        windowManager = wm;
        shotFolder = shots;
        // A busy X server may refuse a connection for a moment.
        bool started = Display::init();
        for (int i = 0; i < kSettleMs / 100 && !started; ++i) {
            usleep(100 * 1000);
            started = Display::init();
        }
        ASSERT_TRUE(started);
        ASSERT_TRUE(Display::hasScreen());
        if (windowManager != "none")
            ASSERT_TRUE(pumpUntil([] { return Display::hasWindowManager(); }, kSettleMs)) << "no window manager came up";
        else
            ASSERT_FALSE(Display::hasWindowManager());
        frame = new RecordingFrame(&log);
    }

    void TearDown() override
    {
        if (frame) {
            Display::shutdown();
            if (child)
                child->release();
            frame->release();
        }
    }

    // The frame (blue) and its child (red), the frame full screen from the
    // start when asked, as a start with full screen stored makes it.
    void build(bool fullScreenFirst)
    {
        Rectangle bounds(0, 0, 800, 600);
        ASSERT_TRUE(frame->create(nullptr, &bounds));
        frame->setBackground(Color(0, 0, 255));
        if (fullScreenFirst)
            frame->setFullScreen(true, false);
        child = new RecordingComponent(&log);
        Rectangle childBounds(kChildX, kChildY, kChildWidth, kChildHeight);
        ASSERT_TRUE(child->create(frame, &childBounds));
        child->setBackground(Color(255, 0, 0));
        child->setVisible(true);
        frame->setVisible(true);
        ASSERT_TRUE(pumpUntil([&] { return child->paints > 0; }, kSettleMs)) << "never painted";
    }

    std::string shotPath(const char* name) const { return shotFolder + "/" + windowManager + "-" + name + ".xwd"; }

    // Waits until a screenshot shows the 800 x 600 picture scaled over the
    // whole 1024 x 768 desktop (a scale of 1.28, no bars).
    bool fillsTheDesktop(const char* name)
    {
        Screenshot shot;
        return pumpUntil(
            [&] {
                if (!takeScreenshot(shotPath(name), shot))
                    return false;
                return shot.rgb(2, 2) == kFrameBlue && shot.rgb(1021, 765) == kFrameBlue
                    && shot.rgb(130, 66) == kChildRed && shot.rgb(637, 445) == kChildRed && shot.rgb(645, 452) == kFrameBlue
                    && shot.rgb(124, 60) == kFrameBlue;
            },
            kSettleMs);
    }

    // A left click at a desktop point through the X server; the press as a
    // window saw it.
    const Seen* clickAt(int x, int y)
    {
        log.clear();
        std::atomic<int> clicked { -1 };
        std::thread clicker([&] {
            std::string command = "xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1";
            clicked = std::system(command.c_str());
        });
        pumpUntil(
            [&] {
                for (const Seen& s : log)
                    if (s.handler == "mouseDown")
                        return clicked.load() >= 0;
                return false;
            },
            kSettleMs);
        clicker.join();
        for (const Seen& s : log)
            if (s.handler == "mouseDown")
                return &s;
        return nullptr;
    }

    std::string windowManager;
    std::string shotFolder;
    std::vector<Seen> log;
    RecordingFrame* frame { nullptr };
    RecordingComponent* child { nullptr };
};

// SDL shows a box from a forked copy of the program: its process id, or 0.
pid_t boxProcess()
{
    auto target = [](const std::string& path) {
        char buffer[4096];
        ssize_t length = readlink(path.c_str(), buffer, sizeof buffer - 1);
        return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
    };
    const std::string program = target("/proc/self/exe");
    pid_t found = 0;
    DIR* processes = opendir("/proc");
    while (dirent* entry = processes ? readdir(processes) : nullptr) {
        std::string pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat("/proc/" + pid + "/stat");
        std::string line;
        std::getline(stat, line);
        size_t close = line.rfind(')');
        if (close == std::string::npos || close + 4 > line.size())
            continue;
        if (std::atol(line.c_str() + close + 4) == getpid() && target("/proc/" + pid + "/exe") == program)
            found = static_cast<pid_t>(std::atol(pid.c_str()));
    }
    if (processes)
        closedir(processes);
    return found;
}

} // namespace

TEST_F(XvfbScreen, FullScreenFillsTheDesktopAndClicksLandOnThePicture)
{
    build(false);
    frame->setFullScreen(true, false);
    EXPECT_TRUE(frame->fullScreen.load());
    EXPECT_TRUE(fillsTheDesktop("full-screen")) << "the picture does not cover the desktop";

    // The desktop point (384, 256) is the picture's (300, 200): the child's
    // (200, 150).
    const Seen* down = clickAt(384, 256);
    ASSERT_NE(down, nullptr) << "the click never arrived";
    EXPECT_EQ(down->component, child);
    EXPECT_NEAR(down->x, 200, 1);
    EXPECT_NEAR(down->y, 150, 1);

    frame->setFullScreen(false, true);
    EXPECT_FALSE(frame->fullScreen.load());
    Screenshot shot;
    bool windowed = pumpUntil(
        [&] {
            host::Box place = Display::windowBounds(frame->hwnd);
            if (!takeScreenshot(shotPath("windowed-again"), shot) || place.width != 800)
                return false;
            return place.x > 2 && shot.rgb(place.x + 5, place.y + 5) == kFrameBlue && shot.rgb(2, 2) != kFrameBlue
                && shot.rgb(place.x + kChildX + 5, place.y + kChildY + 5) == kChildRed;
        },
        kSettleMs);
    EXPECT_TRUE(windowed) << "the window did not come back at 800 x 600";
}

TEST_F(XvfbScreen, AFrameMadeFullScreenBeforeItIsShownStartsOverTheDesktop)
{
    build(true);
    EXPECT_TRUE(fillsTheDesktop("start-full-screen")) << "the first picture does not cover the desktop";
    const Seen* down = clickAt(1000, 700);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->component, frame) << "outside the child is the frame";
    EXPECT_NEAR(down->x, 781, 1);
    EXPECT_NEAR(down->y, 547, 1);
}

// A message box of the program's own neither counts as another program
// taking the focus (a full-screen game would leave full screen) nor keeps
// the program from ending on a quit request.
TEST_F(XvfbScreen, AMessageBoxIsNoDeactivationAndAQuitRequestTakesItDown)
{
    build(true);
    ASSERT_TRUE(fillsTheDesktop("before-box"));
    frame->activations.clear();

    constexpr const char* kTitle = "Tavri box test";
    std::atomic<bool> boxSeen { false };
    std::atomic<bool> boxGone { false };
    std::thread requester([&] {
        auto waitFor = [&](bool wanted) {
            for (int i = 0; i < kSettleMs / 100; ++i) {
                if ((boxProcess() != 0) == wanted)
                    return true;
                usleep(100 * 1000);
            }
            return false;
        };
        boxSeen = waitFor(true);
        if (!boxSeen) {
            if (pid_t box = boxProcess())
                kill(box, SIGKILL);
            return;
        }
        kill(getpid(), SIGTERM);
        boxGone = waitFor(false);
        // Frees the test when the box ignored the request.
        if (!boxGone)
            if (pid_t box = boxProcess())
                kill(box, SIGKILL);
    });
    Display::messageBox(kTitle, "A quit request ends the program while I am up.");
    requester.join();
    EXPECT_TRUE(boxSeen.load()) << "the box never appeared";
    EXPECT_TRUE(boxGone.load()) << "the quit request left the box up";

    // The request stayed queued: the frame is asked to close.
    EXPECT_TRUE(pumpUntil([&] { return frame->closing > 0; }, kSettleMs));
    for (bool active : frame->activations)
        EXPECT_TRUE(active) << "the box counted as another program's window";
    EXPECT_TRUE(frame->fullScreen.load());
}

// The window manager's own full-screen switch (openbox's key, F11 in the
// script's configuration) is followed: the picture is scaled over the
// desktop, and when the window manager takes it back the frame is windowed.
TEST_F(XvfbScreen, TheWindowManagersOwnFullScreenIsFollowed)
{
    if (windowManager == "none")
        GTEST_SKIP() << "needs a window manager";
    build(false);
    ASSERT_TRUE(pumpUntil(
        [&] {
            for (bool active : frame->activations)
                if (active)
                    return true;
            return false;
        },
        kSettleMs))
        << "the window manager never gave the frame the focus";
    auto pressWindowManagersKey = [] { return std::system("xdotool key F11") == 0; };
    ASSERT_TRUE(pressWindowManagersKey());
    EXPECT_TRUE(pumpUntil([&] { return frame->fullScreen.load(); }, kSettleMs)) << "the frame did not follow";
    EXPECT_TRUE(fillsTheDesktop("window-manager-full-screen"));

    ASSERT_TRUE(pressWindowManagersKey());
    EXPECT_TRUE(pumpUntil([&] { return !frame->fullScreen.load(); }, kSettleMs)) << "the frame stayed full screen";
    EXPECT_TRUE(pumpUntil([&] { return Display::windowBounds(frame->hwnd).width == 800; }, kSettleMs));
}
