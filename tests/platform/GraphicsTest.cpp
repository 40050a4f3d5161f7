// Graphics on images: origin, clip rectangle and clip region, copies,
// software composition through the shared FancyHelper, fills, pixels, and
// the curve and line walkers.
#include "platform/GraphicsI.h"

#include "lang/Synchronized.h"
#include "platform/CDC.h"
#include "platform/DrawingContext.h"
#include "platform/FancyHelper.h"
#include "platform/Image.h"
#include "platform/Region.h"
#include "support/FancyReference.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lang;

namespace {

// A blank image of one colour, optionally transparent, optionally a DIB.
Image* solidImage(int width, int height, uint32_t word, bool transparent = false, bool withDIB = false)
{
    auto* image = new Image(width, height, 1, withDIB);
    std::fill_n(image->getPixels(), width * height, word);
    // The flag is independent of the alpha in word: some cases below mark a picture with alpha
    // 0x80 as not transparent.
    image->setTransparent(transparent);
    return image;
}

// Reads the image memory directly, so neither the origin nor the clip of a Graphics affects a
// check.
uint32_t pixel(Image* image, int x, int y)
{
    return image->getPixels()[y * image->getWidth() + x];
}

GraphicsI* graphicsOn(Image* image)
{
    return new GraphicsI(nullptr, image);
}

} // namespace

TEST(GraphicsI, OriginAppliesToPixelsAndOutsideReadsZero)
{
    ObjectRef<Image> image(solidImage(100, 50, 0xFF102030));
    ObjectRef<GraphicsI> g(graphicsOn(image.get()));
    EXPECT_EQ(g->getPixel(100, 0), 0u);
    EXPECT_EQ(g->getPixel(99, 49), 0xFF102030u);
    g->translate(10, 10);
    g->setColor(Color(0x00ABCDEF));
    // With the origin at (10, 10) this is pixel (0, 0). The colour was given with alpha 0, yet the
    // stored word has 0xFF there, so Color's constructor makes it opaque.
    g->plot(-10, -10);
    EXPECT_EQ(pixel(image.get(), 0, 0), 0xFFABCDEFu);
    g->plot(-11, 0); // outside the image: nothing
    int x = 0;
    int y = 0;
    g->getTranslation(&x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 10);
}

TEST(GraphicsI, ClipRectanglesIntersect)
{
    ObjectRef<Image> image(solidImage(100, 50, 0));
    ObjectRef<GraphicsI> g(graphicsOn(image.get()));
    EXPECT_EQ(g->getClipRect().width, 100);
    EXPECT_EQ(g->getClipRect().height, 50);
    g->clipRect(10, 10, 20, 20);
    // The first rectangle covers 10 to 29 and the second 20 to 39 in both directions, which leaves
    // 20 to 29, ten pixels each way.
    g->clipRect(20, 20, 20, 20);
    const Rectangle& clip = g->getClipRect();
    EXPECT_EQ(clip.x, 20);
    EXPECT_EQ(clip.y, 20);
    EXPECT_EQ(clip.width, 10);
    EXPECT_EQ(clip.height, 10);
}

TEST(GraphicsI, BlendModeAnswersThePreviousMode)
{
    ObjectRef<Image> image(solidImage(4, 4, 0));
    ObjectRef<GraphicsI> g(graphicsOn(image.get()));
    // A new Graphics starts in mode 0, and the second call gets back the 1 set by the first.
    EXPECT_EQ(g->setBlendMode(1), 0);
    EXPECT_EQ(g->setBlendMode(1), 1);
}

