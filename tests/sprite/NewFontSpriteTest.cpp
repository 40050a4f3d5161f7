// NewFontSprite: metrics read from the metrics picture, measuring of lines,
// word wrap, where each glyph is drawn, the archive text and script numbers.
#include "sprite/NewFontSprite.h"

#include "lang/ImageArray.h"
#include "lang/IntArray.h"
#include "lang/Synchronized.h"
#include "platform/FancyHelper.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "support/ArchiveFixture.h"
#include "support/SpriteFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using lang::Image;
using lang::ObjectRef;

namespace {

// The test font covers the space to "_" (64 glyphs). Every glyph is 5 x 7
// in an 8-pixel cell of the sheet, with bearing 1 and advance 6; the space
// is empty with advance 3; "F" is 7 wide, so it overhangs by 2.
constexpr int kGlyphs = 64;
constexpr int kCell = 8;
constexpr int kLineHeight = 7;
// Alpha, red, green and blue scales of 128, packed as a script number.
constexpr int kNeutralScales = static_cast<int>(0x80808080u);

Image* makeMetrics()
{
    auto* metrics = new Image(kGlyphs * NewFontSprite::kIntsPerGlyph / 8, 8, 1, false);
    auto* values = reinterpret_cast<int32_t*>(metrics->getPixels());
    for (int glyph = 0; glyph < kGlyphs; ++glyph) {
        int32_t* entry = values + glyph * NewFontSprite::kIntsPerGlyph;
        const char code = static_cast<char>(NewFontSprite::kFirstCode + glyph);
        entry[0] = glyph * kCell;
        entry[1] = 0;
        entry[2] = code == ' ' ? 0 : code == 'F' ? 7 : 5;
        entry[3] = kLineHeight;
        entry[4] = code == ' ' ? 0 : 1;
        entry[5] = code == ' ' ? 3 : 6;
    }
    return metrics;
}

// Sheet pixel (px, py) names its glyph, row and column, so that the top-left
// pixel of every drawn glyph can be found in the target.
uint32_t sheetWord(int glyph, int row, int column)
{
    return 0xFF000000u | uint32_t(glyph + 1) << 16 | uint32_t(row) << 8 | uint32_t(column);
}

Image* makeSheet()
{
    auto* sheet = new Image(kGlyphs * kCell, kLineHeight, 1, false);
    for (int py = 0; py < kLineHeight; ++py)
        for (int px = 0; px < sheet->getWidth(); ++px)
            sheet->getPixels()[py * sheet->getWidth() + px] = sheetWord(px / kCell, py, px % kCell);
    return sheet;
}

// A sprite with the test font, made as the data loader makes one.
class TestFont {
public:
    TestFont()
        : sheet(makeSheet())
        , metrics(makeMetrics())
        , images(new lang::ImageArray())
    {
        images->setLength(2);
        images->items[0] = sheet.get();
        images->items[1] = metrics.get();
    }

    void configure(NewFontSprite& sprite, std::vector<int> values)
    {
        ObjectRef<lang::IntArray> numbers(new lang::IntArray(static_cast<int>(values.size())));
        for (size_t i = 0; i < values.size(); ++i)
            numbers->data[i] = values[i];
        EXPECT_TRUE(sprite.setParams(images.get(), numbers.get()));
    }

