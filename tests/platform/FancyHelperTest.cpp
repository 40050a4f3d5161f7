// FancyHelper's blending: every cell of the blending tables and the worked
// examples, checked against a one-pixel model (tests/support/FancyReference)
// and hand-computed words; the fast row loops against that model on many
// seeded random pixels; and the clipping rules.
#include "platform/FancyHelper.h"
#include "support/FancyReference.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

using namespace lang;

namespace {

using fancyref::Mode;
using fancyref::Scales;

// The order is alpha, red, green, blue. A factor of 128 means 1.0, so 64 halves a value and 256
// doubles it.
void applyScales(FancyHelper& helper, const Scales& scales)
{
    helper.setColorScale(scales.alpha, scales.red, scales.green, scales.blue);
}

// Composes with FancyHelper into a copy of `target`, whole-buffer clip.
std::vector<uint32_t> composeFast(Mode mode, const Scales& scales, bool transparent, const std::vector<uint32_t>& source,
    int sourceWidth, std::vector<uint32_t> target, int targetWidth, int x, int y, const PixelRect& clip)
{
    // The target arrives by value and is returned, so the caller's picture stays unchanged and can
    // be given to the model afterwards. The clip is passed on as given and may reach past the
    // buffer.
    FancyHelper helper;
    applyScales(helper, scales);
    // Heights follow from size and width, so a width must not be 0 and a picture must hold whole
    // rows; the division would cut off a partial one.
    const int sourceHeight = static_cast<int>(source.size()) / sourceWidth;
    const int targetHeight = static_cast<int>(target.size()) / targetWidth;
    // The helper is given a pointer to the words, so source has to stay alive until the blit below
    // is done. The rows are packed, which makes the stride equal to the width.
    helper.setSource(source.data(), sourceWidth, sourceHeight, sourceWidth);
    switch (mode) {
    case Mode::Alpha:
        helper.blitAlpha(target.data(), targetWidth, targetHeight, x, y, clip, transparent);
        break;
    case Mode::Additive:
        helper.blitAdditive(target.data(), targetWidth, targetHeight, x, y, clip, transparent);
        break;
    case Mode::Shadow:
        // blitShadow takes no transparent flag, so in this mode both values of the flag lead to
        // the same picture.
        helper.blitShadow(target.data(), targetWidth, targetHeight, x, y, clip);
        break;
    }
    return target;
}

// Composes a 1 x 1 picture at (0, 0) under a clip that just covers it. One pixel can't form a run
// of four, so the shortcuts for whole runs are left to the tests with larger pictures.
uint32_t fastPixel(Mode mode, const Scales& scales, bool transparent, uint32_t s, uint32_t t)
{
    return composeFast(mode, scales, transparent, { s }, 1, { t }, 1, 0, 0, { 0, 0, 1, 1 })[0];
}

// Makes the same choice by mode as composeFast, so the two can be compared pixel by pixel. The
// shadow model gets the alpha factor alone, because colour factors have no part in a shadow.
uint32_t referencePixel(Mode mode, const Scales& scales, bool transparent, uint32_t s, uint32_t t)
{
    switch (mode) {
    case Mode::Alpha:
        return fancyref::alphaPixel(s, t, scales, transparent);
    case Mode::Additive:
        return fancyref::additivePixel(s, t, scales, transparent);
    case Mode::Shadow:
        return fancyref::shadowPixel(s, t, scales.alpha);
    }
    // Reached only if mode holds none of the three enumerators.
    return 0;
}

// The colour defaults of 128 leave colours as they are, so scales(64) is a plain fade to half and
// scales(128) is neutral.
Scales scales(int alpha, int red = 128, int green = 128, int blue = 128)
{
    return { alpha, red, green, blue };
}

struct PixelCase {
    // Names the table cell in the failure message, through SCOPED_TRACE.
    const char* cell;
    Mode mode;
    Scales scales;
    // The flag matters where the target pixel is clear. A partly covering source is then stored
    // whole, so 0x80FF8040 over 0x00204060 stays 0x80FF8040. Over a target pixel with some alpha,
    // a partial blend ends at alpha 0xFF.
    bool transparent;
    uint32_t source;
    uint32_t target;
    // Worked for 0x80FF0000 over 0xFF0000FF at scale 128: the weight is 0x80 >> 1 = 64, red
    // becomes 255 * 64 >> 7 = 127, and blue becomes 255 + (-255 * 64 >> 7) = 255 - 128 = 127, so
    // the word is 0xFF7F007F. A shifted negative product rounds down, which is why blue falls by
    // 128 while red rises by 127.
    uint32_t expected;
};

// One row per table cell (several where a cell has a rule worth seeing),
// each worked out by hand from the cell's formula.
const PixelCase kPixelCases[] = {
    // Alpha, opaque target, colour-scaled.
    { "opaque scaled, full cover", Mode::Alpha, scales(128, 256, 128, 64), false, 0xFF804020, 0xFF000000, 0xFFFF4010 },
    { "opaque scaled, part cover", Mode::Alpha, scales(128, 64, 128, 256), false, 0x80FF8040, 0xFF204060, 0xFF4F6070 },
    { "opaque scaled, saturates", Mode::Alpha, scales(128, 512, 128, 128), false, 0x80FFFFFF, 0xFFFFFFFF, 0xFFFFFFFF },
    // -16320 >> 8 is -64 (toward minus infinity), not -63.
    { "opaque scaled, negative product", Mode::Alpha, scales(128, 128, 128, 129), false, 0x40000000, 0xFFFFFFFF,
        0xFFBFBFBF },
    { "opaque scaled, no cover", Mode::Alpha, scales(128, 64, 64, 64), false, 0x00FFFFFF, 0x7F123456, 0x7F123456 },
    // Alpha, opaque target, no colour scale, alpha scale 1.0: the half-alpha path.
    { "opaque plain, full cover", Mode::Alpha, scales(128), false, 0xFF123456, 0x80ABCDEF, 0xFF123456 },
    { "opaque plain, worked example", Mode::Alpha, scales(128), false, 0x80FF0000, 0xFF0000FF, 0xFF7F007F },
    { "opaque plain, alpha 0x81 weighs as 0x80", Mode::Alpha, scales(128), false, 0x81FF0000, 0xFF0000FF, 0xFF7F007F },
    { "opaque plain, alpha 1 keeps the colour", Mode::Alpha, scales(128), false, 0x01FFFFFF, 0x10203040, 0xFF203040 },
    { "opaque plain, no cover", Mode::Alpha, scales(128), false, 0x00FFFFFF, 0x10203040, 0x10203040 },
    // Alpha, opaque target, no colour scale, other alpha scale.
    { "opaque alpha-scaled, full cover keeps alpha", Mode::Alpha, scales(256), false, 0x80123456, 0xFF000000,
        0x80123456 },
    { "opaque alpha-scaled, worked example", Mode::Alpha, scales(64), false, 0xFFFFFFFF, 0xFF000000, 0xFF7E7E7E },
    { "opaque alpha-scaled, negative product", Mode::Alpha, scales(64), false, 0xFF000000, 0xFFFFFFFF, 0xFF808080 },
    { "opaque alpha-scaled, w rounds to 0", Mode::Alpha, scales(64), false, 0x01FFFFFF, 0x10203040, 0x10203040 },
    // Alpha, transparent target, colour-scaled.
    { "transparent scaled, full cover", Mode::Alpha, scales(128, 256, 128, 64), true, 0xFF804020, 0x00000000,
        0xFFFF4010 },
    { "transparent scaled, clear target takes source", Mode::Alpha, scales(128, 64, 128, 256), true, 0x80FF8040,
        0x00204060, 0x80FF8040 },
    { "transparent scaled, scales the blend", Mode::Alpha, scales(128, 64, 128, 256), true, 0x80FF8040, 0x80204060,
        0xFF4760A0 },
    { "transparent scaled, no cover", Mode::Alpha, scales(128, 64, 64, 64), true, 0x00FFFFFF, 0x00000000, 0x00000000 },
    // Alpha, transparent target, no colour scale, alpha scale 1.0: shift by 8 with the whole alpha.
    { "transparent plain, full cover", Mode::Alpha, scales(128), true, 0xFF123456, 0x00000000, 0xFF123456 },
    { "transparent plain, worked example", Mode::Alpha, scales(128), true, 0x40FFFFFF, 0x00000000, 0x40FFFFFF },
    { "transparent plain, part cover", Mode::Alpha, scales(128), true, 0x81FF0000, 0x800000FF, 0xFF80007E },
    { "transparent plain, no cover even on clear", Mode::Alpha, scales(128), true, 0x00FFFFFF, 0x00000000, 0x00000000 },
    // Alpha, transparent target, no colour scale, other alpha scale.
    { "transparent alpha-scaled, full cover", Mode::Alpha, scales(256), true, 0x80123456, 0x40FFFFFF, 0x80123456 },
    { "transparent alpha-scaled, clear target", Mode::Alpha, scales(64), true, 0xFF123456, 0x00ABCDEF, 0xFF123456 },
    { "transparent alpha-scaled, part cover", Mode::Alpha, scales(64), true, 0xFFFFFFFF, 0x80000000, 0xFF7E7E7E },
    { "transparent alpha-scaled, no cover", Mode::Alpha, scales(64), true, 0x01FFFFFF, 0x40203040, 0x40203040 },
    // Additive light.
    { "additive scaled, full cover", Mode::Additive, scales(128, 256, 128, 64), false, 0xFF808080, 0xFF101010,
        0xFFFF9050 },
    { "additive scaled, part cover", Mode::Additive, scales(128, 256, 128, 64), false, 0x80808080, 0xFF101010,
        0xFF905030 },
    { "additive scaled, no cover", Mode::Additive, scales(128, 256, 128, 64), false, 0x00808080, 0x7F101010,
        0x7F101010 },
    { "additive plain, worked saturation", Mode::Additive, scales(128), false, 0xFF808080, 0xFFC0C0C0, 0xFFFFFFFF },
    { "additive plain, worked part cover", Mode::Additive, scales(128), false, 0x80404040, 0xFF101010, 0xFF303030 },
    { "additive plain, no cover", Mode::Additive, scales(128), false, 0x00808080, 0x7F101010, 0x7F101010 },
    { "additive alpha-scaled", Mode::Additive, scales(64), false, 0xFF808080, 0xFF101010, 0xFF4F4F4F },
    { "additive, transparent target, clear pixel", Mode::Additive, scales(128), true, 0x80404040, 0x00101010,
        0x80404040 },
    { "additive, clear pixel takes even no cover", Mode::Additive, scales(128), true, 0x00404040, 0x00101010,
        0x00404040 },
    { "additive, transparent target, coloured pixel", Mode::Additive, scales(128), true, 0x80404040, 0x01101010,
        0xFF303030 },
    // Drop shadow.
    { "shadow, worked example", Mode::Shadow, scales(128), false, 0xFF000000, 0xFFFFFFFF, 0xFF808080 },
    { "shadow, alpha 1 leaves target", Mode::Shadow, scales(128), false, 0x01000000, 0x40FFFFFF, 0x40FFFFFF },
    { "shadow, forces alpha", Mode::Shadow, scales(128), false, 0xFF123456, 0x40FFFFFF, 0xFF808080 },
    { "shadow, rounds the darkening up", Mode::Shadow, scales(200), false, 0x80000000, 0xFF804020, 0xFF4E2713 },
    // An alpha scale above 256 darkens by more than the channel: it stops at 0.
    { "shadow, clamps at black", Mode::Shadow, scales(300), false, 0xFF000000, 0xFF0A0A0A, 0xFF000000 },
    { "shadow, game's alpha scale 600", Mode::Shadow, scales(600), false, 0xFF000000, 0xFFFFFFFF, 0xFF000000 },
    { "shadow, ignores colour scales and transparency", Mode::Shadow, scales(128, 0, 0, 0), true, 0xFF000000,
        0xFFFFFFFF, 0xFF808080 },
};

// Worked for a shadow at scale 128 over white: the weight is 255 * 128 >> 8 = 127, and 255 * 127 /
// 256 is about 126.5, rounded up to 127. That leaves 255 - 127 = 128, the 0x80 in the table.
TEST(FancyHelper, EveryTableCellMatchesItsFormula)
{
    for (const auto& c : kPixelCases) {
        SCOPED_TRACE(c.cell);
        // The model is held to the hand-computed word first. The larger tests compare the fast
        // loops with the model alone, so a mistake shared by both could be caught only by words
        // worked out by hand.
        EXPECT_EQ(referencePixel(c.mode, c.scales, c.transparent, c.source, c.target), c.expected);
        EXPECT_EQ(fastPixel(c.mode, c.scales, c.transparent, c.source, c.target), c.expected);
    }
}

// Each channel is multiplied by its factor and shifted right by 7: 255 * 64 >> 7 = 127 is 0x7F,
// and 200 * 256 >> 7 = 400 stops at 255. The alpha factor has no effect: with 0 the result still
// has alpha 0xFF.
TEST(FancyHelper, ScaleColorIsOpaqueAndClampsFromAbove)
{
    struct Case {
        Scales scales;
        int red, green, blue;
        uint32_t expected;
    };
    const Case cases[] = {
        { scales(128, 128, 64, 32), 255, 255, 255, 0xFFFF7F3F },
        { scales(0, 256, 256, 256), 200, 100, 0, 0xFFFFC800 },
        { scales(128), 0x12, 0x34, 0x56, 0xFF123456 },
    };
    for (const auto& c : cases) {
        FancyHelper helper;
        applyScales(helper, c.scales);
        EXPECT_EQ(helper.scaleColor(c.red, c.green, c.blue), c.expected);
        EXPECT_EQ(fancyref::scaleColor(c.red, c.green, c.blue, c.scales), c.expected);
    }
}

TEST(FancyHelper, BlendPixelMixesByAlphaWithinTheBuffer)
{
    struct Case {
        uint32_t argb;
        uint32_t target;
        uint32_t expected;
    };
    const Case cases[] = {
        { 0x00123456, 0x00ABCDEF, 0xFFABCDEF }, // alpha 0 still makes the pixel opaque
        { 0xFF123456, 0x00ABCDEF, 0xFF123456 },
        { 0x80FF0000, 0xFF0000FF, 0xFF7F007F },
        { 0x01FFFFFF, 0xFF000000, 0xFF000000 },
    };
    for (const auto& c : cases) {
        // Two pixels side by side, of which only the one at x = 1 is blended. The other shows that
        // the neighbour is left alone.
        uint32_t pixels[2] = { c.target, c.target };
        FancyHelper::blendPixel(pixels, 2, 1, 1, 0, c.argb);
        EXPECT_EQ(pixels[1], c.expected);
        EXPECT_EQ(pixels[0], c.target);
        EXPECT_EQ(fancyref::setPixelBlend(c.argb, c.target), c.expected);
    }
    uint32_t pixel = 7;
    // One step past each side of a 1 x 1 buffer, then the extremes of int. The coordinates have to
    // be checked before an index is computed from them, since y * width may not fit an int.
    const int outside[][2] = { { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 }, { INT_MIN, INT_MAX } };
    for (const auto& point : outside)
        FancyHelper::blendPixel(&pixel, 1, 1, point[0], point[1], 0xFFFFFFFF);
    // 7 is no result of a blend with opaque white, so a pixel written by mistake would be noticed.
    EXPECT_EQ(pixel, 7u);
}

TEST(FancyHelper, FillRectStoresTheWordOverTheRectangleCutToTheBuffer)
{
    struct Case {
        PixelRect rect;
        int left, top, right, bottom; // expected filled area
    };
    const Case cases[] = {
        { { 1, 1, 2, 2 }, 1, 1, 3, 3 },
        { { -2, 1, 5, 10 }, 0, 1, 3, 4 },
        { { 2, -5, 10, 6 }, 2, 0, 4, 1 },
        { { 0, 0, 0, 4 }, 0, 0, 0, 0 },
        { { 1, 1, -3, 2 }, 0, 0, 0, 0 },
        { { INT_MAX, INT_MAX, INT_MAX, INT_MAX }, 0, 0, 0, 0 },
        { { INT_MIN, INT_MIN, INT_MAX, INT_MAX }, 0, 0, 0, 0 },
    };
    // The far edge is computed from the uncut start. For { -2, 1, 5, 10 } the right edge is -2 + 5
    // = 3 and the bottom 11 is cut to 4. INT_MAX + INT_MAX doesn't fit an int, while INT_MIN +
    // INT_MAX is -1, which ends before the buffer begins.
    for (const auto& c : cases) {
        std::vector<uint32_t> pixels(16, 1);
        FancyHelper::fillRect(c.rect, 4, pixels.data(), 4, 0xFF0000FF);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                // An expected area of four zeros contains no point, so in those cases the whole
                // buffer has to keep its 1s.
                const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                EXPECT_EQ(pixels[y * 4 + x], inside ? 0xFF0000FFu : 1u) << x << "," << y;
            }
    }
}