TEST(GraphicsI, CreateSharesTheFancyHelperAndKeepsOriginAndClip)
{
    ObjectRef<Image> target(solidImage(20, 20, 0xFF000000));
    ObjectRef<Image> dot(solidImage(1, 1, 0xFFFFFFFF, true));
    ObjectRef<GraphicsI> g(graphicsOn(target.get()));
    g->translate(5, 6);
    // clipRect counts from the origin: (-5, -6) with the origin at (5, 6) is the image's corner.
    g->clipRect(-5, -6, 10, 10);
    ObjectRef<GraphicsI> copy(static_cast<GraphicsI*>(g->create()));
    EXPECT_EQ(copy->getFancyHelper(), g->getFancyHelper());
    EXPECT_EQ(copy->getClipRect().x, g->getClipRect().x);
    EXPECT_EQ(copy->getClipRect().width, g->getClipRect().width);
    // Copy and original use one helper, so a write through the copy shows in the original. The
    // value goes back to 128 before drawing, because 64 would halve the strength of the dot.
    copy->getFancyHelper()->alphaScale = 64;
    EXPECT_EQ(g->getFancyHelper()->alphaScale, 64);
    copy->getFancyHelper()->alphaScale = 128;
    copy->drawImage(dot.get(), 1, 1);
    EXPECT_EQ(pixel(target.get(), 6, 7), 0xFFFFFFFFu);
    // The copied clip (0, 0, 10, 10) holds for the copy too.
    copy->drawImage(dot.get(), 6, 6);
    EXPECT_EQ(pixel(target.get(), 11, 12), 0xFF000000u);
}

TEST(GraphicsI, DrawImageComposesThroughTheFancyHelper)
{
    struct Case {
        const char* what;
        uint32_t source;
        bool sourceTransparent;
        bool dibs;
        int blendMode;
        int alphaScale;
        bool targetTransparent;
        uint32_t target;
        uint32_t expected;
    };
    // In the additive case alpha 0x80 halves 0x40 to 0x20, and adding 0x10 gives 0x30. An alpha
    // scale of 128 is neutral and 64 is half, so white over black comes out at 0x7E. The opaque
    // DIB copy has scale 0 and still changes the target, since that path does not apply the
    // helper's settings.
    const Case cases[] = {
        { "half-alpha blend onto an opaque target", 0x80FF0000, true, false, 0, 128, false, 0xFF0000FF, 0xFF7F007F },
        { "clear target pixel takes the source", 0x40FFFFFF, true, false, 0, 128, true, 0x00000000, 0x40FFFFFF },
        { "additive mode", 0x80404040, true, false, 1, 128, false, 0xFF101010, 0xFF303030 },
        { "alpha scale", 0xFFFFFFFF, true, false, 0, 64, false, 0xFF000000, 0xFF7E7E7E },
        { "alpha scale 0 draws nothing", 0xFFFFFFFF, true, false, 0, 0, false, 0xFF000000, 0xFF000000 },
        // An opaque picture between DIB sections is copied as it is, alpha and all.
        { "opaque DIB copy", 0x80FF0000, false, true, 0, 0, false, 0xFF0000FF, 0x80FF0000 },
        { "opaque without DIBs still blends", 0x80FF0000, false, false, 0, 128, false, 0xFF0000FF, 0xFF7F007F },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectRef<Image> target(solidImage(3, 3, c.target, c.targetTransparent, c.dibs));
        ObjectRef<Image> source(solidImage(1, 1, c.source, c.sourceTransparent, c.dibs));
        ObjectRef<GraphicsI> g(graphicsOn(target.get()));
        g->getFancyHelper()->alphaScale = c.alphaScale;
        // Alpha scale 0 must stop even the shadow.
        g->getFancyHelper()->shadow = c.alphaScale == 0;
        // An unwanted shadow would fall one pixel to the right, on (2, 1), and the last check of
        // the loop watches that pixel.
        g->getFancyHelper()->shadowDx = 1;
        g->setBlendMode(c.blendMode);
        EXPECT_TRUE(g->drawImage(source.get(), 1, 1));
        EXPECT_EQ(pixel(target.get(), 1, 1), c.expected);
        EXPECT_EQ(pixel(target.get(), 2, 1), c.target);
    }
}

TEST(GraphicsI, ClipRegionComposesEachPixelOnce)
{
    // Two overlapping rectangles make one banded region: a half-alpha
    // picture must blend every covered pixel exactly once.
    ObjectRef<Image> target(solidImage(16, 12, 0xFF0000FF));
    ObjectRef<Image> source(solidImage(16, 12, 0x80FF0000, true));
    ObjectRef<GraphicsI> g(graphicsOn(target.get()));
    // The rectangles cover columns 2 to 9 and 5 to 12 and share the area 5 to 9 by 4 to 7. Drawing
    // once per rectangle would blend the shared pixels twice and make them redder than the rest.
    ObjectRef<Region> region(new Region());
    region->add(2, 2, 8, 6);
    region->add(5, 4, 8, 6);
    g->setClip(region.get());
    EXPECT_TRUE(g->drawImage(source.get(), 0, 0));
    const uint32_t once = fancyref::alphaPixel(0x80FF0000, 0xFF0000FF, {}, false);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool inside = (x >= 2 && x < 10 && y >= 2 && y < 8) || (x >= 5 && x < 13 && y >= 4 && y < 10);
            ASSERT_EQ(pixel(target.get(), x, y), inside ? once : 0xFF0000FFu) << x << "," << y;
        }
}

