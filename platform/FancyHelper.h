// Software composition of one picture into another: source-over alpha
// blending, additive light and a drop shadow, each with colour and alpha
// scale factors (128 = 1.0). The pixel loops work on plain 0xAARRGGBB word
// buffers, so they stand on nothing but the buffers they are given.
#pragma once

#include "lang/Object.h"

#include <cstdint>

namespace lang {

class Image;
class Rectangle;

// A rectangle in a pixel buffer's coordinates: x <= px < x + width,
// y <= py < y + height; a width or height of 0 or less is empty.
struct PixelRect {
    int x { 0 };
    int y { 0 };
    int width { 0 };
    int height { 0 };
};

class FancyHelper : public Object {
public:
    // The neutral factor: 128 means 1.0 for every scale.
    static constexpr int kUnitScale = 128;

    FancyHelper();

    // Copies the scales, the shadow flag and the shadow offset, not the source.
    void copyFrom(const FancyHelper& other);
    // Back to neutral: scales 1.0, no shadow, offset (0, 0).
    void reset();
    void setColorScale(int alpha, int red, int green, int blue);

    // The opaque word with each channel min(255, (v x scale) >> 7).
    uint32_t scaleColor(int red, int green, int blue) const;

    // Describes the picture that the next composition reads.
    void setSource(const uint32_t* pixels, int width, int height, int stride);

    // Describes an image as the source (no pixels: nothing is composed).
    void setSource(Image* image);

    // Stores `word` into every pixel of `rect` cut to the buffer.
    static void fillRect(const PixelRect& rect, int bufferWidth, uint32_t* pixels, int bufferHeight, uint32_t word);

    // Blends one pixel word into the buffer at (x, y); nothing outside it.
    static void blendPixel(uint32_t* pixels, int width, int height, int x, int y, uint32_t argb);

    // Compose the source with its top-left corner at (x, y) into the target
    // (stride = targetWidth), limited to `clip` and the target bounds.
    void blitAlpha(uint32_t* target, int targetWidth, int targetHeight, int x, int y, const PixelRect& clip,
        bool targetTransparent);
    void blitAdditive(uint32_t* target, int targetWidth, int targetHeight, int x, int y, const PixelRect& clip,
        bool targetTransparent);
    void blitShadow(uint32_t* target, int targetWidth, int targetHeight, int x, int y, const PixelRect& clip);

    // The same into an image, whose transparent flag tells the alpha cases apart.
    void blitAlpha(Image* target, int x, int y, const Rectangle& clip);
    void blitAdditive(Image* target, int x, int y, const Rectangle& clip);
    void blitShadow(Image* target, int x, int y, const Rectangle& clip);
    static void fillRect(const Rectangle& rect, Image* target, uint32_t word);

    // Whether any colour scale differs from 1.0.
    bool isScaled() const
    {
        return redScale != kUnitScale || greenScale != kUnitScale || blueScale != kUnitScale;
    }

    LANG_CLASS(FancyHelper, Object)

    // The sprites read and write the factors directly.
    int redScale { kUnitScale };
    int greenScale { kUnitScale };
    int blueScale { kUnitScale };
    int alphaScale { kUnitScale };
    bool shadow { false };
    int shadowDx { 0 };
    int shadowDy { 0 };

    // The source descriptor, rewritten before every composition.
    const uint32_t* srcPixels { nullptr };
    int srcWidth { 0 };
    int srcHeight { 0 };
    int srcStride { 0 };
};

} // namespace lang