TEST(FancyHelper, CopyFromAndResetCarryTheEffectsButNotTheSource)
{
    FancyHelper first;
    // Four different values, so that two factors swapped in setColorScale or copyFrom would be
    // noticed.
    first.setColorScale(10, 20, 30, 40);
    first.shadow = true;
    first.shadowDx = 4;
    first.shadowDy = 5;
    const uint32_t word = 0;
    first.setSource(&word, 1, 1, 1);
    FancyHelper second;
    second.copyFrom(first);
    EXPECT_EQ(second.alphaScale, 10);
    EXPECT_EQ(second.redScale, 20);
    EXPECT_EQ(second.greenScale, 30);
    EXPECT_EQ(second.blueScale, 40);
    EXPECT_TRUE(second.shadow);
    EXPECT_EQ(second.shadowDx, 4);
    EXPECT_EQ(second.shadowDy, 5);
    // The source pointer belongs to the helper that was given it. A copy has to get its own
    // setSource before it can draw a picture.
    EXPECT_EQ(second.srcPixels, nullptr);
    second.reset();
    EXPECT_EQ(second.alphaScale, 128);
    EXPECT_EQ(second.redScale, 128);
    EXPECT_FALSE(second.shadow);
    EXPECT_EQ(second.shadowDx, 0);
    // isScaled is false once the factors are back at the neutral 128.
    EXPECT_FALSE(second.isScaled());
}

