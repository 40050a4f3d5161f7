// Sprite: the dirty-rectangle protocol (what each setter reports, merging,
// the flush), the two visibility stages, bounds and clips, hit tests,
// setParams with one and two images, clone, effects and painting.
#include "sprite/Sprite.h"

#include "lang/ImageArray.h"
#include "lang/IntArray.h"
#include "lang/Synchronized.h"
#include "platform/FancyHelper.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "platform/Region.h"
#include "support/ArchiveFixture.h"
#include "support/ImageFixtures.h"
#include "support/SpriteFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

using lang::Image;
using lang::ObjectRef;
using lang::Rectangle;
using lang::String;
using testsupport::flushDirty;
using testsupport::pixelAt;
using testsupport::solidImage;

namespace {

// Changes sprites through their setters and compares the outcome with rectangles, pixels and
// fields worked out by hand. A setter gathers the changed area inside the sprite; update hands it
// to the caller's rectangle and region, empties it, and passes the visible flag on to
// drawnVisible, which is the one paint obeys. Several tests therefore start from a sprite whose
// set-up is already flushed, so that only their own change is seen. Fields are written directly
// where a setter would add a report or could not produce the wanted state.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlack = 0xFF000000u;

// Uses EXPECT for the four parts, so one wrong rectangle shows all its differing numbers. Failures
// point into this helper, which is why the table loops name their case with SCOPED_TRACE.
void expectRect(const Rectangle& r, int x, int y, int width, int height)
{
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.width, width);
    EXPECT_EQ(r.height, height);
}

// A 10 x 10 sprite at (5, 5) with its set-up already flushed.
ObjectRef<Sprite> placedSprite()
{
    ObjectRef<Sprite> sprite(new Sprite());
    // The sprite takes its own reference, so the image stays alive when this local one goes.
    ObjectRef<Image> image(solidImage(10, 10, kRed));
    sprite->setImage(image.get());
    sprite->setLocation(5, 5);
    // Without this flush the areas reported by setImage and setLocation would be merged into the
    // first report of the test.
    flushDirty(*sprite);
    return sprite;
}

// The caller owns the new array and should put it straight into an ObjectRef.
lang::IntArray* numbersOf(std::initializer_list<int> values)
{
    auto* numbers = new lang::IntArray(int(values.size()));
    std::copy(values.begin(), values.end(), numbers->data);
    return numbers;
}

// The view only borrows the bytes. A temporary passed in the same call expression lives until that
// call returns, so the result must not be kept in a variable after it.
std::string_view view(const fixtures::Bytes& bytes)
{
    return { reinterpret_cast<const char*>(bytes.data()), bytes.size() };
}

// The picture has no alpha channel, so its pixels load as opaque: 0x11, 0x22, 0x33 reads back as
// 0xFF112233.
fixtures::Bytes rgbPng(int width, int height, uint8_t red, uint8_t green, uint8_t blue)
{
    fixtures::PngFixture png;
    png.width = width;
    png.height = height;
    png.kind = fixtures::PngKind::Rgb;
    png.samples = fixtures::solidRgb(width, height, red, green, blue);
    return fixtures::encodePng(png);
}

} // namespace

