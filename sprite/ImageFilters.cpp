// The tint and mirror filters, over the pixels of one rectangle.
#include "sprite/ImageFilters.h"

#include "platform/Image.h"
#include "platform/Rectangle.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kPercent = 100;

uint32_t tintChannel(int grey, int add, int percent)
{
    return static_cast<uint32_t>(std::clamp((grey + add) * percent / kPercent, 0, 255));
}

// The area cut to the image, or an empty rectangle.
lang::Rectangle insideImage(lang::Image* img, const lang::Rectangle& area)
{
    lang::Rectangle inside(area);
    inside.intersect(lang::Rectangle(0, 0, img->getWidth(), img->getHeight()));
    return inside;
}

} // namespace

bool tintImage(lang::Image* img, const lang::Rectangle& area, int addBlue, int addGreen, int addRed, int pctBlue,
    int pctGreen, int pctRed)
{
    if (!img || !img->isLoaded())
        return true;
    // The callers keep the area inside the image; cutting it keeps a slip
    // from writing outside the pixels.
    const lang::Rectangle inside = insideImage(img, area);
    uint32_t* pixels = img->getPixels();
    for (int py = inside.y; py < inside.y + inside.height; ++py) {
        uint32_t* line = pixels + size_t(py) * size_t(img->getWidth());
        for (int px = inside.x; px < inside.x + inside.width; ++px) {
            const uint32_t pixel = line[px];
            const int grey = int(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF)) / 3;
            line[px] = (pixel & 0xFF000000u) | tintChannel(grey, addRed, pctRed) << 16
                | tintChannel(grey, addGreen, pctGreen) << 8 | tintChannel(grey, addBlue, pctBlue);
        }
    }
    return true;
}

bool mirrorImage(lang::Image* img, const lang::Rectangle* area)
{
    if (!img || !img->isLoaded())
        return false;
    const lang::Rectangle inside
        = insideImage(img, area ? *area : lang::Rectangle(0, 0, img->getWidth(), img->getHeight()));
    uint32_t* pixels = img->getPixels();
    for (int py = inside.y; py < inside.y + inside.height; ++py) {
        uint32_t* line = pixels + size_t(py) * size_t(img->getWidth()) + size_t(inside.x);
        std::reverse(line, line + inside.width);
    }
    return true;
}
