// RectSprite: script parameters, the opaque fill, the blend, the stipple and
// its phase, and where it draws (image targets only, within the image and
// the target's clip).
#include "sprite/RectSprite.h"

#include "lang/IntArray.h"
#include "lang/Synchronized.h"
#include "platform/GraphicsI.h"
#include "platform/GraphicsW.h"
#include "platform/Image.h"
#include "platform/Region.h"
#include "support/SpriteFixtures.h"

#include <gtest/gtest.h>

#include <string>

using lang::Image;
using lang::ObjectRef;
using testsupport::pixelAt;

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Returns a bare pointer, so the caller has to wrap it in an ObjectRef, as rectSprite does
// straight away.
lang::IntArray* numbersOf(std::initializer_list<int> values)
{
    auto* numbers = new lang::IntArray(int(values.size()));
    std::copy(values.begin(), values.end(), numbers->data);
    return numbers;
}

// The numbers are x, y, width, height and colour, then optionally the visible flag and the stipple
// flag. A test that leaves both flags out gets a visible, solid rectangle. No images are passed,
// hence the null first argument.
ObjectRef<RectSprite> rectSprite(std::initializer_list<int> numbers)
{
    ObjectRef<RectSprite> sprite(new RectSprite());
    ObjectRef<lang::IntArray> line(numbersOf(numbers));
    sprite->setParams(nullptr, line.get());
    return sprite;
}

// Paints onto a width x height image of `background`, its graphics moved by
// (dx, dy) and, when given, clipped.
ObjectRef<Image> paintOn(RectSprite& sprite, int width, int height, uint32_t background, int dx = 0, int dy = 0,
    const lang::Rectangle* clip = nullptr)
{
    ObjectRef<Image> target(testsupport::solidImage(width, height, background));
    ObjectRef<lang::Graphics> g(target->getGraphics());
    // The move comes before the clip. The tests that pass a clip leave dx and dy at 0, so for them
    // the clip is in plain image coordinates.
    g->translate(dx, dy);
    if (clip)
        g->clipRect(clip->x, clip->y, clip->width, clip->height);
    sprite.paint(g.get());
    g->dispose();
    return target;
}

// The image as rows of '#' (changed from the background) and '.'.
std::string pattern(Image* image, uint32_t background)
{
    // Only a difference from the background counts, so a sprite that paints the background's own
    // colour would show as untouched.
    std::string rows;
    for (int py = 0; py < image->getHeight(); ++py) {
        for (int px = 0; px < image->getWidth(); ++px)
            rows += pixelAt(image, px, py) == background ? '.' : '#';
        rows += '\n';
    }
    return rows;
}

} // namespace

TEST(RectSpriteTest, SetParams)
{
    struct Case {
        // The list only refers to its values, which live as long as the cases array that was
        // brace-initialised with them. Copying a list into something that outlives the array would
        // leave it dangling.
        std::initializer_list<int> numbers;
        bool visible;
        bool stipple;
    };
    // The int() around the colour is required: 0xFF102030 does not fit a signed int, and a braced
    // list refuses the narrowing. The sprite gives the same 32 bits back as an unsigned word.
    const Case cases[] = {
        { { 1, 2, 3, 4, int(0xFF102030u) }, true, false },
        { { 1, 2, 3, 4, int(0xFF102030u), 0 }, false, false },
        { { 1, 2, 3, 4, int(0xFF102030u), 1, 1 }, true, true },
    };
    for (const Case& c : cases) {
        ObjectRef<RectSprite> sprite(rectSprite(c.numbers));
        EXPECT_EQ(sprite->getX(), 1);
        EXPECT_EQ(sprite->getY(), 2);
        EXPECT_EQ(sprite->getWidth(), 3);
        EXPECT_EQ(sprite->getHeight(), 4);
        EXPECT_EQ(sprite->color, 0xFF102030u);
        EXPECT_EQ(sprite->isVisible(), c.visible);
        EXPECT_EQ(sprite->stipple, c.stipple);
        // Stored without asking for a repaint.
        EXPECT_FALSE(testsupport::flushDirty(*sprite).reported);
    }
}

TEST(RectSpriteTest, FillAndBlend)
{
    struct Case {
        const char* what;
        uint32_t colour;
        uint32_t background;
        uint32_t expected;
    };
    // With alpha 0x80 over black, 0xC8 gives (200 x 128) >> 8 = 100 = 0x64. White adds another 127
    // per channel, so the same byte becomes 227 = 0xE3. With alpha 1, (255 x 1) >> 8 is 0 and
    // black stays black. The last background has an alpha of 0x12, so even a change to the alpha
    // byte alone would be noticed.
    const Case cases[] = {
        { "opaque: the colour word", 0xFFC86432u, kWhite, 0xFFC86432u },
        { "half over black: (c x 128) >> 8", 0x80C86432u, kBlack, 0xFF643219u },
        { "half over white", 0x80C86432u, kWhite, 0xFFE3B198u },
        { "nearly clear", 0x01FFFFFFu, kBlack, 0xFF000000u },
        { "clear draws nothing", 0x00FFFFFFu, 0x12345678u, 0x12345678u },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rectangle covers columns and rows 1 and 2 of a 4 x 4 image. The checks below take
        // its two opposite corners and the pixels diagonally just outside them.
        ObjectRef<RectSprite> sprite(rectSprite({ 1, 1, 2, 2, int(c.colour) }));
        ObjectRef<Image> target(paintOn(*sprite, 4, 4, c.background));
        EXPECT_EQ(pixelAt(target.get(), 1, 1), c.expected);
        EXPECT_EQ(pixelAt(target.get(), 2, 2), c.expected);
        EXPECT_EQ(pixelAt(target.get(), 0, 0), c.background);
        EXPECT_EQ(pixelAt(target.get(), 3, 3), c.background);
    }
}

