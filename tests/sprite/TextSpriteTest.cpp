// TextSprite and ToolTipSprite: size and bounds from the font, the data
// script numbers, the pre-rendered picture of the glyphs' grey levels and
// when it is made, and the boxes drawn behind the text.
#include "sprite/TextSprite.h"

#include "host/Fonts.h"
#include "lang/IntArray.h"
#include "lang/Synchronized.h"
#include "platform/Font.h"
#include "platform/FontMetrics.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "sprite/ToolTipSprite.h"
#include "support/SpriteFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using lang::Color;
using lang::Font;
using lang::Image;
using lang::ObjectRef;

namespace {

// Arial 12: ascent 11, descent 3, height 14; "Score" is 32 pixels wide.
constexpr int kFontHeight = 14;
constexpr int kDescent = 3;
constexpr int kScoreWidth = 32;

// The caller owns the font and keeps it in an ObjectRef.
Font* gameFont(int style = 0, int size = 12)
{
    return new Font(lang::getDefaultFontFace(), style, size);
}

// A text sprite on a system that does not smooth fonts, so that it renders
// its own picture.
class UnsmoothedText : public TextSprite {
public:
    UnsmoothedText(Font* font, bool outline = false)
        : TextSprite(font, Color(0x20, 0x40, 0x60), Color(255, 255, 255), outline, false)
    {
        // Set before there is any text, so the first setText already renders the picture.
        systemSmoothing = false;
    }
};

// Paints without an update first. The target starts as all zero words, so any other word was drawn
// by the sprite.
ObjectRef<Image> paintOnBlank(Sprite& sprite, int width = 160, int height = 80)
{
    ObjectRef<Image> target(new Image(width, height, 1, false));
    ObjectRef<lang::Graphics> g(target->getGraphics());
    sprite.paint(g.get());
    g->dispose();
    return target;
}

} // namespace

TEST(TextSprite, SizeAndBoundsFollowFontAndAlignment)
{
    // The text cell is 32 + 4 = 36 wide. Alignment 0 starts at x, 1 is centred at 100 - 18 = 82,
    // and 2 ends at x, starting at 64. A value outside these, such as 5, counts as 0.
    struct Case {
        int alignment;
        int left;
    } cases[] = { { 0, 100 }, { 1, 100 - (kScoreWidth + 4) / 2 }, { 2, 100 - (kScoreWidth + 4) }, { 5, 100 } };
    ObjectRef<Font> font(gameFont());
    for (const Case& c : cases) {
        TextSprite sprite(font.get(), Color(0, 0, 0), Color(255, 255, 255), false, false);
        sprite.alignment = c.alignment;
        sprite.setLocation(100, 50);
        sprite.setText("Score");
        EXPECT_EQ(sprite.getWidth(), kScoreWidth + 4);
        EXPECT_EQ(sprite.getHeight(), kFontHeight + 2);
        lang::Rectangle* bounds = sprite.getBounds();
        EXPECT_EQ(bounds->x, c.left) << c.alignment;
        // The cell spans y - font height to y; the bounds reach 2 below y.
        EXPECT_EQ(bounds->y, 50 - kFontHeight);
        EXPECT_EQ(bounds->y + bounds->height, 52);
        EXPECT_EQ(bounds->width, kScoreWidth + 4);
    }
}

TEST(TextSprite, WithoutAFontNothingIsMeasuredOrDrawn)
{
    TextSprite sprite;
    sprite.setText("Score");
    EXPECT_EQ(sprite.getWidth(), 0);
    EXPECT_EQ(sprite.getHeight(), 0);

    ObjectRef<Font> font(gameFont());
    // The text was kept although it could not be measured, so setting the font is enough to give
    // the size.
    sprite.setFont(font.get());
    EXPECT_EQ(sprite.getWidth(), kScoreWidth + 4);
    // Dropping the font keeps the size and draws nothing.
    sprite.setFont(nullptr);
    EXPECT_EQ(sprite.getWidth(), kScoreWidth + 4);
    // Even the box, which needs no glyphs, must stay away without a font.
    sprite.background = true;
    ObjectRef<Image> target = paintOnBlank(sprite);
    for (int py = 0; py < target->getHeight(); ++py)
        for (int px = 0; px < target->getWidth(); ++px)
            ASSERT_EQ(testsupport::pixelAt(target.get(), px, py), 0u);
}

TEST(TextSprite, ScriptNumbers)
{
    struct Case {
        std::vector<int> numbers;
        int x, y, alignment;
    } cases[] = {
        { { 10, 20 }, 10, 20, 0 },
        { { 10, 20, 2 }, 10, 20, 2 },
        { { 10, 20, 1, 99 }, 10, 20, 1 },
    };
    // The third number is the alignment, 0 when it is missing, and a fourth is ignored. The image
    // array may be null, since this class takes its picture from the text.
    for (const Case& c : cases) {
        ObjectRef<lang::IntArray> numbers(new lang::IntArray(static_cast<int>(c.numbers.size())));
        for (size_t i = 0; i < c.numbers.size(); ++i)
            numbers->data[i] = c.numbers[i];
        TextSprite sprite;
        EXPECT_TRUE(sprite.setParams(nullptr, numbers.get()));
        EXPECT_EQ(sprite.getX(), c.x);
        EXPECT_EQ(sprite.getY(), c.y);
        EXPECT_EQ(sprite.alignment, c.alignment);
    }
}

