// The game canvas driven through its command, frame and mouse handlers: the
// state after the data load, the mode changes, the deal of a normal and a
// sixth level, playing and drawing cards, undo, the pile chooser, the win
// count-down and the no-more-moves sequence.
#include "game/CardInfo.h"
#include "game/TavriKestruneState.h"
#include "lang/ByteArray.h"
#include "platform/Event.h"
#include "platform/Image.h"
#include "sprite/ButtonSprite.h"
#include "sprite/DialogSprite.h"
#include "sprite/NumberSprite.h"
#include "sprite/RectButtonSprite.h"
#include "sprite/RotateCardSprite.h"
#include "support/ArchiveFixture.h"
#include "support/DialogFixtures.h"
#include "support/GameCanvasFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

using testgame::CanvasRig;

namespace {

// Sound numbers as they appear in the canvas's list of played sounds.
constexpr int kSoundRefused = 21;
constexpr int kSoundPlayed = 20;
constexpr int kSoundCardMoves = 17;

// The list stores untyped objects, so it must hold CardInfo elements and the index must be below
// its count.
CardInfo* cardAt(lang::Vector& list, int index)
{
    return static_cast<CardInfo*>(list.elementAt(index));
}

// Looks at the power-up a card was dealt with, which is a separate field from the powerUp that the
// sixth-level test reads.
int countPowerUps(lang::Vector& list, int kind)
{
    int count = 0;
    for (int i = 0; i < list.count; ++i)
        count += cardAt(list, i)->dealtPowerUp == kind ? 1 : 0;
    return count;
}

// The cast is a checked one, so a null pointer or a sprite that is not a ButtonSprite also counts
// as off.
bool enabled(Sprite* sprite)
{
    auto* button = dynamic_cast<ButtonSprite*>(sprite);
    return button && button->state != ButtonSprite::kDisabled;
}

// The caller must name a NumberSprite; the cast does not check it.
int numberShown(Sprite* sprite)
{
    return static_cast<NumberSprite*>(sprite)->getValue();
}

// Plays fitting table cards, drawing from the stock when none fits, until
// `plays` cards are played; false when the level runs out first.
bool playCards(CanvasRig& rig, int plays)
{
    // The guard bounds the clicks at 200, so a click that has no effect cannot loop forever. A
    // draw uses up a round but no play.
    for (int guard = 0; guard < 200 && plays > 0; ++guard) {
        if (CardInfo* card = rig.playableTableCard()) {
            rig.clickCard(card->id);
            // The frames let the card's flight finish before the next click.
            rig.frames(20);
            plays -= 1;
        } else if (rig.state().stock.count > 0) {
            rig.clickStockTop();
            rig.frames(20);
        } else {
            return false;
        }
    }
    // The loop can also end on the guard with plays left over, which counts as a failure too.
    return plays == 0;
}

} // namespace

TEST(TavriKestruneCanvas, AfterTheLoadTheMainMenuShowsWithThePlayScreenHidden)
{
    CanvasRig rig;
    testgame::RecordingCanvas& c = rig.canvas();
    EXPECT_EQ(c.mode, TavriKestruneCanvas::kModeMainMenu);
    EXPECT_TRUE(c.dataLoaded.load());
    EXPECT_TRUE(rig.sprite("MainMenuDialog")->isVisible());
    // These belong to the play screen and stay hidden until a level starts.
    for (const char* hud : { "bottomconsole", "Score", "Stage", "ifanbutton", "imodetext", "igameshadow" })
        EXPECT_FALSE(rig.sprite(hud)->isVisible()) << hud;
    EXPECT_FALSE(enabled(rig.sprite("reshufflebtn")));
    // 13 stages of six levels.
    EXPECT_EQ(c.layoutCount, 78);
    // Every pile marker sits under its click area, which takes its size.
    for (int i = 0; i < TavriKestruneCanvas::kMarkerCount; ++i) {
        // The markers and their click areas are placed by the same pile index, so index i must
        // mean the same pile in both arrays.
        EXPECT_EQ(c.markers[i]->getX(), testgame::kMarkerX[i]);
        EXPECT_EQ(c.markers[i]->getY(), testgame::kPileRowY);
        lang::Rectangle* area = c.reserveRects[i]->getBounds();
        EXPECT_EQ(area->x, c.markers[i]->getX());
        EXPECT_EQ(area->width, c.markers[i]->getWidth());
        EXPECT_EQ(area->height, c.markers[i]->getHeight());
    }
    lang::Rectangle* stockArea = c.stockRect->getBounds();
    EXPECT_EQ(stockArea->x, testgame::kStockX);
    // The stock's click area is 20 wider than a card, unlike the pile areas, which match their
    // markers.
    EXPECT_EQ(stockArea->width, testgame::kCardWidth + 20);
    EXPECT_EQ(rig.sprite("stockpileholder")->getX(), testgame::kStockX - 41);
}

