// A plain, one-pixel-at-a-time model of FancyHelper's blending, written cell by
// cell from the blending tables, for the tests to hold the fast loops against.
// Products are taken in 64 bits, so any non-negative factor gives the exact
// value of the formulas.
#pragma once

#include <cstdint>

namespace fancyref {

struct Scales {
    int alpha { 128 };
    int red { 128 };
    int green { 128 };
    int blue { 128 };
    bool scaled() const { return red != 128 || green != 128 || blue != 128; }
};

struct Rect {
    int x { 0 };
    int y { 0 };
    int width { 0 };
    int height { 0 };
    bool contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// A pixel buffer with its own stride, in pixels.
struct Buffer {
    uint32_t* pixels { nullptr };
    int width { 0 };
    int height { 0 };
    int stride { 0 };
    uint32_t& at(int x, int y) const { return pixels[static_cast<int64_t>(y) * stride + x]; }
};

// One pixel of each composition: the source word s over the target word t.
uint32_t alphaPixel(uint32_t s, uint32_t t, const Scales& scales, bool targetTransparent);
uint32_t additivePixel(uint32_t s, uint32_t t, const Scales& scales, bool targetTransparent);
uint32_t shadowPixel(uint32_t s, uint32_t t, int alphaScale);
uint32_t setPixelBlend(uint32_t s, uint32_t t);
uint32_t scaleColor(int red, int green, int blue, const Scales& scales);

enum class Mode { Alpha, Additive, Shadow };

struct Composition {
    Mode mode { Mode::Alpha };
    Scales scales;
    bool shadow { false };
    int shadowDx { 0 };
    int shadowDy { 0 };
};

// Composes the whole source at (x, y) by visiting every target pixel and
// asking whether it lies in the clip and under the source: no area
// arithmetic, so it checks the fast loops' clipping as well.
void blit(const Composition& composition, const Buffer& source, const Buffer& target, int x, int y, const Rect& clip,
    bool targetTransparent);

} // namespace fancyref
