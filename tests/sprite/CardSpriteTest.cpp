// CardSprite: card size from the sheet and the back strip, the lightened
// pictures, the shadow, and which cell, back, face and overlay a card draws.
#include "sprite/CardSprite.h"

#include "lang/Synchronized.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "support/CardFixtures.h"
#include "support/SpriteFixtures.h"

#include <gtest/gtest.h>

using lang::Image;
using lang::ObjectRef;
using testsupport::backColour;
using testsupport::cellColour;
using testsupport::makeSheet;
using testsupport::makeStrip;
using testsupport::pixelAt;
using testsupport::solidImage;

namespace {

// The cell size is shared with the fixtures that build sheets and strips. Some tests below write
// pictures 3 pixels wide by hand, so a change of size has to be carried into them as well.
constexpr int kCellWidth = testsupport::kCardCellWidth;
constexpr int kCellHeight = testsupport::kCardCellHeight;

// Paints the card into a blank image a little larger than the card.
struct Painted {
    // What paintCard returned. Kept beside the picture so that a test can check both that nothing
    // was drawn and that the target stayed blank.
    bool drawn;
    ObjectRef<Image> target;
};

// The target is sized from the card at the time of the call, so the sheet and strip must be set
// before. The two spare columns and rows catch anything painted past the card and leave room for a
// small shadow offset.
Painted paintOnce(CardSprite& card)
{
    Painted result { false, ObjectRef<Image>(new Image(card.cardWidth + 2, card.cardHeight + 2, 1, false)) };
    // Transparent, as the image a rotated card is rendered into.
    result.target->setTransparent(true);
    ObjectRef<lang::Graphics> g(result.target->getGraphics());
    result.drawn = card.paintCard(g.get());
    g->dispose();
    return result;
}

} // namespace