TEST(TavriKestruneCanvas, StartingLevelOneDealsTableStockAndPowerUpCards)
{
    CanvasRig rig;
    testgame::RecordingCanvas& c = rig.canvas();
    // The level starts from the map, so the map command has to come first.
    rig.command("bGoToMapMenu");
    EXPECT_EQ(c.mode, TavriKestruneCanvas::kModeMap);
    EXPECT_TRUE(rig.sprite("MenuMapDialog")->isVisible());
    rig.command("bstartgame");
    EXPECT_EQ(c.mode, TavriKestruneCanvas::kModePlay);
    // The state already holds the complete deal at this point, which is why the counts below can
    // be checked before a frame has run. The frames merely show it.
    EXPECT_TRUE(c.dealing);
    TavriKestruneState& s = rig.state();
    EXPECT_EQ(s.deckSize, 52);
    EXPECT_EQ(s.deckTier, 1);
    EXPECT_EQ(s.table.count, 18);
    EXPECT_EQ(s.stock.count, 52 - 18);
    EXPECT_EQ(c.cardSprites.length, 52);
    // Both kinds are dealt into the stock, two cards each.
    EXPECT_EQ(countPowerUps(s.stock, CardInfo::kFanAwayPowerUp), 2);
    EXPECT_EQ(countPowerUps(s.stock, CardInfo::kRevealPowerUp), 2);
    // The deal shows one table card every second frame.
    rig.frames(10);
    int shown = 0;
    // The table cards have the ids 0 to 17, in the same order in which the deal shows them. Ten
    // frames at one card per two frames show 5.
    for (int id = 0; id < 18; ++id)
        shown += static_cast<Sprite*>(c.cardSprites.get(id))->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 5);

    // Runs the remaining phases: showing the table cards, flipping the face-up ones and dealing
    // the stock. The first stock card then turns onto the waste, which leaves 52 - 18 - 1 = 33.
    rig.runDeal();
    EXPECT_FALSE(c.dealing || c.flippingDealt || c.dealingStock);
    EXPECT_TRUE(c.firstStockCardTurned);
    EXPECT_EQ(s.waste.count, 1);
    EXPECT_EQ(s.stock.count, 52 - 18 - 1);
    EXPECT_EQ(numberShown(rig.sprite("stockpilenumber")), s.stock.count);
    for (int i = 0; i < s.table.count; ++i) {
        CardInfo* card = cardAt(s.table, i);
        auto* sprite = static_cast<RotateCardSprite*>(c.cardSprites.get(card->id));
        EXPECT_TRUE(sprite->isVisible()) << card->id;
        EXPECT_EQ(sprite->getTargetX(), card->x);
        // A sprite's tag flag is the opposite of its card's faceUp.
        EXPECT_EQ(sprite->tagFlag, !card->faceUp) << card->id;
    }
    EXPECT_TRUE(rig.sprite("bottomconsole")->isVisible());
    EXPECT_EQ(numberShown(rig.sprite("Level")), 1);
    EXPECT_EQ(numberShown(rig.sprite("Stage")), 1);
}

TEST(TavriKestruneCanvas, DecksGrowWithTheLevel)
{
    struct Case {
        int level;
        int deckSize;
        int tier;
    };
    // Levels 12 and 13 lie on either side of the change from 52 to 54 cards. The tier multiplies
    // the deck: level 73 has 54 * 3 = 162 card sprites.
    const Case cases[] = { { 12, 52, 1 }, { 13, 54, 1 }, { 31, 54, 2 }, { 73, 54, 3 } };
    for (const Case& c : cases) {
        CanvasRig rig;
        // The map starts this level when the rig has no other choice, so it is set before the map
        // opens.
        rig.canvas().fallbackMapLevel = c.level;
        rig.command("bGoToMapMenu");
        rig.command("bstartgame");
        TavriKestruneState& s = rig.state();
        EXPECT_EQ(s.deckSize, c.deckSize) << c.level;
        EXPECT_EQ(s.deckTier, c.tier) << c.level;
        EXPECT_EQ(rig.canvas().cardSprites.length, c.deckSize * c.tier) << c.level;
        // A sixth level has no stock, so what the table leaves over is expected in the stock on
        // the other levels alone.
        int expectedStock = s.isSixthLevel() ? 0 : c.deckSize * c.tier - s.table.count;
        EXPECT_EQ(s.stock.count, expectedStock) << c.level;
    }
}

TEST(TavriKestruneCanvas, AClickOrAKeyDuringTheDealShowsEveryCardAndTurnsTheFirstStockCardLater)
{
    for (bool byKey : { false, true }) {
        CanvasRig rig;
        testgame::RecordingCanvas& c = rig.canvas();
        rig.command("bGoToMapMenu");
        rig.command("bstartgame");
        // Four frames leave the deal under way with most table cards still hidden, so there is
        // something to skip.
        rig.frames(4);
        if (byKey)
            rig.key(' ');
        else
            rig.click(400, 200);
        EXPECT_FALSE(c.dealing) << byKey;
        for (int id = 0; id < c.dealtTableCards; ++id)
            EXPECT_TRUE(static_cast<Sprite*>(c.cardSprites.get(id))->isVisible()) << id;
        // Skipping the deal does not turn the stock card in the same step; it follows within the
        // next nine frames.
        EXPECT_EQ(rig.state().waste.count, 0);
        rig.frames(9);
        EXPECT_EQ(rig.state().waste.count, 1) << byKey;
    }
}