// ---- The fast loops against the model, on random pictures ----

class RandomPictures {
public:
    // The seed is fixed and the C++ standard defines the output of mt19937 exactly, so a failing
    // round comes back with the same pictures on the next run.
    explicit RandomPictures(uint32_t seed)
        : m_random(seed)
    {
    }

    uint32_t next() { return static_cast<uint32_t>(m_random()); }

    // Alphas of 0 and 255 are as common as all others together, so that the
    // runs of four that the fast loops skip or copy whole appear too.
    uint32_t pixel()
    {
        // Four equally likely cases: one gives alpha 0, one gives 255, and two draw a random
        // alpha. About a quarter of the pixels are therefore clear, a quarter opaque and half in
        // between.
        const uint32_t colour = next() & 0x00FFFFFF;
        switch (next() % 4) {
        case 0:
            return colour;
        case 1:
            return colour | 0xFF000000u;
        default:
            return colour | (next() & 0xFF) << 24;
        }
    }

    // Fills count words. With runs set, stretches of 1 to 9 pixels share the alpha of their first
    // pixel while each gets its own colour, so a loop that copies one pixel's colour over a whole
    // run would be caught.
    std::vector<uint32_t> picture(int count, bool runs)
    {
        std::vector<uint32_t> words(count);
        for (int i = 0; i < count;) {
            const uint32_t first = pixel();
            const int length = runs ? 1 + static_cast<int>(next() % 9) : 1;
            // The inner loop advances i as well, and its own check against count cuts the last run
            // at the end of the picture.
            for (int j = 0; j < length && i < count; ++j, ++i)
                words[i] = runs && j > 0 ? (first & 0xFF000000u) | (next() & 0x00FFFFFF) : first;
        }
        return words;
    }

