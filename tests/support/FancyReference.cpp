// The blending tables, one cell at a time: see FancyReference.h.
#include "support/FancyReference.h"

#include <algorithm>

namespace fancyref {

namespace {

// Computes blended pixels one at a time with plain formulas. blit walks the target, picks
// alphaPixel, additivePixel or shadowPixel by mode and writes the result back in place; these
// split the words into channels, apply a formula through perChannel and pack an opaque word.
// Scales count in 128ths, so 128 leaves a value unchanged. The sums are 64-bit, which leaves room
// for large scales before the clamp.
int64_t channel(uint32_t word, int shift)
{
    return (word >> shift) & 0xFF;
}

// Nothing is masked here, so each channel must already lie in 0 to 255; a larger value would spill
// into its neighbour.
uint32_t opaque(int64_t red, int64_t green, int64_t blue)
{
    return 0xFF000000u | static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8
        | static_cast<uint32_t>(blue);
}

int64_t clampHigh(int64_t value)
{
    return std::min<int64_t>(255, value);
}

// Red, green, blue: the same order as in scaleOf and in the arguments of opaque.
constexpr int kShifts[3] = { 16, 8, 0 };

int scaleOf(const Scales& scales, int index)
{
    const int byIndex[3] = { scales.red, scales.green, scales.blue };
    return byIndex[index];
}

// Builds an opaque word from a per-channel formula f(s_c, t_c, k_c).
template<typename Formula>
uint32_t perChannel(uint32_t s, uint32_t t, const Scales& scales, Formula formula)
{
    int64_t result[3];
    for (int i = 0; i < 3; ++i)
        result[i] = formula(channel(s, kShifts[i]), channel(t, kShifts[i]), int64_t { scaleOf(scales, i) });
    return opaque(result[0], result[1], result[2]);
}

} // namespace

uint32_t alphaPixel(uint32_t s, uint32_t t, const Scales& scales, bool targetTransparent)
{
    const int64_t sourceAlpha = s >> 24;
    // Source alpha 255 at scale 64 gives a weight of 127. A weight of 0 leaves the target
    // untouched.
    const int64_t w = (sourceAlpha * scales.alpha) >> 7;
    if (w <= 0)
        return t;
    // Full weight needs its own path, since a shift by 8 divides by 256: white over black at
    // weight 255 would give only 254.
    const bool full = w >= 255;

    if (scales.scaled()) {
        if (full)
            return perChannel(s, t, scales, [](int64_t sc, int64_t, int64_t k) { return clampHigh((sc * k) >> 7); });
        if (!targetTransparent) {
            // Here the source is scaled before the mix. With sc 200, tc 100, k 192 and w 128, u is
            // 300 and the result 200; the formula for transparent targets below scales after the
            // mix and gives 225.
            return perChannel(s, t, scales, [w](int64_t sc, int64_t tc, int64_t k) {
                const int64_t u = (sc * k) >> 7;
                return clampHigh(tc + (((u - tc) * w) >> 8));
            });
        }
        if ((t >> 24) == 0)
            return s;
        return perChannel(s, t, scales, [w](int64_t sc, int64_t tc, int64_t k) {
            return clampHigh(((tc + (((sc - tc) * w) >> 8)) * k) >> 7);
        });
    }

    if (!targetTransparent && scales.alpha == 128) {
        if (sourceAlpha == 255)
            return s;
        // Each byte, alpha included, with half the source alpha and a shift of 7.
        const int64_t half = sourceAlpha >> 1;
        // Halving drops the lowest bit, so source alphas 128 and 129 blend alike: both give 64,
        // and 200 over 100 becomes 150.
        uint32_t result = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const int64_t sb = channel(s, shift);
            const int64_t tb = channel(t, shift);
            const int64_t blended = std::clamp<int64_t>(tb + (((sb - tb) * half) >> 7), 0, 255);
            result |= static_cast<uint32_t>(blended) << shift;
        }
        return result | 0xFF000000u;
    }

    if (full)
        return s;
    if (targetTransparent && (t >> 24) == 0)
        return s;
    // No clamp is needed: with a weight of 1 to 254 the result stays between the two channels.
    return perChannel(s, t, scales, [w](int64_t sc, int64_t tc, int64_t) { return tc + (((sc - tc) * w) >> 8); });
}

