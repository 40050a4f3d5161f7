// The game canvas's bonus meter, multiplier and streak, the level display,
// pile landing points and flight times, the z order of the piles, the
// play-field shadow and background, and the two power-ups.
#include "game/CardInfo.h"
#include "game/TavriKestruneState.h"
#include "lang/Vector.h"
#include "platform/Image.h"
#include "sprite/ButtonSprite.h"
#include "sprite/NumberSprite.h"
#include "sprite/RotateCardSprite.h"
#include "support/ArchiveFixture.h"
#include "support/GameCanvasFixture.h"
#include "support/GameStateFixtures.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

using testgame::CanvasRig;
using testgame::RecordingCanvas;

namespace {

// Checks the game canvas by driving a RecordingCanvas inside a CanvasRig and reading the results
// back from the state, the sprites, the timers and the list of sounds played. The narrower tests
// set a few state or canvas fields and call one canvas method; the others start a level and go
// through clicks, commands and frames. Table-driven tests mostly build a new rig for each case, so
// no meter, streak or pile carries over. The small lookups ahead of the tests turn list entries,
// card ids and timer names into typed objects or values the tests can compare.
CardInfo* cardAt(lang::Vector& list, int index)
{
    return static_cast<CardInfo*>(list.elementAt(index));
}

// The sprite map is keyed by card id, not by a place in the table or waste list, so callers pass
// card->id. The cast is unchecked.
RotateCardSprite* spriteOf(RecordingCanvas& c, int id)
{
    return static_cast<RotateCardSprite*>(c.cardSprites.get(id));
}

// Ticks left on the timer of this name, ignoring case. The scan runs from the end of the list, so
// of two timers with the same name the one at the higher index counts. With no such timer the
// result is -1, which matches none of the expected waits.
int timerTicks(RecordingCanvas& c, const char* name)
{
    for (int i = c.timers.count - 1; i >= 0; --i) {
        auto* timer = static_cast<ScheduledCommand*>(c.timers.elementAt(i));
        if (timer->name.equalsIgnoreCase(name))
            return timer->ticks;
    }
    return -1;
}

// Scans the table from its end for a card that is in play, face up and still on the table. The
// skip count is tested last in the condition, so only cards that pass the other checks use it up:
// skip 1 returns the second match. Null when there are too few.
CardInfo* faceUpTableCard(TavriKestruneState& s, int skip = 0)
{
    for (int i = s.table.count - 1; i >= 0; --i) {
        CardInfo* card = cardAt(s.table, i);
        if (card->inPlay && card->faceUp && card->place == CardInfo::kPlaceTable && skip-- == 0)
            return card;
    }
    return nullptr;
}

} // namespace

// The gain depends on playTicks minus lastPlayTick: a gap of 10 frames earns 19, and the gain
// falls to 12 at a gap of 100.
TEST(TavriKestruneCanvasHud, APlayFillsTheMeterByTheTimeSinceThePreviousPlay)
{
    struct Case {
        int framesApart;
        int gain;
    };
    const Case cases[] = { { 10, 19 }, { 15, 18 }, { 45, 16 }, { 70, 14 }, { 100, 12 } };
    for (const Case& c : cases) {
        CanvasRig rig;
        // Level 1 is not a sixth level; on a sixth level the meter takes no gain and the test
        // would see nothing.
        rig.state().level = 1;
        rig.canvas().lastPlayTick = 1000;
        rig.canvas().playTicks = 1000 + c.framesApart;
        rig.canvas().addPlayBonus();
        EXPECT_EQ(rig.state().bonusMeter, c.gain) << c.framesApart;
        // The play stamps its own tick, so the next gap is measured from this play.
        EXPECT_EQ(rig.canvas().lastPlayTick, 1000 + c.framesApart);
    }
}