    // Both ends are included: range(1, 9) gives 1 + next() % 9, that is 1 to 9. high must not be
    // below low, as high = low - 1 would divide by 0. Plain modulo is used because the results of
    // the standard distributions differ between library implementations.
    int range(int low, int high) { return low + static_cast<int>(next() % static_cast<uint32_t>(high - low + 1)); }

private:
    std::mt19937 m_random;
};

// Factors around the neutral 128, around full cover at 255 and 256, and far beyond them up to
// INT_MAX, where a product in 32 bits would overflow. The later sets mix in colour factors,
// including 0.
const Scales kScaleSets[] = {
    scales(128),
    scales(64),
    scales(1),
    scales(129),
    scales(255),
    scales(256),
    scales(600),
    scales(70000),
    scales(INT_MAX),
    scales(128, 64, 128, 128),
    scales(128, 0, 255, 129),
    scales(200, 300, 50, 128),
    scales(100, 1000, 1, 128),
    scales(128, 1 << 24, 128, INT_MAX),
    scales(INT_MAX, INT_MAX, 0, 127),
};

TEST(FancyHelper, FastLoopsMatchTheModelOnRandomPixels)
{
    // Three modes, two target kinds, 15 scale sets and six rounds make 540 pictures from one
    // generator. Adding a draw or changing the order of the loops changes the pictures that follow
    // it.
    RandomPictures random(20240613);
    const Mode modes[] = { Mode::Alpha, Mode::Additive, Mode::Shadow };
    for (const Mode mode : modes)
        for (const bool transparent : { false, true })
            for (const auto& scaleSet : kScaleSets)
                for (int round = 0; round < 6; ++round) {
                    SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode) << " transparent "
                                                    << transparent << " scales " << scaleSet.alpha << ","
                                                    << scaleSet.red << "," << scaleSet.green << "," << scaleSet.blue
                                                    << " round " << round);
                    // Widths up to 41 and 47 include many that aren't multiples of four, so the
                    // leftover pixels at the end of a row are covered too.
                    const int sourceWidth = random.range(1, 41);
                    const int sourceHeight = random.range(1, 9);
                    const int targetWidth = random.range(1, 47);
                    const int targetHeight = random.range(1, 11);
                    // Odd rounds give the source runs, and rounds 1 and 4 give them to the target.
                    // The six rounds thus hold both with runs, either one alone, and neither.
                    const auto source = random.picture(sourceWidth * sourceHeight, round % 2 == 1);
                    const auto target = random.picture(targetWidth * targetHeight, round % 3 == 1);
                    // From just off the left edge to just off the right one, so partly visible and
                    // wholly invisible positions both occur.
                    const int x = random.range(-sourceWidth, targetWidth);
                    const int y = random.range(-sourceHeight, targetHeight);
                    // The clip may start outside the target, reach past it, or have a zero or
                    // negative size. Braced initialisers are evaluated from left to right, so the
                    // four draws come in the same order with every compiler.
                    const PixelRect clip { random.range(-5, targetWidth), random.range(-5, targetHeight),
                        random.range(-2, targetWidth + 8), random.range(-2, targetHeight + 8) };

                    const auto fast = composeFast(mode, scaleSet, transparent, source, sourceWidth, target,
                        targetWidth, x, y, clip);
                    // target is still as it was, since composeFast worked on its own copy; the
                    // model starts from the same pixels.
                    auto expected = target;
                    fancyref::Composition composition;
                    composition.mode = mode;
                    composition.scales = scaleSet;
                    // The model's view of a picture takes a non-const pointer, hence the cast for
                    // the const source.
                    fancyref::blit(composition, { const_cast<uint32_t*>(source.data()), sourceWidth, sourceHeight,
                                                    sourceWidth },
                        { expected.data(), targetWidth, targetHeight, targetWidth }, x, y,
                        { clip.x, clip.y, clip.width, clip.height }, transparent);
                    // Compares the whole buffer, so a pixel changed outside the clip or beside the
                    // picture fails as well. ASSERT ends the test at the first bad round, whose
                    // trace names the mode and the scales.
                    ASSERT_EQ(fast, expected);
                }
}