TEST(TavriKestruneCanvas, UndoWithoutASnapshotChangesNothing)
{
    CanvasRig rig;
    rig.startLevel(2);
    testgame::RecordingCanvas& c = rig.canvas();
    TavriKestruneState& s = rig.state();
    // The run of 3 is a marker: an undo that wrongly went through would bring in another value.
    s.clearUndo();
    s.run = 3;
    // A button left enabled by mistake: the click finds nothing to undo.
    auto* undo = static_cast<ButtonSprite*>(rig.sprite("undobtn"));
    undo->setState(ButtonSprite::kNormal);
    // Comparing the pointer also catches an undo that put another state object in place.
    TavriKestruneState* before = c.state;
    // The deal has already left sounds in the list, and the last check needs it to hold those of
    // the click alone.
    c.played.clear();
    rig.click(undo->getX() + undo->getWidth() / 2, undo->getY() + undo->getHeight() / 2);
    EXPECT_EQ(c.state, before);
    EXPECT_EQ(s.run, 3);
    EXPECT_TRUE(c.played.empty());
}

TEST(TavriKestruneCanvas, CommandsMoveBetweenTheModes)
{
    struct Step {
        const char* command;
        int mode;
        const char* shown;
    };
    // Each command starts from the mode the one before it reached, so the order matters: giving
    // up, for instance, needs a level in play.
    const Step steps[] = {
        { "bGoToMapMenu", TavriKestruneCanvas::kModeMap, "MenuMapDialog" },
        { "bbacktomainmenu", TavriKestruneCanvas::kModeMainMenu, "MainMenuDialog" },
        { "bGoToMapMenu", TavriKestruneCanvas::kModeMap, "MenuMapDialog" },
        { "bstartgame", TavriKestruneCanvas::kModePlay, "bottomconsole" },
        { "bgiveup", TavriKestruneCanvas::kModeGameOver, "EndGameDialog" },
        { "bmainmenugameover", TavriKestruneCanvas::kModeMainMenu, "MainMenuDialog" },
    };
    CanvasRig rig;
    for (const Step& step : steps) {
        rig.command(step.command);
        rig.frames(3);
        EXPECT_EQ(rig.canvas().mode, step.mode) << step.command;
        EXPECT_TRUE(rig.sprite(step.shown)->isVisible()) << step.command;
    }
    // Back in the main menu, both the lost dialog and the play screen must be gone, not just
    // covered.
    EXPECT_FALSE(rig.sprite("EndGameDialog")->isVisible());
    EXPECT_FALSE(rig.sprite("bottomconsole")->isVisible());
}

TEST(TavriKestruneCanvas, TheLevelLostDialogOffersTheSkipAfterThreeLossesWhileFanAwaysLast)
{
    struct Case {
        int losses;
        int fanAways;
        bool skip;
        bool back;
    };
    // Going back needs a fan-away; skipping needs a fan-away and three losses. The stored losses
    // are those before this game: with 2 the skip stays off, although the level is being given up
    // a third time.
    const Case cases[] = { { 2, 1, false, true }, { 3, 1, true, true }, { 3, 0, false, false }, { 5, 2, true, true } };
    for (const Case& c : cases) {
        CanvasRig rig({ { "TavriEL2", c.losses } });
        rig.startLevel(2);
        rig.state().fanAwayCount = c.fanAways;
        // The count was changed directly, so the button has to be brought in line by hand.
        rig.canvas().updateFanButton();
        rig.command("bgiveup");
        auto* dialog = static_cast<DialogSprite*>(rig.sprite("EndGameDialog"));
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_EQ(enabled(dialog->getChild("bnextlevel")), c.skip) << c.losses << " " << c.fanAways;
        EXPECT_EQ(enabled(dialog->getChild("breturntolevel")), c.back) << c.losses << " " << c.fanAways;
        // The dialog holds the menu guard, which keeps other menu screens shut while it is open.
        EXPECT_TRUE(rig.canvas().menuGuard);
    }
}

TEST(TavriKestruneCanvas, SkippingALevelCostsAFanAwayAndCountsALoss)
{
    // Three easy losses on level 2 are what makes the skip available.
    CanvasRig rig({ { "TavriEL2", 3 } });
    rig.startLevel(2);
    // Two fan-aways, so that the price of one leaves a count that can be told from none at all.
    rig.state().fanAwayCount = 2;
    rig.command("bgiveup");
    rig.command("bnextlevel");
    rig.runDeal();
    EXPECT_EQ(rig.state().level, 3);
    EXPECT_EQ(rig.state().fanAwayCount, 1);
    // The skipped level counts as lost: 3 stored losses become 4.
    EXPECT_EQ(rig.user().getInt("TavriEL2", 0), 4);
    EXPECT_EQ(rig.canvas().mode, TavriKestruneCanvas::kModePlay);
    EXPECT_FALSE(rig.sprite("EndGameDialog")->isVisible());
}

