// The drawing context (target, clip, font, save stack) and the release rules
// of its owners: a window's context goes back to the window, a context of no
// window is deleted, a paint context ends its painting, a lent one stays.
#include "platform/CDC.h"

#include "host/Fonts.h"
#include "lang/Synchronized.h"
#include "platform/Region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace lang;

namespace {

// A context that counts its deletions.
class CountingContext : public DrawingContext {
public:
    using DrawingContext::DrawingContext;
    // The count is static, so it outlives the object whose deletion it records. The tests share
    // it, so a test sets it back to 0 before it creates a context.
    ~CountingContext() override { ++deleted; }
    static inline int deleted = 0;
};

// A window that lends one context and paints with another.
class FakeWindow : public DCOwner {
public:
    DrawingContext* getDC() override { return &windowDC; }
    void releaseDC(DrawingContext* dc) override
    {
        released.push_back(dc);
        // The font is read during the call, which lets a test tell whether the CDC took its font
        // out before it gave the context back.
        fontWhenReleased = dc->getSelectedFont();
    }
    DrawingContext* beginPaint(PaintInfo& paint) override
    {
        ++paintsBegun;
        paint.dc = &paintDC;
        paint.paintArea = Rectangle(1, 2, 3, 4);
        return paint.dc;
    }
    void endPaint(PaintInfo& paint) override { paintsEnded.push_back(paint.dc); }

    // Both contexts are members of the window, so a CDC that deleted one instead of handing it
    // back would free memory that never came from new.
    DrawingContext windowDC;
    DrawingContext paintDC;
    std::vector<DrawingContext*> released;
    std::vector<DrawingContext*> paintsEnded;
    host::FontHandle fontWhenReleased { nullptr };
    int paintsBegun { 0 };
};

// Separate calls with the same size and style must give equal handles: tests select arial(12) and
// later compare with a fresh arial(12).
host::FontHandle arial(int size, host::FontStyle style = {})
{
    return host::Fonts::open("Arial", style, size);
}

// Right and bottom edges are exclusive, so { 10, 10, 30, 20 } counts 20 * 10 = 200. Overlapping
// boxes would be counted twice.
int area(const std::vector<PixelBox>& parts)
{
    int total = 0;
    for (const PixelBox& part : parts)
        total += (part.right - part.left) * (part.bottom - part.top);
    return total;
}

struct Buffer {
    Buffer(int width, int height, uint32_t fill)
        : pixels(static_cast<size_t>(width) * height, fill)
        , target { pixels.data(), width, height, width }
    {
    }
    // Must stay declared before target: members are initialised in declaration order, and target
    // takes pixels.data(). A copied Buffer would have a target that still points into the first
    // one's pixels.
    std::vector<uint32_t> pixels;
    PixelTarget target;
};

} // namespace

TEST(DeviceContext, AWindowsContextGoesBackToItsWindowWithTheSystemFont)
{
    FakeWindow window;
    // The new CDC starts with one reference and addRef makes two, so the second release is the one
    // that gives the context back.
    auto* dc = new CDC(&window, window.getDC());
    dc->hdc->selectFont(arial(12));
    dc->fontSelected = true;
    dc->addRef();
    dc->release();
    EXPECT_TRUE(window.released.empty()); // a reference is still held
    dc->release();
    ASSERT_EQ(window.released.size(), 1u);
    EXPECT_EQ(window.released[0], &window.windowDC);
    // This field is null from the start, so the check means something only after the size check
    // above has shown that releaseDC ran.
    EXPECT_EQ(window.fontWhenReleased, nullptr);
}

TEST(DeviceContext, TheFontIsLeftWhenNoneWasSelectedForDrawing)
{
    FakeWindow window;
    auto* dc = new CDC(&window, window.getDC());
    // The font goes straight to the context while fontSelected stays false, so the CDC has no
    // reason to put the system font back.
    dc->hdc->selectFont(arial(12));
    dc->release();
    EXPECT_EQ(window.fontWhenReleased, arial(12));
}

TEST(DeviceContext, AContextOfNoWindowIsDeletedWithTheLastReference)
{
    Buffer buffer(8, 8, 0);
    CountingContext::deleted = 0;
    // With a null owner the CDC deletes the context itself, so the context has to come from new.
    auto* dc = new CDC(nullptr, new CountingContext(buffer.target));
    dc->addRef();
    dc->release();
    EXPECT_EQ(CountingContext::deleted, 0);
    dc->release();
    EXPECT_EQ(CountingContext::deleted, 1);
}