// Every pair of source and target bytes, on the every-frame path and its
// transparent and additive neighbours, at several alphas: the 16-bit lane
// arithmetic must agree with the one-pixel formulas everywhere.
TEST(FancyHelper, FastLoopsMatchTheModelOnEveryChannelPair)
{
    // Alphas at the ends and around the steps of the halved weight: 1 >> 1 is 0, 2 and 3 both give
    // 1, and 128 and 129 both give 64.
    const uint32_t alphas[] = { 0, 1, 2, 3, 127, 128, 129, 200, 254, 255 };
    std::vector<uint32_t> source;
    std::vector<uint32_t> target;
    for (const uint32_t alpha : alphas)
        for (uint32_t s = 0; s < 256; ++s)
            for (uint32_t t = 0; t < 256; t += 3) {
                // t moves in steps of 3 and so takes 86 values, from 0 to 255. Red sets s against
                // t, green sets 255 - s against s, and blue sets t against 255 - s. Neighbouring
                // channels differ, so a carry from one lane into the next would show.
                source.push_back(alpha << 24 | s << 16 | (255 - s) << 8 | t);
                // The target's alpha is the low six bits of t moved to the top. It is 0 for t = 0
                // and t = 192, so the rule for clear pixels is met too.
                target.push_back((t & 0x3F) << 26 | t << 16 | s << 8 | (255 - s));
            }
    // The pixels form a single row of 10 * 256 * 86 = 220160, which lets the fast loops run at
    // full length.
    const int width = static_cast<int>(source.size());
    for (const Mode mode : { Mode::Alpha, Mode::Additive, Mode::Shadow })
        for (const bool transparent : { false, true })
            for (const int alphaScale : { 128, 600 }) {
                const Scales scaleSet = scales(alphaScale);
                const auto fast
                    = composeFast(mode, scaleSet, transparent, source, width, target, width, 0, 0, { 0, 0, width, 1 });
                // Compared one by one so that the message can name the first pixel that differs.
                for (int i = 0; i < width; ++i)
                    ASSERT_EQ(fast[i], referencePixel(mode, scaleSet, transparent, source[i], target[i]))
                        << "pixel " << i << " mode " << static_cast<int>(mode) << " transparent " << transparent;
            }
}

