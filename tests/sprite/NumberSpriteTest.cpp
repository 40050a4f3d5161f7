// NumberSprite: the glyphs drawn for each mode and locale, the measured
// width in half glyphs, bounds by alignment, the locale glyph choice and the
// data-script numbers.
#include "sprite/NumberSprite.h"

#include "lang/ImageArray.h"
#include "lang/IntArray.h"
#include "lang/Synchronized.h"
#include "platform/Font.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "support/SpriteFixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using lang::Image;
using lang::ObjectRef;

namespace {

// Checks number sprites by drawing them and reading the result back as text. makeStrip paints a
// glyph strip whose pixels encode their own glyph and column, a sprite draws from it onto a blank
// row, and render turns the pixels into characters and a left and right edge. Tests compare these
// with the expected string, the measured width and the bounds. The separator glyphs are static
// members shared by all sprites, so a test that needs certain ones holds a LocaleGlyphs while its
// sprites are built and drawn.
constexpr int kGlyphWidth = 4;
constexpr int kStripHeight = 2;
// The order is the glyph order of the strip: render uses a glyph index read from a pixel to look
// up its character here. Digit d is at index 5 + d, while in the plain strip it is at index d.
constexpr char kFullStripChars[] = ":-$,.0123456789";
constexpr char kPlainStripChars[] = "0123456789";

// Pixel (column, row) of glyph g's cell: the glyph and the column can be
// read back, so that every drawn cell and where it starts is visible.
uint32_t cellWord(int glyph, int column)
{
    // The opaque alpha keeps every cell pixel different from the blank target, even at column 0.
    // Glyph 5 at column 2 gives 0xFF000602; render subtracts the 1 again.
    return 0xFF000000u | uint32_t(glyph + 1) << 8 | uint32_t(column);
}

// The total width matters as much as the pixels, because a sprite takes its glyph width from the
// strip width and the number of glyphs its mode expects. At the default width 15 glyphs make 60
// pixels and 10 make 40.
Image* makeStrip(int glyphs, int glyphWidth = kGlyphWidth)
{
    auto* strip = new Image(glyphs * glyphWidth, kStripHeight, 1, false);
    for (int py = 0; py < kStripHeight; ++py)
        for (int px = 0; px < strip->getWidth(); ++px)
            strip->getPixels()[py * strip->getWidth() + px] = cellWord(px / glyphWidth, px % glyphWidth);
    return strip;
}

// Sets the process-wide separator glyphs for one test and restores them.
class LocaleGlyphs {
public:
    LocaleGlyphs(int decimal, int thousands)
    {
        // Must come before the saving and the override. The first sprite takes its glyphs from the
        // locale, so computing them now makes the saved values real ones, and the sprites built
        // afterwards have to keep the pair set below.
        NumberSprite::computeLocaleGlyphs();
        m_decimal = NumberSprite::decimalGlyph;
        m_thousands = NumberSprite::thousandsGlyph;
        NumberSprite::decimalGlyph = decimal;
        NumberSprite::thousandsGlyph = thousands;
    }
    ~LocaleGlyphs()
    {
        NumberSprite::decimalGlyph = m_decimal;
        NumberSprite::thousandsGlyph = m_thousands;
    }

private:
    int m_decimal;
    int m_thousands;
};

struct Rendering {
    std::string text;
    // The leftmost and one past the rightmost drawn pixel.
    int left { -1 };
    // Exclusive, so right - left is the drawn width. Both edges stay -1 when nothing was drawn,
    // which tests use to detect an empty result.
    int right { -1 };
};

// Paints the sprite on a blank row and reads the glyphs back from left to
// right; a blank gap between glyphs reads as a space.
Rendering render(NumberSprite& sprite, const char* stripChars)
{
    // Must be wide enough for every sprite placed by the tests, since anything past the edge would
    // be missing from the text and the width. The longest, INT_MIN grouped at x = 10, takes 25
    // half glyphs of 2 pixels and ends at 60.
    constexpr int kTargetWidth = 200;
    ObjectRef<Image> target(new Image(kTargetWidth, kStripHeight, 1, false));
    ObjectRef<lang::Graphics> g(target->getGraphics());
    testsupport::flushDirty(sprite);
    sprite.paint(g.get());
    g->dispose();

    Rendering result;
    bool gap = false;
    for (int px = 0; px < kTargetWidth; ++px) {
        uint32_t word = testsupport::pixelAt(target.get(), px, 0);
        if (word == 0) {
            // Blank pixels before the first glyph are only the sprite's offset, so they do not
            // count as a gap. A gap becomes a space when the next drawn pixel is met, so blanks
            // after the last glyph add nothing.
            gap = result.left >= 0;
            continue;
        }
        if (result.left < 0)
            result.left = px;
        result.right = px + 1;
        if (gap)
            result.text += ' ';
        gap = false;
        // Only column 0 of a cell adds a character, so a glyph several pixels wide is read once. A
        // glyph drawn without its left column would be missing from the text.
        if ((word & 0xFF) == 0)
            result.text += stripChars[((word >> 8) & 0xFF) - 1];
    }
    return result;
}

} // namespace

