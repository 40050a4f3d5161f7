// The real window on a real X server: run by tests/scripts/xvfb_smoke.sh,
// which starts Xvfb and names its display in TK_XVFB_DISPLAY (skipped
// otherwise). An 800 x 600 frame is drawn, a click is sent through the X
// server with xdotool, and a screenshot taken with xwd shows the picture.
#include "host/Display.h"
#include "platform/Event.h"
#include "platform/Graphics.h"
#include "support/WindowFixtures.h"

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

namespace {

// A screenshot in the X window dump format: a header of big-endian 32-bit
// fields, the window name, the colour table, then the pixels.
struct Screenshot {
    int width { 0 };
    int height { 0 };
    int bytesPerLine { 0 };
    int bitsPerPixel { 0 };
    bool lsbFirst { true };
    uint32_t redMask { 0 };
    uint32_t greenMask { 0 };
    uint32_t blueMask { 0 };
    std::vector<unsigned char> pixels;

    // 0xRRGGBB at (x, y); 0 outside.
    uint32_t rgb(int x, int y) const
    {
        int pixelBytes = bitsPerPixel / 8;
        if (x < 0 || y < 0 || x >= width || y >= height || (pixelBytes != 3 && pixelBytes != 4))
            return 0;
        size_t offset = static_cast<size_t>(y) * bytesPerLine + static_cast<size_t>(x) * pixelBytes;
        if (offset + pixelBytes > pixels.size())
            return 0;
        const unsigned char* p = pixels.data() + offset;
        uint32_t word = 0;
        for (int i = 0; i < pixelBytes; ++i)
            word |= static_cast<uint32_t>(p[lsbFirst ? i : pixelBytes - 1 - i]) << (8 * i);
        auto channel = [word](uint32_t mask) {
            if (!mask)
                return 0u;
            uint32_t value = word & mask;
            while (!(mask & 1)) {
                mask >>= 1;
                value >>= 1;
            }
            return value & 0xFF;
        };
        return channel(redMask) << 16 | channel(greenMask) << 8 | channel(blueMask);
    }
};

bool readScreenshot(const std::string& path, Screenshot& shot)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr size_t kFields = 25;
    if (bytes.size() < kFields * 4)
        return false;
    auto field = [&](size_t index) {
        const unsigned char* p = bytes.data() + index * 4;
        return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    };
    uint32_t headerSize = field(0);
    shot.width = static_cast<int>(field(4));
    shot.height = static_cast<int>(field(5));
    shot.lsbFirst = field(7) == 0;
    shot.bitsPerPixel = static_cast<int>(field(11));
    shot.bytesPerLine = static_cast<int>(field(12));
    shot.redMask = field(14);
    shot.greenMask = field(15);
    shot.blueMask = field(16);
    uint32_t colours = field(19);
    constexpr size_t kColourSize = 12;
    size_t start = headerSize + colours * kColourSize;
    if (start > bytes.size())
        return false;
    shot.pixels.assign(bytes.begin() + static_cast<long>(start), bytes.end());
    return true;
}

// Pumps the window thread until the condition holds or the time is up.
template<typename Condition>
bool pumpUntil(Condition condition, int milliseconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        Display::pump(20);
        if (condition())
            return true;
    }
    return false;
}

} // namespace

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
    int screenX = place.x + 100 + 250;
    int screenY = place.y + 50 + 190;
    std::atomic<int> clicked { -1 };
    std::thread clicker([&] {
        std::string command = "xdotool mousemove --sync " + std::to_string(screenX) + " " + std::to_string(screenY)
            + " click 1";
        clicked = std::system(command.c_str());
    });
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
    EXPECT_EQ(shot.rgb(place.x + 100 + 310, place.y + 50 + 190), 0xFF0000u);

    Display::shutdown();
    child->release();
    frame->release();
}