// The multiplier follows the meter after the gain: 30 + 19 = 49 is still below the first
// threshold, while 55 + 19 = 74 gives 2, 110 + 19 = 129 gives 3 and 170 + 19 = 189 gives 4. The
// play then scores ten times the multiplier, so nothing at 0 and 20 at 2.
TEST(TavriKestruneCanvasHud, ThresholdsRaiseTheMultiplierThatAddsToEveryPlay)
{
    struct Case {
        int meter;
        int multiplier;
        const char* flash;
    };
    // Each play adds 19 (the plays are 10 frames apart).
    const Case cases[] = { { 30, 0, nullptr }, { 55, 2, "bonusmultiplier2x" }, { 110, 3, "bonusmultiplier3x" },
        { 170, 4, "bonusmultiplier4x" }, { 219, 4, "bonusmultiplier4x" } };
    for (const Case& c : cases) {
        CanvasRig rig;
        rig.state().level = 1;
        rig.state().bonusMeter = c.meter;
        rig.canvas().lastPlayTick = 0;
        rig.canvas().playTicks = 10;
        rig.canvas().addPlayBonus();
        EXPECT_EQ(rig.canvas().multiplierLevel, c.multiplier) << c.meter;
        EXPECT_EQ(rig.state().score, 10 * c.multiplier) << c.meter;
        // The meter stops at its full height: 219 + 19 would be 238.
        EXPECT_EQ(rig.state().bonusMeter, std::min(c.meter + 19, testgame::kMeterHeight));
        // Only the flash of the multiplier reached may show. A null flash means none, and it is
        // tested first because a string must not be compared with a null pointer.
        for (const char* name : { "bonusmultiplier2x", "bonusmultiplier3x", "bonusmultiplier4x" })
            EXPECT_EQ(rig.sprite(name)->isVisible(), c.flash && std::string(name) == c.flash) << name;
    }
}

// The step is taken whole, without stopping at zero: 3 - 4 leaves -1. A meter already at -1 drains
// no further.
TEST(TavriKestruneCanvasHud, TheMeterDrainsOnceASecondFasterWhenFuller)
{
    struct Case {
        int meter;
        int after;
    };
    // The frame is 220 pixels: above 145 it drops 8, above 72 by 5, else 4.
    const Case cases[] = { { 150, 142 }, { 100, 95 }, { 20, 16 }, { 3, -1 }, { -1, -1 } };
    for (const Case& c : cases) {
        CanvasRig rig;
        rig.state().level = 1;
        rig.state().bonusMeter = c.meter;
        rig.canvas().decayBonusMeter();
        EXPECT_EQ(rig.state().bonusMeter, c.after) << c.meter;
    }
    // A sixth level's meter neither drains nor fills. With both calls at work, 100 would become 95
    // and then 114.
    CanvasRig sixth;
    sixth.state().level = 6;
    sixth.state().bonusMeter = 100;
    sixth.canvas().decayBonusMeter();
    sixth.canvas().addToBonusMeter(19);
    EXPECT_EQ(sixth.state().bonusMeter, 100);
}

// From the fifth play on, every fifth one has the sound run / 5 - 1: a run of 5 plays 0, 10 plays
// 1 and 80 plays 15. A run of 2 shows the streak but stays silent.
TEST(TavriKestruneCanvasHud, TheStreakShowsFromTwoAndSoundsEveryFifthPlay)
{
    struct Case {
        int run;
        bool shown;
        int sound;
    };
    const Case cases[] = { { 1, false, -1 }, { 2, true, -1 }, { 5, true, 0 }, { 10, true, 1 }, { 80, true, 15 } };
    for (const Case& c : cases) {
        CanvasRig rig;
        rig.state().level = 1;
        rig.state().run = c.run;
        // Drops sounds recorded while the rig was set up, so the comparison sees only those of
        // showStreak.
        rig.canvas().played.clear();
        rig.canvas().showStreak(true);
        EXPECT_EQ(rig.sprite("inarowtext")->isVisible(), c.shown) << c.run;
        EXPECT_EQ(rig.sprite("inarownumbers1")->isVisible(), c.shown) << c.run;
        std::vector<int> expected;
        if (c.sound >= 0)
            expected.push_back(c.sound);
        EXPECT_EQ(rig.canvas().played, expected) << c.run;
    }
}

TEST(TavriKestruneCanvasHud, TheScoreDisplayCatchesUpInShrinkingSteps)
{
    CanvasRig rig;
    rig.startLevel(1);
    auto* shown = static_cast<NumberSprite*>(rig.sprite("Score"));
    shown->setValue(0);
    rig.state().score = 1250;
    std::vector<int> steps;
    // The expected catch-up takes 3 + 85 + 20 = 108 frames; the cap of 200 ends the loop if the
    // display stalls.
    for (int frame = 0; frame < 200 && shown->getValue() < 1250; ++frame) {
        int before = shown->getValue();
        rig.frames(1);
        steps.push_back(shown->getValue() - before);
    }
    // 100 until at most 1000 behind, 10 until at most 100, then 5.
    std::vector<int> expected(3, 100);
    // Three steps of 100 leave 950 to go, 85 steps of 10 leave 100, and 20 steps of 5 close the
    // gap.
    expected.insert(expected.end(), 85, 10);
    expected.insert(expected.end(), 20, 5);
    EXPECT_EQ(steps, expected);
    // The display only counts up: with the score below the value shown, it stays where it was.
    rig.state().score = 100;
    rig.frames(3);
    EXPECT_EQ(shown->getValue(), 1250);
}

