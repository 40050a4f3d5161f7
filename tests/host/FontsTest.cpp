// The font service on the shipped face (Liberation Sans standing for Arial):
// heights from the OS/2 win ascent and descent, widths as summed advances.
// The expected numbers were worked out from the font files' OS/2, hmtx and
// cmap tables: round(units x pixels / 2048) per value.
#include "host/Fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using host::FontHandle;
using host::Fonts;
using host::FontStyle;
using host::GlyphBox;

namespace {

// Measures and renders text through Fonts and compares the results with numbers worked out by
// hand. Each test gets a handle from Fonts::open, mostly through this shorthand for an upright
// face without underline, and passes it to the measuring and glyph calls. Handles are cached, so
// equal requests give equal handles and some tests compare only those. Bitmaps take two calls to
// glyphLevels: one without a buffer for the size, one to fill it.
FontHandle arial(bool bold, int size)
{
    return Fonts::open("Arial", FontStyle { bold, false, false }, size);
}

} // namespace

// Each value is scaled and rounded by itself. At 12 pixels the ascent is 1854 x 12 / 2048 = 10.86,
// so 11, and the descent 434 x 12 / 2048 = 2.54, so 3; the height is the sum of the rounded
// values, 14.
TEST(Fonts, HeightsComeFromTheWinAscentAndDescent)
{
    // win ascent 1854, win descent 434, 2048 units to the em.
    struct Case {
        bool bold;
        int size;
        int ascent, descent;
    } cases[] = {
        { false, 12, 11, 3 },
        { true, 12, 11, 3 },
        { false, 14, 13, 3 },
        { true, 14, 13, 3 },
    };
    for (const Case& c : cases) {
        FontHandle face = arial(c.bold, c.size);
        ASSERT_NE(face, nullptr);
        host::TextMetrics metrics = Fonts::metrics(face);
        EXPECT_EQ(metrics.ascent, c.ascent) << c.bold << " " << c.size;
        EXPECT_EQ(metrics.descent, c.descent) << c.bold << " " << c.size;
        EXPECT_EQ(metrics.height, c.ascent + c.descent);
        EXPECT_FALSE(metrics.underlined);
    }
}

TEST(Fonts, TheFaceIsAFileOfTheRequestedWeight)
{
    std::string plain = Fonts::fileOf(arial(false, 12));
    std::string bold = Fonts::fileOf(arial(true, 12));
    EXPECT_FALSE(plain.empty());
    EXPECT_FALSE(bold.empty());
    // A synthesised bold would come from the same file as the plain face, so different paths show
    // that a real bold file was found.
    EXPECT_NE(plain, bold);
}

// Advances are rounded per glyph before they are added: "Score" at 12 pixels is 8 + 6 + 7 + 4 + 7
// = 32. Rounding only the total could give another width.
TEST(Fonts, WidthIsTheSumOfAdvancesWithoutKerning)
{
    struct Case {
        bool bold;
        int size;
        const char* text;
        int width;
    } cases[] = {
        { false, 12, "Score", 32 },
        { false, 12, "Level 12", 47 },
        { false, 12, "Hello, World!", 70 },
        { false, 12, "WAVE", 35 }, // the kerned pairs AV and VE keep their full advances
        { false, 12, "caf\xE9 \x80 5", 43 }, // e acute and the euro sign through Windows-1252
        { false, 12, "\x93iii\x94", 17 },    // curly quotes
        { false, 14, "Score", 37 },
        { false, 14, "Level 12", 54 },
        { false, 14, "Hello, World!", 81 },
        { false, 14, "caf\xE9 \x80 5", 51 },
        { true, 12, "Score", 34 },
        { true, 12, "Level 12", 48 },
        { true, 12, "\x93iii\x94", 21 },
        { true, 14, "Hello, World!", 88 },
        { true, 14, "WAVE", 41 },
        { true, 14, "1,234,567", 64 },
        { false, 12, "", 0 },
    };
    for (const Case& c : cases) {
        FontHandle face = arial(c.bold, c.size);
        // The length is a count of bytes, and in Windows-1252 each byte is one character, so
        // strlen is right for the accented cases too.
        EXPECT_EQ(Fonts::stringWidth(face, c.text, static_cast<int>(std::strlen(c.text))), c.width)
            << c.text << " bold " << c.bold << " size " << c.size;
    }
}