TEST(SpriteTest, SettersReportTheAreasBeforeAndAfterTheChange)
{
    struct Case {
        const char* name;
        std::function<void(Sprite&)> change;
        bool reported;
        Rectangle area; // the scratch rectangle after the flush
    };
    // A move reports the box around the old and the new place. From (5, 5) to (20, 5) x runs from
    // 5 to 30, giving 25 x 10; translating by (-3, 4) gives x 2 to 15 and y 5 to 19, so 13 x 14.
    // The quiet setter, the exclude rectangle and the shadow leave the report to whoever calls
    // them.
    const Case cases[] = {
        { "setLocation to the current position", [](Sprite& s) { s.setLocation(5, 5); }, false, {} },
        { "translate by (0, 0)", [](Sprite& s) { s.translate(0, 0); }, false, {} },
        { "setVisible to the current value", [](Sprite& s) { s.setVisible(true); }, false, {} },
        { "setLocationQuiet", [](Sprite& s) { s.setLocationQuiet(50, 50); }, false, {} },
        { "setExcludeRect", [](Sprite& s) { Rectangle r(0, 0, 3, 3); s.setExcludeRect(&r); }, false, {} },
        { "setShadow", [](Sprite& s) { s.setShadow(2, 2, true); }, false, {} },
        { "setLocation reports old and new", [](Sprite& s) { s.setLocation(20, 5); }, true, { 5, 5, 25, 10 } },
        { "translate reports old and new", [](Sprite& s) { s.translate(-3, 4); }, true, { 2, 5, 13, 14 } },
        { "two moves report all three positions",
            [](Sprite& s) {
                // The areas add up until the flush: x runs from 5 to 30 and y from 5 to 40, so the
                // report is 25 x 35.
                s.setLocation(20, 5);
                s.setLocation(20, 30);
            },
            true, { 5, 5, 25, 35 } },
        { "hiding reports the last area once", [](Sprite& s) { s.setVisible(false); }, true, { 5, 5, 10, 10 } },
        { "setTag repaints the area", [](Sprite& s) { s.setTag(7); }, true, { 5, 5, 10, 10 } },
        { "setColorScale repaints the area", [](Sprite& s) { s.setColorScale(64, 128, 128, 128); }, true,
            { 5, 5, 10, 10 } },
        { "setClip reports the unclipped and the clipped area",
            [](Sprite& s) {
                // The clipped area, 8 to 15 both ways, lies inside the old one, so the box stays
                // at the old 10 x 10. The pixels outside the clip must be in the report, since
                // they have to be cleared.
                Rectangle r(8, 8, 100, 100);
                s.setClip(&r);
            },
            true, { 5, 5, 10, 10 } },
        { "setImage reports the old and the new size",
            [](Sprite& s) {
                // Both sizes count from (5, 5): the box around 10 x 10 and 20 x 3 is 20 x 10.
                ObjectRef<Image> larger(solidImage(20, 3, kRed));
                s.setImage(larger.get());
            },
            true, { 5, 5, 20, 10 } },
        { "a hidden sprite that moves reports nothing",
            [](Sprite& s) {
                // Written directly because setVisible(false) would itself report the last area and
                // hide what the move does.
                s.visible = false;
                s.setLocation(40, 40);
            },
            false, {} },
        { "wholly left of x = 0 reports nothing",
            [](Sprite& s) {
                // The right edge is at -11 + 10 = -1, beyond the border. The move is a quiet one,
                // so that setTag is the only call that could report.
                s.setLocationQuiet(-11, 5);
                s.setTag(1);
            },
            false, {} },
        { "wholly above y = 0 reports nothing",
            [](Sprite& s) {
                s.setLocationQuiet(5, -11);
                s.setTag(1);
            },
            false, {} },
        { "touching x = 0 from the left still reports",
            [](Sprite& s) {
                // Here the right edge is at exactly 0, and the test for being outside is strict,
                // so the area is reported although no column of it is on the canvas.
                s.setLocationQuiet(-10, 5);
                s.setTag(1);
            },
            true, { -10, 5, 10, 10 } },
        { "no size reports nothing",
            [](Sprite& s) {
                // Width -1 stands for a sprite without a size; neither its old nor its new place
                // is reported.
                s.width = -1;
                s.setLocation(30, 30);
            },
            false, {} },
        { "invalidateRect adds a rectangle of its own",
            [](Sprite& s) { s.invalidateRect(Rectangle(100, 100, 1, 1)); }, true, { 100, 100, 1, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sprite per case, because tags, clips and sizes left by one case would change the
        // areas of the next.
        ObjectRef<Sprite> sprite = placedSprite();
        c.change(*sprite);
        testsupport::DirtyReport report = flushDirty(*sprite);
        EXPECT_EQ(report.reported, c.reported);
        // The region must be touched exactly when update answers true; a caller may rely on either
        // sign.
        EXPECT_EQ(report.regionTouched, c.reported);
        expectRect(report.area, c.area.x, c.area.y, c.area.width, c.area.height);
        // The flush empties the dirty state: the next frame reports nothing.
        EXPECT_FALSE(flushDirty(*sprite).reported);
        expectRect(sprite->dirtyRect, 0, 0, 0, 0);
    }
}

TEST(SpriteTest, DirtyMergeRule)
{
    struct Case {
        const char* name;
        Rectangle target;
        Rectangle area;
        Rectangle expected;
    };
    // The order of the checks matters. A target of width 0 is replaced first, even by an empty
    // area; next an area without a positive size is dropped; only then does a target of height 0
    // give way. Otherwise the result is the bounding box: (0, 0, 2, 2) and (5, 6, 1, 1) reach to 6
    // and 7, giving 6 x 7.
    const Case cases[] = {
        { "a target of width 0 becomes the area", { 3, 3, 0, 9 }, { 1, 2, 3, 4 }, { 1, 2, 3, 4 } },
        { "even an empty area replaces a target of width 0", { 0, 0, 0, 0 }, { 7, 7, 5, 0 }, { 7, 7, 5, 0 } },
        { "an area of width 0 is ignored", { 1, 1, 2, 2 }, { 50, 50, 0, 5 }, { 1, 1, 2, 2 } },
        { "an area of negative height is ignored", { 1, 1, 2, 2 }, { 50, 50, 5, -1 }, { 1, 1, 2, 2 } },
        { "a target of height 0 is replaced", { 1, 1, 2, 0 }, { 10, 10, 1, 1 }, { 10, 10, 1, 1 } },
        { "two areas give their bounding box", { 0, 0, 2, 2 }, { 5, 6, 1, 1 }, { 0, 0, 6, 7 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // mergeDirty writes its result into the first argument, so it works on a copy of the
        // constant case.
        Rectangle target = c.target;
        Sprite::mergeDirty(target, c.area);
        expectRect(target, c.expected.x, c.expected.y, c.expected.width, c.expected.height);
    }
}

TEST(SpriteTest, FlushMergesIntoTheCanvasScratchRectangle)
{
    ObjectRef<Sprite> sprite = placedSprite();
    // The sprite comes back flushed; the tag change is what makes its area dirty again.
    sprite->setTag(1);
    Rectangle scratch(0, 0, 2, 2);
    ObjectRef<lang::Region> region(new lang::Region());
    EXPECT_TRUE(sprite->update(0, &scratch, region.get()));
    // The area already in the rectangle is kept: (0, 0, 2, 2) with (5, 5, 10, 10) gives (0, 0, 15,
    // 15). The last pixel covered is 14, as the region checks below confirm.
    expectRect(scratch, 0, 0, 15, 15);
    EXPECT_TRUE(region->intersects(Rectangle(14, 14, 1, 1)));
    EXPECT_FALSE(region->intersects(Rectangle(15, 15, 1, 1)));
}

TEST(SpriteTest, HiddenSpriteIsPaintedUntilTheNextUpdate)
{
    ObjectRef<Sprite> sprite = placedSprite();
    ObjectRef<Image> canvas(solidImage(20, 20, kBlack));
    ObjectRef<lang::Graphics> g(canvas->getGraphics());

    // The setter changes only visible. The old picture keeps being painted until update has
    // reported its area, so that hiding and repainting fall in the same frame.
    sprite->setVisible(false);
    EXPECT_FALSE(sprite->isVisible());
    EXPECT_TRUE(sprite->drawnVisible);
    sprite->paint(g.get());
    EXPECT_EQ(pixelAt(canvas.get(), 5, 5), kRed);

    EXPECT_TRUE(flushDirty(*sprite).reported);
    EXPECT_FALSE(sprite->drawnVisible);
    // Wipes all 20 x 20 = 400 pixels; otherwise the red of the first paint would still be there
    // and look like a new one.
    std::fill_n(canvas->getPixels(), 400, kBlack);
    sprite->paint(g.get());
    EXPECT_EQ(pixelAt(canvas.get(), 5, 5), kBlack);

    // Shown again: reported at once, drawn after the next update.
    sprite->setVisible(true);
    sprite->paint(g.get());
    EXPECT_EQ(pixelAt(canvas.get(), 5, 5), kBlack);
    testsupport::DirtyReport report = flushDirty(*sprite);
    EXPECT_TRUE(report.reported);
    expectRect(report.area, 5, 5, 10, 10);
    sprite->paint(g.get());
    EXPECT_EQ(pixelAt(canvas.get(), 5, 5), kRed);
}

TEST(SpriteTest, BoundsAndContains)
{
    struct Case {
        const char* name;
        int width, height;
        Rectangle* clip;
        Rectangle bounds;
        int px, py;
        bool contains;
    };
    // The cases point at these two rectangles, so both must outlive the table. The partial clip
    // meets the sprite, 5 to 15 both ways, in x 8 to 15 and y 5 to 9, which is 7 x 4.
    Rectangle disjoint(100, 100, 5, 5);
    Rectangle partial(8, 0, 100, 9);
    // Right and bottom edges are exclusive, so 15 is outside. A clip that misses turns the whole
    // result to zeros, position included, while a sprite without a size keeps its position and
    // never looks at the clip.
    const Case cases[] = {
        { "plain bounds", 10, 10, nullptr, { 5, 5, 10, 10 }, 5, 5, true },
        { "the right edge is outside", 10, 10, nullptr, { 5, 5, 10, 10 }, 15, 5, false },
        { "the bottom edge is outside", 10, 10, nullptr, { 5, 5, 10, 10 }, 5, 15, false },
        { "a clip cuts the bounds", 10, 10, &partial, { 8, 5, 7, 4 }, 7, 6, false },
        { "inside the clipped part", 10, 10, &partial, { 8, 5, 7, 4 }, 8, 8, true },
        { "a clip that misses gives nothing", 10, 10, &disjoint, { 0, 0, 0, 0 }, 0, 0, false },
        { "width -1 has no size", -1, 10, nullptr, { 5, 5, 0, 0 }, 5, 5, false },
        { "height -1 ignores the clip", 10, -1, &disjoint, { 5, 5, 0, 0 }, 5, 5, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectRef<Sprite> sprite(new Sprite());
        sprite->setLocationQuiet(5, 5);
        // Set directly, since no image has a size of -1 to pass on.
        sprite->width = c.width;
        sprite->height = c.height;
        sprite->setClip(c.clip);
        Rectangle* bounds = sprite->getBounds();
        // The result is the sprite's own member, not a copy, so the caller must not release it.
        EXPECT_EQ(bounds, &sprite->bounds);
        expectRect(*bounds, c.bounds.x, c.bounds.y, c.bounds.width, c.bounds.height);
        EXPECT_EQ(sprite->contains(c.px, c.py), c.contains);
    }
}

TEST(SpriteTest, ClipIsCopiedAndHandedOutWithAReference)
{
    ObjectRef<Sprite> sprite(new Sprite());
    EXPECT_EQ(sprite->getClip(), nullptr);
    Rectangle first(1, 2, 3, 4);
    sprite->setClip(&first);
    // A plain pointer for comparing addresses; it holds no reference.
    Rectangle* stored = sprite->clip;
    first.x = 99;
    Rectangle second(5, 6, 7, 8);
    sprite->setClip(&second);
    EXPECT_EQ(sprite->clip, stored) << "the rectangle object is reused";
    // getClip adds a reference for the caller, which the ObjectRef takes over. The count of 2 is
    // the sprite's and this one.
    ObjectRef<Rectangle> clip(sprite->getClip());
    expectRect(*clip, 5, 6, 7, 8);
    EXPECT_EQ(clip->referenceCount(), 2);
    // Clearing the clip gives up the sprite's reference only; the rectangle lives on through the
    // one held here.
    sprite->setClip(nullptr);
    EXPECT_EQ(sprite->clip, nullptr);
    EXPECT_EQ(clip->referenceCount(), 1);
}

TEST(SpriteTest, SetParams)
{
    tools::ArchiveWriter writer;
    writer.addItem("colour", view(rgbPng(2, 2, 0x11, 0x22, 0x33)));
    // Only the blue channel is set, and the alpha is its complement: 0xFF - 0x40 = 0xBF. The mask
    // is 1 x 1, yet pixel (1, 1) of the 2 x 2 colour image is masked as well.
    writer.addItem("mask", view(rgbPng(1, 1, 0x00, 0x00, 0x40)));
    testsupport::ArchiveFixture archive(writer);
    // The item is stored as "colour" and asked for as "+colour". The archive fixture has to exist
    // before the images are made and must stay for the reloads further down.
    ObjectRef<Image> colour(new Image(String("+colour")));
    ObjectRef<Image> mask(new Image(String("+mask")));
    ASSERT_TRUE(colour->isLoaded());

    struct Case {
        const char* name;
        // Borrowed pointers; the two references above keep the images alive.
        std::vector<Image*> images;
        std::initializer_list<int> numbers;
        int x, y;
        const char* imageName; // null: no image
        uint32_t firstPixel;
    };
    const Case cases[] = {
        { "no image", {}, { 3, 4 }, 3, 4, nullptr, 0 },
        { "one image is used as it is", { colour.get() }, { -7, 9 }, -7, 9, "+colour", 0xFF112233u },
        { "two images draw a masked copy", { colour.get(), mask.get() }, { 1, 2, 99 }, 1, 2, "+colour|+mask",
            0xBF112233u },
        { "a third image is ignored", { colour.get(), mask.get(), colour.get() }, { 1, 2 }, 1, 2,
            "+colour|+mask", 0xBF112233u },
        { "a missing number reads as 0", { colour.get() }, { 6 }, 6, 0, "+colour", 0xFF112233u },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectRef<lang::ImageArray> images(new lang::ImageArray());
        images->setLength(int(c.images.size()));
        for (size_t i = 0; i < c.images.size(); ++i)
            images->set(int(i), c.images[i]);
        ObjectRef<lang::IntArray> numbers(numbersOf(c.numbers));
        ObjectRef<Sprite> sprite(new Sprite());
        EXPECT_TRUE(sprite->setParams(images.get(), numbers.get()));
        EXPECT_EQ(sprite->getX(), c.x);
        EXPECT_EQ(sprite->getY(), c.y);
        if (!c.imageName) {
            EXPECT_EQ(sprite->image, nullptr);
            continue;
        }
        ASSERT_NE(sprite->image, nullptr);
        EXPECT_STREQ(sprite->image->getName().c_str(), c.imageName);
        EXPECT_EQ(sprite->getWidth(), 2);
        EXPECT_EQ(sprite->getHeight(), 2);
        // Read at (1, 1), which is as good as the first pixel because the pictures are of one
        // colour.
        EXPECT_EQ(pixelAt(sprite->image, 1, 1), c.firstPixel);
        // The first image itself is never masked.
        EXPECT_EQ(pixelAt(colour.get(), 1, 1), 0xFF112233u);
        // Dropped and rebuilt, the pixels come back the same (the mask too).
        sprite->unloadImage();
        // unloadImage drops the pixels but keeps the Image object and its name, so there is
        // something to load again. Until then a hit test answers false, even inside the bounds.
        EXPECT_FALSE(sprite->image->isLoaded());
        EXPECT_FALSE(sprite->isOpaqueAt(c.x, c.y));
        sprite->reloadImage();
        ASSERT_TRUE(sprite->image->isLoaded());
        EXPECT_EQ(pixelAt(sprite->image, 1, 1), c.firstPixel);
    }
}

TEST(SpriteTest, SetImageKeepsTheSizeForNullAndCountsReferences)
{
    ObjectRef<Sprite> sprite(new Sprite());
    ObjectRef<Image> image(solidImage(4, 3, kRed));
    sprite->setImage(image.get());
    EXPECT_EQ(image->referenceCount(), 2);
    // Null releases the old image but leaves the size at 4 x 3, so the sprite still has bounds.
    sprite->setImage(nullptr);
    EXPECT_EQ(image->referenceCount(), 1);
    EXPECT_EQ(sprite->getWidth(), 4);
    EXPECT_EQ(sprite->getHeight(), 3);
    // Without an image the pixel operations answer that nothing is there.
    int px = 0, py = 0;
    EXPECT_FALSE(sprite->isOpaqueAt(0, 0));
    EXPECT_FALSE(sprite->findOpaqueEdge(&px, &py, 'T', 1));
    // Nothing is compared after these two calls; they only have to return when there is no image.
    sprite->unloadImage();
    sprite->reloadImage();
}

TEST(SpriteTest, IsOpaqueAt)
{
    ObjectRef<Sprite> sprite(new Sprite());
    // Listed row by row. 0x01000000 is black with alpha 1 and 0x00FFFFFF is white with alpha 0,
    // which shows that the colour plays no part.
    ObjectRef<Image> image(testsupport::imageOf(2, 2, { 0x01000000u, 0x00FFFFFFu, 0xFF000000u, 0x00000000u }));
    sprite->setImage(image.get());
    sprite->setLocationQuiet(10, 20);
    struct Case {
        int px, py;
        bool opaque;
    };
    // Points are in canvas coordinates, so (10, 20) is pixel (0, 0). The last four lie one pixel
    // beyond each side.
    const Case cases[] = {
        { 10, 20, true }, // alpha 1 counts
        { 11, 20, false }, // white but alpha 0
        { 10, 21, true },
        { 11, 21, false },
        { 9, 20, false },
        { 10, 19, false },
        { 12, 20, false },
        { 10, 22, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(sprite->isOpaqueAt(c.px, c.py), c.opaque) << c.px << "," << c.py;
}

TEST(SpriteTest, FindOpaqueEdge)
{
    // 3 x 3, alphas by row: 0 0 0 / 0 200 90 / 0 90 0; placed at (10, 20).
    ObjectRef<Sprite> sprite(new Sprite());
    ObjectRef<Image> image(testsupport::imageOf(3, 3,
        { 0, 0, 0, 0, 0xC8000000u, 0x5A000000u, 0, 0x5A000000u, 0 }));
    sprite->setImage(image.get());
    sprite->setLocationQuiet(10, 20);
    struct Case {
        const char* name;
        char side;
        int x, y;
        int minAlpha;
        bool found;
        int foundX, foundY;
    };
    // The letter names the side the search starts from. 'T' and 'B' walk the column given by x,
    // 'L' and 'R' the row given by y; the other coordinate is ignored on entry. Bottom up in
    // column 11 with a threshold of 100, the 90 in row 22 is skipped and the 200 in row 21 is
    // found.
    const Case cases[] = {
        { "top down column 1", 'T', 11, 0, 1, true, 11, 21 },
        { "bottom up column 1", 'B', 11, 0, 1, true, 11, 22 },
        { "bottom up with a high threshold", 'B', 11, 0, 100, true, 11, 21 },
        { "left to right row 1", 'L', 0, 21, 1, true, 11, 21 },
        { "right to left row 1", 'R', 0, 21, 1, true, 12, 21 },
        { "right to left, threshold skips 90", 'R', 0, 21, 91, true, 11, 21 },
        { "an empty column", 'T', 10, 0, 1, false, 10, 0 },
        { "a column outside the image", 'T', 13, 0, 1, false, 13, 0 },
        { "a row outside the image", 'L', 0, 19, 1, false, 0, 19 },
        { "another side letter", 'X', 11, 21, 1, false, 11, 21 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The call takes both as input and output, so each case works on copies. When nothing is
        // found they must come back unchanged.
        int x = c.x, y = c.y;
        EXPECT_EQ(sprite->findOpaqueEdge(&x, &y, c.side, c.minAlpha), c.found);
        EXPECT_EQ(x, c.foundX);
        EXPECT_EQ(y, c.foundY);
    }
}

TEST(SpriteTest, EffectsAreMadeOnFirstUse)
{
    ObjectRef<Sprite> sprite(new Sprite());
    EXPECT_EQ(sprite->effects, nullptr);
    // Asking for the scale is enough to create the effects object. 128 is the neutral value,
    // meaning unscaled.
    EXPECT_EQ(sprite->getAlphaScale(), 128);
    ASSERT_NE(sprite->effects, nullptr);
    // The order is alpha, red, green, blue; four different numbers would show a swap.
    sprite->setColorScale(40, 50, 60, 70);
    EXPECT_EQ(sprite->getAlphaScale(), 40);
    EXPECT_EQ(sprite->effects->redScale, 50);
    EXPECT_EQ(sprite->effects->greenScale, 60);
    EXPECT_EQ(sprite->effects->blueScale, 70);
    EXPECT_TRUE(sprite->setShadow(3, -2, true));
    EXPECT_TRUE(sprite->effects->shadow);
    EXPECT_EQ(sprite->effects->shadowDx, 3);
    EXPECT_EQ(sprite->effects->shadowDy, -2);
}

TEST(SpriteTest, CloneCopiesPlaceImageAndClipsOnly)
{
    ObjectRef<Sprite> sprite = placedSprite();
    sprite->name = "original";
    // The changes from here on stay unflushed on purpose, so that the copy can be shown not to
    // inherit the dirty state.
    sprite->setTag(5);
    Rectangle clip(0, 0, 8, 8);
    Rectangle exclude(6, 6, 1, 1);
    sprite->setClip(&clip);
    sprite->setExcludeRect(&exclude);
    sprite->setColorScale(64, 128, 128, 128);
    sprite->setVisible(false);

    ObjectRef<Sprite> copy(sprite->clone());
    EXPECT_STREQ(copy->getClassName(), "Sprite");
    EXPECT_EQ(copy->image, sprite->image);
    // The image is shared, with one reference for each sprite.
    EXPECT_EQ(sprite->image->referenceCount(), 2);
    EXPECT_EQ(copy->getX(), 5);
    EXPECT_EQ(copy->getY(), 5);
    EXPECT_EQ(copy->getWidth(), 10);
    EXPECT_FALSE(copy->visible);
    // The hidden flag is copied, but the drawn stage is still on, as in the original, which has
    // had no update since it was hidden.
    EXPECT_TRUE(copy->drawnVisible);
    ASSERT_NE(copy->clip, nullptr);
    // Clips are copied into new rectangles, so changing the clip of one sprite leaves the other as
    // it is.
    EXPECT_NE(copy->clip, sprite->clip);
    expectRect(*copy->clip, 0, 0, 8, 8);
    ASSERT_NE(copy->excludeRect, nullptr);
    expectRect(*copy->excludeRect, 6, 6, 1, 1);
    EXPECT_TRUE(copy->name.isEmpty());
    EXPECT_EQ(copy->tag, 0);
    EXPECT_EQ(copy->effects, nullptr);
    EXPECT_FALSE(copy->dirty);
}

TEST(SpriteTest, ClassNames)
{
    ObjectRef<Sprite> sprite(new Sprite());
    EXPECT_STREQ(sprite->getClassName(), "Sprite");
    // The answer is true for the class and its bases, but not for a class derived from it.
    for (const char* name : { "Sprite", "SpriteBase", "Object" })
        EXPECT_TRUE(sprite->instanceOf(name)) << name;
    EXPECT_FALSE(sprite->instanceOf("AnimateSprite"));
}

TEST(SpriteTest, Paint)
{
    struct Case {
        const char* name;
        std::function<void(Sprite&)> setUp;
        // Pixels of the 20 x 20 black canvas after the paint: (x, y, word).
        std::vector<std::tuple<int, int, uint32_t>> expected;
    };
    // At half alpha, red over black is 255 * 64 / 128 = 127.5, hence 0x7F. The tolerance below
    // covers the rounding.
    const Case cases[] = {
        { "plain", [](Sprite&) {}, { { 5, 5, kRed }, { 14, 14, kRed }, { 4, 5, kBlack }, { 15, 15, kBlack } } },
        { "clipped",
            [](Sprite& s) {
                // Ends at x = 8, exclusive: column 7 is painted and column 8 is not.
                Rectangle r(0, 0, 8, 20);
                s.setClip(&r);
            },
            { { 7, 5, kRed }, { 8, 5, kBlack } } },
        { "a rectangle left out",
            [](Sprite& s) {
                // Leaves out columns and rows 6 and 7, so (5, 5) and (8, 8) on either side are
                // still red.
                Rectangle r(6, 6, 2, 2);
                s.setExcludeRect(&r);
            },
            { { 5, 5, kRed }, { 6, 6, kBlack }, { 7, 7, kBlack }, { 8, 8, kRed } } },
        { "half alpha blends", [](Sprite& s) { s.setColorScale(64, 128, 128, 128); },
            { { 5, 5, 0xFF7F0000u }, { 4, 4, kBlack } } },
        { "not drawn before the first update when hidden", [](Sprite& s) { s.drawnVisible = false; },
            { { 5, 5, kBlack } } },
        { "nothing without an image", [](Sprite& s) { s.setImage(nullptr); },
            { { 5, 5, kBlack } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectRef<Sprite> sprite = placedSprite();
        c.setUp(*sprite);
        ObjectRef<Image> canvas(solidImage(20, 20, kBlack));
        ObjectRef<lang::Graphics> g(canvas->getGraphics());
        sprite->paint(g.get());
        for (const auto& [x, y, word] : c.expected) {
            uint32_t got = pixelAt(canvas.get(), x, y);
            // Blending may round by one step either way.
            EXPECT_NEAR(double((got >> 16) & 0xFF), double((word >> 16) & 0xFF), 1.0) << x << "," << y;
            // The mask takes out the red channel, compared above with a tolerance; alpha, green
            // and blue must match exactly.
            EXPECT_EQ(got & 0xFF00FFFFu, word & 0xFF00FFFFu) << x << "," << y;
        }
        // The target's helper is back to neutral for whatever is drawn next.
        EXPECT_EQ(g->getFancyHelper()->alphaScale, 128);
    }
}
