// The game canvas's card play: the click handler (tutorials, dialogs and
// buttons first, then the card sprites from the top down), playing a table
// card onto the waste or a reserve pile, drawing from the stock, the pile
// chooser, the fan-away and reveal power-ups, undo, card flights, the hover
// feedback, and the power-up allowance of a new game.
#include "game/TavriKestruneCanvas.h"

#include "engine/User.h"
#include "game/CardInfo.h"
#include "game/TavriKestruneCanvasHelpers.h"
#include "game/TavriKestruneState.h"
#include "lang/Synchronized.h"
#include "platform/Event.h"
#include "platform/Point.h"
#include "sprite/DialogSprite.h"
#include "sprite/RectButtonSprite.h"
#include "sprite/RotateCardSprite.h"
#include "sprite/ToolTipSprite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

using namespace canvashelpers;
using lang::ObjectRef;
using lang::String;
using lang::Synchronized;

namespace {

constexpr int kSoundRevealUsed = 15;
constexpr int kSoundCardMoves = 17;
constexpr int kSoundCardPlayed = 20;
constexpr int kSoundRefused = 21;
constexpr int kSoundFanAway = 22;
constexpr int kSoundLevelWonLoop = 31;
constexpr int kPixelsPerFrame = 30;
constexpr int kEasyPlayScore = 20;
constexpr int kHardPlayScore = 25;
constexpr int kLastLevel = 78;
// The fan-away pointer's rest position and its offset from the mouse.
constexpr int kPointerRestX = 7;
constexpr int kPointerRestY = 557;
constexpr int kPointerOffsetX = 20;
constexpr int kPointerOffsetY = 26;
constexpr int kPointerLastFrame = 4;
constexpr int kPointerFrameDelay = 4;
constexpr int kLiftedShadow = 15;
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kHardWarningAlpha = 400;
constexpr int kHardWarningFrames = 50;
constexpr int kTutorialDelay = 8;
// After a fan-away the undo button waits for the card to fly off: the
// further left it starts, the longer the wait.
struct UndoWait {
    // Exclusive upper limit on the x the card's sprite had when it was fanned away.
    int belowX;
    int frames;
};
// Rows must stay in rising order of belowX, because fanAwayCard takes the first one that matches.
// A card starting at x 250 fails the 200 row and takes the 300 row, a wait of 70; one at 600 or
// beyond matches no row and waits kShortestUndoWait.
constexpr UndoWait kUndoWaits[] = { { 200, 80 }, { 300, 70 }, { 400, 60 }, { 500, 50 }, { 600, 40 } };
constexpr int kShortestUndoWait = 30;

// The power-up allowance by the level chosen on the map.
struct Allowance {
    // Lowest map level the row applies to, inclusive. grantPowerUps stops at the first row whose
    // fromLevel is not above the chosen level, so a new row has to keep the falling order.
    int fromLevel;
    int easyFans;
    int easyReveals;
    int hardFans;
    int hardReveals;
};
constexpr Allowance kAllowances[] = {
    { 55, 8, 7, 12, 7 },
    { 39, 6, 5, 10, 5 },
    { 29, 4, 3, 8, 4 },
    { 10, 3, 1, 6, 3 },
    { 1, 2, 1, 3, 2 },
};

// Indexed directly by rank, with the blank at 0 keeping Ace at 1 and King at 13.
const char* const kRankNames[] = { "", "Ace", "2", "3", "4", "5", "6", "7", "8", "9", "10", "Jack", "Queen", "King" };
const char* const kSuitNames[] = { "Clubs", "Spades", "Hearts", "Diamonds" };

// The cast is unchecked, so the list must hold CardInfo objects and the index must be below its
// count. The callers here keep to that by looping up to the count or comparing with it first.
CardInfo* cardAt(lang::Vector& list, int index)
{
    return static_cast<CardInfo*>(list.elementAt(index));
}

// The joker is tested first because it has no suit name to look up. Other values outside the two
// name tables give an empty string instead of an out-of-range read. Rank 12 with suit 2 gives
// "Queen of Hearts".
String cardName(CardInfo* card)
{
    if (card->rank == CardInfo::kJokerRank)
        return String("Joker");
    if (card->rank < 1 || card->rank > 13 || card->suit < 0 || card->suit > 3)
        return String("");
    return String(kRankNames[card->rank]) + " of " + kSuitNames[card->suit];
}

} // namespace

// --- small play helpers ---

void TavriKestruneCanvas::endReveal()
{
    // applyReveal turned up covered cards too, so the uncovered flags are worked out again before
    // the table sprites are synced to them. Callers that go on to play or draw do this first, so
    // that they act on the ordinary face-up flags.
    state->updateUncovered();
    resyncTableSprites(true);
    revealShown = false;
    show(tooltip, false);
}

