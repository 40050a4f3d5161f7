// RectSprite: the fill written straight into the target image's pixels.
#include "sprite/RectSprite.h"

#include "lang/IntArray.h"
#include "platform/GraphicsI.h"
#include "platform/Image.h"

namespace {

constexpr uint32_t kOpaque = 255;

uint32_t blendChannel(uint32_t colour, uint32_t target, uint32_t alpha, int shift)
{
    const uint32_t c = (colour >> shift) & 0xFF;
    const uint32_t t = (target >> shift) & 0xFF;
    return ((c * alpha + t * (256 - alpha)) >> 8) << shift;
}

} // namespace

RectSprite::RectSprite() = default;

RectSprite::~RectSprite() = default;

bool RectSprite::setParams(lang::ImageArray*, lang::IntArray* numbers)
{
    const int count = numbers ? numbers->length : 0;
    x = numberAt(numbers, 0);
    y = numberAt(numbers, 1);
    width = numberAt(numbers, 2);
    height = numberAt(numbers, 3);
    color = static_cast<uint32_t>(numberAt(numbers, 4));
    if (count >= 6)
        visible = numberAt(numbers, 5) != 0;
    if (count >= 7)
        stipple = numberAt(numbers, 6) != 0;
    return true;
}

void RectSprite::paint(lang::Graphics* g)
{
    if (!drawnVisible || !g || !g->instanceOf("GraphicsI"))
        return;
    auto* target = static_cast<lang::GraphicsI*>(g);
    lang::Image* picture = target->getImage();
    if (!picture || !picture->isLoaded())
        return;
    const uint32_t alpha = color >> 24;
    if (alpha == 0)
        return;

    int originX = 0;
    int originY = 0;
    target->getTranslation(&originX, &originY);
    lang::Rectangle area(originX + x, originY + y, width, height);
    area.intersect(lang::Rectangle(0, 0, picture->getWidth(), picture->getHeight()));
    // The stipple's phase is fixed by the rectangle cut to the image; the
    // target's clip region then limits the pixels written, so that a repaint
    // of part of the rectangle neither shifts the pattern nor blends again
    // over pixels it was not asked to repaint (between two dirty rectangles,
    // say, which a bounding box would cover).
    uint32_t* pixels = picture->getPixels();
    const int stride = picture->getWidth();
    for (const lang::Rectangle& written : target->visibleParts(area)) {
        for (int py = written.y; py < written.y + written.height; ++py) {
            uint32_t* line = pixels + size_t(py) * size_t(stride);
            const int rowFromTop = py - area.y;
            for (int px = written.x; px < written.x + written.width; ++px) {
                uint32_t& pixel = line[px];
                if (stipple) {
                    const int columnFromLeft = px - area.x;
                    if ((area.height - 1 - rowFromTop + columnFromLeft) % 2 == 0)
                        pixel = color;
                } else if (alpha == kOpaque) {
                    pixel = color;
                } else {
                    pixel = kOpaque << 24 | blendChannel(color, pixel, alpha, 16)
                        | blendChannel(color, pixel, alpha, 8) | blendChannel(color, pixel, alpha, 0);
                }
            }
        }
    }
}