TEST(TextSprite, PreRendersOnlyWithoutSmoothingOutlineOrEmptyText)
{
    ObjectRef<Font> font(gameFont());
    struct Case {
        bool smoothing;
        bool outline;
        const char* text;
        bool rendered;
    } cases[] = {
        { false, false, "Score", true },
        { true, false, "Score", false },
        // An outline is always drawn with the font.
        { false, true, "Score", false },
        { false, false, "", false },
    };
    for (const Case& c : cases) {
        UnsmoothedText sprite(font.get(), c.outline);
        // Has to come before setText, which is the call that decides whether to render.
        sprite.systemSmoothing = c.smoothing;
        sprite.setText(c.text);
        EXPECT_EQ(sprite.image != nullptr, c.rendered) << c.text << " " << c.smoothing << c.outline;
        if (sprite.image) {
            EXPECT_EQ(sprite.image->getWidth(), sprite.getWidth());
            EXPECT_EQ(sprite.image->getHeight(), sprite.getHeight());
            EXPECT_TRUE(sprite.image->isTransparent());
        }
    }
}

TEST(TextSprite, PictureHoldsTheGlyphLevelsAsAlpha)
{
    // A bold face is used because its stem is wide enough to cover whole pixels.
    ObjectRef<Font> font(gameFont(Font::kBold, 14));
    ObjectRef<lang::FontMetrics> metrics(font->getFontMetrics());
    UnsmoothedText sprite(font.get());
    sprite.setText("I");
    ASSERT_NE(sprite.image, nullptr);

    // The expected picture, from the same glyph call: the box starts at the
    // pen (2) plus the origin, its top at the ascent minus the origin.
    host::GlyphBox box;
    std::vector<uint8_t> levels(4096);
    ASSERT_GT(host::Fonts::glyphLevels(font->getHandle(), 'I', box, levels.data(), 4096), 0);
    const int width = sprite.image->getWidth();
    const int height = sprite.image->getHeight();
    // Pixels without ink carry the text colour with alpha 0, not a plain zero word.
    std::vector<uint32_t> expected(static_cast<size_t>(width * height), 0x00204060u);
    for (int row = 0; row < box.height; ++row)
        for (int column = 0; column < box.width; ++column) {
            // An origin left of the pen is taken as 0, so the glyph does not start before column
            // 2.
            int px = 2 + std::max(box.originX, 0) + column;
            int py = metrics->getAscent() - box.originY + row;
            // Rows are box.pitch bytes apart, which may be more than box.width.
            int level = levels[static_cast<size_t>(row * box.pitch + column)];
            // Parts of the glyph box outside the picture are cut off. Level 0 must be skipped: 4 *
            // 0 - 1 would wrap round and give alpha 255. Level 1 gives 3 and level 64 gives 255.
            if (px < width && py >= 0 && py < height && level)
                expected[static_cast<size_t>(py * width + px)] |= uint32_t(4 * level - 1) << 24;
        }
    int fullyCovered = 0;
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) {
            uint32_t word = testsupport::pixelAt(sprite.image, px, py);
            ASSERT_EQ(word, expected[static_cast<size_t>(py * width + px)]) << px << "," << py;
            fullyCovered += (word >> 24) == 255;
        }
    // The stem of a bold I is solid: level 64 gives alpha 255.
    EXPECT_GT(fullyCovered, 0);
}

TEST(TextSprite, PictureIsReusedWhileTheSizeStays)
{
    ObjectRef<Font> font(gameFont());
    UnsmoothedText sprite(font.get());
    sprite.setText("Score");
    // Kept only to compare addresses; it holds no reference, so it must not be read once the
    // sprite may have replaced its picture.
    Image* first = sprite.image;
    ASSERT_NE(first, nullptr);

    // New colours leave the size alone, so the same image is drawn again in place. The corner has
    // no ink, but its colour bits still show the new text colour.
    sprite.setColors(Color(0xFF, 0, 0), Color(0, 0, 0));
    EXPECT_EQ(sprite.image, first);
    EXPECT_EQ(testsupport::pixelAt(sprite.image, 0, 0) & 0xFFFFFF, 0xFF0000u);

    sprite.setText("Score and more");
    EXPECT_NE(sprite.image, nullptr);
    EXPECT_EQ(sprite.image->getWidth(), sprite.getWidth());

    // A hidden dialog drops the picture; showing it renders it again.
    sprite.unloadImage();
    EXPECT_EQ(sprite.image, nullptr);
    sprite.reloadImage();
    ASSERT_NE(sprite.image, nullptr);
    EXPECT_EQ(sprite.image->getWidth(), sprite.getWidth());
}