void TavriKestruneCanvas::takeUndoSnapshotForPlay()
{
    // Has to run before the move changes score, run, power-up counts or piles, since undo() brings
    // back whatever the snapshot holds. If no snapshot results, the undo button is switched off.
    state->takeUndoSnapshot();
    if (state->undoSnapshot)
        updateUndoButton();
    else
        enable(undoButton, false);
}

// Parks the pointer at its rest position until moveFanPointer picks it up on the next mouse move.
// Its visibility doubles as state: the press and hover code test isShown(fanPointer) to tell
// whether a fan-away is being aimed.
void TavriKestruneCanvas::armFanPointer()
{
    if (!fanPointer)
        return;
    putBelowShadow(fanPointer);
    setFrame(fanPointer, 0);
    fanPointer->setLocation(kPointerRestX, kPointerRestY);
    bringToTop(fanPointer);
    fanPointer->setVisible(true);
}

// A dialog that was not created counts as hidden, since isShown accepts null. The pop-up menu is
// not in this list because mouseMoved asks it separately whether the mouse is over it.
bool TavriKestruneCanvas::playDialogsVisible()
{
    for (Sprite* sprite : { statsDialog, modeEndDialog, tutorialDialog, savedGameDialog, optionsDialog, instructions })
        if (isShown(sprite))
            return true;
    return false;
}

// Straight-line distance at kPixelsPerFrame, cut to whole numbers. A move of 300 across and 400
// down is 500 pixels and takes 16 frames; one shorter than 30 pixels gives 0.
int TavriKestruneCanvas::moveDuration(int x1, int y1, int x2, int y2)
{
    double dx = x2 - x1;
    double dy = y2 - y1;
    return static_cast<int>(std::sqrt(dx * dx + dy * dy)) / kPixelsPerFrame;
}

// --- the click handler ---

bool TavriKestruneCanvas::mousePressed(lang::Event* e, lang::Object** target, String& command)
{
    Synchronized guard(this, true);
    requestFocus();
    if (!state)
        return false;
    // The tests below run from the most modal situation to the least, and each one that returns
    // true uses up the click. Moving one changes which layer receives a press when several are on
    // screen.
    const int x = e->x;
    const int y = e->y;
    // While the tutorial is up a click does nothing but dismiss it, so the player cannot play a
    // card by accident through the dialog.
    if (isInPlay() && isShown(tutorialDialog)) {
        playClickSound();
        for (Sprite* sprite : { tutorialDialog, tutorialText, tutorialHardText, tutorialNoStockText, tutorialButton })
            show(sprite, false);
        return true;
    }
    // After a win, clicks are swallowed here, except on the last level, where they go on to the
    // tests below.
    if (mode == kModeLevelWon && state->level != kLastLevel)
        return true;
    // Unlike the tutorial above, this one does not use up the click: it is hidden and the same
    // press still acts on whatever lies under it.
    if (isInPlay() && state->level == 1 && isShown(powerUpTutorials)) {
        show(powerUpTutorialBack, false);
        show(powerUpTutorials, false);
    }
    // An open chooser takes the press wherever it lands, with the undo button as the one
    // exception, so that the pending choice can still be taken back.
    if (mode == kModePileChooser && !isHit(undoButton, x, y))
        return pressChooser(e);
    // A click during the deal skips the rest of the animation. It is consumed, so it cannot also
    // play a card that has just landed under the mouse.
    if (dealing || flippingDealt) {
        finishDealAtOnce();
        showHud(true);
        enablePlayButtons(true);
        return true;
    }
    // Leaving the win sign swaps the winning loop for the normal music, the latter only if sound
    // is on. The map comes up through the scheduled message, not from inside this handler.
    if (isShown(winSign)) {
        schedule(1, "DelayMapMenu", kScheduleReplace, nullptr, nullptr);
        stopSound(kSoundLevelWonLoop);
        if (soundEnabled.load())
            loopClip(musicClip);
        return true;
    }
    if (isShown(noMovesSign))
        return true;
    // The base class sees the press before the play field does. If it reports a dialog as the
    // target, handling stops there, otherwise the click would also reach the cards behind that
    // dialog.
    bool result = GameCanvas2::mousePressed(e, target, command);
    if (result && *target && (*target)->instanceOf("DialogSprite"))
        return result;
    if (!isInPlay() || isShown(statsDialog) || isShown(optionsDialog) || isShown(instructions) || levelOver)
        return result;
    pressPlayField(e);
    return true;
}