// Every source alpha at every alpha scale a fade passes through (and the
// edges where w reaches full cover), with and without colour scales, onto
// opaque, clear and half-transparent targets: each pixel of the fast loops
// must be the model's.
TEST(FancyHelper, AlphaBlendsMatchTheModelAtEveryAlphaAndScale)
{
    // A weight is alpha * scale >> 7 and covers fully from 255 on. Alpha 255 gets there at scale
    // 128 and alpha 128 at scale 255, so the range up to 260 crosses that edge for the upper half
    // of the alphas.
    std::vector<int> alphaScales;
    for (int scale = 0; scale <= 260; ++scale)
        alphaScales.push_back(scale);
    // Alpha 1 reaches full cover last: 32639 >> 7 is 254, while 32640 >> 7 is 255.
    for (int scale : { 511, 512, 1000, 32639, 32640, 32641, 70000, INT_MAX })
        alphaScales.push_back(scale);
    // Colour factors: none, the game's usual tints, a full-bright factor and
    // the edges of the loops' 16-bit lanes (beyond them the one-pixel loop).
    const Scales colourSets[] = {
        scales(0),
        scales(0, 160, 128, 96),
        scales(0, 64, 200, 255),
        scales(0, 512, 1, 0),
        scales(0, 32767, 128, 32767),
        scales(0, 32768, 128, 128),
    };
    RandomPictures random(77);
    std::vector<uint32_t> source;
    std::vector<uint32_t> target;
    const uint32_t targetAlphas[] = { 0xFF, 0x00, 0x80, 0x01 };
    // Four neighbours share a source alpha and differ in target alpha, which gives 256 * 4 = 1024
    // pixels. The first four are all clear and the last four all opaque, so shortcuts for whole
    // runs meet four kinds of target at once.
    for (uint32_t alpha = 0; alpha < 256; ++alpha)
        for (const uint32_t targetAlpha : targetAlphas) {
            source.push_back(alpha << 24 | (random.next() & 0x00FFFFFF));
            target.push_back(targetAlpha << 24 | (random.next() & 0x00FFFFFF));
        }
    const int width = static_cast<int>(source.size());
    for (const Scales& colours : colourSets)
        for (const int alphaScale : alphaScales) {
            // The full sweep of alpha scales without colour scales; with them
            // every fourth scale is enough to cross every rounding step.
            if (colours.scaled() && alphaScale % 4 != 0 && alphaScale <= 260)
                continue;
            Scales scaleSet = colours;
            // The colour sets carry alpha 0, with which nothing would be drawn, so the scale of
            // this step is written over it.
            scaleSet.alpha = alphaScale;
            for (const bool transparent : { false, true }) {
                const auto fast = composeFast(
                    Mode::Alpha, scaleSet, transparent, source, width, target, width, 0, 0, { 0, 0, width, 1 });
                for (int i = 0; i < width; ++i)
                    ASSERT_EQ(fast[i], fancyref::alphaPixel(source[i], target[i], scaleSet, transparent))
                        << "pixel " << i << " alpha scale " << alphaScale << " colours " << colours.red << ","
                        << colours.green << "," << colours.blue << " transparent " << transparent;
            }
        }
}

// ---- Shadows and clipping ----