TEST(RectSpriteTest, StippleSetsEveryOtherPixelFromTheBottomLeft)
{
    struct Case {
        const char* what;
        std::initializer_list<int> numbers;
        int dx;
        int dy;
        const char* expected;
    };
    // In the 2-high case the sprite's last row is y = 1, so (0, 1) is set and the row above starts
    // with a gap. In the moved case the bottom-left pixel lands on (1, 2), and the pattern counts
    // from there. In the cut case columns 0 and 1 of rows 1 and 2 remain, with (0, 2) set.
    const Case cases[] = {
        { "3 x 3: corners and centre", { 0, 0, 3, 3, int(0x80FF0000u), 1, 1 }, 0, 0, "#.#\n.#.\n#.#\n" },
        { "2 high: the bottom-left pixel is set", { 0, 0, 3, 2, int(0x80FF0000u), 1, 1 }, 0, 0, ".#.\n#.#\n...\n" },
        { "moved by the graphics' origin", { 0, 0, 2, 2, int(0xFFFF0000u), 1, 1 }, 1, 1, "...\n..#\n.#.\n" },
        { "cut to the image: the phase follows the cut", { -1, 1, 3, 3, int(0xFFFF0000u), 1, 1 }, 0, 0,
            "...\n.#.\n#..\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectRef<RectSprite> sprite(rectSprite(c.numbers));
        ObjectRef<Image> target(paintOn(*sprite, 3, 3, kBlack, c.dx, c.dy));
        EXPECT_EQ(pattern(target.get(), kBlack), c.expected);
        // The colour word is stored as it is, alpha included.
        for (int py = 0; py < 3; ++py)
            for (int px = 0; px < 3; ++px)
                if (pixelAt(target.get(), px, py) != kBlack) {
                    EXPECT_EQ(pixelAt(target.get(), px, py), sprite->color);
                }
    }
}

TEST(RectSpriteTest, TheTargetsClipLimitsThePixelsNotThePattern)
{
    ObjectRef<RectSprite> sprite(rectSprite({ 0, 0, 3, 3, int(0xFFFF0000u), 1, 1 }));
    // The full pattern is "#.#", ".#.", "#.#" and the clip merely hides column 0. Had the phase
    // restarted at the clip's own bottom-left pixel (1, 2), the rows would read ".#.", "..#",
    // ".#." instead.
    const lang::Rectangle rightColumns(1, 0, 2, 3);
    ObjectRef<Image> target(paintOn(*sprite, 3, 3, kBlack, 0, 0, &rightColumns));
    EXPECT_EQ(pattern(target.get(), kBlack), "..#\n.#.\n..#\n");

    // A half-transparent fill blends once per pixel it is asked to repaint.
    ObjectRef<RectSprite> veil(rectSprite({ 0, 0, 3, 1, int(0x80FFFFFFu) }));
    // The veil is three pixels wide but only the first may change: (255 x 128) >> 8 = 127 = 0x7F
    // there, and its neighbour stays black.
    const lang::Rectangle firstPixel(0, 0, 1, 1);
    ObjectRef<Image> veiled(paintOn(*veil, 3, 1, kBlack, 0, 0, &firstPixel));
    EXPECT_EQ(pixelAt(veiled.get(), 0, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(pixelAt(veiled.get(), 1, 0), kBlack);
}

TEST(RectSpriteTest, DrawsOnlyWhenDrawnVisibleAndOnImages)
{
    ObjectRef<RectSprite> hidden(rectSprite({ 0, 0, 2, 2, int(kWhite), 0 }));
    // The hidden sprite goes through an update before it is painted. The visible sprites in these
    // tests are painted straight after setParams.
    testsupport::flushDirty(*hidden);
    ObjectRef<Image> target(paintOn(*hidden, 2, 2, kBlack));
    EXPECT_EQ(pixelAt(target.get(), 0, 0), kBlack);

    ObjectRef<RectSprite> shown(rectSprite({ 0, 0, 2, 2, int(kWhite) }));
    ObjectRef<lang::GraphicsW> window(new lang::GraphicsW());
    // Nothing can be read back from these two calls, so the test passes when both return without
    // crashing. The sprite is visible, so being hidden cannot be what makes them return early.
    shown->paint(window.get());
    shown->paint(nullptr);
}

TEST(RectSpriteTest, ABlendStaysInsideTheClipRegionNotItsBoundingBox)
{
    // Two dirty rectangles with a gap between them: the gap is not repainted,
    // so blending there again frame after frame would darken it to black.
    ObjectRef<RectSprite> veil(rectSprite({ 0, 0, 5, 1, int(0x80FFFFFFu) }));
    ObjectRef<Image> target(testsupport::solidImage(5, 1, kBlack));
    ObjectRef<lang::Graphics> g(target->getGraphics());
    ObjectRef<lang::Region> dirty(new lang::Region());
    // The region holds columns 0 and 4 only, while its bounding box spans all five. A blend that
    // looked at the box alone would also turn columns 1 to 3 into 0x7F.
    dirty->add(0, 0, 1, 1);
    dirty->add(4, 0, 1, 1);
    g->setClip(dirty.get());
    veil->paint(g.get());
    g->dispose();
    EXPECT_EQ(pixelAt(target.get(), 0, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(pixelAt(target.get(), 4, 0), 0xFF7F7F7Fu);
    for (int px = 1; px <= 3; ++px)
        EXPECT_EQ(pixelAt(target.get(), px, 0), kBlack) << "column " << px;
}
