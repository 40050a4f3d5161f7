// RotateCardSprite: script parameters, when the cached rendering goes stale,
// its size at an angle, the centred bounds and pixel hit test, the fade of
// its alpha, the flip, the fly-away and cloning.
#include "sprite/RotateCardSprite.h"

#include "lang/ImageArray.h"
#include "lang/IntArray.h"
#include "lang/Synchronized.h"
#include "platform/FancyHelper.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "platform/Region.h"
#include "sprite/FancyContainer.h"
#include "support/CardFixtures.h"
#include "support/SpriteFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using lang::Image;
using lang::ObjectRef;
using testsupport::backColour;
using testsupport::cellColour;
using testsupport::flushDirty;
using testsupport::pixelAt;

namespace {

constexpr int kCardWidth = testsupport::kCardCellWidth;
constexpr int kCardHeight = testsupport::kCardCellHeight;

// The result is a bare pointer that the caller must put into an ObjectRef.
lang::IntArray* numbersOf(std::initializer_list<int> values)
{
    auto* numbers = new lang::IntArray(int(values.size()));
    std::copy(values.begin(), values.end(), numbers->data);
    return numbers;
}

// Null entries are allowed and keep their place, because setParams tells the images apart by
// position: sheet, back strip, face. The bare pointer returned is for the caller to wrap.
lang::ImageArray* imagesOf(std::initializer_list<Image*> values)
{
    auto* images = new lang::ImageArray();
    images->setLength(int(values.size()));
    int i = 0;
    for (Image* image : values)
        images->items[i++] = image;
    return images;
}

// A card of a 13-column sheet with four back designs, face up as the
// six of suit 2, centred on (50, 40), rendered once.
struct CardFixture {
    // Members are destroyed in reverse order, so the fixture lets go of the card before the strip
    // and the sheet it draws from.
    ObjectRef<Image> sheet { testsupport::makeSheet(13) };
    ObjectRef<Image> strip { testsupport::makeStrip(4) };
    ObjectRef<RotateCardSprite> card { new RotateCardSprite() };

    CardFixture()
    {
        card->setImage(sheet.get());
        card->setBackStrip(strip.get(), false);
        // The arguments are row and column. Column 0 means face down, with the row choosing the
        // back design, so face-up columns start at 1. Column 6 therefore shows the sheet's cell 5,
        // which is why the tests compare with cellColour(5, 2).
        card->setCard(2, 6);
        card->setLocation(50, 40);
        // This update renders the card, so each test starts with a valid cache. Without it the
        // tests that watch the cache go stale would have nothing to watch.
        flushDirty(*card);
    }
};

} // namespace