TEST(CardSpriteTest, CardSizeFromSheetAndStrip)
{
    struct Case {
        const char* what;
        bool withStrip;
        bool fourteenColumns;
        int expectedWidth;
    };
    // 1092 divides both ways: 1092 / 14 = 78 and 1092 / 13 = 84. The height is 600 / 4 = 150 in
    // either case. A sheet is first taken to have 14 columns; only a strip given with a 13-column
    // sheet changes that.
    const Case cases[] = {
        { "sheet only", false, false, 78 },
        { "strip, 13-column sheet", true, false, 84 },
        { "strip, 14-column sheet", true, true, 78 },
        { "no strip given", false, true, 78 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectRef<CardSprite> card(new CardSprite());
        ObjectRef<Image> sheet(solidImage(1092, 4 * 150, 0xFF000000u));
        card->setImage(sheet.get());
        EXPECT_EQ(card->cardWidth, 78);
        EXPECT_EQ(card->cardHeight, 150);
        // A null strip stands for a card without one. The column flag then has no effect on the
        // size: both such cases expect 78, one with the flag and one without.
        ObjectRef<Image> strip(c.withStrip ? solidImage(84, 150, 0xFF000000u) : nullptr);
        card->setBackStrip(strip.get(), c.fourteenColumns);
        EXPECT_EQ(card->cardWidth, c.expectedWidth);
        EXPECT_EQ(card->getWidth(), c.expectedWidth);
        EXPECT_EQ(card->getHeight(), 150);
    }
}

TEST(CardSpriteTest, NewSheetDropsLightenedSheetAndShadow)
{
    ObjectRef<CardSprite> card(new CardSprite());
    ObjectRef<Image> sheet(makeSheet(14));
    card->setImage(sheet.get());
    card->setHighlighted(true);
    card->buildShadow(false);
    // Checked before the second setImage, as the null pointers afterwards would prove nothing if
    // the pictures had never been built.
    ASSERT_NE(card->sheetLight, nullptr);
    ASSERT_NE(card->shadow, nullptr);
    // The same sheet again on purpose: derived pictures are dropped even when the pointer does not
    // change, so a caller must build the shadow anew after each setImage.
    card->setImage(sheet.get());
    EXPECT_EQ(card->sheetLight, nullptr);
    EXPECT_EQ(card->shadow, nullptr);
}

TEST(CardSpriteTest, LightenedChannels)
{
    struct Case {
        uint32_t pixel;
        uint32_t lightened;
    };
    // The results fit half the channel, rounded down, plus 56: 255 gives 127 + 56 = 183 and 100
    // gives 50 + 56 = 106. Dark channels rise and the brightest fall, so contrast shrinks. Alpha
    // is left alone, even where it is 0.
    const Case cases[] = {
        { 0xFF000000u, 0xFF383838u }, // 0 -> 56
        { 0xFFFFFFFFu, 0xFFB7B7B7u }, // 255 -> 183
        { 0x80FF0064u, 0x80B7386Au }, // alpha kept; 100 -> 106
        { 0x00000000u, 0x00383838u },
    };
    for (const Case& c : cases) {
        // Two pixels wide and read at x = 1, so the conversion must get past the first pixel to
        // pass.
        ObjectRef<Image> source(solidImage(2, 1, c.pixel));
        ObjectRef<Image> light(CardSprite::makeHighlightImage(source.get()));
        ASSERT_NE(light.get(), nullptr);
        EXPECT_EQ(pixelAt(light.get(), 1, 0), c.lightened) << std::hex << c.pixel;
        EXPECT_TRUE(light->isTransparent());
    }
    // A flushed image has no pixels left to convert. It gives null just as a null source does, so
    // callers must be ready for no picture.
    ObjectRef<Image> flushed(solidImage(2, 2, 0xFF000000u));
    flushed->flush();
    EXPECT_EQ(CardSprite::makeHighlightImage(flushed.get()), nullptr);
    EXPECT_EQ(CardSprite::makeHighlightImage(nullptr), nullptr);
}

TEST(CardSpriteTest, HighlightBuildsLightCopiesOfWhatIsPresent)
{
    ObjectRef<CardSprite> card(new CardSprite());
    ObjectRef<Image> sheet(makeSheet(13));
    ObjectRef<Image> strip(makeStrip(2));
    card->setImage(sheet.get());
    card->setBackStrip(strip.get(), false);
    card->setHighlighted(true);
    EXPECT_NE(card->sheetLight, nullptr);
    EXPECT_NE(card->backStripLight, nullptr);
    // No face or sash was set, so there is nothing to lighten and both copies stay null.
    EXPECT_EQ(card->faceLight, nullptr);
    EXPECT_EQ(card->sashLight, nullptr);
    // A highlighted face-down card draws the lightened back.
    card->setCard(1, 0);
    Painted painted = paintOnce(*card);
    EXPECT_TRUE(painted.drawn);
    // Column 0 is face down and row 1 picks the second design of the strip, which begins one cell
    // height down. Comparing with the lightened strip itself keeps the test free of the lightening
    // formula.
    EXPECT_EQ(pixelAt(painted.target.get(), 0, 0), pixelAt(card->backStripLight, 0, kCellHeight));
}

TEST(CardSpriteTest, Shadow)
{
    struct Case {
        const char* what;
        uint32_t source;
        bool stipple;
        uint32_t at00; // px + py even
        uint32_t at10; // odd
    };
    // A plain shadow is black with a quarter of the source alpha: 255 / 4 = 63 (0x3F) and 128 / 4
    // = 32 (0x20). A stippled one is fully black where px + py is odd and empty where it is even,
    // and an alpha of 1 is enough to count as covered.
    const Case cases[] = {
        { "opaque", 0xFF123456u, false, 0x3F000000u, 0x3F000000u },
        { "half", 0x80123456u, false, 0x20000000u, 0x20000000u },
        { "transparent", 0x00FFFFFFu, false, 0, 0 },
        { "stippled", 0x01000000u, true, 0, 0xFF000000u },
        { "stippled under transparent", 0x00000000u, true, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectRef<CardSprite> card(new CardSprite());
        ObjectRef<Image> sheet(solidImage(14 * kCellWidth, 4 * kCellHeight, c.source));
        card->setImage(sheet.get());
        card->buildShadow(c.stipple);
        ASSERT_NE(card->shadow, nullptr);
        // The shadow is the size of one card, not of the whole sheet.
        EXPECT_EQ(card->shadow->getWidth(), kCellWidth);
        EXPECT_EQ(card->shadow->getHeight(), kCellHeight);
        EXPECT_EQ(pixelAt(card->shadow, 0, 0), c.at00);
        EXPECT_EQ(pixelAt(card->shadow, 1, 0), c.at10);
    }
}

TEST(CardSpriteTest, ShadowFollowsTheFaceAndNeedsASheet)
{
    ObjectRef<CardSprite> card(new CardSprite());
    // Without a sheet there is no shape to take the shadow from: the call returns and leaves the
    // shadow null.
    card->buildShadow(false);
    EXPECT_EQ(card->shadow, nullptr);

    // The sheet is opaque everywhere, so an empty second row in the shadow can only come from the
    // face. The face must be set before buildShadow for it to count.
    ObjectRef<Image> sheet(solidImage(14 * kCellWidth, 4 * kCellHeight, 0xFF000000u));
    // The face is opaque only in its first row: so is the shadow.
    ObjectRef<Image> face(testsupport::imageOf(3, 2, { 0xFF000000u, 0xFF000000u, 0xFF000000u, 0, 0, 0 }));
    card->setImage(sheet.get());
    card->setFaceImage(face.get());
    card->buildShadow(false);
    EXPECT_EQ(pixelAt(card->shadow, 2, 0), 0x3F000000u);
    EXPECT_EQ(pixelAt(card->shadow, 2, 1), 0u);
}

TEST(CardSpriteTest, WhichCellACardDraws)
{
    struct Case {
        const char* what;
        bool withStrip;
        int row;
        int column;
        uint32_t expected;
    };
    // Mind the order: setCard takes row then column, while cellColour takes column then row. With
    // a strip the sheet has no column of backs, so rank 5 sits in column 4 and rank 13 in column
    // 12, the last. For a face-down card the row picks the back design.
    const Case cases[] = {
        { "14-column sheet, face up", false, 2, 5, cellColour(5, 2) },
        { "14-column sheet, back in column 0", false, 1, 0, cellColour(0, 1) },
        { "strip, face up uses column - 1", true, 1, 5, cellColour(4, 1) },
        { "strip, rank 13", true, 3, 13, cellColour(12, 3) },
        { "strip, face down shows the design", true, 2, 0, backColour(2) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectRef<CardSprite> card(new CardSprite());
        ObjectRef<Image> sheet(makeSheet(c.withStrip ? 13 : 14));
        ObjectRef<Image> strip(makeStrip(4));
        card->setImage(sheet.get());
        if (c.withStrip)
            card->setBackStrip(strip.get(), false);
        card->setCard(c.row, c.column);
        Painted painted = paintOnce(*card);
        EXPECT_TRUE(painted.drawn);
        EXPECT_EQ(pixelAt(painted.target.get(), 0, 0), c.expected);
        // The opposite corner must come from the same cell too, which catches a source rectangle
        // that is shifted or too wide and runs into a neighbour.
        EXPECT_EQ(pixelAt(painted.target.get(), kCellWidth - 1, kCellHeight - 1), c.expected);
        // Nothing lands outside the card.
        EXPECT_EQ(pixelAt(painted.target.get(), kCellWidth, 0), 0u);
        EXPECT_EQ(pixelAt(painted.target.get(), 0, kCellHeight), 0u);
    }
}

TEST(CardSpriteTest, MissingSheetPixelsLeaveOnlyAFaceDownCardFromAStrip)
{
    struct Case {
        const char* what;
        bool withStrip;
        int column;
        bool drawn;
    };
    const Case cases[] = {
        { "strip, face down", true, 0, true },
        { "strip, face up", true, 4, false },
        { "no strip, face down", false, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectRef<CardSprite> card(new CardSprite());
        ObjectRef<Image> sheet(makeSheet(13));
        ObjectRef<Image> strip(makeStrip(4));
        card->setImage(sheet.get());
        if (c.withStrip)
            card->setBackStrip(strip.get(), false);
        // Flushed only after the sheet and strip are set, so the card already has its size and
        // lacks just the pixels. A back from the strip needs none of them; a face, or a back in
        // the sheet's own column 0, does.
        sheet->flush();
        card->setCard(1, c.column);
        Painted painted = paintOnce(*card);
        EXPECT_EQ(painted.drawn, c.drawn);
        // When nothing is drawn the target must still be blank, so paintCard may not stop halfway
        // with part of a card painted.
        EXPECT_EQ(pixelAt(painted.target.get(), 0, 0), c.drawn ? backColour(1) : 0u);
    }
}

TEST(CardSpriteTest, FaceUnderOverlayOverShadowBeside)
{
    ObjectRef<CardSprite> card(new CardSprite());
    // A sheet whose cells are transparent but for their top-left pixel.
    ObjectRef<Image> sheet(makeSheet(14));
    // The remainders are both 0 only at the first pixel of a cell. That pixel keeps its colour,
    // and the rest become holes for the face to show through.
    for (int py = 0; py < sheet->getHeight(); ++py)
        for (int px = 0; px < sheet->getWidth(); ++px)
            if (px % kCellWidth != 0 || py % kCellHeight != 0)
                sheet->getPixels()[py * sheet->getWidth() + px] = 0;
    sheet->setTransparent(true);
    constexpr uint32_t kFace = 0xFF00FF00u;
    constexpr uint32_t kSash = 0xFFFF00FFu;
    ObjectRef<Image> face(solidImage(kCellWidth, kCellHeight, kFace));
    // The first two pixels are empty, so the sash covers only (2, 0) and leaves the sheet's pixel
    // at (0, 0) to be seen.
    ObjectRef<Image> sash(testsupport::imageOf(3, 1, { 0, 0, kSash }));
    sash->setTransparent(true);
    card->setImage(sheet.get());
    card->setFaceImage(face.get());
    card->setSashImage(sash.get());
    // Called after setFaceImage, so the shape is the opaque face. The sheet's own cells are nearly
    // empty and would leave the far corner, checked below, without a shadow.
    card->buildShadow(false);
    card->setShadowGeometry(1, 1, 0, 0);
    card->setCard(0, 3);

    Painted painted = paintOnce(*card);
    ASSERT_TRUE(painted.drawn);
    // The three pixels give the order of painting: the sheet cell lies over the face, which is
    // opaque here too, and the sash lies over the face at (2, 0).
    EXPECT_EQ(pixelAt(painted.target.get(), 0, 0), cellColour(3, 0));
    EXPECT_EQ(pixelAt(painted.target.get(), 1, 1), kFace);
    EXPECT_EQ(pixelAt(painted.target.get(), 2, 0), kSash);
    // The shadow shows beside the card, offset by (1, 1).
    EXPECT_EQ(pixelAt(painted.target.get(), kCellWidth, kCellHeight) >> 24, 0x3Fu);
    // The sprite's size takes in the shadow, so an offset of 1 makes it one pixel wider and higher
    // than the cell.
    EXPECT_EQ(card->getWidth(), kCellWidth + 1);
    EXPECT_EQ(card->getHeight(), kCellHeight + 1);
}

TEST(CardSpriteTest, ShadowClipsCutRowsOffTheDrawnShadow)
{
    ObjectRef<CardSprite> card(new CardSprite());
    // Four rows of 4 pixels, so the card is 4 high and two shadow rows remain once the top and
    // bottom ones are cut.
    ObjectRef<Image> sheet(solidImage(14 * kCellWidth, 4 * 4, 0xFF000000u));
    card->setImage(sheet.get());
    card->buildShadow(false);
    card->setCard(0, 1);
    // A 3 x 4 card, its shadow 2 to the right, the top row and bottom row cut.
    card->setShadowGeometry(2, 0, 1, 1);
    ObjectRef<Image> target(new Image(6, 4, 1, false));
    target->setTransparent(true);
    ObjectRef<lang::Graphics> g(target->getGraphics());
    ASSERT_TRUE(card->paintCard(g.get()));
    g->dispose();
    // Read in column 4: the card covers x 0 to 2 and the shadow x 2 to 4, so the card cannot hide
    // the shadow there.
    const uint32_t expected[] = { 0, 0x3F000000u, 0x3F000000u, 0 };
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(pixelAt(target.get(), 4, row), expected[row]) << "row " << row;
}

TEST(CardSpriteTest, ShadowGeometryUnchangedReportsNothing)
{
    ObjectRef<CardSprite> card(new CardSprite());
    ObjectRef<Image> sheet(makeSheet(14));
    card->setImage(sheet.get());
    card->setShadowGeometry(2, 3, 0, 0);
    // Clears what the set-up left pending, so the next flush speaks only for the repeated call.
    testsupport::flushDirty(*card);
    card->setShadowGeometry(2, 3, 0, 0);
    EXPECT_FALSE(testsupport::flushDirty(*card).reported);
    // A changed cut alone, with the same offset, is enough to ask for a repaint.
    card->setShadowGeometry(2, 3, 1, 0);
    EXPECT_TRUE(testsupport::flushDirty(*card).reported);
}

TEST(CardSpriteTest, PaintPlacesTheCardAtItsPosition)
{
    ObjectRef<CardSprite> card(new CardSprite());
    ObjectRef<Image> sheet(makeSheet(14));
    card->setImage(sheet.get());
    card->setCard(3, 2);
    card->setLocation(4, 1);
    ObjectRef<lang::Rectangle> clip(new lang::Rectangle(0, 0, 5, 10));
    // With the card at x = 4 and the clip ending before x = 5, just the card's first column may
    // appear. This goes through paint, which applies position and clip; the other tests call
    // paintCard directly.
    card->setClip(clip.get());
    ObjectRef<Image> target(new Image(10, 5, 1, false));
    ObjectRef<lang::Graphics> g(target->getGraphics());
    card->paint(g.get());
    g->dispose();
    EXPECT_EQ(pixelAt(target.get(), 4, 1), cellColour(2, 3));
    // The clip ends at x = 5.
    EXPECT_EQ(pixelAt(target.get(), 5, 1), 0u);
    EXPECT_EQ(pixelAt(target.get(), 3, 1), 0u);
}

TEST(CardSpriteTest, CloneCardSharesPicturesButNotTheCard)
{
    ObjectRef<CardSprite> card(new CardSprite());
    ObjectRef<Image> sheet(makeSheet(13));
    ObjectRef<Image> strip(makeStrip(2));
    card->setImage(sheet.get());
    card->setBackStrip(strip.get(), false);
    card->setCard(2, 7);
    card->setLocation(5, 6);
    ObjectRef<CardSprite> copy(card->cloneCard(nullptr));
    EXPECT_STREQ(copy->getClassName(), "CardSprite");
    EXPECT_EQ(copy->image, sheet.get());
    EXPECT_EQ(copy->backStrip, strip.get());
    // The width depends on the strip as well as the sheet, so the copy must carry the size that
    // both produced.
    EXPECT_EQ(copy->cardWidth, card->cardWidth);
    EXPECT_EQ(copy->getX(), 5);
    // The original shows column 7. The copy starts at column 0, face down, so the caller has to
    // deal it a card with setCard.
    EXPECT_EQ(copy->column, 0);
}