TEST(TavriKestruneCanvas, ReturningToTheLevelArmsAFanAway)
{
    CanvasRig rig;
    rig.startLevel(2);
    testgame::RecordingCanvas& c = rig.canvas();
    rig.command("bgiveup");
    ASSERT_EQ(c.mode, TavriKestruneCanvas::kModeGameOver);
    rig.command("breturntolevel");
    EXPECT_EQ(c.mode, TavriKestruneCanvas::kModePlay);
    // The player comes back with the fan-away armed and required, and the level no longer counts
    // as over. The guard is released so the menus work again.
    EXPECT_TRUE(c.fanArmed);
    EXPECT_TRUE(c.fanRequired);
    EXPECT_FALSE(c.menuGuard);
    EXPECT_FALSE(c.levelOver);
    EXPECT_TRUE(rig.sprite("ifananimation")->isVisible());
    EXPECT_FALSE(rig.sprite("EndGameDialog")->isVisible());
    EXPECT_TRUE(rig.sprite("unwantedfanstext")->isVisible());
    // Looks again after a while, since an undo button that came back on with the following frames
    // would otherwise go unnoticed.
    rig.frames(21);
    EXPECT_FALSE(enabled(rig.sprite("undobtn")));
}

TEST(TavriKestruneCanvas, AMenuScreenOpensOnceUntilItIsClosed)
{
    CanvasRig rig;
    rig.startLevel(1);
    testgame::RecordingCanvas& c = rig.canvas();
    rig.command("binstruct");
    EXPECT_TRUE(c.menuGuard);
    EXPECT_TRUE(rig.sprite("Instructions")->isVisible());
    EXPECT_TRUE(rig.sprite("Dim")->isVisible());
    // The guard is still held by the instructions, so this command is ignored and must not be
    // remembered for later.
    rig.command("bsettings");
    EXPECT_FALSE(rig.sprite("Options")->isVisible());
    rig.command("bInstructionsClose");
    EXPECT_FALSE(c.menuGuard);
    EXPECT_FALSE(rig.sprite("Instructions")->isVisible());
    EXPECT_FALSE(rig.sprite("Dim")->isVisible());
    // The same command works once closing has released the guard.
    rig.command("bsettings");
    EXPECT_TRUE(rig.sprite("Options")->isVisible());
}

TEST(TavriKestruneCanvas, MuteTogglesSoundAndItsSetting)
{
    CanvasRig rig;
    rig.startLevel(1);
    auto* menu = static_cast<DialogSprite*>(rig.sprite("popupmenudlg"));
    Sprite* tick = menu->getChild("muteck");
    // Puts the tick into its unmuted state by hand, so that both toggles are seen to change it.
    tick->setVisible(false);
    rig.command("bmute");
    EXPECT_FALSE(rig.canvas().soundEnabled.load());
    // The setting is the reverse of the flag: 1 means muted, so soundEnabled is false.
    EXPECT_EQ(rig.user().getInt("MUTE", -1), 1);
    EXPECT_TRUE(tick->isVisible());
    rig.command("bmute");
    EXPECT_TRUE(rig.canvas().soundEnabled.load());
    EXPECT_EQ(rig.user().getInt("MUTE", -1), 0);
    EXPECT_FALSE(tick->isVisible());
}

TEST(TavriKestruneCanvas, TheHandCursorShowsOverFaceUpCardsInPlay)
{
    CanvasRig rig;
    rig.startLevel(1);
    TavriKestruneState& s = rig.state();
    CardInfo* faceUp = nullptr;
    for (int i = s.table.count - 1; i >= 0 && !faceUp; --i)
        if (cardAt(s.table, i)->faceUp)
            faceUp = cardAt(s.table, i);
    // Without a face-up card the cursor check would have nothing to point at.
    ASSERT_NE(faceUp, nullptr);
    auto* sprite = static_cast<RotateCardSprite*>(rig.canvas().cardSprites.get(faceUp->id));
    // Returns the command that the mouse move produced, or an empty string when it produced none.
    // The handler hands the sender out through a pointer, and it is released here because the
    // tests need just the text.
    auto move = [&](int x, int y) {
        auto e = testdialogs::mouseEvent(lang::Event::MOUSE_MOVE, x, y);
        lang::Object* sender = nullptr;
        lang::String command;
        bool produced = rig.canvas().mouseMoved(e.get(), &sender, command);
        lang::release(sender);
        return produced ? std::string(command.c_str()) : std::string();
    };
    EXPECT_EQ(move(sprite->x, sprite->y), "handCursor");
    // The corner at 5, 5 is empty; other tests click there to hit nothing.
    EXPECT_EQ(move(5, 5), "");
}