bool TavriKestruneCanvas::pressChooser(lang::Event* e)
{
    for (int i = 0; i < kChooserCount; ++i) {
        if (!isHit(chooserButtons[i], e->x, e->y))
            continue;
        int pile = i + 1;
        // The pile's top is read before the move, because afterwards the chosen card is the top
        // and the covered card's power-up could no longer be found this way.
        CardInfo* top = state->getPileCard(pile, -1);
        if (pile == 2 && top && top->powerUp == CardInfo::kFanAwayPowerUp) {
            state->fanAwayCount += 1;
            schedule(7, "AddAFanAwayPowerUp", kScheduleReplace, nullptr, nullptr);
        }
        int id = chosenCardId;
        state->moveCardToPile(id, pile);
        animateCardMove(-2, pile, id, -1);
        state->updateUncovered();
        flipUncoveredCards();
        setMode(kModePlay);
        chosenCardId = -1;
        show(pileChooserText, false);
        // Back in play first: a pick that ends the level (the table cleared,
        // or no move left) must not be put back into play afterwards.
        checkForEndGame();
        return true;
    }
    // A press that misses the buttons leaves the chooser open and chosenCardId untouched, so the
    // player can try again.
    playSound(kSoundRefused);
    return true;
}

bool TavriKestruneCanvas::pressPlayField(lang::Event* e)
{
    const int x = e->x;
    const int y = e->y;
    if (isHit(undoButton, x, y)) {
        undo();
        return true;
    }
    // The counters and the button change before the cards are turned up. The snapshot is then
    // dropped, because undoing past a reveal would give the power-up back after the player has
    // seen the cards; updateUndoButton has to follow to show that.
    if (state->revealCount > 0 && isHit(revealButton, x, y)) {
        state->revealCount -= 1;
        levelRevealsUsed += 1;
        updateRevealButton();
        playSound(kSoundRevealUsed);
        applyReveal();
        state->clearUndo();
        updateUndoButton();
        return true;
    }
    // Arming costs nothing yet: the count goes down in fanAwayCard, once a card is picked. The
    // count tested here is the one displayed on the number sprite.
    if (!isShown(fanPointer) && fanCountNumber && fanCountNumber->getValue() > 0 && isHit(fanButton, x, y)) {
        fanArmed = true;
        if (state->level == 1 || state->level == 2)
            show(getSprite("unwantedfanstext"), true);
        armFanPointer();
        return true;
    }
    // A second press on the fan button puts the pointer away with no power-up spent. containsPoint
    // is used instead of isHit because it does not depend on the button being enabled.
    if (isShown(fanPointer) && containsPoint(fanButton, x, y)) {
        fanArmed = false;
        fanRequired = false;
        show(fanPointer, false);
        show(getSprite("unwantedfanstext"), false);
        return true;
    }
    // This branch is for an exhausted stock. While cards remain, a press on the pile goes on to
    // hitTestCards, where the stock card's own sprite starts the draw.
    if (isHit(stockHolder, x, y) && state->stock.count == 0) {
        enable(stockHolder, false);
        checkForEndGame();
        updateShadow();
        return true;
    }
    hitTestCards(x, y);
    return true;
}

void TavriKestruneCanvas::hitTestCards(int x, int y)
{
    if (isShown(savedGameDialog)) {
        playSound(kSoundRefused);
        return;
    }
    // When a fan-away is still owed after the game-over mode and the pointer is not out, card
    // clicks are dropped without the refusal sound.
    if (fanRequired && previousMode == kModeGameOver && !isShown(fanPointer))
        return;
    if (dealing || flippingDealt || dealingStock)
        return;
    // Sprite ids equal card ids, and a higher id lies above a lower one on the table, so counting
    // down finds the topmost card first.
    for (int id = cardSpriteCount() - 1; id >= 0; --id) {
        RotateCardSprite* sprite = cardSprite(id);
        if (!sprite || !sprite->isVisible() || !containsPoint(sprite, x, y))
            continue;
        CardInfo* card = state->findCard(id);
        if (!card)
            continue;
        if (card->place == CardInfo::kPlaceStock) {
            drawFromStockPile();
            return;
        }
        // The comparison covers the waste and every place numbered after it, so the order of the
        // place constants matters. Such a card is not playable; the search goes on below it, and a
        // table card under the same point can still take the click.
        if (card->place >= CardInfo::kPlaceWaste) {
            // Ending the reveal may leave no move: the end check says so.
            if (revealShown) {
                endReveal();
                checkForEndGame();
            }
            if (isShown(fanPointer)) {
                playSound(kSoundRefused);
                return;
            }
            continue;
        }
        // Face-down cards and cards out of play let the click through to whatever lies under them.
        if (card->place != CardInfo::kPlaceTable || !card->faceUp || !card->inPlay)
            continue;
        // During a reveal faceUp no longer shows that a card is free, since covered cards are
        // turned up as well. The geometry test decides instead, and the reveal ends before the
        // play so that the normal flags are back in force.
        if (revealShown) {
            if (!isUncovered(-2, id))
                continue;
            endReveal();
        }
        playTableCard(id);
        return;
    }
    playSound(kSoundRefused);
}

// --- playing a table card ---