TEST(RotateCardSpriteTest, SetParams)
{
    struct Case {
        const char* what;
        bool withStrip;
        std::initializer_list<int> numbers;
        int cardWidth;
        int angle;
        bool tagFlag;
    };
    // The numbers are x, y, then optionally the angle and the tag flag. Only the flag's low byte
    // counts: 257 is 0x101 and sets it, 256 is 0x100 and does not. The same 13-column sheet gives
    // a card width of 3 with a strip and 2 without, so the strip changes how the sheet is divided.
    const Case cases[] = {
        { "centre only, no strip", false, { 10, 20 }, 2, 0, false },
        { "strip: 13 columns", true, { 10, 20 }, 3, 0, false },
        { "angle", true, { 10, 20, 90 }, 3, 90, false },
        { "tag flag from the low byte", true, { 10, 20, 0, 257 }, 3, 0, true },
        { "high bits alone are no flag", true, { 10, 20, 0, 256 }, 3, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectRef<Image> sheet(testsupport::makeSheet(13));
        ObjectRef<Image> strip(testsupport::makeStrip(4));
        ObjectRef<Image> face(testsupport::solidImage(3, 2, 0xFFFFFFFFu));
        ObjectRef<lang::ImageArray> images(imagesOf({ sheet.get(), c.withStrip ? strip.get() : nullptr, face.get() }));
        ObjectRef<lang::IntArray> numbers(numbersOf(c.numbers));
        ObjectRef<RotateCardSprite> card(new RotateCardSprite());
        EXPECT_TRUE(card->setParams(images.get(), numbers.get()));
        EXPECT_EQ(card->image, sheet.get());
        EXPECT_EQ(card->backStrip, c.withStrip ? strip.get() : nullptr);
        EXPECT_EQ(card->face, face.get());
        // The image list ends after the face, and a missing fourth entry leaves the sash null.
        EXPECT_EQ(card->sash, nullptr);
        EXPECT_EQ(card->cardWidth, c.cardWidth);
        EXPECT_EQ(card->getX(), 10);
        EXPECT_EQ(card->getY(), 20);
        EXPECT_EQ(card->angle, c.angle);
        EXPECT_EQ(card->tagFlag, c.tagFlag);
    }
}

TEST(RotateCardSpriteTest, DefaultsAndFlightValues)
{
    ObjectRef<RotateCardSprite> card(new RotateCardSprite());
    EXPECT_EQ(card->kind, 3);
    EXPECT_EQ(card->alpha, 128);
    EXPECT_EQ(card->tick, -1);
    EXPECT_EQ(card->flipStep, 1);
    EXPECT_TRUE(card->imageLoaded);
    // The flight values are checked as half-open ranges, not as exact numbers. A test that needs
    // two cards to fly alike has to set these four fields itself.
    EXPECT_GE(card->flyDx, 14.0);
    EXPECT_LT(card->flyDx, 22.0);
    EXPECT_GE(card->wobbleAmplitude, 5.0);
    EXPECT_LT(card->wobbleAmplitude, 10.0);
    EXPECT_GE(card->wobbleFrequency, 12.0);
    EXPECT_LT(card->wobbleFrequency, 17.0);
    EXPECT_GE(card->wobblePhase, 0.0);
    EXPECT_LT(card->wobblePhase, 3.1416);
    EXPECT_TRUE(card->instanceOf("CardSprite"));
    EXPECT_TRUE(card->instanceOf("AnimateSprite"));
}

TEST(RotateCardSpriteTest, WhatMakesTheCacheStale)
{
    struct Case {
        const char* what;
        std::function<void(RotateCardSprite&)> change;
        bool staysValid;
    };
    // Setters that store the value already held must leave the cache alone, otherwise a card at
    // rest would be rendered again for nothing. A move is harmless because the rendering does not
    // depend on the place. The "same" cases rely on the fixture's state: card (2, 6), angle 0, no
    // highlight and a shadow geometry of zeros.
    const Case cases[] = {
        { "the same card", [](RotateCardSprite& c) { c.setCard(2, 6); }, true },
        { "another card", [](RotateCardSprite& c) { c.setCard(2, 7); }, false },
        { "turned face down", [](RotateCardSprite& c) { c.setCard(1, 0); }, false },
        { "the same angle", [](RotateCardSprite& c) { c.setAngle(0); }, true },
        { "another angle", [](RotateCardSprite& c) { c.setAngle(30); }, false },
        { "highlight unchanged", [](RotateCardSprite& c) { c.setHighlighted(false); }, true },
        { "highlighted", [](RotateCardSprite& c) { c.setHighlighted(true); }, false },
        { "the same shadow", [](RotateCardSprite& c) { c.setShadowGeometry(0, 0, 0, 0); }, true },
        { "a shadow", [](RotateCardSprite& c) { c.setShadowGeometry(2, 2, 0, 0); }, false },
        { "a move", [](RotateCardSprite& c) { c.setLocation(70, 70); }, true },
        { "unloaded", [](RotateCardSprite& c) { c.unloadImage(); }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CardFixture fixture;
        // Every case gets a fresh fixture. If its cache were already stale, the cases that expect
        // a stale cache would pass without the change doing anything, so the test stops here.
        ASSERT_TRUE(fixture.card->cacheValid);
        c.change(*fixture.card);
        // The flag is read before any update, since an update could render the card again and make
        // the cache valid.
        EXPECT_EQ(fixture.card->cacheValid, c.staysValid);
    }
}

TEST(RotateCardSpriteTest, CacheSizeAndCentredBounds)
{
    struct Case {
        int angle;
        int shadow;
        int width;
        int height;
    };
    // A shadow offset of 1 makes the rendering one pixel larger each way. A quarter turn in either
    // direction swaps width and height, and 450 is 360 + 90, so it must match 90.
    const Case cases[] = {
        { 0, 0, kCardWidth, kCardHeight },
        { 0, 1, kCardWidth + 1, kCardHeight + 1 },
        { 90, 0, kCardHeight, kCardWidth },
        { -90, 0, kCardHeight, kCardWidth },
        { 180, 0, kCardWidth, kCardHeight },
        { 270, 0, kCardHeight, kCardWidth },
        { 450, 0, kCardHeight, kCardWidth }, // a full turn more changes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        CardFixture fixture;
        RotateCardSprite& card = *fixture.card;
        // The shadow is built in every case, so the cases with offset 0 also show that a shadow
        // with no offset leaves the size alone.
        card.buildShadow(false);
        card.setShadowGeometry(c.shadow, c.shadow, 0, 0);
        card.setAngle(c.angle);
        // Size and bounds follow the rendering, so the new angle and shadow show in them only
        // after this update.
        flushDirty(card);
        ASSERT_NE(card.cache, nullptr);
        EXPECT_EQ(card.cache->getWidth(), c.width);
        EXPECT_EQ(card.cache->getHeight(), c.height);
        EXPECT_EQ(card.getWidth(), c.width);
        const lang::Rectangle* bounds = card.getBounds();
        // The location is the card's centre and the halves are integer divisions. A width of 3
        // gives 50 - 3 / 2 = 49, so an odd width puts the centre column exactly on 50.
        EXPECT_EQ(bounds->x, 50 - c.width / 2);
        EXPECT_EQ(bounds->y, 40 - c.height / 2);
        EXPECT_EQ(bounds->width, c.width);
        EXPECT_EQ(bounds->height, c.height);
    }
}

TEST(RotateCardSpriteTest, QuarterTurnKeepsEveryPixel)
{
    // The whole cell has one colour, so this proves that no pixel is lost or blended at the edges
    // by the turn. It does not tell which way the card was turned.
    CardFixture fixture;
    fixture.card->setAngle(90);
    flushDirty(*fixture.card);
    Image* cache = fixture.card->cache;
    ASSERT_NE(cache, nullptr);
    for (int py = 0; py < cache->getHeight(); ++py)
        for (int px = 0; px < cache->getWidth(); ++px)
            EXPECT_EQ(pixelAt(cache, px, py), cellColour(5, 2)) << px << "," << py;
}

TEST(RotateCardSpriteTest, HitTestFollowsTheRenderedPixels)
{
    CardFixture fixture;
    RotateCardSprite& card = *fixture.card;
    // A card whose top-left pixel is transparent.
    fixture.sheet->getPixels()[2 * kCardHeight * fixture.sheet->getWidth() + 5 * kCardWidth] = 0;
    // The pixel cleared above is the first one of row 2, cell 5 in the sheet: two card heights of
    // full sheet rows down, then five card widths across.
    fixture.sheet->setTransparent(true);
    // Writing into the sheet's pixels does not mark the cache stale, and neither does setting the
    // card it already shows. Going through another card and back does, so the update below renders
    // the cleared pixel.
    card.setCard(2, 7);
    card.setCard(2, 6);
    flushDirty(card);
    card.getBounds();
    const int left = 50 - kCardWidth / 2;
    const int top = 40 - kCardHeight / 2;
    struct Case {
        int x;
        int y;
        bool hit;
    };
    // The right edge is exclusive: left + kCardWidth - 1 still hits, left + kCardWidth misses. The
    // first two cases differ only in whether the rendered pixel is transparent.
    const Case cases[] = {
        { left, top, false },
        { left + 1, top, true },
        { left + kCardWidth - 1, top + kCardHeight - 1, true },
        { left + kCardWidth, top, false },
        { left - 1, top + 1, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(card.contains(c.x, c.y), c.hit) << c.x << "," << c.y;

    // Without a rendering the whole bounds count.
    card.unloadImage();
    // The same point missed above, when its transparent pixel was known. With the cache dropped
    // only the rectangle is left to test against.
    EXPECT_TRUE(card.contains(left, top));
    EXPECT_FALSE(card.contains(left + kCardWidth, top));
}

TEST(RotateCardSpriteTest, HitTestWaitsForTheRenderLock)
{
    CardFixture fixture;
    fixture.card->getBounds();
    // The lock is held until the end of the test, so contains runs on the thread that already owns
    // it. A lock that could not be taken twice by one thread would show as a hang here, not as a
    // failed expectation.
    lang::Synchronized held(&RotateCardSprite::renderLock, true);
    // The monitor is re-entrant: the thread that holds it still tests.
    EXPECT_TRUE(fixture.card->contains(50, 40));
}

TEST(RotateCardSpriteTest, NothingToDrawKeepsTheOldCache)
{
    CardFixture fixture;
    RotateCardSprite& card = *fixture.card;
    // The old cache is remembered by address only. Checking that it is not null keeps the
    // comparison at the end from passing on two null pointers.
    Image* before = card.cache;
    ASSERT_NE(before, nullptr);
    // The pixels go without unloadImage, so the card still tries to render.
    fixture.sheet->flush();
    // Changing the card makes the cache stale, and only then does the update try to render. The
    // attempt finds no pixels, so the old image stays on the card while the flag goes on saying
    // that it is out of date.
    card.setCard(3, 4);
    flushDirty(card);
    EXPECT_EQ(card.cache, before);
    EXPECT_FALSE(card.cacheValid);
}

TEST(RotateCardSpriteTest, UnloadedCardRendersOnlyFaceDown)
{
    struct Case {
        int column;
        bool showsBack;
    };
    // One card is face down (column 0) and one face up. While unloaded neither renders, and after
    // the reload both do.
    for (const Case& c : { Case { 0, true }, Case { 4, false } }) {
        SCOPED_TRACE(c.column);
        CardFixture fixture;
        RotateCardSprite& card = *fixture.card;
        card.unloadImage();
        EXPECT_EQ(card.cache, nullptr);
        EXPECT_FALSE(card.imageLoaded);
        // For the face-down case the row 1 names the back design, which the pixel check at the end
        // compares with backColour(1).
        card.setCard(1, c.column);
        flushDirty(card);
        EXPECT_FALSE(card.cacheValid) << "nothing renders while unloaded";
        // The sheet has no name to be read again by, so unloading kept its
        // pixels: after the reload face-up cards render too.
        card.reloadImage();
        EXPECT_TRUE(card.imageLoaded);
        flushDirty(card);
        EXPECT_TRUE(card.cacheValid);
        if (c.showsBack) {
            EXPECT_EQ(pixelAt(card.cache, 0, 0), backColour(1));
        }
    }
}

TEST(RotateCardSpriteTest, AlphaFollowsTheFade)
{
    CardFixture fixture;
    RotateCardSprite& card = *fixture.card;
    // Alpha starts at 128 and has four updates to reach 0, so each takes off 128 / 4 = 32: 96, 64,
    // 32, 0. The fifth update shows that it then stays at the target.
    card.fadeTo(0, 4);
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        flushDirty(card, i);
        seen.push_back(card.alpha);
    }
    EXPECT_EQ(seen, (std::vector<int> { 96, 64, 32, 0, 0 }));

    // A colour scale sets the alpha for one frame only; no effects are made.
    card.setColorScale(40, 0, 0, 0);
    EXPECT_EQ(card.alpha, 40);
    EXPECT_EQ(card.effects, nullptr);
    flushDirty(card);
    EXPECT_EQ(card.alpha, 0);
}

TEST(RotateCardSpriteTest, PaintDrawsTheCacheCentredWithItsAlpha)
{
    CardFixture fixture;
    RotateCardSprite& card = *fixture.card;
    ObjectRef<Image> target(testsupport::solidImage(100, 80, 0xFF000000u));
    ObjectRef<lang::Graphics> g(target->getGraphics());
    card.paint(g.get());
    // The card is 3 wide and centred on 50, so its first column is 49 and column 48 must still be
    // background.
    EXPECT_EQ(pixelAt(target.get(), 49, 39), cellColour(5, 2));
    EXPECT_EQ(pixelAt(target.get(), 48, 39), 0xFF000000u);

    fixture.card->setColorScale(64, 128, 128, 128);
    ObjectRef<Image> faded(testsupport::solidImage(100, 80, 0xFF000000u));
    ObjectRef<lang::Graphics> fadedGraphics(faded->getGraphics());
    card.paint(fadedGraphics.get());
    // The black background has 0 in the low byte, so a partly transparent card must leave a value
    // strictly between 0 and the full colour. Zero would mean that nothing was drawn, the full
    // value that the alpha was ignored.
    const uint32_t red = pixelAt(faded.get(), 49, 39) & 0xFF;
    EXPECT_GT(red, 0u);
    EXPECT_LT(red, cellColour(5, 2) & 0xFF);
    // Painting must put the shared alpha scale back to 128, or whatever is drawn next through the
    // same graphics would be faded too.
    EXPECT_EQ(fadedGraphics->getFancyHelper()->alphaScale, 128);
    g->dispose();
    fadedGraphics->dispose();
}

TEST(RotateCardSpriteTest, PlainFlipTurnsTheCardUpAtStepSix)
{
    CardFixture fixture;
    RotateCardSprite& card = *fixture.card;
    card.backDesign = 1;
    // The card is now face down, but it still remembers the face (2, 6) that the fixture gave it.
    // That is the face the flip turns up.
    card.setCard(card.backDesign, 0);
    card.flipStep = 1;
    card.flipping = true;
    std::vector<int> columns;
    // Each update moves the flip on by one step, so the list covers steps 2 to 8. Steps 2 to 5
    // still show the back, and column 6 appears from step 6 on.
    for (int step = 2; step <= 8; ++step) {
        flushDirty(card);
        EXPECT_EQ(card.flipStep, step);
        columns.push_back(card.column);
    }
    EXPECT_EQ(columns, (std::vector<int> { 0, 0, 0, 0, 6, 6, 6 }));
    // Updates alone do not finish the flip: at step 8 it is still running until a paint has taken
    // place.
    EXPECT_TRUE(card.flipping);
    // The paint at step 8 ends the flip.
    ObjectRef<Image> target(new Image(100, 80, 1, false));
    ObjectRef<lang::Graphics> g(target->getGraphics());
    card.paint(g.get());
    g->dispose();
    EXPECT_FALSE(card.flipping);
}

TEST(RotateCardSpriteTest, FlipSqueezesTheCardAboutItsCentre)
{
    struct Case {
        int flipStep;
        int drawnWidth; // (int)(3 x squeeze)
    };
    // The card narrows up to the middle of the flip and widens again after it. At steps 3 and 4
    // the width of 3 times the squeeze is below 1, which truncates to 0, so nothing is drawn.
    const Case cases[] = { { 1, 2 }, { 2, 1 }, { 3, 0 }, { 4, 0 }, { 5, 1 }, { 7, 2 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flipStep);
        CardFixture fixture;
        RotateCardSprite& card = *fixture.card;
        card.flipping = true;
        // The fields are set directly and painted without an update, because an update would move
        // the flip on to the next step first.
        card.flipStep = c.flipStep;
        ObjectRef<Image> target(new Image(100, 80, 1, false));
        ObjectRef<lang::Graphics> g(target->getGraphics());
        card.paint(g.get());
        g->dispose();
        // The target starts out as all zeros, so every other value in this row belongs to the
        // card. The range of 40 to 59 leaves ample room around the centre column 50.
        int drawn = 0;
        for (int px = 40; px < 60; ++px)
            drawn += pixelAt(target.get(), px, 39) != 0;
        EXPECT_EQ(drawn, c.drawnWidth);
        // A drawn width of 2 starts at column 50 - 1 = 49 and a width of 1 at column 50. With
        // width 0 there is no first column to look at.
        if (c.drawnWidth > 0) {
            EXPECT_EQ(pixelAt(target.get(), 50 - c.drawnWidth / 2, 39), cellColour(5, 2));
        }
    }
}

TEST(RotateCardSpriteTest, FlyAway)
{
    CardFixture fixture;
    RotateCardSprite& card = *fixture.card;
    // Set before the flight starts, because the card turns over in the air and shows this design
    // whenever its back is up.
    card.backDesign = 3;
    card.startFlyAway();
    std::vector<int> flipSteps;
    std::vector<int> columns;
    int updates = 0;
    int lastY = card.getY();
    bool wobbled = false;
    while (card.flying) {
        // Stops the test if the flight never reaches its limit, which would otherwise keep the
        // loop running for ever.
        ASSERT_LT(updates, 1000);
        // The position and the limit are both taken before the update, since the checks below
        // compare the new position with the state it started from.
        const int xBefore = card.getX();
        const int limit = card.getWidth() + RotateCardSprite::kFlightEndMargin;
        flushDirty(card, updates);
        ++updates;
        // The flight advances by the truncated step and ends once past the limit.
        EXPECT_EQ(card.getX(), static_cast<int>(xBefore + card.flyDx));
        EXPECT_EQ(card.flying, !(card.getX() > limit)) << "update " << updates;
        EXPECT_FALSE(card.cacheValid) << "nothing renders during the flight";
        // The height is a wobble and may repeat between two updates, so it is enough that it
        // changed at least once during the flight.
        wobbled = wobbled || card.getY() != lastY;
        lastY = card.getY();
        // Fourteen updates are two full rounds of the seven flip steps, enough to see the card
        // turn to its back and to its face again.
        if (updates <= 14) {
            flipSteps.push_back(card.flipStep);
            columns.push_back(card.column);
        }
    }
    EXPECT_TRUE(wobbled);
    // In flight the step goes from 7 back to 1 and does not stop at 8 as in the plain flip. The
    // card turns over whenever step 6 is reached: to the back at the fifth update and to the face
    // at the twelfth.
    EXPECT_EQ(flipSteps, (std::vector<int> { 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6, 7, 1 }));
    EXPECT_EQ(columns, (std::vector<int> { 6, 6, 6, 6, 0, 0, 0, 0, 0, 0, 0, 6, 6, 6 }));
    // Which side is up at the end depends on how long the flight lasted, so the expected row is
    // derived from the column: the back design when face down, otherwise the face's row 2.
    EXPECT_EQ(card.row, card.column == 0 ? card.backDesign : 2);
    // The card keeps its last angle and place, and renders at the next update.
    EXPECT_EQ(card.angle, 4 * updates);
    EXPECT_FALSE(card.flipping);
    EXPECT_EQ(card.tick, 0);
    EXPECT_EQ(card.flipStep, 1);
    const int x = card.getX();
    flushDirty(card);
    EXPECT_TRUE(card.cacheValid);
    EXPECT_EQ(card.getX(), x);
}

TEST(RotateCardSpriteTest, CloneCard)
{
    CardFixture fixture;
    RotateCardSprite& card = *fixture.card;
    ObjectRef<Image> sash(testsupport::solidImage(3, 2, 0xFF00FF00u));
    // From here on the original gets values that differ from a new card's, such as kind 2 where
    // the default is 3 and alpha 90 where it is 128. A field the clone failed to copy would then
    // show its default.
    card.setSashImage(sash.get());
    card.setHighlighted(true);
    card.buildShadow(false);
    card.setAngle(30);
    card.kind = 2;
    card.tagFlag = true;
    card.backDesign = 2;
    card.alpha = 90;
    ObjectRef<CardSprite> copy(card.cloneCard(nullptr));
    // This has to be an ASSERT: the static_cast below is valid only if the clone really is a
    // RotateCardSprite.
    ASSERT_TRUE(copy->instanceOf("RotateCardSprite"));
    auto& rotated = static_cast<RotateCardSprite&>(*copy);
    EXPECT_EQ(rotated.angle, 30);
    EXPECT_EQ(rotated.kind, 2);
    EXPECT_TRUE(rotated.tagFlag);
    EXPECT_EQ(rotated.backDesign, 2);
    EXPECT_EQ(rotated.alpha, 90);
    EXPECT_EQ(rotated.cardWidth, card.cardWidth);
    // The images are compared by address: the clone shares the sheet, strip, shadow and sash with
    // the original and makes no copies of them.
    EXPECT_EQ(rotated.image, card.image);
    EXPECT_EQ(rotated.sheetLight, card.sheetLight);
    EXPECT_EQ(rotated.shadow, card.shadow);
    EXPECT_EQ(rotated.sash, sash.get());
    EXPECT_EQ(rotated.sashLight, card.sashLight);
    EXPECT_EQ(rotated.backStrip, card.backStrip);
    EXPECT_EQ(rotated.getX(), 50);
    EXPECT_EQ(rotated.cols, 1);
    EXPECT_EQ(rotated.rows, 1);
    // Not copied: the card, the highlight, the remembered face and the cache.
    EXPECT_EQ(rotated.column, 0);
    EXPECT_FALSE(rotated.highlighted);
    EXPECT_EQ(rotated.faceColumn, 0);
    EXPECT_EQ(rotated.cache, nullptr);
    EXPECT_FALSE(rotated.cacheValid);
}

TEST(RotateCardSpriteTest, ACardAtRestInAContainerGetsWhatAnUpdateEveryFrameGives)
{
    // One card rests in a container between the changes, its twin is
    // updated directly every frame; the two must agree frame by frame.
    using Action = std::function<void(RotateCardSprite&)>;
    // Each action is applied to both cards just before the update of its frame. The gaps give the
    // card time to come to rest, so that the next action has to wake it: the four-step fade from
    // frame 18, for example, is over well before the unload at 26.
    const std::vector<std::pair<int, Action>> actions = {
        { 3, [](RotateCardSprite& c) { c.setAngle(30); } },
        { 8, [](RotateCardSprite& c) { c.setCard(1, 0); } },
        { 12, [](RotateCardSprite& c) { c.setHighlighted(true); } },
        { 15, [](RotateCardSprite& c) { c.setShadowGeometry(4, 4, 0, 0); } },
        { 18, [](RotateCardSprite& c) {
             c.setColorScale(40, 128, 128, 128);
             c.fadeTo(128, 4);
         } },
        { 26, [](RotateCardSprite& c) { c.unloadImage(); } },
        { 28, [](RotateCardSprite& c) { c.reloadImage(); } },
        // As the game turns a card over: the fields, then the wake.
        { 31, [](RotateCardSprite& c) {
             // Plain fields tell the container nothing, so wakeOwner must follow them or a resting
             // card would not be updated. The flip is stopped again at frame 34, after three
             // updates and so at step 4, before the turn at step 6.
             c.flipping = true;
             c.flipStep = 1;
             c.wakeOwner();
         } },
        { 34, [](RotateCardSprite& c) { c.flipping = false; } },
        { 40, [](RotateCardSprite& c) { c.startFlyAway(); } },
    };
    CardFixture inContainer;
    CardFixture alone;
    for (RotateCardSprite* card : { inContainer.card.get(), alone.card.get() }) {
        // Two new cards need not have the same flight values, so both get fixed ones. At 40 pixels
        // per update the flight that starts at frame 40 has 41 updates in which to pass its limit
        // before the loop ends.
        card->flyDx = 40;
        card->wobbleAmplitude = 6;
        card->wobbleFrequency = 1;
        card->wobblePhase = 0.5;
    }
    // Declared after the fixtures, so the container is destroyed before the card it holds.
    FancyContainer container(800, 600);
    container.add(inContainer.card.get());
    RotateCardSprite& a = *inContainer.card;
    RotateCardSprite& b = *alone.card;
    for (int frame = 1; frame <= 80; ++frame) {
        for (const auto& [when, action] : actions) {
            if (when == frame) {
                action(a);
                action(b);
            }
        }
        // Both are made anew for each frame, so no dirty area is carried over from one update to
        // the next.
        lang::Rectangle dirty;
        lang::Region region;
        container.update(frame, &dirty, &region);
        // The twin gets the same frame number as the container, so anything that depends on it
        // moves in step.
        flushDirty(b, frame);
        SCOPED_TRACE(frame);
        // ASSERT ends the test at the first frame where the two differ, and the trace names that
        // frame. Later differences would mostly be consequences of the first.
        ASSERT_EQ(a.getX(), b.getX());
        ASSERT_EQ(a.getY(), b.getY());
        ASSERT_EQ(a.angle, b.angle);
        ASSERT_EQ(a.alpha, b.alpha);
        ASSERT_EQ(a.row, b.row);
        ASSERT_EQ(a.column, b.column);
        ASSERT_EQ(a.flipStep, b.flipStep);
        ASSERT_EQ(a.flying, b.flying);
        ASSERT_EQ(a.cacheValid, b.cacheValid);
        ASSERT_EQ(a.drawnVisible, b.drawnVisible);
        // The tick stands still while the card rests; a flight starts it at 0.
        if (a.flying)
            ASSERT_EQ(a.tick, b.tick);
    }
    // Confirms that the loop ran long enough to cover the end of the flight and not just its
    // start.
    EXPECT_FALSE(b.flying);
}