TEST(NumberSprite, GlyphsOfEachModeWithPointAndComma)
{
    LocaleGlyphs glyphs(NumberSprite::kPointGlyph, NumberSprite::kCommaGlyph);
    // Money values are cents. Whole amounts drop the cents (12300 is $123), and amounts below a
    // dollar drop the zero before the point but keep two digits (5 is $.05). Plain mode shows no
    // sign. INT_MIN is listed because its magnitude does not fit in an int.
    struct Case {
        int mode;
        int value;
        const char* shown;
    } cases[] = {
        { NumberSprite::kGrouped, 0, "0" },
        { NumberSprite::kGrouped, 7, "7" },
        { NumberSprite::kGrouped, 123, "123" },
        { NumberSprite::kGrouped, 1000, "1,000" },
        { NumberSprite::kGrouped, 1234567, "1,234,567" },
        { NumberSprite::kGrouped, -1234, "-1,234" },
        { NumberSprite::kGrouped, INT_MIN, "-2,147,483,648" },
        { NumberSprite::kPlain, 1234567, "1234567" },
        { NumberSprite::kPlain, -1234, "1234" },
        { NumberSprite::kMoney, 123456, "$1,234.56" },
        { NumberSprite::kMoney, 1234, "$12.34" },
        { NumberSprite::kMoney, 12300, "$123" },
        { NumberSprite::kMoney, 100000, "$1,000" },
        { NumberSprite::kMoney, 5, "$.05" },
        { NumberSprite::kMoney, 50, "$.50" },
        { NumberSprite::kMoney, 0, "$0" },
        // A debt keeps its cents and measures what it draws.
        { NumberSprite::kMoney, -123456, "-$1,234.56" },
        { NumberSprite::kMoney, -123, "-$1.23" },
        { NumberSprite::kMoney, -50, "-$.50" },
        { NumberSprite::kMoney, -5, "-$.05" },
        { NumberSprite::kMoney, -12300, "-$123" },
        { NumberSprite::kTime, 3725, "1:02:05" },
        { NumberSprite::kTime, 3600, "1:00:00" },
        { NumberSprite::kTime, 65, "1:05" },
        { NumberSprite::kTime, 600, "10:00" },
        { NumberSprite::kTime, 5, "5" },
        { NumberSprite::kTime, 0, "0" },
    };
    for (const Case& c : cases) {
        const bool plain = c.mode == NumberSprite::kPlain;
        NumberSprite sprite(c.mode);
        // Plain mode reads the strip as ten digits, the other modes as fifteen glyphs. Using the
        // matching strip keeps the glyph width at 4 in every mode.
        ObjectRef<Image> strip(makeStrip(plain ? NumberSprite::kPlainStripGlyphs : NumberSprite::kStripGlyphs));
        sprite.setImage(strip.get());
        sprite.setLocation(10, 0);
        sprite.setValue(c.value);
        Rendering shown = render(sprite, plain ? kPlainStripChars : kFullStripChars);
        EXPECT_EQ(shown.text, c.shown) << "mode " << c.mode << " value " << c.value;
        // What is drawn fills the measured width exactly, from the left edge.
        EXPECT_EQ(shown.left, 10) << c.shown;
        EXPECT_EQ(shown.right - shown.left, sprite.pixelWidth()) << c.shown;
    }
}