void TavriKestruneCanvas::playTableCard(int id)
{
    const bool sixth = state->isSixthLevel();
    int aceKing = 0;
    // One test for both layouts: sixth levels match the card against the reserve piles, the others
    // against the waste. aceKing is an output that reports an ace and king case to the hard-mode
    // warning.
    auto fits = [&] { return sixth ? state->canPlayOnPiles(id, &aceKing) : state->canPlayOnWaste(id, &aceKing); };
    // A snapshot is taken here only for a card that fits, so a refused click keeps the earlier
    // undo. A fan-away needs no fit and takes its own snapshot in fanAwayCard.
    if (fits())
        takeUndoSnapshotForPlay();
    if (fanArmed && isShown(fanPointer)) {
        fanAwayCard(id);
        return;
    }
    aceKing = 0;
    bool fit = fits();
    // The warning is raised before the fit is acted on, so it also accompanies a refused card. It
    // is set bright and then fades to 0 over kHardWarningFrames.
    if (aceKing == 1 && state->hardMode == 1 && modeTextHard) {
        modeTextHard->setColorScale(kHardWarningAlpha, 128, 128, 128);
        fadeTo(modeTextHard, 0, kHardWarningFrames);
        modeTextHard->setVisible(true);
    }
    if (!fit) {
        playSound(kSoundRefused);
        return;
    }
    playSound(kSoundCardPlayed);
    state->score += state->hardMode != 0 ? kHardPlayScore : kEasyPlayScore;
    if (!sixth) {
        state->run += 1;
        showStreak(true);
        bestRun = std::max(bestRun, state->run);
        // The waste top is still the card about to be covered, and covering it is what earns its
        // power-up. Reading it after moveCardToPile would look at the played card instead. The
        // count rises at once; the scheduled message follows later.
        CardInfo* top = state->getPileCard(TavriKestruneState::kWasteList, -1);
        if (top && top->powerUp == CardInfo::kRevealPowerUp) {
            awardPending = true;
            state->revealCount += 1;
            schedule(15, "AddAReveal", kScheduleReplace, nullptr, nullptr);
        } else if (top && top->powerUp == CardInfo::kFanAwayPowerUp) {
            awardPending = true;
            state->fanAwayCount += 1;
            schedule(15, "AddAFanAwayPowerUp", kScheduleReplace, nullptr, nullptr);
        }
    }
    addPlayBonus();
    if (!sixth) {
        // The order matters: the record moves first because animateCardMove syncs the pile's new
        // top, then the uncovered flags are recomputed without this card, and flipUncoveredCards
        // turns up what those flags have freed.
        state->moveCardToPile(id, TavriKestruneState::kWasteList);
        animateCardMove(-2, TavriKestruneState::kWasteList, id, -1);
        state->updateUncovered();
        flipUncoveredCards();
        schedule(15, "CheckForEndGame", kScheduleReplace, nullptr, nullptr);
        return;
    }
    // Without a user, or without the setting, the pile is picked automatically. With it off, a
    // single fitting pile is used directly and the end check runs at once; with two or more
    // fitting, the chooser opens.
    int autoPick = user ? user->getInt("AutoPick", 1) : 1;
    if (autoPick != 0) {
        placeOnReservePile(id, state->choosePile(true), false);
    } else if (state->countFittingPiles() == 1) {
        placeOnReservePile(id, state->choosePile(false), true);
    } else {
        // The card stays on the table for now, though its score has been counted. pressChooser
        // reads chosenCardId to finish the move, and undo() can cancel it.
        chosenCardId = id;
        setMode(kModePileChooser);
    }
}

void TavriKestruneCanvas::placeOnReservePile(int id, int pile, bool checkNow)
{
    // Looked up before the move for the same reason as on the waste: the card being covered earns
    // the award, not the one placed on it.
    CardInfo* top = state->getPileCard(pile, -1);
    bool fanTop = top && top->powerUp == CardInfo::kFanAwayPowerUp;
    state->moveCardToPile(id, pile);
    animateCardMove(-2, pile, id, -1);
    state->updateUncovered();
    flipUncoveredCards();
    if (checkNow)
        checkForEndGame();
    else
        schedule(15, "CheckForEndGame", kScheduleReplace, nullptr, nullptr);
    if (fanTop) {
        state->fanAwayCount += 1;
        schedule(15, "AddAFanAwayPowerUp", kScheduleReplace, nullptr, nullptr);
    }
}