TEST(FancyHelper, ShadowIsDrawnBeforeTheImageWithTheSameClip)
{
    // A seed of its own keeps these pictures independent of what the other tests draw.
    RandomPictures random(7);
    for (const Mode mode : { Mode::Alpha, Mode::Additive })
        for (const bool transparent : { false, true })
            for (int round = 0; round < 20; ++round) {
                const int sourceWidth = random.range(1, 12);
                const int sourceHeight = random.range(1, 12);
                const auto source = random.picture(sourceWidth * sourceHeight, true);
                const auto target = random.picture(24 * 20, false);
                const int x = random.range(-4, 20);
                const int y = random.range(-4, 18);
                // The clip starts inside the 24 x 20 target but may reach past its right and
                // bottom edges, while the sprite may hang over any side.
                const PixelRect clip { random.range(0, 10), random.range(0, 10), random.range(4, 20),
                    random.range(4, 20) };
                // Twenty rounds over 15 sets: rounds 15 to 19 use the first five sets again, with
                // other pictures.
                const Scales scaleSet = kScaleSets[round % std::size(kScaleSets)];
                // The third field switches the shadow on, and its offset goes up to six pixels in
                // either direction. The helper below is given the same offset, so both draw the
                // same composition.
                fancyref::Composition composition { mode, scaleSet, true, random.range(-6, 6), random.range(-6, 6) };

                FancyHelper helper;
                applyScales(helper, scaleSet);
                helper.shadow = true;
                helper.shadowDx = composition.shadowDx;
                helper.shadowDy = composition.shadowDy;
                helper.setSource(source.data(), sourceWidth, sourceHeight, sourceWidth);
                auto fast = target;
                // One call draws both the shadow and the image. The order counts where they
                // overlap: a shadow drawn second would darken the image.
                if (mode == Mode::Alpha)
                    helper.blitAlpha(fast.data(), 24, 20, x, y, clip, transparent);
                else
                    helper.blitAdditive(fast.data(), 24, 20, x, y, clip, transparent);

                auto expected = target;
                fancyref::blit(composition,
                    { const_cast<uint32_t*>(source.data()), sourceWidth, sourceHeight, sourceWidth },
                    { expected.data(), 24, 20, 24 }, x, y, { clip.x, clip.y, clip.width, clip.height }, transparent);
                ASSERT_EQ(fast, expected) << "round " << round;
            }
}

TEST(FancyHelper, AlphaScaleZeroDrawsNothingNotEvenTheShadow)
{
    const std::vector<uint32_t> source(9, 0xFFFFFFFF);
    const std::vector<uint32_t> target(25, 0xFF404040);
    FancyHelper helper;
    // The colour factors are not neutral, so the call can't pass just because the helper looks
    // unscaled.
    helper.setColorScale(0, 200, 200, 200);
    helper.shadow = true;
    helper.shadowDx = helper.shadowDy = 1;
    helper.setSource(source.data(), 3, 3, 3);
    // The three calls work on one buffer and are checked together at the end, since each of them
    // has to leave it as it was.
    auto pixels = target;
    helper.blitAlpha(pixels.data(), 5, 5, 1, 1, { 0, 0, 5, 5 }, false);
    helper.blitAdditive(pixels.data(), 5, 5, 1, 1, { 0, 0, 5, 5 }, true);
    helper.blitShadow(pixels.data(), 5, 5, 1, 1, { 0, 0, 5, 5 });
    EXPECT_EQ(pixels, target);
}

TEST(FancyHelper, ShadowOffsetIsCutAtTheClipEdge)
{
    // A 6 x 6 opaque sprite at (2, 2), shadow offset (4, 4), clip ending at
    // the sprite's right edge (x = 8): of the shadow only the strip below the
    // sprite and left of that edge shows.
    const std::vector<uint32_t> source(36, 0xFF00FF00);
    std::vector<uint32_t> pixels(14 * 14, 0xFFFFFFFF);
    FancyHelper helper;
    helper.shadow = true;
    helper.shadowDx = helper.shadowDy = 4;
    helper.setSource(source.data(), 6, 6, 6);
    // The clip covers columns 0 to 7. The shadow would fill columns and rows 6 to 11, so columns 8
    // to 11 of it are cut off.
    helper.blitAlpha(pixels.data(), 14, 14, 2, 2, { 0, 0, 8, 14 }, false);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 14; ++x) {
            const bool sprite = x >= 2 && x < 8 && y >= 2 && y < 8;
            // Rows 6 and 7 of the shadow lie under the sprite, which leaves columns 6 and 7 of
            // rows 8 to 11. White under an opaque shadow at scale 128 becomes 0x80.
            const bool shadowShows = x >= 6 && x < 8 && y >= 8 && y < 12;
            const uint32_t expected = sprite ? 0xFF00FF00 : shadowShows ? 0xFF808080 : 0xFFFFFFFF;
            EXPECT_EQ(pixels[y * 14 + x], expected) << x << "," << y;
        }
}