// The number shown is (level - 1) % 6 + 1, so level 7 shows 1 and level 78 shows 6, not 0. One rig
// serves all cases because each call overwrites the number.
TEST(TavriKestruneCanvasHud, TheLevelShowsItsPlaceInItsStage)
{
    struct Case {
        int level;
        int shown;
    };
    const Case cases[] = { { 1, 1 }, { 6, 6 }, { 7, 1 }, { 12, 6 }, { 13, 1 }, { 78, 6 } };
    CanvasRig rig;
    for (const Case& c : cases) {
        rig.state().level = c.level;
        rig.canvas().showLevelInStage();
        EXPECT_EQ(static_cast<NumberSprite*>(rig.sprite("Level"))->getValue(), c.shown) << c.level;
    }
}

// The shift is the card count divided by 5 up to level 66 and by 7 from level 67, rounded down: 10
// cards give 2 and 1, and 4 cards on level 1 give 0.
TEST(TavriKestruneCanvasHud, PilesGrowUpAndRightByAFifthOrASeventhOfAPixelACard)
{
    struct Case {
        int level;
        int cards;
        int shift;
    };
    const Case cases[] = { { 66, 10, 2 }, { 67, 10, 1 }, { 1, 4, 0 }, { 1, 5, 1 } };
    for (const Case& c : cases) {
        CanvasRig rig;
        TavriKestruneState& s = rig.state();
        s.level = c.level;
        // The empty pile's landing point is taken before the cards are added, so the shift below
        // is measured against it.
        int emptyX = 0;
        int emptyY = 0;
        rig.canvas().pileLandingPoint(0, &emptyX, &emptyY);
        EXPECT_EQ(emptyX, testgame::kMarkerX[0] + testgame::kCardWidth / 2 + 13);
        EXPECT_EQ(emptyY, testgame::kPileRowY + testgame::kCardWidth / 2 + 22);
        for (int i = 0; i < c.cards; ++i)
            testsupport::addCard(s.waste, i, i, CardInfo::kPlaceWaste);
        int x = 0;
        int y = 0;
        rig.canvas().pileLandingPoint(0, &x, &y);
        EXPECT_EQ(x - emptyX, c.shift) << c.level;
        EXPECT_EQ(emptyY - y, c.shift) << c.level;
    }
}

// The frames are the straight-line distance over 30, rounded down: 29 pixels give 0, and 300 by
// 400 is 500 pixels, which gives 16. The direction does not matter.
TEST(TavriKestruneCanvasHud, AFlightTakesAFrameForEveryThirtyPixels)
{
    struct Case {
        int dx;
        int dy;
        int frames;
    };
    const Case cases[] = { { 0, 0, 0 }, { 29, 0, 0 }, { 30, 0, 1 }, { -90, 0, 3 }, { 300, 400, 16 } };
    for (const Case& c : cases)
        EXPECT_EQ(TavriKestruneCanvas::moveDuration(10, 20, 10 + c.dx, 20 + c.dy), c.frames) << c.dx << "," << c.dy;
}

TEST(TavriKestruneCanvasHud, RestackingPutsEachPileAboveItsMarkerAndOnlyTopsKeepPowerUps)
{
    CanvasRig rig;
    rig.startLevel(1);
    RecordingCanvas& c = rig.canvas();
    TavriKestruneState& s = rig.state();
    for (int draws = 0; draws < 3; ++draws) {
        rig.clickStockTop();
        rig.frames(20);
    }
    ASSERT_GE(s.waste.count, 4);
    for (int i = 0; i < s.waste.count; ++i)
        cardAt(s.waste, i)->powerUp = CardInfo::kRevealPowerUp;
    c.restackPiles();
    // Read after the restack, so the offsets hold wherever the background ends up. With four waste
    // cards the first marker is at b + 2, the cards at b + 3 to b + 6 and the second marker at b +
    // 7.
    const int b = c.indexOfSprite(rig.sprite("bkg1"));
    EXPECT_EQ(c.indexOfSprite(c.markers[0]), b + 2);
    for (int i = 0; i < s.waste.count; ++i) {
        CardInfo* card = cardAt(s.waste, i);
        EXPECT_EQ(c.indexOfSprite(spriteOf(c, card->id)), b + 3 + i) << i;
        // The last card in the waste list is the top of the pile; those beneath it lose their
        // power-up in the restack.
        bool top = i == s.waste.count - 1;
        EXPECT_EQ(card->powerUp, top ? CardInfo::kRevealPowerUp : CardInfo::kNoPowerUp) << i;
    }
    EXPECT_EQ(c.indexOfSprite(c.markers[1]), b + 3 + s.waste.count);
}