TEST(GraphicsI, DrawShadowDarkensUnderTheClipWithoutOffset)
{
    ObjectRef<Image> target(solidImage(6, 1, 0xFFFFFFFF));
    ObjectRef<Image> source(solidImage(4, 1, 0xFF000000, true));
    ObjectRef<GraphicsI> g(graphicsOn(target.get()));
    g->getFancyHelper()->shadowDx = 3; // not used by drawShadow
    // The source spans columns 1 to 4 and the clip keeps 0 to 2, so columns 1 and 2 darken. An
    // offset of 3 would have moved the shadow out of the clip altogether.
    g->clipRect(0, 0, 3, 1);
    EXPECT_TRUE(g->drawShadow(source.get(), 1, 0));
    const uint32_t expected[] = { 0xFFFFFFFF, 0xFF808080, 0xFF808080, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF };
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(pixel(target.get(), x, 0), expected[x]) << x;
}

TEST(GraphicsI, FillRectIsOpaqueScaledAndClipped)
{
    ObjectRef<Image> target(solidImage(8, 8, 0x00000000, true));
    ObjectRef<GraphicsI> g(graphicsOn(target.get()));
    // The last three scales act on red, green and blue, with 128 as neutral: white keeps 0xFF in
    // red, falls to 0x7F in green at 64 and to 0x3F in blue at 32.
    g->getFancyHelper()->setColorScale(128, 128, 64, 32);
    Color color;
    color.value = 0x20FFFFFF; // its alpha is not used
    g->setColor(color);
    g->translate(2, 2);
    g->clipRect(-2, -2, 5, 5); // clip (0, 0, 5, 5)
    // With the origin at (2, 2) the fill starts at (3, 3) and the clip ends it before 5, so four
    // pixels of the 10 x 10 area remain.
    g->fillRect(1, 1, 10, 10);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 3 && x < 5 && y >= 3 && y < 5;
            EXPECT_EQ(pixel(target.get(), x, y), inside ? 0xFFFF7F3Fu : 0u) << x << "," << y;
        }
}

TEST(GraphicsI, SetPixelBlendsInsideTheImageOnly)
{
    ObjectRef<Image> target(solidImage(2, 2, 0x00ABCDEF, true));
    ObjectRef<GraphicsI> g(graphicsOn(target.get()));
    g->clipRect(1, 1, 1, 1); // not consulted
    // Alpha 0 leaves the colour bits ABCDEF as they were, but the stored alpha becomes 0xFF.
    g->setPixel(0, 0, 0x00123456);
    EXPECT_EQ(pixel(target.get(), 0, 0), 0xFFABCDEFu);
    g->setPixel(0, 1, 0xFF123456);
    EXPECT_EQ(pixel(target.get(), 0, 1), 0xFF123456u);
    g->setPixel(2, 0, 0xFF123456);
    g->setPixel(-1, 0, 0xFF123456);
    EXPECT_EQ(pixel(target.get(), 1, 0), 0x00ABCDEFu);
}

TEST(GraphicsW, DrawImageMakesADibSectionButNoContext)
{
    ObjectRef<Image> picture(solidImage(2, 2, 0xFF00FF00));
    EXPECT_FALSE(picture->hasDIB());
    ObjectRef<GraphicsW> g(new GraphicsW());
    // There is no context to draw into, but the call still turns the picture into a DIB section
    // and answers true. The empty image has no pixels to convert, so it gets false.
    EXPECT_TRUE(g->drawImage(picture.get(), 0, 0));
    EXPECT_TRUE(picture->hasDIB());
    ObjectRef<Image> empty(new Image(0, 0, 1, false));
    EXPECT_FALSE(g->drawImage(empty.get(), 0, 0));
    EXPECT_FALSE(g->drawShadow(picture.get(), 0, 0));
    // Null here, unlike on a GraphicsI, so code that may hold either kind has to test the pointer
    // first.
    EXPECT_EQ(g->getFancyHelper(), nullptr);
}