TEST(FancyHelper, MultiRectangleClipComposesEachPixelOnce)
{
    // The banded rectangles of one clip region, composed one after another,
    // must blend each covered pixel exactly once: the same as one pass that
    // asks whether a pixel lies in any of them.
    const PixelRect bands[] = { { 2, 1, 10, 3 }, { 2, 4, 3, 5 }, { 9, 4, 3, 5 }, { 0, 9, 16, 2 } };
    // The bands don't overlap, and they leave a hole at columns 5 to 8 of rows 4 to 8. If two of
    // them shared a pixel, it would be blended twice and no longer match the single pass.
    RandomPictures random(99);
    const int width = 16;
    const int height = 12;
    for (const Mode mode : { Mode::Alpha, Mode::Additive, Mode::Shadow })
        for (const bool transparent : { false, true }) {
            const auto source = random.picture(13 * 11, false);
            const auto target = random.picture(width * height, false);
            FancyHelper helper;
            // No scales are set, so the helper works with its defaults, which have to agree with
            // the default Scales used for the expected pixel below.
            helper.setSource(source.data(), 13, 11, 13);
            auto pixels = target;
            for (const auto& band : bands) {
                if (mode == Mode::Alpha)
                    helper.blitAlpha(pixels.data(), width, height, 1, 0, band, transparent);
                else if (mode == Mode::Additive)
                    helper.blitAdditive(pixels.data(), width, height, 1, 0, band, transparent);
                else
                    helper.blitShadow(pixels.data(), width, height, 1, 0, band);
            }
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    bool covered = false;
                    for (const auto& band : bands)
                        covered = covered
                            || (x >= band.x && x < band.x + band.width && y >= band.y && y < band.y + band.height);
                    // The 13 x 11 source is placed at (1, 0) and so covers columns 1 to 13 and
                    // rows 0 to 10. Column x of the target takes column x - 1 of the source.
                    const bool underSource = x >= 1 && x < 14 && y < 11;
                    const uint32_t t = target[y * width + x];
                    const uint32_t expected = covered && underSource
                        ? referencePixel(mode, Scales {}, transparent, source[y * 13 + x - 1], t)
                        : t;
                    ASSERT_EQ(pixels[y * width + x], expected) << x << "," << y;
                }
        }
}

TEST(FancyHelper, FarOffPositionsAndEmptySourcesDrawNothing)
{
    const std::vector<uint32_t> source(4, 0xFFFFFFFF);
    const std::vector<uint32_t> target(16, 0xFF000000);
    struct Case {
        int x, y, shadowDx, shadowDy;
        PixelRect clip;
    };
    const Case cases[] = {
        { INT_MAX, 0, INT_MAX, 0, { 0, 0, 4, 4 } },
        { INT_MIN, INT_MIN, INT_MIN, INT_MIN, { 0, 0, 4, 4 } },
        { 0, 0, 0, 0, { INT_MAX, INT_MAX, INT_MAX, INT_MAX } },
        { 0, 0, 0, 0, { 0, 0, -1, 4 } },
        { -2, -2, 0, 0, { 2, 2, 2, 2 } },
    };
    // Sums such as x + shadowDx and clip.x + clip.width go beyond int in the first three cases.
    // The last case has a 2 x 2 source that ends exactly at the target's corner, and a clip that
    // lies elsewhere.
    for (const auto& c : cases) {
        FancyHelper helper;
        helper.shadow = true;
        helper.shadowDx = c.shadowDx;
        helper.shadowDy = c.shadowDy;
        helper.setSource(source.data(), 2, 2, 2);
        auto pixels = target;
        helper.blitAlpha(pixels.data(), 4, 4, c.x, c.y, c.clip, false);
        EXPECT_EQ(pixels, target);
    }
    FancyHelper helper;
    auto pixels = target;
    helper.blitAlpha(pixels.data(), 4, 4, 0, 0, { 0, 0, 4, 4 }, false); // no source described
    // A valid pointer with width 0: the source is described but has no pixels, which has to end
    // the same way as no source at all.
    helper.setSource(source.data(), 0, 2, 2);
    helper.blitAdditive(pixels.data(), 4, 4, 0, 0, { 0, 0, 4, 4 }, false);
    EXPECT_EQ(pixels, target);
}

TEST(FancyHelper, SourceStrideIsHonoured)
{
    // A 2 x 2 window into a 5-wide picture.
    std::vector<uint32_t> picture(15, 0xFF111111);
    picture[1] = 0xFFAAAAAA;
    picture[2] = 0xFFBBBBBB;
    picture[6] = 0xFFCCCCCC;
    picture[7] = 0xFFDDDDDD;
    std::vector<uint32_t> pixels(4, 0);
    FancyHelper helper;
    // The window starts at word 1, and with a stride of 5 its second row starts at word 6. Using
    // the width of 2 as the stride would read words 3 and 4, which hold 0xFF111111.
    helper.setSource(picture.data() + 1, 2, 2, 5);
    helper.blitAlpha(pixels.data(), 2, 2, 0, 0, { 0, 0, 2, 2 }, false);
    EXPECT_EQ(pixels, (std::vector<uint32_t> { 0xFFAAAAAA, 0xFFBBBBBB, 0xFFCCCCCC, 0xFFDDDDDD }));
}

} // namespace