TEST(NumberSprite, SeparatorsFollowTheLocaleGlyphs)
{
    struct Case {
        int decimal;
        int thousands;
        int mode;
        int value;
        const char* shown;
    } cases[] = {
        // German style: point between groups, comma before the cents.
        { NumberSprite::kCommaGlyph, NumberSprite::kPointGlyph, NumberSprite::kMoney, 123456, "$1.234,56" },
        { NumberSprite::kCommaGlyph, NumberSprite::kPointGlyph, NumberSprite::kGrouped, 1234567, "1.234.567" },
        // A space separator leaves a blank half glyph between the groups.
        { NumberSprite::kCommaGlyph, NumberSprite::kNoGlyph, NumberSprite::kGrouped, 1234567, "1 234 567" },
        { NumberSprite::kCommaGlyph, NumberSprite::kNoGlyph, NumberSprite::kMoney, 123456, "$1 234,56" },
    };
    for (const Case& c : cases) {
        // Lives for one case only, so the shared glyphs are restored before the next case sets its
        // own.
        LocaleGlyphs glyphs(c.decimal, c.thousands);
        NumberSprite sprite(c.mode);
        ObjectRef<Image> strip(makeStrip(NumberSprite::kStripGlyphs));
        sprite.setImage(strip.get());
        sprite.setValue(c.value);
        Rendering shown = render(sprite, kFullStripChars);
        EXPECT_EQ(shown.text, c.shown);
        // A blank separator still takes its half glyph: 1234567 has seven digits of 4 pixels and
        // two gaps of 2, which makes 32.
        EXPECT_EQ(shown.right - shown.left, sprite.pixelWidth()) << c.shown;
    }
}

TEST(NumberSprite, HalfGlyphWidthsAndSpacing)
{
    // Digits, minus, dollar and colon count two halves, separators one. So -1234 is 2 + 8 + 1 =
    // 11, and 1:02:05 is 10 + 4 = 14. Spacing is taken off once per whole glyph after the first:
    // 16 halves make 32 pixels, less 7 overlaps of 1, which gives 25. No LocaleGlyphs is needed,
    // as a separator has the same width whichever glyph it uses, even none.
    struct Case {
        int mode;
        int value;
        int glyphWidth;
        int spacing;
        int halfGlyphs;
        int pixels;
    } cases[] = {
        { NumberSprite::kGrouped, 0, 4, 0, 2, 4 },
        { NumberSprite::kGrouped, 1234567, 4, 0, 16, 32 },
        // Spacing overlaps each glyph with the one before it.
        { NumberSprite::kGrouped, 1234567, 4, 1, 16, 25 },
        { NumberSprite::kGrouped, 12, 4, 2, 4, 6 },
        // Fewer than four half glyphs: no overlap is taken off.
        { NumberSprite::kGrouped, 5, 4, 3, 2, 4 },
        // An odd glyph width rounds the half glyphs up.
        { NumberSprite::kGrouped, 1234, 5, 0, 9, 23 },
        { NumberSprite::kPlain, -1234, 4, 0, 8, 16 },
        { NumberSprite::kGrouped, -1234, 4, 0, 11, 22 },
        { NumberSprite::kMoney, 123456, 4, 0, 16, 32 },
        { NumberSprite::kMoney, 12300, 4, 0, 8, 16 },
        { NumberSprite::kMoney, 5, 4, 0, 7, 14 },
        { NumberSprite::kMoney, 0, 4, 0, 4, 8 },
        { NumberSprite::kTime, 3725, 4, 0, 14, 28 },
        { NumberSprite::kTime, 65, 4, 0, 8, 16 },
    };
    for (const Case& c : cases) {
        NumberSprite sprite(c.mode);
        ObjectRef<Image> strip(makeStrip(
            c.mode == NumberSprite::kPlain ? NumberSprite::kPlainStripGlyphs : NumberSprite::kStripGlyphs,
            c.glyphWidth));
        sprite.setImage(strip.get());
        sprite.spacing = c.spacing;
        sprite.setValue(c.value);
        EXPECT_EQ(sprite.halfGlyphs, c.halfGlyphs) << c.mode << " " << c.value;
        EXPECT_EQ(sprite.pixelWidth(), c.pixels) << c.mode << " " << c.value << " spacing " << c.spacing;
    }
}