TEST(GraphicsW, DrawImageCopiesIntoTheContextWithinItsClip)
{
    std::vector<uint32_t> window(6 * 4, 0xFF000000);
    auto* context = new CDC(nullptr, new DrawingContext(PixelTarget { window.data(), 6, 4, 6 }));
    ObjectRef<GraphicsW> g(new GraphicsW(context));
    // The GraphicsW holds a reference of its own. The test gives up its own here and goes on using
    // the pointer while g keeps the context alive.
    context->release();
    g->translate(1, 1);
    g->clipRect(0, 0, 2, 3);
    // The picture has alpha 0x80 and is marked transparent, yet the window receives its words
    // unchanged: nothing is blended on this path.
    ObjectRef<Image> picture(solidImage(4, 4, 0x80112233, true));
    EXPECT_TRUE(g->drawImage(picture.get(), 0, 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inside = x >= 1 && x < 3 && y >= 1 && y < 4;
            EXPECT_EQ(window[y * 6 + x], inside ? 0x80112233u : 0xFF000000u) << x << "," << y;
        }
    // dispose returns the context to its saved state: the clip is gone.
    EXPECT_TRUE(context->hdc->hasClip());
    g->dispose();
}

TEST(GraphicsI, BezierWithTwoPointsIsAStraightLineEndingAtTheLastPoint)
{
    ObjectRef<Image> target(solidImage(104, 2, 0xFFFFFFFF));
    ObjectRef<GraphicsI> g(graphicsOn(target.get()));
    // Two x, y pairs. The four columns from 100 on would show a line that runs too far, and row 1
    // one that leaves its row.
    const int points[] = { 0, 0, 100, 0 };
    g->drawBezier(points, 2, 0, 0, 1.0);
    for (int x = 0; x < 104; ++x)
        EXPECT_EQ(pixel(target.get(), x, 0), x < 100 ? 0xFF000000u : 0xFFFFFFFFu) << x;
    EXPECT_EQ(pixel(target.get(), 50, 1), 0xFFFFFFFFu);
}

TEST(GraphicsI, DrawLinePlotsEveryPointButTheLast)
{
    ObjectRef<Image> target(solidImage(5, 5, 0));
    ObjectRef<GraphicsI> g(graphicsOn(target.get()));
    // Filled in through value, because Color's constructor would give an alpha of 0xFF and the
    // 0x7F could not be followed.
    Color color;
    color.value = 0x7F00FF00; // plot stores the word unchanged
    g->setColor(color);
    g->drawLine(0, 0, 4, 4);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pixel(target.get(), i, i), i < 4 ? 0x7F00FF00u : 0u) << i;
}

TEST(GraphicsI, ShapesFillTheirInsideOpaquely)
{
    ObjectRef<Image> target(solidImage(10, 10, 0, true));
    ObjectRef<GraphicsI> g(graphicsOn(target.get()));
    g->setColor(Color(0x123456));
    // The corners are (1, 1) and (6, 4), but the right and bottom edges stay outside: columns 1 to
    // 5 and rows 1 to 3 are filled, 15 pixels.
    const int xs[] = { 1, 6, 6, 1 };
    const int ys[] = { 1, 1, 4, 4 };
    g->fillPolygon({ xs, ys, 4 });
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 1 && x < 6 && y >= 1 && y < 4;
            EXPECT_EQ(pixel(target.get(), x, y), inside ? 0xFF123456u : 0u) << x << "," << y;
        }
    // The box spans 4 to 9 both ways. Its corner (4, 4) lies below the polygon's last row, 3, so
    // it is still 0 unless the oval writes it.
    g->fillOval(4, 4, 6, 6);
    EXPECT_EQ(pixel(target.get(), 7, 7), 0xFF123456u);
    EXPECT_EQ(pixel(target.get(), 4, 4), 0u); // the box's corner is outside the ellipse
}