void TavriKestruneCanvas::fanAwayCard(int id)
{
    playSound(kSoundFanAway);
    // Taken before the counters drop, so that undo hands the fan-away back together with the card.
    takeUndoSnapshotForPlay();
    state->fanAwayCount -= 1;
    levelFanAwaysUsed += 1;
    enable(fanButton, state->fanAwayCount > 0);
    updateFanButton();
    Sprite* hint = getSprite("unwantedfanstext");
    // With fan-aways and table cards left the pointer is armed again straight away, so 3 fans
    // become 2 and the next click removes another card. Otherwise the fan state is fully cleared.
    bool remain = state->fanAwayCount > 0 && state->table.count > 0;
    if (remain) {
        show(hint, state->level == 1 || state->level == 2);
        armFanPointer();
    } else {
        fanArmed = false;
        fanRequired = false;
        show(hint, false);
        show(fanPointer, false);
    }
    // Marking the record gone has to precede updateUncovered below, or the removed card would
    // still count as covering the cards under it.
    if (CardInfo* card = state->findCard(id)) {
        card->place = CardInfo::kPlaceGone;
        card->inPlay = 0;
    }
    RotateCardSprite* sprite = cardSprite(id);
    // Read before startFlyAway sets the sprite moving, because the undo wait depends on where the
    // flight began.
    int startX = sprite ? sprite->x : 0;
    if (sprite) {
        addSprite(nullptr, sprite, -1);
        sprite->setShadowGeometry(kLiftedShadow, kLiftedShadow, 0, 0);
        sprite->backDesign = state->backDesign;
        sprite->flipStep = 1;
        sprite->flipping = true;
        sprite->startFlyAway();
    }
    state->updateUncovered();
    flipUncoveredCards();
    // While more fan-aways are available, the end of the game is checked only when at most one
    // table card is left; otherwise it is checked right away.
    if (remain) {
        fanRequired = true;
        if (state->countTableCardsLeft() <= 1)
            checkForEndGame();
    } else {
        checkForEndGame();
    }
    if (state->undoSnapshot) {
        updateUndoButton();
        enable(undoButton, false);
        int wait = kShortestUndoWait;
        for (const UndoWait& step : kUndoWaits) {
            if (startX < step.belowX) {
                wait = step.frames;
                break;
            }
        }
        schedule(wait, "CheckUndoButton", kScheduleReplace, nullptr, nullptr);
    }
}

// --- the stock ---

void TavriKestruneCanvas::scheduleDrawTutorial(CardInfo* top)
{
    if (state->level != 1 || !top)
        return;
    if (top->powerUp == CardInfo::kFanAwayPowerUp)
        schedule(kTutorialDelay, "DelayFanPowerUpTutorial", 0, nullptr, nullptr);
    else if (top->powerUp == CardInfo::kRevealPowerUp)
        schedule(kTutorialDelay, "DelayRevealPowerUpTutorial", 0, nullptr, nullptr);
}

void TavriKestruneCanvas::drawFromStockPile()
{
    // The reveal is closed before the snapshot, so an undone draw does not return to a table with
    // covered cards face up.
    if (revealShown)
        endReveal();
    takeUndoSnapshotForPlay();
    // The streak is recorded before run is set to 0 below; in the other order a record streak
    // ended by a draw would be lost.
    saveLongestRun();
    showStreak(false);
    if (state->stock.count > 0) {
        state->run = 0;
        playSound(kSoundCardMoves);
        if (state->drawFromStock()) {
            CardInfo* top = state->getPileCard(TavriKestruneState::kWasteList, -1);
            syncCardSprite(top, false, true);
            if (isInPlay())
                scheduleDrawTutorial(top);
            animateCardMove(-1, TavriKestruneState::kWasteList, top->id, -1);
            syncCardFromSprite(top, cardSprite(top->id), -1);
            setNumber(stockNumber, state->stock.count);
        }
    }
    // Runs both when this draw took the last card and when the stock was already empty.
    if (state->stock.count == 0)
        checkForEndGame();
    updateReserveButtons();
    updateShadow();
}

void TavriKestruneCanvas::turnOverTopStockCard()
{
    const int wasteList = TavriKestruneState::kWasteList;
    // A loaded game already has its waste, so no card is drawn and the existing top is only shown
    // again. The flag is spent here, which makes the next call draw normally.
    if (loadingSavedGame) {
        if (!state->isSixthLevel()) {
            for (int i = 0; i < state->stock.count; ++i) {
                CardInfo* top = state->getPileCard(wasteList, -1);
                if (!top)
                    continue;
                syncCardSprite(top, false, true);
                if (isInPlay())
                    scheduleDrawTutorial(top);
                animateCardMove(-1, wasteList, top->id, -1);
                syncCardFromSprite(top, cardSprite(top->id), -1);
            }
        }
        loadingSavedGame = false;
        return;
    }
    if (state->stock.count == 0)
        return;
    playSound(kSoundCardMoves);
    if (state->drawFromStock()) {
        CardInfo* top = state->getPileCard(wasteList, -1);
        syncCardSprite(top, false, true);
        scheduleDrawTutorial(top);
        animateCardMove(-1, wasteList, top->id, -1);
        syncCardFromSprite(top, cardSprite(top->id), -1);
        setNumber(stockNumber, state->stock.count);
    }
    updateReserveButtons();
}

// --- undo ---