TEST(DeviceContext, APaintContextEndsThePaintingAndReleasesNothingElse)
{
    FakeWindow window;
    // The constructor calls beginPaint and keeps the PaintInfo. The width of 3 checked below is
    // the third value of Rectangle(1, 2, 3, 4).
    auto* dc = new CPaintDC(&window);
    EXPECT_EQ(window.paintsBegun, 1);
    EXPECT_EQ(dc->hdc, &window.paintDC);
    EXPECT_EQ(dc->paint.paintArea.width, 3);
    // Setting the flag must not lead to a releaseDC call: a paint context is handed back through
    // endPaint.
    dc->fontSelected = true;
    dc->release();
    ASSERT_EQ(window.paintsEnded.size(), 1u);
    EXPECT_EQ(window.paintsEnded[0], &window.paintDC);
    EXPECT_TRUE(window.released.empty());
}

TEST(DeviceContext, ALentContextStaysUsableAfterItsOwnerIsReleased)
{
    Buffer buffer(8, 8, 0);
    CountingContext::deleted = 0;
    // The lent context lives on the stack and is destroyed at the end of the test, so a delete by
    // the CTempDC would destroy it twice.
    CountingContext lent(buffer.target);
    lent.selectFont(arial(12));
    auto* dc = new CTempDC(&lent);
    dc->fontSelected = true;
    dc->release();
    EXPECT_EQ(CountingContext::deleted, 0);
    EXPECT_EQ(lent.getSelectedFont(), arial(12)); // not touched
    EXPECT_EQ(lent.saveDC(), 1);
    EXPECT_NE(lent.pixelAt(7, 7), nullptr);
}

TEST(DeviceContext, TheScreensContextMeasuresButHasNoPixels)
{
    ObjectRef<CMainDC> screen(new CMainDC());
    ASSERT_NE(screen->hdc, nullptr);
    EXPECT_EQ(screen->owner, nullptr);
    EXPECT_FALSE(screen->hdc->hasPixels());
    EXPECT_EQ(screen->hdc->pixelAt(0, 0), nullptr);
    screen->hdc->selectFont(arial(12));
    EXPECT_EQ(screen->hdc->getTextExtent("Score", 5), 32);
    EXPECT_EQ(screen->hdc->getTextMetrics().ascent, 11);
    // Without a selection the stock system font measures.
    screen->hdc->selectFont(nullptr);
    EXPECT_GT(screen->hdc->getTextMetrics().height, 0);
}

TEST(DeviceContext, ClassNames)
{
    // Declared first so that it is destroyed last: letting go of the CPaintDC calls endPaint on
    // this window.
    FakeWindow window;
    ObjectRef<CDC> plain(new CDC(nullptr, nullptr));
    ObjectRef<CPaintDC> paint(new CPaintDC(&window));
    ObjectRef<CMainDC> screen(new CMainDC());
    EXPECT_STREQ(paint->getClassName(), "CPaintDC");
    EXPECT_TRUE(paint->instanceOf("CDC"));
    EXPECT_TRUE(screen->instanceOf("Object"));
    EXPECT_FALSE(plain->instanceOf("CMainDC"));
}

TEST(DeviceContext, SaveAnswersTheDepthAndRestoreReturnsToALevel)
{
    DrawingContext dc;
    host::FontHandle first = arial(12);
    host::FontHandle second = arial(14);
    dc.selectFont(first);
    EXPECT_EQ(dc.saveDC(), 1); // font first, no clip
    dc.selectFont(second);
    dc.intersectClipRect(0, 0, 10, 10);
    EXPECT_EQ(dc.saveDC(), 2); // font second, clip 10 x 10
    dc.excludeClipRect(0, 0, 5, 10);
    dc.selectFont(nullptr);
    EXPECT_EQ(dc.saveDC(), 3);

    // Levels count from 1 at the bottom. Restoring level 2 drops entries 3 and 2 and takes the
    // state from entry 2, so depth 1 remains.
    ASSERT_TRUE(dc.restoreDC(2));
    EXPECT_EQ(dc.saveDepth(), 1);
    EXPECT_EQ(dc.getSelectedFont(), second);
    ObjectRef<Region> clip(dc.getClipRegion());
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->intersects(Rectangle(0, 0, 1, 1))); // the exclusion came later

    // A negative level counts back from the top: -1 undoes the latest save still held, here level
    // 1.
    ASSERT_TRUE(dc.restoreDC(-1));
    EXPECT_EQ(dc.saveDepth(), 0);
    EXPECT_EQ(dc.getSelectedFont(), first);
    EXPECT_FALSE(dc.hasClip());
}