TEST(TavriKestruneCanvas, PlayingAFittingCardScoresByModeAndMovesItToTheWaste)
{
    struct Case {
        int playMode;
        int points;
    };
    // The first card of a run gives 20 points in play mode 0 and 25 in play mode 1.
    for (const Case& mode : { Case { 0, 20 }, Case { 1, 25 } }) {
        CanvasRig rig({ { "PlayMode", mode.playMode } });
        rig.startLevel(1);
        testgame::RecordingCanvas& c = rig.canvas();
        TavriKestruneState& s = rig.state();
        // Draws until some table card fits. It also stops on an empty stock, and the assertion
        // after it then ends the test.
        while (!rig.playableTableCard() && s.stock.count > 0) {
            rig.clickStockTop();
            rig.frames(20);
        }
        CardInfo* card = rig.playableTableCard();
        ASSERT_NE(card, nullptr);
        const int id = card->id;
        const int before = s.score;
        const int waste = s.waste.count;
        c.played.clear();
        rig.clickCard(id);
        // Score, piles and run change with the click itself, so they are checked before a frame
        // passes; just the flight and the displays take time.
        EXPECT_EQ(s.score, before + mode.points) << mode.playMode;
        EXPECT_EQ(s.waste.count, waste + 1);
        EXPECT_EQ(cardAt(s.waste, s.waste.count - 1)->id, id);
        EXPECT_EQ(s.run, 1);
        EXPECT_NE(std::find(c.played.begin(), c.played.end(), kSoundPlayed), c.played.end());
        // The card flies to the waste's landing point and the undo button
        // comes on.
        int x = 0;
        int y = 0;
        // Pile 0 is the waste, and the reserve piles are 1 to 3.
        c.pileLandingPoint(0, &x, &y);
        auto* sprite = static_cast<RotateCardSprite*>(c.cardSprites.get(id));
        EXPECT_EQ(sprite->getTargetX(), x);
        EXPECT_EQ(sprite->getTargetY(), y);
        EXPECT_TRUE(enabled(rig.sprite("undobtn")));
        rig.frames(20);
        // The score display catches up with the score.
        EXPECT_EQ(numberShown(rig.sprite("Score")), s.score);
    }
}

TEST(TavriKestruneCanvas, ACardThatDoesNotFitIsRefusedAndAClickOnNothingToo)
{
    CanvasRig rig;
    rig.startLevel(1);
    testgame::RecordingCanvas& c = rig.canvas();
    TavriKestruneState& s = rig.state();
    CardInfo* refused = nullptr;
    for (int i = 0; i < s.table.count && !refused; ++i) {
        CardInfo* card = cardAt(s.table, i);
        int aceKing = 0;
        // The card must be one that a player could otherwise pick, face up and in play, so that
        // the refusal comes from its rank. The aceKing output is required by the call but not used
        // here.
        if (card->faceUp && card->inPlay && !s.canPlayOnWaste(card->id, &aceKing))
            refused = card;
    }
    ASSERT_NE(refused, nullptr);
    const int score = s.score;
    c.played.clear();
    rig.clickCard(refused->id);
    EXPECT_EQ(s.score, score);
    EXPECT_EQ(refused->place, CardInfo::kPlaceTable);
    // Comparing the whole list also shows that nothing but the refusal sound was played.
    EXPECT_EQ(c.played, std::vector<int> { kSoundRefused });
    c.played.clear();
    rig.click(5, 5);
    EXPECT_EQ(c.played, std::vector<int> { kSoundRefused });
}

TEST(TavriKestruneCanvas, ADrawBreaksTheStreakAndTurnsTheStockTopOntoTheWaste)
{
    CanvasRig rig;
    rig.startLevel(1);
    testgame::RecordingCanvas& c = rig.canvas();
    TavriKestruneState& s = rig.state();
    // Set by hand, so the draw has a streak to break.
    s.run = 4;
    const int stock = s.stock.count;
    // The last element of the stock is its top. The id is kept because the card leaves this list
    // with the draw.
    const int top = cardAt(s.stock, stock - 1)->id;
    c.played.clear();
    rig.clickStockTop();
    EXPECT_EQ(s.run, 0);
    EXPECT_EQ(s.stock.count, stock - 1);
    EXPECT_EQ(cardAt(s.waste, s.waste.count - 1)->id, top);
    EXPECT_FALSE(rig.sprite("inarowtext")->isVisible());
    EXPECT_EQ(numberShown(rig.sprite("stockpilenumber")), stock - 1);
    EXPECT_NE(std::find(c.played.begin(), c.played.end(), kSoundCardMoves), c.played.end());
}

TEST(TavriKestruneCanvas, UndoRestoresThePlayOnceAndThenIsOff)
{
    CanvasRig rig;
    rig.startLevel(1);
    testgame::RecordingCanvas& c = rig.canvas();
    ASSERT_TRUE(playCards(rig, 1));
    // This refers to the live state, so the values are copied out before the next play changes
    // them.
    TavriKestruneState& before = rig.state();
    const int score = before.score;
    const int waste = before.waste.count;
    const int stock = before.stock.count;
    const int tableLeft = before.countTableCardsLeft();
    const int backDesign = before.backDesign;
    // Undo takes back a single action, so the values read above match only if this play needs no
    // draw before it.
    ASSERT_TRUE(playCards(rig, 1));
    rig.frames(25);
    ASSERT_TRUE(enabled(rig.sprite("undobtn")));
    auto* undo = rig.sprite("undobtn");
    rig.click(undo->getX() + 5, undo->getY() + 5);
    // Fetched again, because undo can put another state object in place. The last check confirms
    // that the canvas uses this one.
    TavriKestruneState& after = rig.state();
    EXPECT_EQ(after.score, score);
    EXPECT_EQ(after.waste.count, waste);
    EXPECT_EQ(after.stock.count, stock);
    EXPECT_EQ(after.countTableCardsLeft(), tableLeft);
    EXPECT_EQ(after.backDesign, backDesign);
    // The snapshot is used up by the undo, so a second one has nothing to go back to and the
    // button goes off.
    EXPECT_EQ(after.undoSnapshot, nullptr);
    EXPECT_EQ(numberShown(rig.sprite("Score")), score);
    EXPECT_FALSE(enabled(undo));
    rig.frames(25);
    EXPECT_FALSE(enabled(undo));
    EXPECT_EQ(c.state, &after);
}