TEST(NumberSprite, BoundsAndStartFollowTheAlignment)
{
    LocaleGlyphs glyphs(NumberSprite::kPointGlyph, NumberSprite::kCommaGlyph);
    // 1234 takes nine half glyphs, or 18 pixels. Alignment 0 starts at x, 1 has x in the middle
    // and 2 ends at x, so with x = 100 the left edges are 100, 91 and 82.
    struct Case {
        int alignment;
        int value;
        int left;
        bool drawn;
    } cases[] = {
        { 0, 1234, 100, true }, // 18 pixels from x
        { 1, 1234, 91, true }, // centred: x + 9 - 18
        { 1, 123, 94, true }, // 12 pixels: x + 6 - 12
        { 2, 1234, 82, true }, // right edge at x
        { 7, 1234, 0, false }, // an unknown alignment draws nothing
    };
    for (const Case& c : cases) {
        NumberSprite sprite;
        ObjectRef<Image> strip(makeStrip(NumberSprite::kStripGlyphs));
        sprite.setImage(strip.get());
        sprite.alignment = c.alignment;
        sprite.setLocation(100, 0);
        sprite.setValue(c.value);
        Rendering shown = render(sprite, kFullStripChars);
        if (!c.drawn) {
            EXPECT_EQ(shown.left, -1);
            continue;
        }
        lang::Rectangle* bounds = sprite.getBounds();
        EXPECT_EQ(bounds->x, c.left) << c.alignment;
        EXPECT_EQ(bounds->width, sprite.pixelWidth());
        EXPECT_EQ(bounds->height, kStripHeight);
        // The drawn pixels have to agree with the bounds, so that the area reported for the sprite
        // is the one it paints.
        EXPECT_EQ(shown.left, c.left) << c.alignment;
        EXPECT_EQ(shown.right, c.left + sprite.pixelWidth());
    }
}

TEST(NumberSprite, TimeIsStoredAsHoursMinutesSeconds)
{
    // The stored number holds two decimal digits per unit: 3725 seconds are 1 h, 2 min and 5 s,
    // stored as 1 * 10000 + 2 * 100 + 5 = 10205. getValue therefore does not return the seconds
    // that were set.
    struct Case {
        int seconds;
        int stored;
    } cases[] = {
        { 0, 0 },
        { 59, 59 },
        { 60, 100 },
        { 3725, 10205 },
        { 99 * 3600 + 59 * 60 + 59, 995959 },
        // Beyond 99 hours the clock stays at 99:59:59.
        { 100 * 3600, 995959 },
        { INT_MAX, 995959 },
    };
    for (const Case& c : cases) {
        NumberSprite sprite(NumberSprite::kTime);
        sprite.setValue(c.seconds);
        EXPECT_EQ(sprite.getValue(), c.stored) << c.seconds;
    }
}

TEST(NumberSprite, DataScriptNumbers)
{
    // The numbers are x, y, alignment, value, mode and spacing, and those left off the end stay 0.
    // Modes 1, 2 and 3 set plain, money and time; any other, such as 9, leaves all three flags
    // false, which is grouped. The value comes before the mode in the list, yet 3725 in time mode
    // must end up as 10205, so the mode has to be known when the value is stored.
    struct Case {
        std::vector<int> numbers;
        int alignment, value, spacing;
        bool plain, money, time;
        int glyphWidth;
    } cases[] = {
        { { 5, 6 }, 0, 0, 0, false, false, false, 4 },
        { { 5, 6, 2 }, 2, 0, 0, false, false, false, 4 },
        { { 5, 6, 1, 1234 }, 1, 1234, 0, false, false, false, 4 },
        { { 5, 6, 0, 1234, 1 }, 0, 1234, 0, true, false, false, 6 },
        { { 5, 6, 0, 1234, 2, 3 }, 0, 1234, 3, false, true, false, 4 },
        { { 5, 6, 0, 3725, 3 }, 0, 10205, 0, false, false, true, 4 },
        { { 5, 6, 0, 42, 9, 1 }, 0, 42, 1, false, false, false, 4 },
    };
    for (const Case& c : cases) {
        ObjectRef<Image> strip(makeStrip(NumberSprite::kStripGlyphs));
        ObjectRef<lang::ImageArray> images(new lang::ImageArray());
        images->setLength(1);
        images->items[0] = strip.get();
        ObjectRef<lang::IntArray> numbers(new lang::IntArray(static_cast<int>(c.numbers.size())));
        for (size_t i = 0; i < c.numbers.size(); ++i)
            numbers->data[i] = c.numbers[i];
        NumberSprite sprite;
        EXPECT_TRUE(sprite.setParams(images.get(), numbers.get()));
        EXPECT_EQ(sprite.getX(), 5);
        EXPECT_EQ(sprite.getY(), 6);
        EXPECT_EQ(sprite.alignment, c.alignment);
        EXPECT_EQ(sprite.getValue(), c.value);
        EXPECT_EQ(sprite.spacing, c.spacing);
        EXPECT_EQ(sprite.plain, c.plain);
        EXPECT_EQ(sprite.money, c.money);
        EXPECT_EQ(sprite.time, c.time);
        // The strip is 60 pixels: 15 glyphs of 4, or read as 10 plain digits of 6.
        EXPECT_EQ(sprite.getWidth(), c.glyphWidth);
        EXPECT_EQ(sprite.getHeight(), kStripHeight);
    }
}