TEST(DeviceContext, RestoringALevelNotHeldChangesNothing)
{
    DrawingContext dc;
    dc.saveDC();
    dc.saveDC();
    // Selected after both saves, so a restore that went through would replace this font and be
    // noticed.
    dc.selectFont(arial(12));
    // With two entries held, the usable levels are 1, 2, -1 and -2. These values are zero, one
    // step past either end, and far off.
    for (int level : { 0, 3, -3, 100 }) {
        EXPECT_FALSE(dc.restoreDC(level)) << level;
        EXPECT_EQ(dc.saveDepth(), 2);
        EXPECT_EQ(dc.getSelectedFont(), arial(12));
    }
    EXPECT_TRUE(dc.restoreDC(-2));
    EXPECT_EQ(dc.saveDepth(), 0);
    EXPECT_FALSE(dc.restoreDC(-1));
}

TEST(DeviceContext, ClipOperations)
{
    Buffer buffer(40, 30, 0);
    DrawingContext dc(buffer.target);
    const PixelBox whole { 0, 0, 40, 30 };
    EXPECT_EQ(area(dc.visibleParts(whole)), 1200);
    EXPECT_EQ(dc.getClipRegion(), nullptr);

    // Clip calls take x, y, width and height while PixelBox holds edges: 10 + 20 gives right 30,
    // and 10 + 10 gives bottom 20.
    dc.intersectClipRect(10, 10, 20, 10);
    EXPECT_EQ(dc.visibleParts(whole), std::vector<PixelBox>({ { 10, 10, 30, 20 } }));
    Rectangle box = dc.getClipBox();
    EXPECT_EQ(box.x, 10);
    EXPECT_EQ(box.y, 10);
    EXPECT_EQ(box.width, 20);
    EXPECT_EQ(box.height, 10);

    // This cuts a 5 x 10 piece out of the middle, 200 - 50 = 150, and leaves parts on both sides
    // of columns 15 to 19.
    dc.excludeClipRect(15, 10, 5, 10);
    std::vector<PixelBox> parts = dc.visibleParts(whole);
    EXPECT_EQ(area(parts), 150);
    for (const PixelBox& part : parts)
        EXPECT_TRUE(part.right <= 15 || part.left >= 20);

    dc.offsetClip(-10, -10);
    EXPECT_EQ(dc.getClipBox().x, 0);

    dc.selectClip(nullptr);
    EXPECT_FALSE(dc.hasClip());

    // Excluding without a clip leaves the rest of the surface.
    dc.excludeClipRect(0, 0, 40, 10);
    // With no clip to cut from, the exclusion starts from the whole surface: 1200 - 400 = 800.
    EXPECT_EQ(area(dc.visibleParts(whole)), 800);

    // An empty intersection shows nothing.
    dc.intersectClipRect(0, 0, 0, 0);
    // An empty clip is still a clip and hides everything, whereas no clip at all shows the whole
    // surface.
    EXPECT_TRUE(dc.visibleParts(whole).empty());
    EXPECT_EQ(dc.getClipBox().width, 0);
}

TEST(DeviceContext, ASelectedRegionIsCopied)
{
    Buffer buffer(40, 30, 0);
    DrawingContext dc(buffer.target);
    ObjectRef<Region> region(new Region());
    region->add(0, 0, 5, 5);
    dc.selectClip(region.get());
    // Added after selectClip: if the context shared the region, the area would be 50 and not 25.
    region->add(20, 20, 5, 5);
    EXPECT_EQ(area(dc.visibleParts({ 0, 0, 40, 30 })), 25);

    ObjectRef<Region> copy(dc.getClipRegion());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), region.get());
    copy->add(30, 0, 5, 5);
    EXPECT_EQ(area(dc.visibleParts({ 0, 0, 40, 30 })), 25);

    ObjectRef<Region> empty(new Region());
    dc.selectClip(empty.get()); // a region without a handle removes the clip
    EXPECT_FALSE(dc.hasClip());
}

TEST(DeviceContext, AContextOverPartOfATarget)
{
    Buffer buffer(50, 40, 0);
    struct Case {
        int left, top, width, height;
        PixelBox surface;
    } cases[] = {
        { 10, 5, 20, 10, { 0, 0, 20, 10 } },
        { -5, -5, 20, 20, { 5, 5, 20, 20 } },
        { 40, 30, 20, 20, { 0, 0, 10, 10 } },
        { 60, 0, 10, 10, { 0, 0, 0, 0 } },
    };
    // The surface is given in the context's own coordinates. A 20 x 20 context at (-5, -5) has its
    // first five columns and rows off the target, hence { 5, 5, 20, 20 }. At (40, 30) only 10 x 10
    // of the 50 x 40 target is left.
    for (const Case& c : cases) {
        DrawingContext dc(buffer.target, c.left, c.top, c.width, c.height);
        EXPECT_EQ(dc.surface(), c.surface) << c.left << "," << c.top;
        EXPECT_EQ(dc.width(), c.width);
        if (c.surface.isEmpty()) {
            EXPECT_FALSE(dc.hasPixels());
            continue;
        }
        int x = c.surface.left;
        int y = c.surface.top;
        // The first case gives index (5 + 0) * 50 + 10 + 0 = 260, the second (-5 + 5) * 50 - 5 + 5
        // = 0.
        EXPECT_EQ(dc.pixelAt(x, y), &buffer.pixels[(c.top + y) * 50 + c.left + x]);
        EXPECT_EQ(dc.pixelAt(c.surface.right, y), nullptr);
        EXPECT_EQ(dc.pixelAt(x, c.surface.bottom), nullptr);
        // In the first case the target does have a pixel here, at column 9, but it lies outside
        // the context and must not be reachable.
        EXPECT_EQ(dc.pixelAt(x - 1, y), nullptr);
    }
}