TEST(TavriKestruneCanvas, UndoShowsTheStreakOfTheStateItRestores)
{
    // The run before the last action, and that action: a play adds one to
    // the run, a draw breaks it; undo brings back the run before it, and
    // the streak shows that run (nothing for a run of 1 or less).
    struct Case {
        int run;
        bool draw;
    };
    // A play on a run of 3 makes it 4 and a draw makes it 0; undo returns both to 3, which is
    // shown. Runs of 1 and 0 come back as well but stay hidden.
    const Case cases[] = { { 1, false }, { 3, false }, { 3, true }, { 0, true } };
    for (const Case& c : cases) {
        CanvasRig rig;
        rig.startLevel(1);
        if (!c.draw) {
            // These draws have to come before the run is set, because each draw would reset it to
            // 0.
            for (int guard = 0; guard < 60 && !rig.playableTableCard() && rig.state().stock.count > 0; ++guard) {
                rig.clickStockTop();
                rig.frames(20);
            }
            ASSERT_NE(rig.playableTableCard(), nullptr);
        }
        // Set right before the action, so that the snapshot taken for undo holds this run.
        rig.state().run = c.run;
        if (c.draw)
            rig.clickStockTop();
        else
            rig.clickCard(rig.playableTableCard()->id);
        rig.frames(25);
        Sprite* undo = rig.sprite("undobtn");
        ASSERT_TRUE(enabled(undo)) << c.run << (c.draw ? " draw" : " play");
        rig.click(undo->getX() + 5, undo->getY() + 5);
        const bool shown = c.run > 1;
        EXPECT_EQ(rig.state().run, c.run);
        EXPECT_EQ(rig.sprite("inarowtext")->isVisible(), shown) << c.run << (c.draw ? " draw" : " play");
        EXPECT_EQ(rig.sprite("inarownumbers1")->isVisible(), shown) << c.run << (c.draw ? " draw" : " play");
        // The number means nothing while the streak is hidden, so it is compared just for a
        // visible one.
        if (shown) {
            EXPECT_EQ(numberShown(rig.sprite("inarownumbers1")), c.run) << c.run << (c.draw ? " draw" : " play");
        }
    }
}

TEST(TavriKestruneCanvas, TheMainMenuOffersTheSavedGameOnlyForAPlausibleFirstChunk)
{
    struct Case {
        std::vector<unsigned char> chunk;
        bool offered;
    };
    // The two long chunks lie on either side of the upper limit: 23000 bytes are accepted and
    // 23001 are not.
    std::vector<unsigned char> tooLong(23001, 0);
    tooLong[0] = 59;
    std::vector<unsigned char> longest(23000, 0);
    longest[0] = 59;
    // At the lower end, two bytes are too few and three are enough. The first byte must be 59:
    // with 58 the same length is turned down.
    const Case cases[] = {
        { {}, false },
        { { 59, 1 }, false },
        { { 59, 1, 2 }, true },
        { { 58, 1, 2 }, false },
        { tooLong, false },
        { longest, true },
    };
    for (const Case& c : cases) {
        CanvasRig rig;
        // An empty chunk is not stored at all, so that case covers a missing entry.
        if (!c.chunk.empty()) {
            lang::ByteArray bytes;
            bytes.setLength(static_cast<int>(c.chunk.size()));
            // The buffer gets its size from setLength above, so the copy has to come after it.
            std::copy(c.chunk.begin(), c.chunk.end(), bytes.data);
            // The key ends in a backslash and the digit 0. The doubled backslash keeps the
            // compiler from reading a null character, which would cut the key short.
            rig.user().setBinary("TavriKestrune\\0", bytes);
        }
        // Going to the main menu looks at the stored chunk again; the button still shows what held
        // before it was written.
        rig.command("bbacktomainmenu");
        auto* dialog = static_cast<DialogSprite*>(rig.sprite("MainMenuDialog"));
        EXPECT_EQ(enabled(dialog->getChild("btnloadsavedgame")), c.offered) << c.chunk.size();
    }
}