TEST(TextSprite, BoxBehindTheText)
{
    ObjectRef<Font> font(gameFont());
    struct Case {
        bool smoothing;
    } cases[] = { { true }, { false } };
    // With smoothing the text is drawn by the font, without it from the sprite's own picture; the
    // box must be the same both ways.
    for (const Case& c : cases) {
        UnsmoothedText sprite(font.get());
        sprite.systemSmoothing = c.smoothing;
        sprite.background = true;
        // The second colour fills the box.
        sprite.setColors(Color(0x20, 0x40, 0x60), Color(0x10, 0x80, 0x10));
        sprite.setLocation(20, 40);
        sprite.setText("Score");
        ObjectRef<Image> target = paintOnBlank(sprite);
        // At (20, 40) the bounds are x 20 to 56 and y 26 to 42. The checks take the first and last
        // pixel inside, then one just left of the box and one just below it.
        lang::Rectangle* bounds = sprite.getBounds();
        EXPECT_EQ(testsupport::pixelAt(target.get(), bounds->x, bounds->y), 0xFF108010u) << c.smoothing;
        EXPECT_EQ(testsupport::pixelAt(target.get(), bounds->x + bounds->width - 1, bounds->y + bounds->height - 1),
            0xFF108010u);
        EXPECT_EQ(testsupport::pixelAt(target.get(), bounds->x - 1, bounds->y), 0u);
        EXPECT_EQ(testsupport::pixelAt(target.get(), bounds->x, bounds->y + bounds->height), 0u);
        // Some text is drawn over the box.
        int textPixels = 0;
        for (int py = bounds->y; py < bounds->y + bounds->height; ++py)
            for (int px = bounds->x; px < bounds->x + bounds->width; ++px)
                textPixels += testsupport::pixelAt(target.get(), px, py) != 0xFF108010u;
        // Pixels blended with the box colour count too, so the bound is a low one that does not
        // depend on the exact glyph shapes.
        EXPECT_GT(textPixels, 20) << c.smoothing;
    }
}

TEST(ToolTipSprite, FramedYellowBox)
{
    ObjectRef<Font> font(gameFont());
    ToolTipSprite tip(lang::String("Score"), font.get());
    tip.setLocation(30, 40);
    EXPECT_STREQ(tip.getText().c_str(), "Score");
    EXPECT_TRUE(tip.background);
    EXPECT_EQ(tip.textColor.value, 0xFF000000u);
    EXPECT_EQ(tip.secondColor.value, 0xFFFFFF00u);

    const int width = kScoreWidth + 4;
    const int height = kFontHeight + 2;
    lang::Rectangle* bounds = tip.getBounds();
    // The box is 36 x 16 with its bottom at y, and 2 more on each side for the frame: from (28,
    // 22), 40 wide and 20 high, so the last pixel is (67, 41).
    EXPECT_EQ(bounds->x, 30 - 2);
    EXPECT_EQ(bounds->y, 40 - height - 2);
    EXPECT_EQ(bounds->width, width + 4);
    EXPECT_EQ(bounds->height, height + 4);

    ObjectRef<Image> target = paintOnBlank(tip);
    struct Probe {
        int x, y;
        // The frame is one pixel thick, so the probe one step in from the corner already meets the
        // yellow.
        uint32_t word;
    } probes[] = {
        { 28, 40 - height - 2, 0xFF000000u }, // the frame's corner
        { 28 + width + 3, 40 + 1, 0xFF000000u }, // the opposite corner
        { 29, 40 - height - 1, 0xFFFFFF00u }, // the box just inside it
        { 27, 40, 0u }, // nothing outside
    };
    for (const Probe& p : probes)
        EXPECT_EQ(testsupport::pixelAt(target.get(), p.x, p.y), p.word) << p.x << "," << p.y;
    EXPECT_STREQ(tip.getClassName(), "ToolTipSprite");
    EXPECT_TRUE(tip.instanceOf("TextSprite"));
    EXPECT_TRUE(tip.instanceOf("Sprite"));
}

TEST(TextSprite, DescentPlacesTheBaseline)
{
    // The baseline point is at y - descent + 1: nothing is drawn below y + 2.
    ObjectRef<Font> font(gameFont());
    TextSprite sprite(font.get(), Color(0, 0, 0), Color(255, 255, 255), false, false);
    sprite.setLocation(10, 30);
    // Letters that reach below the baseline. With y = 30 and a descent of 3 the baseline is at 28,
    // and ink must be found below row 27 but above row 32.
    sprite.setText("gjpqy");
    ObjectRef<Image> target = paintOnBlank(sprite);
    // Stays at -1 if nothing is drawn, which then fails the first check. Rows are scanned from the
    // top, so the last hit is the lowest one.
    int lowest = -1;
    for (int py = 0; py < target->getHeight(); ++py)
        for (int px = 0; px < target->getWidth(); ++px)
            if (testsupport::pixelAt(target.get(), px, py) != 0)
                lowest = py;
    EXPECT_GT(lowest, 30 - kDescent);
    EXPECT_LT(lowest, 30 + 2);
}