void TavriKestruneCanvas::undo()
{
    // Without a snapshot there is nothing to undo: no streak change, no
    // sound, the chooser left as it is.
    if (!state->undoSnapshot)
        return;
    enable(undoButton, false);
    // The chooser may be open with a card pending. It is closed and the earlier mode restored
    // before the state is swapped, so the buttons do not outlast the choice they belong to.
    if (state->isSixthLevel() && isShown(fakeCard)) {
        show(fakeCard, false);
        for (Sprite* button : chooserButtons)
            show(button, false);
        show(pileChooserText, false);
        mode = previousMode;
    }
    playClickSound();
    // The old state holds the snapshot, so a reference is taken before that state is released; in
    // the reverse order the snapshot could be destroyed along with it. The current card back is
    // carried over, so undo does not revert that choice.
    TavriKestruneState* snapshot = state->undoSnapshot;
    snapshot->addRef();
    int backDesign = state->backDesign;
    // The snapshot does not copy the stage; it stays the level's.
    int stage = state->stage;
    state->release();
    state = snapshot;
    state->backDesign = backDesign;
    state->stage = stage;
    state->layoutManager = &layoutManager;
    // The sprites are refreshed from the restored records first. Clearing the undo afterwards
    // makes this a single step: a second press finds no snapshot and returns at the top.
    refreshAfterUndo();
    state->clearUndo();
    // The streak shows the run the restored state holds: the run before the
    // play taken back, or before the draw that broke it. A run of 1 or less
    // shows nothing, so a streak that the undone play had made is hidden.
    showStreak(state->run > 1);
    updateShadow();
    enablePlayButtons(true);
    setNumber(scoreNumber, state->score);
    show(scoreNumber, true);
    setNumber(stockNumber, state->stock.count);
    schedule(3, "showCardSpritesInStockPile", 0, nullptr, nullptr);
}

// --- card flights and sprite refreshes ---

void TavriKestruneCanvas::animateCardMove(int kind, int pile, int id, int index)
{
    // kind names the route: -1 is stock to pile, 0 is back to the stock, -2 is table to pile. Only
    // the stock route uses index. For -2 the card's record must already be on the pile, because
    // the pile's top is synced here. Other combinations do nothing.
    RotateCardSprite* sprite = cardSprite(id);
    if (!sprite)
        return;
    int x = 0;
    int y = 0;
    const bool toPile = pile >= TavriKestruneState::kWasteList && pile <= TavriKestruneState::kPileCount;
    if (kind == -1 && toPile) {
        playSound(kSoundCardMoves);
        pileLandingPoint(pile, &x, &y);
        sprite->moveTo(x, y, moveDuration(sprite->x, sprite->y, x, y));
        putBelowShadow(sprite);
        flipCardToBack(sprite);
        schedule(5, "ReorderReservePileToLowestZOrder", kScheduleReplace, nullptr, nullptr);
    } else if (kind == 0 && pile == TavriKestruneState::kStockList) {
        playSound(kSoundCardMoves);
        stockLandingPoint(&x, &y, index);
        sprite->moveTo(x, y, moveDuration(sprite->x, sprite->y, x, y));
        sprite->setCard(state->backDesign, 0);
        putBelowShadow(sprite);
    } else if (kind == -2 && toPile) {
        sprite->setShadowGeometry(kLiftedShadow, kLiftedShadow, 0, 0);
        ObjectRef<String> message(new String("CardArrivedOnPile"));
        sprite->setListener(this, message.get());
        pileLandingPoint(pile, &x, &y);
        sprite->moveTo(x, y, moveDuration(sprite->x, sprite->y, x, y));
        putBelowShadow(sprite);
        sprite->setAngle(0);
        CardInfo* top = state->getPileCard(pile, -1);
        syncCardSprite(top, false, true);
        syncCardFromSprite(top, sprite, indexOfSprite(sprite));
    }
}

bool TavriKestruneCanvas::isUncovered(int pileOrMode, int id)
{
    // Any first argument but -2 is a list number, and the answer is merely whether that list has
    // cards. With -2 the table card's sprite is compared geometrically with those above it.
    if (pileOrMode != -2)
        return state->getListCount(pileOrMode) > 0;
    RotateCardSprite* sprite = cardSprite(id);
    if (!sprite || sprite->x > kScreenWidth || sprite->y > kScreenHeight)
        return false;
    // Two cards whose centres are further apart than two half diagonals on either axis cannot
    // touch, at whatever angle. This spares the corner test for distant pairs.
    const double reach = 2 * layoutManager.halfDiagonal;
    // Only later ids can cover a card, so with 20 table cards dealt, card 5 is compared with 6 to
    // 19. Hidden sprites and those still in flight do not count.
    for (int above = id + 1; above < dealtTableCards; ++above) {
        RotateCardSprite* other = cardSprite(above);
        if (!other || !other->isVisible() || other->getMoveSteps() > 0)
            continue;
        // A card played off the table (its sprite now on the waste or a
        // pile, which may reach over a table card near it) covers nothing
        // on the table.
        CardInfo* record = above < state->table.count ? cardAt(state->table, above) : nullptr;
        // A table record normally sits at the index equal to its id; the search is the fallback
        // when it does not.
        if (!record || record->id != above)
            record = state->findTableOrStockCard(above);
        if (!record || !record->inPlay || record->place != CardInfo::kPlaceTable)
            continue;
        int dx = std::abs(other->x - sprite->x);
        int dy = std::abs(other->y - sprite->y);
        if (dx > reach || dy > reach)
            continue;
        // Two upright cards need only a box test. The comparisons are strict, so cards that merely
        // share an edge, with dx equal to cardWidth, do not cover each other.
        if (sprite->angle == 0 && other->angle == 0) {
            if (dx < cardWidth && dy < cardHeight)
                return false;
            continue;
        }
        lang::Point a[4];
        lang::Point b[4];
        layoutManager.layoutCorners(sprite->angle, sprite->x, sprite->y, &a[0], &a[1], &a[2], &a[3]);
        layoutManager.layoutCorners(other->angle, other->x, other->y, &b[0], &b[1], &b[2], &b[3]);
        if (LayoutManager::cornersCross(&a[0], &a[1], &a[2], &a[3], &b[0], &b[1], &b[2], &b[3]))
            return false;
    }
    return true;
}