TEST(TavriKestruneCanvasHud, LevelsAlternatePalmAndJungleShadowsOnTheirBackground)
{
    CanvasRig rig;
    rig.startLevel(1);
    // The shadow goes on top without its name: the roster keeps it.
    EXPECT_EQ(rig.sprite("igameshadow"), nullptr);
    // This pointer is used again after the restart, so a level start has to change the image on
    // the same sprite, not replace the sprite.
    Sprite* shadow = rig.canvas().gameShadow;
    ASSERT_NE(shadow, nullptr);
    // Over the cards, under the HUD.
    RecordingCanvas& c = rig.canvas();
    EXPECT_GT(c.indexOfSprite(shadow), c.indexOfSprite(spriteOf(c, 0)));
    EXPECT_LT(c.indexOfSprite(shadow), c.indexOfSprite(rig.sprite("bottomconsole")));
    EXPECT_TRUE(shadow->image->getName().endsWith("+gra_palmshadow"));
    EXPECT_TRUE(shadow->isVisible());
    rig.command("brestart");
    EXPECT_TRUE(shadow->image->getName().endsWith("+gra_jungleshadow"));
    EXPECT_TRUE(rig.sprite("bkg1")->isVisible());
    // The sprite keeps the name bkg1 whatever picture it holds; number 0 gives it the picture
    // bkg2.
    rig.canvas().backgroundNumber = 0;
    rig.canvas().showBackground();
    EXPECT_STREQ(rig.sprite("bkg1")->image->getName().c_str(), "+bkg2");
}

TEST(TavriKestruneCanvasHud, AFlipToTheBackWaitsWhileTheNoMovesSignShows)
{
    CanvasRig rig;
    rig.startLevel(1);
    RecordingCanvas& c = rig.canvas();
    RotateCardSprite* card = spriteOf(c, 0);
    // Cleared first, so the flag afterwards shows what the call did and not what the level start
    // left behind.
    card->flipping = false;
    rig.sprite("signnomoves")->setVisible(true);
    c.flipCardToBack(card);
    EXPECT_FALSE(card->flipping);
    rig.sprite("signnomoves")->setVisible(false);
    c.played.clear();
    c.flipCardToBack(card);
    EXPECT_TRUE(card->flipping);
    EXPECT_EQ(card->column, 0);
    EXPECT_EQ(c.played, std::vector<int> { 18 });
}

// A fanned card leaves the state at once, while its sprite lives on to fly off. The wait before
// the undo check depends on where the flight starts: of the three, the one farthest left waits
// longest, 80 ticks from x 150 against 30 from x 700.
TEST(TavriKestruneCanvasHud, FanAwaysStayArmedWhileTheyLastAndTheUndoWaitsForTheFlight)
{
    struct Flight {
        int x;
        int wait;
    };
    CanvasRig rig;
    rig.startLevel(1);
    RecordingCanvas& c = rig.canvas();
    TavriKestruneState& s = rig.state();
    s.fanAwayCount = 3;
    c.updateFanButton();
    Sprite* fan = rig.sprite("ifanbutton");
    rig.click(fan->getX() + 5, fan->getY() + 5);
    ASSERT_TRUE(c.fanArmed);
    EXPECT_TRUE(rig.sprite("ifananimation")->isVisible());
    EXPECT_TRUE(rig.sprite("unwantedfanstext")->isVisible());
    const Flight flights[] = { { 350, 60 }, { 150, 80 }, { 700, 30 } };
    for (const Flight& flight : flights) {
        // Looked up anew in each round, because the card fanned before is no longer in the state.
        CardInfo* card = faceUpTableCard(s);
        ASSERT_NE(card, nullptr);
        const int id = card->id;
        // Alone above the cards, so the click finds it.
        spriteOf(c, id)->setLocation(flight.x, 8);
        rig.click(flight.x, 8);
        EXPECT_EQ(s.findCard(id), nullptr) << flight.x;
        EXPECT_TRUE(spriteOf(c, id)->flying);
        EXPECT_EQ(timerTicks(c, "CheckUndoButton"), flight.wait) << flight.x;
        // Holds only while the undo button is disabled, so no undo is offered during the flight.
        EXPECT_FALSE(static_cast<ButtonSprite*>(rig.sprite("undobtn"))->state != ButtonSprite::kDisabled);
    }
    // The third was the last: the pointer and the hint go.
    EXPECT_EQ(s.fanAwayCount, 0);
    EXPECT_FALSE(c.fanArmed);
    EXPECT_FALSE(rig.sprite("ifananimation")->isVisible());
    EXPECT_FALSE(rig.sprite("unwantedfanstext")->isVisible());
    EXPECT_EQ(c.levelFanAwaysUsed, 3);
}