TEST(TavriKestruneCanvas, SixthLevelsFillThreeReservePilesAndHaveNoStock)
{
    CanvasRig rig;
    rig.startLevel(6);
    testgame::RecordingCanvas& c = rig.canvas();
    TavriKestruneState& s = rig.state();
    EXPECT_EQ(s.stock.count, 0);
    // One card for each of the three reserve piles is kept off the table, which leaves 49.
    EXPECT_EQ(c.dealtTableCards, 52 - 3);
    for (int pile = 1; pile <= 3; ++pile) {
        ASSERT_EQ(s.pile(pile).count, 1) << pile;
        CardInfo* card = cardAt(s.pile(pile), 0);
        // The reserve cards are the last of the deck: pile 1 has id 49, pile 2 has 50 and pile 3
        // has 51. The middle one carries the fan-away.
        EXPECT_EQ(card->id, 52 - 4 + pile);
        EXPECT_EQ(card->powerUp, pile == 2 ? CardInfo::kFanAwayPowerUp : CardInfo::kNoPowerUp);
    }
    // With no stock there is no count to show, and the bonus meter is hidden as well.
    EXPECT_FALSE(rig.sprite("ibonusmeter")->isVisible());
    EXPECT_FALSE(rig.sprite("stockpilenumber")->isVisible());
    EXPECT_EQ(numberShown(rig.sprite("Level")), 6);
}

TEST(TavriKestruneCanvas, ALayoutThatAdmitsNoMoveDoesNotHangTheLevelStart)
{
    // Six layouts, the sixth without a single card: no deal of it has a move.
    testsupport::TempFolder data;
    // The folder has to exist before the layout files are written into it.
    mkdir((data.path() + "/layouts").c_str(), 0700);
    std::ifstream first(TK_SOURCE_DIR "/data/layouts/level01.dat", std::ios::binary);
    // Stream buffer iterators take the bytes as they are, whereas formatted reading would skip
    // white space and spoil the copy.
    std::string firstLayout((std::istreambuf_iterator<char>(first)), std::istreambuf_iterator<char>());
    for (int level = 1; level <= 5; ++level)
        data.write("layouts/level0" + std::to_string(level) + ".dat", firstLayout);
    // The empty layout is the sixth because a sixth level has no stock either, so neither the
    // table nor a draw can offer a move. A start that dealt again until a move appears would never
    // return.
    data.write("layouts/level06.dat", "<images> 0 0 0 0 0 bkg1 0 0 0 0 0 0 0\nstockpile\n");
    CanvasRig rig({}, data.path().c_str());
    ASSERT_EQ(rig.canvas().layoutCount, 6);
    rig.startLevel(6);
    EXPECT_EQ(rig.state().table.count, 0);
    EXPECT_FALSE(rig.canvas().dealing);
}

TEST(TavriKestruneCanvas, WithoutAutoPickACardFittingTwoPilesOpensTheChooser)
{
    // Automatic choice is switched off, so a card that fits two piles must ask the player.
    CanvasRig rig({ { "AutoPick", 0 } });
    rig.startLevel(6);
    testgame::RecordingCanvas& c = rig.canvas();
    TavriKestruneState& s = rig.state();
    CardInfo* chosen = nullptr;
    for (int i = 0; i < s.table.count && !chosen; ++i) {
        CardInfo* card = cardAt(s.table, i);
        // Ranks 3 to 11 have a neighbour on both sides without passing from king to ace, so the
        // faces set below stay plain.
        if (card->faceUp && card->inPlay && card->place == CardInfo::kPlaceTable && card->rank > 2
            && card->rank < 12)
            chosen = card;
    }
    ASSERT_NE(chosen, nullptr);
    // Pile 1 one above, pile 2 far off, pile 3 one below the chosen rank.
    TavriKestruneState::setFace(cardAt(s.pile(1), 0), chosen->rank, 54);
    // setFace counts from 0, so passing the rank itself gives the next higher card. For a chosen
    // 7, pile 1 gets an 8, pile 3 gets value 5, which is a 6, and pile 2 gets value 12, a king
    // that does not fit.
    TavriKestruneState::setFace(cardAt(s.pile(2), 0), (chosen->rank + 5) % 13, 54);
    TavriKestruneState::setFace(cardAt(s.pile(3), 0), chosen->rank - 2, 54);
    rig.clickCard(chosen->id);
    ASSERT_EQ(c.mode, TavriKestruneCanvas::kModePileChooser);
    // The buttons count from 0, so index 0 and index 2 stand for piles 1 and 3. Pile 2 does not
    // fit and must not be offered.
    EXPECT_TRUE(c.chooserButtons[0]->isVisible());
    EXPECT_FALSE(c.chooserButtons[1]->isVisible());
    EXPECT_TRUE(c.chooserButtons[2]->isVisible());
    EXPECT_EQ(c.pileChooserText->getX(), testgame::kPileTextX13);
    EXPECT_TRUE(c.fakeCard->isVisible());
    c.played.clear();
    // A click beside the buttons is refused and leaves the choice open; it neither cancels nor
    // picks a pile.
    rig.click(5, 5);
    EXPECT_EQ(c.played, std::vector<int> { kSoundRefused });
    EXPECT_EQ(c.mode, TavriKestruneCanvas::kModePileChooser);
    rig.click(c.chooserButtons[2]->getX() + 5, c.chooserButtons[2]->getY() + 5);
    EXPECT_EQ(c.mode, TavriKestruneCanvas::kModePlay);
    // The pile holds the card dealt to it with the chosen one on top.
    ASSERT_EQ(s.pile(3).count, 2);
    EXPECT_EQ(cardAt(s.pile(3), 1)->id, chosen->id);
    EXPECT_FALSE(c.pileChooserText->isVisible());
}