void TavriKestruneCanvas::applyReveal()
{
    state->revealAll();
    for (int i = 0; i < state->table.count; ++i) {
        CardInfo* card = cardAt(state->table, i);
        if (!card->inPlay || card->place != CardInfo::kPlaceTable)
            continue;
        // A set tagFlag marks a sprite still showing its back. Clearing it makes the hover code
        // treat the card as turned up and keeps flipUncoveredCards from turning it again.
        if (RotateCardSprite* sprite = cardSprite(card->id))
            sprite->tagFlag = false;
        syncCardSprite(card, true, true);
    }
    revealShown = true;
}

void TavriKestruneCanvas::flipUncoveredCards()
{
    for (int i = 0; i < state->table.count; ++i) {
        CardInfo* card = cardAt(state->table, i);
        RotateCardSprite* sprite = cardSprite(card->id);
        // Picks cards whose record is face up while the sprite still shows its back. Clearing
        // tagFlag makes each turn happen once, so calling this after every move is harmless;
        // updateUncovered must have run before it.
        if (!sprite || !card->inPlay || card->place != CardInfo::kPlaceTable || !card->faceUp || !sprite->tagFlag)
            continue;
        sprite->tagFlag = false;
        syncCardSprite(card, true, true);
        sprite->setShadowGeometry(1, 1, 0, 0);
    }
}

void TavriKestruneCanvas::resyncPileTops()
{
    if (!state->isSixthLevel()) {
        syncCardSprite(state->getPileCard(TavriKestruneState::kWasteList, -1), false, true);
        return;
    }
    for (int pile = 1; pile <= TavriKestruneState::kPileCount; ++pile)
        syncCardSprite(state->getPileCard(pile, -1), false, true);
}

void TavriKestruneCanvas::restackStockPile()
{
    // Rebuilds the pile from the bottom: each sprite goes directly above the previous one,
    // starting from the holder, or from the background if there is no holder.
    placeDirectlyAbove(stockHolder, background);
    Sprite* below = stockHolder ? stockHolder : background;
    for (int i = 0; i < state->stock.count; ++i) {
        CardInfo* card = cardAt(state->stock, i);
        RotateCardSprite* sprite = cardSprite(card->id);
        if (!sprite)
            continue;
        sprite->setLocation(card->x, card->y);
        sprite->tagFlag = true;
        sprite->setCard(state->backDesign, 0);
        int z = below ? indexOfSprite(below) : -1;
        if (z >= 0) {
            int current = indexOfSprite(sprite);
            // Re-inserting a sprite from below the anchor shifts the anchor down by one, so the
            // index differs by side. With the anchor at 10, a sprite at 15 goes to 11, while one
            // at 4 goes to 10 because the anchor has dropped to 9.
            if (current < 0 || current > z)
                z += 1;
        }
        addSprite(nullptr, sprite, z);
        card->slot = indexOfSprite(sprite);
        sprite->setVisible(true);
        below = sprite;
    }
}

void TavriKestruneCanvas::refreshAfterUndo()
{
    resyncTableSprites(false);
    restackStockPile();
    resyncPileTops();
}

bool TavriKestruneCanvas::checkLevelCleared()
{
    // The flag is rebuilt on each call and the fan pointer is hidden even when cards remain. Only
    // a cleared table goes on to record the streak and count the win.
    levelCleared = false;
    show(fanPointer, false);
    if (state->countTableCardsLeft() == 0) {
        enablePlayButtons(false);
        levelCleared = true;
    }
    if (!levelCleared)
        return false;
    fanRequired = false;
    saveLongestRun();
    countResult(kResultWin);
    return true;
}