TEST(Fonts, FacesAreCachedByNameStyleAndSize)
{
    EXPECT_EQ(arial(false, 12), arial(false, 12));
    EXPECT_NE(arial(false, 12), arial(false, 14));
    EXPECT_NE(arial(false, 12), arial(true, 12));
    FontHandle underlined = Fonts::open("Arial", FontStyle { false, false, true }, 12);
    // The underline is part of the cache key although it changes no glyph shape; without it this
    // handle would be the plain face, whose metrics report no underline.
    EXPECT_NE(underlined, arial(false, 12));
    EXPECT_TRUE(Fonts::metrics(underlined).underlined);
    EXPECT_GT(Fonts::metrics(underlined).underlineThickness, 0);
}

// Comparing handles is enough here: the size is clamped before the cache is searched, so 0 and -40
// both find the face opened at kMinPixelSize.
TEST(Fonts, SizesOutsideTheRangeAreClamped)
{
    EXPECT_EQ(Fonts::open("Arial", {}, 0), Fonts::open("Arial", {}, Fonts::kMinPixelSize));
    EXPECT_EQ(Fonts::open("Arial", {}, -40), Fonts::open("Arial", {}, Fonts::kMinPixelSize));
    EXPECT_EQ(Fonts::open("Arial", {}, 1 << 30), Fonts::open("Arial", {}, Fonts::kMaxPixelSize));
}

TEST(Fonts, ANullFaceMeasuresAndRendersNothing)
{
    GlyphBox box;
    std::vector<uint8_t> coverage;
    EXPECT_EQ(Fonts::metrics(nullptr).height, 0);
    EXPECT_EQ(Fonts::stringWidth(nullptr, "abc", 3), 0);
    EXPECT_FALSE(Fonts::renderGlyph(nullptr, 'A', box, coverage));
    // A null face gives -1, which a caller can tell from the 0 that a glyph without a bitmap
    // gives.
    EXPECT_EQ(Fonts::glyphLevels(nullptr, 'A', box, nullptr, 0), -1);
    EXPECT_EQ(Fonts::fileOf(nullptr), "");
}

TEST(Fonts, GlyphLevelsAreSixtyFiveLevelsInRowsPaddedToFourBytes)
{
    FontHandle face = arial(false, 14);
    const unsigned char bytes[] = { 'A', 'g', 'W', '.', 0xE9 };
    for (unsigned char byte : bytes) {
        GlyphBox box;
        // With no buffer the call only fills the box and returns the bytes needed, pitch x height.
        // The pitch is the width padded to a multiple of 4, so a glyph 9 wide takes 12 bytes a
        // row.
        int needed = Fonts::glyphLevels(face, byte, box, nullptr, 0);
        ASSERT_GT(needed, 0) << byte;
        EXPECT_EQ(box.pitch % 4, 0);
        EXPECT_GE(box.pitch, box.width);
        EXPECT_EQ(needed, box.pitch * box.height);
        EXPECT_EQ(box.advance, Fonts::advance(face, byte));

        // A buffer too small is left alone.
        std::vector<uint8_t> small(needed - 1, 0xEE);
        // The return value is still the full size, so a caller can see from it that the buffer was
        // too short.
        EXPECT_EQ(Fonts::glyphLevels(face, byte, box, small.data(), needed - 1), needed);
        EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](uint8_t v) { return v == 0xEE; }));

        // The buffer starts as 0xEE, so the zero check on the padding below fails if the call
        // leaves those bytes unwritten.
        std::vector<uint8_t> levels(needed, 0xEE);
        ASSERT_EQ(Fonts::glyphLevels(face, byte, box, levels.data(), needed), needed);
        EXPECT_LE(*std::max_element(levels.begin(), levels.end()), 64);
        EXPECT_GT(*std::max_element(levels.begin(), levels.end()), 0);
        for (int y = 0; y < box.height; ++y)
            for (int x = box.width; x < box.pitch; ++x)
                EXPECT_EQ(levels[y * box.pitch + x], 0) << "padding";

        // The same glyph as 256-level coverage has the same box.
        GlyphBox drawn;
        std::vector<uint8_t> coverage;
        ASSERT_TRUE(Fonts::renderGlyph(face, byte, drawn, coverage));
        EXPECT_EQ(drawn.width, box.width);
        EXPECT_EQ(drawn.height, box.height);
        EXPECT_EQ(drawn.originX, box.originX);
        EXPECT_EQ(drawn.originY, box.originY);
        // Coverage 0 to 255 maps to 0 to 64 with rounding: 255 gives 16447 / 255 = 64, 2 gives 1
        // and 1 gives 0. The coverage rows are packed at the box width, while the level rows are
        // stepped by the pitch.
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x)
                EXPECT_EQ(levels[y * box.pitch + x], (coverage[y * drawn.width + x] * 64 + 127) / 255);
    }
}