TEST(TavriKestruneCanvas, NoMoreMovesShowsTheSignTwiceThenGoesStraightToTheDialog)
{
    CanvasRig rig;
    rig.startLevel(1);
    testgame::RecordingCanvas& c = rig.canvas();
    for (int round = 1; round <= 3; ++round) {
        TavriKestruneState& s = rig.state();
        // An empty stock and a waste top that nothing fits: play is over.
        s.stock.removeAllElements();
        // Cards lying face down cannot be played, so together with the empty stock no move is
        // left.
        for (int i = 0; i < s.table.count; ++i)
            cardAt(s.table, i)->faceUp = 0;
        // The round before left the level over and its dialog shown, so play is put back by hand
        // for the check to find a new end.
        c.levelOver = false;
        c.mode = TavriKestruneCanvas::kModePlay;
        ASSERT_TRUE(c.checkForEndGame());
        EXPECT_TRUE(c.levelOver);
        // The result is the number of frames that passed, or -1 when the limit is reached. In the
        // third round this waits out all 120 frames, during which the dialog opens, so the second
        // count is not compared then.
        int sign = rig.framesUntil([&] { return rig.sprite("signnomoves")->isVisible(); }, 120);
        int dialog = rig.framesUntil([&] { return c.mode == TavriKestruneCanvas::kModeGameOver; }, 120);
        if (round <= 2) {
            EXPECT_EQ(sign, 25) << round;
            EXPECT_EQ(dialog, 50) << round;
        } else {
            EXPECT_EQ(sign, -1) << round;
        }
        EXPECT_TRUE(rig.sprite("EndGameDialog")->isVisible()) << round;
        // Closes the dialog, so the next round starts without it.
        rig.command("bcancel");
    }
    EXPECT_EQ(c.noMovesRuns, 3);
    // A restart begins the count afresh, so the sign would show again.
    rig.command("brestart");
    EXPECT_EQ(c.noMovesRuns, 0);
}

TEST(TavriKestruneCanvas, ClearingTheTableWinsAndTheCountDownFliesTheStockAway)
{
    CanvasRig rig;
    rig.startLevel(1);
    testgame::RecordingCanvas& c = rig.canvas();
    TavriKestruneState& s = rig.state();
    // Leave one card on the table and make it fit.
    for (int i = 0; i < s.table.count; ++i) {
        CardInfo* card = cardAt(s.table, i);
        card->inPlay = 0;
        card->place = CardInfo::kPlaceGone;
    }
    // The last table card is put back as the single one in play, so that playing it clears the
    // table.
    CardInfo* last = cardAt(s.table, s.table.count - 1);
    last->inPlay = 1;
    last->place = CardInfo::kPlaceTable;
    last->faceUp = 1;
    CardInfo* top = cardAt(s.waste, s.waste.count - 1);
    // The highest value of a suit has no neighbour above it within the suit, so the one below is
    // taken: value 25 (25 % 13 = 12) gives 24, while value 3 gives 4.
    TavriKestruneState::setFace(last, top->value % 13 == 12 ? top->value - 1 : top->value + 1, 52);
    // Cards are taken from the bottom, leaving five for the count-down to fly away.
    while (s.stock.count > 5)
        s.stock.removeElementAt(0);
    // The card was changed behind the canvas's back, so its sprite has to be updated before it can
    // be clicked.
    rig.canvas().syncCardSprite(last, false, true);
    rig.clickCard(last->id);
    rig.frames(15);
    ASSERT_EQ(c.mode, TavriKestruneCanvas::kModeLevelWon);
    EXPECT_TRUE(c.levelOver);
    EXPECT_EQ(rig.user().getInt("LastCompletedLevel", 0), 1);
    EXPECT_EQ(rig.user().getInt("TavriEW1", 0), 1);
    // Read after the win has been noticed, so the comparison below covers the count-down alone.
    const int score = s.score;
    int flown = 0;
    // Allows 12 frames for each of the five cards, which keeps the loop finite if the count-down
    // stalls. The drop in the stock is added up frame by frame.
    for (int frame = 0; frame < 12 * 5 && s.stock.count > 0; ++frame) {
        int before = s.stock.count;
        rig.frames(1);
        flown += before - s.stock.count;
    }
    EXPECT_EQ(flown, 5);
    // Five cards must bring at least 500 points, which is 100 for each card on average.
    EXPECT_GE(s.score, score + 500);
    // The frame that finds the stock empty returns to mode 1 and schedules
    // the dancers, who come on in the 20th frame counting that one.
    rig.frames(1);
    EXPECT_EQ(c.mode, TavriKestruneCanvas::kModePlay);
    EXPECT_EQ(rig.framesUntil([&] { return rig.sprite("HulaGirlWinSign")->isVisible(); }, 40), 19);
    EXPECT_NE(std::find(c.looped.begin(), c.looped.end(), 31), c.looped.end());
    // A click while the win sign shows skips to the map.
    rig.click(10, 10);
    rig.frames(2);
    EXPECT_EQ(c.mode, TavriKestruneCanvas::kModeMap);
}