void TavriKestruneCanvas::grantPowerUps()
{
    // The allowance replaces the current counts instead of adding to them. Level 45 is below 55
    // but not below 39, so it gets 6 fans and 5 reveals in easy mode, 10 and 5 in hard mode.
    // Without a user the easy columns apply.
    int level = mapSelectedLevel();
    bool hard = user && user->getInt("PlayMode", 0) != 0;
    // Rows run from the highest level down; levels below 1 take the last.
    const Allowance* row = &kAllowances[std::size(kAllowances) - 1];
    for (const Allowance& candidate : kAllowances) {
        if (level >= candidate.fromLevel) {
            row = &candidate;
            break;
        }
    }
    state->fanAwayCount = hard ? row->hardFans : row->easyFans;
    state->revealCount = hard ? row->hardReveals : row->easyReveals;
    if (isInPlay() || mode == kModeMap) {
        updateFanButton();
        updateRevealButton();
    }
}

// --- hover and keys ---

void TavriKestruneCanvas::moveFanPointer(int x, int y)
{
    auto* pointer = asAnimate(fanPointer);
    if (!pointer)
        return;
    // The offset places the sprite so that the mouse lies inside it: a mouse at 100, 100 puts it
    // at 80, 74.
    pointer->setLocation(x - kPointerOffsetX, y - kPointerOffsetY);
    bool overCard = false;
    for (int id = 0; id < cardSpriteCount() && !overCard; ++id) {
        RotateCardSprite* sprite = cardSprite(id);
        CardInfo* card = state->tableCardAt(id);
        overCard = sprite && !sprite->tagFlag && card && card->place == CardInfo::kPlaceTable && card->inPlay
            && containsPoint(sprite, x, y);
    }
    if (overCard) {
        // Started only from standstill; without this test each mouse move over a card would
        // restart the animation at its first frame.
        if (pointer->step == 0) {
            pointer->setFrameRange(0, kPointerLastFrame);
            pointer->setFrameDelay(kPointerFrameDelay, 0);
            pointer->setPingPong(true);
            pointer->setAnimation(1, true);
        }
        return;
    }
    pointer->setFrameRange(0, 0);
    pointer->setFrameDelay(1, 0);
    pointer->setAnimation(0, true);
    pointer->setFrame(0);
}

void TavriKestruneCanvas::updateTooltip(int x, int y)
{
    if (!tooltip)
        return;
    // The topmost visible sprite under the mouse decides, and one that is not on the table gives
    // an empty text. Each miss hides the tooltip, so it ends hidden when no sprite is under the
    // mouse.
    for (int id = cardSpriteCount() - 1; id >= 0; --id) {
        RotateCardSprite* sprite = cardSprite(id);
        if (!sprite || !sprite->isVisible() || !containsPoint(sprite, x, y)) {
            tooltip->setVisible(false);
            continue;
        }
        CardInfo* card = state->findCard(id);
        tooltip->setText(card && card->place == CardInfo::kPlaceTable ? cardName(card).c_str() : "");
        tooltip->setLocation(x, y);
        bringToTop(tooltip);
        tooltip->setVisible(true);
        return;
    }
}

bool TavriKestruneCanvas::mouseMoved(lang::Event* e, lang::Object** target, String& command)
{
    Synchronized guard(this, true);
    if (!state)
        return GameCanvas2::mouseMoved(e, target, command);
    const int x = e->x;
    const int y = e->y;
    if (isInPlay() && isShown(fanPointer))
        moveFanPointer(x, y);
    bool overMenu = false;
    // The menu gets the move even outside play, and its answer holds back the tooltip and the hand
    // cursor for cards behind it.
    if (auto* menu = dynamic_cast<DialogSprite*>(popUpMenu))
        overMenu = menu->mouseMove(e);
    bool dialogsUp = playDialogsVisible();
    if (isInPlay() && revealShown && !overMenu && !dialogsUp)
        updateTooltip(x, y);
    if (isInPlay() && !overMenu && !dialogsUp) {
        for (int id = cardSpriteCount() - 1; id >= 0; --id) {
            RotateCardSprite* sprite = cardSprite(id);
            if (!sprite || !sprite->isVisible() || sprite->tagFlag || !containsPoint(sprite, x, y))
                continue;
            // Waste and pile cards are not looked up here, so they do not bring up the hand.
            // Returning true with the command set skips the base class's own handling of the move.
            CardInfo* card = state->findTableOrStockCard(id);
            if (card && card->inPlay) {
                command = "handCursor";
                return true;
            }
        }
    }
    return GameCanvas2::mouseMoved(e, target, command);
}

bool TavriKestruneCanvas::keyPressed(lang::Event* e, lang::Object** target, String& command)
{
    Synchronized guard(this, true);
    // Any key cuts the deal short, as a click does, and is consumed, so it does not also trigger
    // its usual action.
    if (dealing || flippingDealt) {
        enablePlayButtons(true);
        showHud(true);
        dealing = false;
        flippingDealt = false;
        finishDealAtOnce();
        return true;
    }
    return GameCanvas2::keyPressed(e, target, command);
}