TEST(NumberSprite, LocaleGlyphChoice)
{
    // The two choices fall back differently: a decimal separator other than a comma becomes a
    // point, while a grouping separator that is neither a point nor a kind of space becomes a
    // comma.
    struct Case {
        char separator;
        int decimal;
        int thousands;
    } cases[] = {
        { '.', NumberSprite::kPointGlyph, NumberSprite::kPointGlyph },
        { ',', NumberSprite::kCommaGlyph, NumberSprite::kCommaGlyph },
        { ' ', NumberSprite::kPointGlyph, NumberSprite::kNoGlyph },
        { '\xA0', NumberSprite::kPointGlyph, NumberSprite::kNoGlyph },
        { '\'', NumberSprite::kPointGlyph, NumberSprite::kCommaGlyph },
        // No grouping at all (the C locale) counts as a comma.
        { '\0', NumberSprite::kPointGlyph, NumberSprite::kCommaGlyph },
    };
    for (const Case& c : cases) {
        // Printed as a number because the null and the 0xA0 byte would not be readable in a
        // failure message.
        EXPECT_EQ(NumberSprite::decimalGlyphFor(c.separator), c.decimal) << int(c.separator);
        EXPECT_EQ(NumberSprite::thousandsGlyphFor(c.separator), c.thousands) << int(c.separator);
    }

    // The first sprite takes the glyphs from the user's locale.
    NumberSprite sprite;
    // Zero-filled, so a separator left empty reads as '\0', a case the table above covers. Only
    // the first byte decides the glyph.
    char decimal[8] = {};
    char thousands[8] = {};
    lang::getDecimalSeparator(decimal, sizeof decimal);
    lang::getThousandSeparator(thousands, sizeof thousands);
    // Compares the shared values themselves, which holds after other tests only because
    // LocaleGlyphs puts back what it replaced.
    EXPECT_EQ(NumberSprite::decimalGlyph, NumberSprite::decimalGlyphFor(decimal[0]));
    EXPECT_EQ(NumberSprite::thousandsGlyph, NumberSprite::thousandsGlyphFor(thousands[0]));
}

TEST(NumberSprite, CloneKeepsModeAndNumbers)
{
    NumberSprite sprite(NumberSprite::kTime);
    ObjectRef<Image> strip(makeStrip(NumberSprite::kStripGlyphs));
    sprite.setImage(strip.get());
    sprite.alignment = 2;
    sprite.spacing = 1;
    sprite.setLocation(30, 4);
    sprite.setValue(65);
    ObjectRef<NumberSprite> copy(static_cast<NumberSprite*>(sprite.clone()));
    EXPECT_STREQ(copy->getClassName(), "NumberSprite");
    EXPECT_TRUE(copy->time);
    EXPECT_FALSE(copy->money);
    // The clone has to copy the stored 105 (1:05) as it is. Passing it through setValue again
    // would read it as 105 seconds and store 145.
    EXPECT_EQ(copy->getValue(), 105);
    EXPECT_EQ(copy->halfGlyphs, sprite.halfGlyphs);
    EXPECT_EQ(copy->alignment, 2);
    EXPECT_EQ(copy->spacing, 1);
    EXPECT_EQ(copy->getX(), 30);
    EXPECT_EQ(copy->getWidth(), kGlyphWidth);
    EXPECT_EQ(copy->image, strip.get());
}

TEST(NumberSprite, WithoutAStripNothingIsDrawn)
{
    NumberSprite sprite;
    sprite.setValue(123);
    // The value alone gives the sprite something to measure, so this checks that painting copes
    // with a missing image and leaves the target blank.
    Rendering shown = render(sprite, kFullStripChars);
    EXPECT_EQ(shown.left, -1);
}