// originY is the distance from the baseline up to the top of the box, so height - originY is how
// far a glyph reaches below the baseline.
TEST(Fonts, GlyphsSitOnTheBaseline)
{
    FontHandle face = arial(false, 14);
    host::TextMetrics metrics = Fonts::metrics(face);
    GlyphBox capital;
    GlyphBox descender;
    ASSERT_GT(Fonts::glyphLevels(face, 'H', capital, nullptr, 0), 0);
    ASSERT_GT(Fonts::glyphLevels(face, 'p', descender, nullptr, 0), 0);
    EXPECT_GT(capital.originY, 0);
    EXPECT_LE(capital.originY, metrics.ascent);
    EXPECT_EQ(capital.height, capital.originY); // a capital H stands on the baseline
    EXPECT_GT(descender.height - descender.originY, 0);
    EXPECT_LE(descender.height - descender.originY, metrics.descent);
}

TEST(Fonts, ASpaceHasNoBitmapButAnAdvance)
{
    FontHandle face = arial(false, 12);
    GlyphBox box;
    // A result of 0 is success with nothing to draw, and the box must still carry the advance: 569
    // x 12 / 2048 = 3.33, so 3.
    EXPECT_EQ(Fonts::glyphLevels(face, ' ', box, nullptr, 0), 0);
    EXPECT_EQ(box.width, 0);
    EXPECT_EQ(box.advance, 3); // 569 units
    EXPECT_EQ(box.advance, Fonts::advance(face, ' '));
}

TEST(Fonts, BoldIsSynthesisedForAFaceWithoutOne)
{
    // A face installed in only one weight; not every machine has it.
    const char* family = "DejaVu Math TeX Gyre";
    FontHandle plain = Fonts::open(family, {}, 14);
    // Opening an absent family still gives some other face, so only the file name tells whether
    // this one is installed.
    if (Fonts::fileOf(plain).find("DejaVuMathTeXGyre") == std::string::npos)
        GTEST_SKIP() << "no single-weight face installed";
    FontHandle bold = Fonts::open(family, FontStyle { true, false, false }, 14);
    // Both weights must come from the one file; otherwise the widths below would compare two real
    // designs and not the synthesis.
    ASSERT_EQ(Fonts::fileOf(bold), Fonts::fileOf(plain));
    EXPECT_EQ(Fonts::stringWidth(bold, "abc", 3), Fonts::stringWidth(plain, "abc", 3) + 3); // one pixel a glyph
    GlyphBox plainBox;
    GlyphBox boldBox;
    ASSERT_GT(Fonts::glyphLevels(plain, 'l', plainBox, nullptr, 0), 0);
    ASSERT_GT(Fonts::glyphLevels(bold, 'l', boldBox, nullptr, 0), 0);
    EXPECT_GT(boldBox.width, plainBox.width);
}