TEST(TavriKestruneCanvasHud, ARevealTurnsTheTableUpUntilTheNextDraw)
{
    CanvasRig rig;
    rig.startLevel(1);
    RecordingCanvas& c = rig.canvas();
    TavriKestruneState& s = rig.state();
    s.revealCount = 1;
    c.updateRevealButton();
    Sprite* reveal = rig.sprite("reshufflebtn");
    rig.click(reveal->getX() + 5, reveal->getY() + 5);
    ASSERT_TRUE(c.revealShown);
    EXPECT_EQ(s.revealCount, 0);
    // A reveal leaves no snapshot, so there is nothing for an undo to go back to.
    EXPECT_EQ(s.undoSnapshot, nullptr);
    // Counts the cards that are face up only because of the reveal; these have to turn down again
    // at the draw.
    int covered = 0;
    for (int i = 0; i < s.table.count; ++i) {
        CardInfo* card = cardAt(s.table, i);
        EXPECT_TRUE(card->faceUp);
        EXPECT_FALSE(spriteOf(c, card->id)->tagFlag);
        covered += c.isUncovered(-2, card->id) ? 0 : 1;
    }
    // Without a covered card the final comparison would be 0 against 0 and prove nothing.
    EXPECT_GT(covered, 0);
    rig.clickStockTop();
    EXPECT_FALSE(c.revealShown);
    int faceDown = 0;
    for (int i = 0; i < s.table.count; ++i)
        faceDown += cardAt(s.table, i)->faceUp ? 0 : 1;
    EXPECT_EQ(faceDown, covered);
}

namespace {

// A tiny picture in one colour, so its first pixel is enough to tell which picture was loaded. The
// string is built from a range, which keeps the zero bytes a PNG contains.
std::string solidPng(uint8_t red, uint8_t green, uint8_t blue)
{
    fixtures::PngFixture png;
    png.width = 2;
    png.height = 2;
    png.samples = fixtures::solidRgb(2, 2, red, green, blue);
    fixtures::Bytes bytes = fixtures::encodePng(png);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(TavriKestruneCanvasHud, LevelStartsKeepTheirPicturesAndStillShowTheRightOnes)
{
    tools::ArchiveWriter writer;
    writer.addItem("bkg1", solidPng(200, 0, 0));
    writer.addItem("bkg2", solidPng(0, 0, 200));
    // The shadow's alpha is the inverse of the mask's blue byte.
    writer.addItem("gra_palmshadow", solidPng(0, 0, 0x10));
    writer.addItem("gra_jungleshadow", solidPng(0, 0, 0xF0));
    // Declared before the rig, so the pictures are there when the level starts and the archive
    // outlives the rig.
    testsupport::ArchiveFixture archive(writer);

    CanvasRig rig;
    rig.startLevel(1);
    RecordingCanvas& c = rig.canvas();
    Sprite* background = rig.sprite("bkg1");
    lang::Image* firstPicture = background->image;
    ASSERT_NE(firstPicture, nullptr);
    ASSERT_TRUE(firstPicture->isLoaded());
    // Pixels are alpha, red, green, blue from the top byte down, and 200 is 0xC8.
    EXPECT_EQ(firstPicture->getPixels()[0], 0xFFC80000u);
    // Goes through the canvas on each call, so it sees the image the latest level start put on the
    // shadow. The palm mask's blue 0x10 gives 0xFF - 0x10 = 0xEF.
    auto shadowAlpha = [&] { return c.gameShadow->image->getPixels()[0] >> 24; };
    EXPECT_EQ(shadowAlpha(), 0xEFu);

    // The next levels of the stage show the same picture without decoding
    // it again; the two shadows keep alternating.
    const uint32_t expectedAlpha[] = { 0x0F, 0xEF, 0x0F };
    for (uint32_t alpha : expectedAlpha) {
        rig.command("brestart");
        // The same pointer shows that the image object itself was kept; an equal colour alone
        // would also fit a second decode.
        EXPECT_EQ(background->image, firstPicture);
        EXPECT_EQ(shadowAlpha(), alpha);
    }

    // Another stage's background is decoded.
    c.backgroundNumber = 2;
    c.showBackground();
    ASSERT_TRUE(background->image->isLoaded());
    EXPECT_STREQ(background->image->getName().c_str(), "+bkg2");
    EXPECT_EQ(background->image->getPixels()[0], 0xFF0000C8u);
}