TEST(DeviceContext, AnUnusableTargetHasNoPixels)
{
    uint32_t pixel = 0;
    PixelTarget targets[] = {
        { nullptr, 10, 10, 10 },
        { &pixel, 10, 1, 5 }, // stride shorter than a row
        { &pixel, 0, 1, 1 },
    };
    for (const PixelTarget& target : targets) {
        DrawingContext dc(target);
        EXPECT_FALSE(dc.hasPixels());
        dc.drawText(0, 10, "x", 1, 0xFFFFFF);
    }
    EXPECT_EQ(pixel, 0u);
}

TEST(DeviceContext, TextIsDrawnInItsCellAndOnlyInsideTheClip)
{
    constexpr uint32_t kBlack = 0xFF000000;
    constexpr int kWidth = 80;
    constexpr int kHeight = 30;
    constexpr int kBaseline = 20;
    constexpr int kLeft = 2;
    host::FontHandle font = arial(14);
    host::TextMetrics metrics = host::Fonts::metrics(font);
    int textWidth = host::Fonts::stringWidth(font, "HiW", 3);

    Buffer buffer(kWidth, kHeight, kBlack);
    DrawingContext dc(buffer.target);
    dc.selectFont(font);
    // The colour has 0 in its top byte, yet full coverage gives 0xFFFFFFFF: the blend goes by the
    // glyph's coverage and not by that byte.
    dc.drawText(kLeft, kBaseline, "HiW", 3, 0x00FFFFFF);
    int changed = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint32_t pixel = buffer.pixels[y * kWidth + x];
            if (pixel == kBlack)
                continue;
            ++changed;
            EXPECT_GE(x, kLeft);
            // The extra column lets a glyph's edge spill one pixel past the measured width.
            EXPECT_LT(x, kLeft + textWidth + 1);
            EXPECT_GE(y, kBaseline - metrics.ascent);
            EXPECT_LT(y, kBaseline + metrics.descent);
            EXPECT_EQ(pixel >> 24, 0xFFu); // over an opaque pixel it stays opaque
        }
    }
    // Without this count the loop above would pass on a picture with no text at all.
    EXPECT_GT(changed, 20);
    // Full coverage gives the text colour itself.
    EXPECT_NE(std::find(buffer.pixels.begin(), buffer.pixels.end(), 0xFFFFFFFFu), buffer.pixels.end());

    Buffer clipped(kWidth, kHeight, kBlack);
    DrawingContext clippedDC(clipped.target);
    clippedDC.selectFont(font);
    clippedDC.excludeClipRect(0, 0, 10, kHeight);
    clippedDC.drawText(kLeft, kBaseline, "HiW", 3, 0x00FFFFFF);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(clipped.pixels[y * kWidth + x], kBlack);
    // Clipping must not move or reshape the glyphs, so the rest equals the unclipped picture.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 10; x < kWidth; ++x)
            EXPECT_EQ(clipped.pixels[y * kWidth + x], buffer.pixels[y * kWidth + x]);
}

TEST(DeviceContext, AnUnderlinedFontDrawsALineUnderTheText)
{
    host::FontHandle font = arial(14, host::FontStyle { false, false, true });
    host::TextMetrics metrics = host::Fonts::metrics(font);
    int width = host::Fonts::stringWidth(font, "ab", 2);
    Buffer buffer(40, 30, 0xFF000000);
    DrawingContext dc(buffer.target);
    dc.selectFont(font);
    dc.drawText(0, 18, "ab", 2, 0x00FF0000);
    int row = 18 + metrics.underlinePosition;
    for (int x = 0; x < width; ++x)
        EXPECT_EQ(buffer.pixels[row * 40 + x], 0xFFFF0000u) << x;
    // The line covers columns 0 to width - 1, so the next pixel keeps its background.
    EXPECT_EQ(buffer.pixels[row * 40 + width], 0xFF000000u);
}