    ObjectRef<Image> sheet;
    ObjectRef<Image> metrics;
    ObjectRef<lang::ImageArray> images;
};

struct Placed {
    char code;
    int x;
    int y;
    bool operator==(const Placed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Placed& p)
{
    return out << "'" << p.code << "'@" << p.x << "," << p.y;
}

// The glyphs the sprite draws, by the target position of their top-left pixel.
std::vector<Placed> render(NewFontSprite& sprite)
{
    constexpr int kTargetWidth = 120;
    constexpr int kTargetHeight = 40;
    ObjectRef<Image> target(new Image(kTargetWidth, kTargetHeight, 1, false));
    ObjectRef<lang::Graphics> g(target->getGraphics());
    sprite.paint(g.get());
    g->dispose();
    std::vector<Placed> placed;
    for (int py = 0; py < kTargetHeight; ++py)
        for (int px = 0; px < kTargetWidth; ++px) {
            uint32_t word = testsupport::pixelAt(target.get(), px, py);
            if (word != 0 && (word & 0xFFFF) == 0)
                placed.push_back({ static_cast<char>(NewFontSprite::kFirstCode + ((word >> 16) & 0xFF) - 1), px, py });
        }
    return placed;
}

} // namespace

TEST(NewFontSprite, MeasuresLinesFromTheMetrics)
{
    struct Case {
        const char* text;
        int lineSpacing;
        int width;
        int height;
    } cases[] = {
        { "", 0, 0, kLineHeight },
        { "", 3, 0, kLineHeight },
        { "A", 0, 5, kLineHeight }, // the first glyph counts advance - bearing
        { "AB", 0, 11, kLineHeight },
        { "A ", 0, 8, kLineHeight }, // a space at the end adds no overhang
        { "AF", 0, 13, kLineHeight }, // the last glyph's overhang counts
        { "FA", 0, 11, kLineHeight },
        { "A\n\nB", 0, 5, 3 * kLineHeight }, // the empty middle line is 0 wide
        { "A\nAB", 0, 11, 2 * kLineHeight },
        { "A\nB", 3, 5, 2 * kLineHeight + 3 },
        // Characters the metrics do not cover take no room.
        { "Aa", 0, 5, kLineHeight },
        { "A\rB", 0, 11, kLineHeight },
        { "\x01\xFF", 0, 0, kLineHeight },
    };
    TestFont font;
    for (const Case& c : cases) {
        NewFontSprite sprite;
        font.configure(sprite, { 0, 0 });
        sprite.setLineSpacing(c.lineSpacing);
        sprite.setText(c.text);
        EXPECT_EQ(sprite.getWidth(), c.width) << c.text;
        EXPECT_EQ(sprite.getHeight(), c.height) << c.text;
    }
}

TEST(NewFontSprite, WithoutUsableMetricsNothingIsMeasuredOrDrawn)
{
    ObjectRef<Image> sheet(makeSheet());
    ObjectRef<Image> tooSmall(new Image(5, 1, 1, false)); // less than one glyph
    struct Case {
        Image* metrics;
    } cases[] = { { nullptr }, { tooSmall.get() } };
    for (const Case& c : cases) {
        ObjectRef<lang::ImageArray> images(new lang::ImageArray());
        images->setLength(2);
        images->items[0] = sheet.get();
        images->items[1] = c.metrics;
        ObjectRef<lang::IntArray> numbers(new lang::IntArray(2));
        NewFontSprite sprite;
        sprite.setParams(images.get(), numbers.get());
        sprite.setText("AB");
        EXPECT_EQ(sprite.getWidth(), 0);
        EXPECT_EQ(sprite.getHeight(), 0);
        EXPECT_TRUE(render(sprite).empty());
    }
}

TEST(NewFontSprite, WrapBreaksAtTheLastSpaceThatFits)
{
    struct Case {
        const char* text;
        int maxWidth;
        const char* wrapped;
    } cases[] = {
        // "AA BB" is 26 wide: the second space becomes the break.
        { "AA BB CC", 26, "AA BB\nCC" },
        { "AA BB CC", 100, "AA BB CC" },
        // A single word wider than the limit is never broken.
        { "AAAAAAAA", 10, "AAAAAAAA" },
        { "AA BB CC DD", 11, "AA\nBB\nCC\nDD" },
        { "AA BB\nCC DD", 20, "AA\nBB\nCC\nDD" },
        // The overhang before a space counts toward the line.
        { "AF BB", 12, "AF\nBB" },
    };
    TestFont font;
    for (const Case& c : cases) {
        NewFontSprite sprite;
        font.configure(sprite, { 0, 0 });
        sprite.setText(c.text);
        sprite.wrapText(c.maxWidth);
        EXPECT_STREQ(sprite.getText().c_str(), c.wrapped) << c.text << " in " << c.maxWidth;
    }
    NewFontSprite sprite;
    font.configure(sprite, { 0, 0 });
    sprite.setText("AA BB CC");
    sprite.wrapText(26);
    EXPECT_EQ(sprite.getWidth(), 26);
    EXPECT_EQ(sprite.getHeight(), 2 * kLineHeight);
}

TEST(NewFontSprite, GlyphsArePlacedByBearingAndAdvance)
{
    struct Case {
        const char* text;
        int alignment;
        int lineSpacing;
        std::vector<Placed> placed;
    } cases[] = {
        { "AB", 0, 0, { { 'A', 50, 2 }, { 'B', 56, 2 } } },
        // The space is not drawn but moves the pen.
        { "A B", 0, 0, { { 'A', 50, 2 }, { 'B', 59, 2 } } },
        // A centred block is placed by its widest line; every line starts at
        // the block's left edge.
        { "A\nAB", 1, 0, { { 'A', 45, 2 }, { 'A', 45, 9 }, { 'B', 51, 9 } } },
        { "AB\nA", 2, 2, { { 'A', 39, 2 }, { 'B', 45, 2 }, { 'A', 39, 11 } } },
    };
    TestFont font;
    for (const Case& c : cases) {
        NewFontSprite sprite;
        font.configure(sprite, { 50, 2, c.alignment, kNeutralScales, c.lineSpacing });
        sprite.setText(c.text);
        EXPECT_EQ(render(sprite), c.placed) << c.text;
        lang::Rectangle* bounds = sprite.getBounds();
        EXPECT_EQ(bounds->x, c.placed.front().x) << c.text;
        EXPECT_EQ(bounds->y, 2);
    }
}

TEST(NewFontSprite, ScriptNumbers)
{
    TestFont font;
    NewFontSprite sprite;
    font.configure(sprite, { 7, 8, 2, 0x40806020, 4, 30 });
    EXPECT_EQ(sprite.getX(), 7);
    EXPECT_EQ(sprite.getY(), 8);
    EXPECT_EQ(sprite.alignment, 2);
    EXPECT_EQ(sprite.lineSpacing, 4);
    EXPECT_EQ(sprite.wrapWidth, 30);
    ASSERT_NE(sprite.effects, nullptr);
    EXPECT_EQ(sprite.effects->alphaScale, 0x40);
    EXPECT_EQ(sprite.effects->redScale, 0x80);
    EXPECT_EQ(sprite.effects->greenScale, 0x60);
    EXPECT_EQ(sprite.effects->blueScale, 0x20);
    EXPECT_EQ(sprite.image, font.sheet.get());
    EXPECT_EQ(sprite.metricsImage, font.metrics.get());
    EXPECT_FALSE(sprite.textLoaded);
    // Empty text measures one line high.
    EXPECT_EQ(sprite.getWidth(), 0);
    EXPECT_EQ(sprite.getHeight(), kLineHeight);

    NewFontSprite bare;
    font.configure(bare, { 1, 2 });
    EXPECT_EQ(bare.alignment, 0);
    EXPECT_EQ(bare.effects, nullptr);
    EXPECT_EQ(bare.wrapWidth, 0);
}

TEST(NewFontSprite, TextComesFromTheArchiveItemOfItsName)
{
    tools::ArchiveWriter writer;
    writer.addText("tIntro", "AA BB CC");
    testsupport::ArchiveFixture archive(writer);
    TestFont font;

    struct Case {
        const char* name;
        const char* setFirst; // a text set before the first bounds, or null
        int wrapWidth;
        const char* text;
    } cases[] = {
        { "tIntro", nullptr, 0, "AA BB CC" },
        { "tIntro", nullptr, 26, "AA BB\nCC" },
        { "tIntro", "B", 0, "B" },
        { "tMissing", nullptr, 0, "" },
    };
    for (const Case& c : cases) {
        NewFontSprite sprite;
        font.configure(sprite, { 0, 0, 0, kNeutralScales, 0, c.wrapWidth });
        sprite.name = c.name;
        if (c.setFirst)
            sprite.setText(c.setFirst);
        sprite.getBounds();
        EXPECT_STREQ(sprite.getText().c_str(), c.text) << c.name;
        EXPECT_TRUE(sprite.textLoaded);
    }

    // Until the loader names it, the sprite has no item to read.
    NewFontSprite unnamed;
    font.configure(unnamed, { 0, 0 });
    unnamed.getBounds();
    EXPECT_FALSE(unnamed.textLoaded);
    unnamed.name = "tIntro";
    unnamed.invalidate();
    EXPECT_STREQ(unnamed.getText().c_str(), "AA BB CC");
}

TEST(NewFontSprite, CloneStartsWithoutSpacingWrapOrLoadedText)
{
    TestFont font;
    NewFontSprite sprite;
    font.configure(sprite, { 3, 4, 1, kNeutralScales, 5, 40 });
    sprite.setText("AB");
    ObjectRef<NewFontSprite> copy(static_cast<NewFontSprite*>(sprite.clone()));
    EXPECT_STREQ(copy->getClassName(), "NewFontSprite");
    EXPECT_STREQ(copy->getText().c_str(), "AB");
    EXPECT_EQ(copy->alignment, 1);
    EXPECT_EQ(copy->metricsImage, font.metrics.get());
    EXPECT_EQ(copy->image, font.sheet.get());
    EXPECT_EQ(copy->lineSpacing, 0);
    EXPECT_EQ(copy->wrapWidth, 0);
    EXPECT_FALSE(copy->textLoaded);
    EXPECT_EQ(copy->getX(), 3);
}
