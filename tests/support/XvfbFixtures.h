// Helpers of the tests that run on a real X server (Xvfb, started by the
// scripts in tests/scripts): screenshots read from the X window dump format
// and a pump that waits for a condition with a bound.
#pragma once

#include "host/Display.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace testxvfb {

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

bool readScreenshot(const std::string& path, Screenshot& shot);
// The whole screen through xwd into `path`, then read; false when either fails.
bool takeScreenshot(const std::string& path, Screenshot& shot);

// Pumps the window thread until the condition holds or the time is up.
template<typename Condition>
bool pumpUntil(Condition condition, int milliseconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        host::Display::pump(20);
        if (condition())
            return true;
    }
    return false;
}

} // namespace testxvfb