uint32_t additivePixel(uint32_t s, uint32_t t, const Scales& scales, bool targetTransparent)
{
    // This test comes before the weight, so an empty target takes the source word even when the
    // weight would be 0.
    if (targetTransparent && (t >> 24) == 0)
        return s;
    const int64_t sourceAlpha = s >> 24;
    const int64_t w = (sourceAlpha * scales.alpha) >> 7;
    if (w <= 0)
        return t;
    const bool full = w >= 255;
    if (scales.scaled()) {
        if (full)
            return perChannel(s, t, scales, [](int64_t sc, int64_t tc, int64_t k) { return clampHigh(tc + ((sc * k) >> 7)); });
        return perChannel(s, t, scales, [w](int64_t sc, int64_t tc, int64_t k) {
            return clampHigh(tc + ((((sc * w) >> 8) * k) >> 7));
        });
    }
    if (full)
        return perChannel(s, t, scales, [](int64_t sc, int64_t tc, int64_t) { return clampHigh(tc + sc); });
    return perChannel(s, t, scales, [w](int64_t sc, int64_t tc, int64_t) { return clampHigh(tc + ((sc * w) >> 8)); });
}

uint32_t shadowPixel(uint32_t s, uint32_t t, int alphaScale)
{
    // The shift is 8, not 7, so an opaque source at scale 128 darkens by 127 of 256, about half.
    const int64_t level = (int64_t { s >> 24 } * alphaScale) >> 8;
    if (level <= 0)
        return t;
    const Scales neutral;
    return perChannel(s, t, neutral, [level](int64_t, int64_t tc, int64_t) {
        // Rounding up favours the darker result: tc 100 at level 127 loses 50, not 49.
        const int64_t darkening = (tc * level + 255) / 256; // ceil(tc x level / 256)
        return std::max<int64_t>(0, tc - darkening);
    });
}

uint32_t setPixelBlend(uint32_t s, uint32_t t)
{
    const int64_t sourceAlpha = s >> 24;
    if (sourceAlpha == 255)
        return s;
    const Scales neutral;
    // The two weights add up to 256, so at source alpha 0 the target's colour comes through
    // unchanged, though made opaque.
    return perChannel(s, t, neutral, [sourceAlpha](int64_t sc, int64_t tc, int64_t) {
        return (sc * sourceAlpha + tc * (256 - sourceAlpha)) >> 8;
    });
}

uint32_t scaleColor(int red, int green, int blue, const Scales& scales)
{
    return opaque(clampHigh((int64_t { red } * scales.red) >> 7), clampHigh((int64_t { green } * scales.green) >> 7),
        clampHigh((int64_t { blue } * scales.blue) >> 7));
}

void blit(const Composition& composition, const Buffer& source, const Buffer& target, int x, int y, const Rect& clip,
    bool targetTransparent)
{
    if (composition.scales.alpha == 0)
        return;
    // The shadow is drawn first so that the picture lands on top of it. The copy's mode is Shadow,
    // which ends the recursion after one level.
    if (composition.shadow && composition.mode != Mode::Shadow) {
        Composition shadowOnly = composition;
        shadowOnly.mode = Mode::Shadow;
        blit(shadowOnly, source, target, x + composition.shadowDx, y + composition.shadowDy, clip, targetTransparent);
    }
    const Rect placed { x, y, source.width, source.height };
    for (int py = 0; py < target.height; ++py) {
        for (int px = 0; px < target.width; ++px) {
            // Besides clipping, this keeps px - x and py - y inside the source.
            if (!clip.contains(px, py) || !placed.contains(px, py))
                continue;
            const uint32_t s = source.at(px - x, py - y);
            uint32_t& t = target.at(px, py);
            switch (composition.mode) {
            case Mode::Alpha:
                t = alphaPixel(s, t, composition.scales, targetTransparent);
                break;
            case Mode::Additive:
                t = additivePixel(s, t, composition.scales, targetTransparent);
                break;
            case Mode::Shadow:
                t = shadowPixel(s, t, composition.scales.alpha);
                break;
            }
        }
    }
}

} // namespace fancyref
