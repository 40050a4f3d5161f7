// The game canvas's named commands (menu and dialog buttons, the timers that
// pace the deal, the win and the no-more-moves sequence, a card's arrival on
// its pile), the per-frame step (win count-down, deal animation, meter
// redraw, score catch-up, ambient sounds) and the end-of-level check.
#include "game/TavriKestruneCanvas.h"

#include "engine/User.h"
#include "game/CardInfo.h"
#include "game/TavriKestruneCanvasHelpers.h"
#include "game/TavriKestruneState.h"
#include "host/Display.h"
#include "host/Shell.h"
#include "lang/ByteArray.h"
#include "lang/Synchronized.h"
#include "platform/AudioClip.h"
#include "platform/Cursor.h"
#include "sprite/CardSprite.h"
#include "sprite/RotateCardSprite.h"
#include "sprite/ToolTipSprite.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

using namespace canvashelpers;
using lang::String;
using lang::Synchronized;

namespace {

// These ids are passed to playSound and loopSound. The two loops, 31 and 45, play until stopSound
// is called with the same id, so whatever takes the player away from the win or the final dialog
// has to stop them.
constexpr int kSoundPreview = 16;
constexpr int kSoundCardDealt = 17;
constexpr int kSoundStockDealt = 23;
constexpr int kSoundRevealAwarded = 28;
constexpr int kSoundFanAwarded = 29;
constexpr int kSoundNoMoreMoves = 30;
constexpr int kSoundLevelWonLoop = 31;
constexpr int kSoundFinalLevelLoop = 45;
// Ids 39 and 44 are left out of this run on purpose: they are the rare sounds, drawn by a separate
// and far less likely roll in stepAmbientSound.
constexpr int kCommonAmbient[] = { 32, 33, 34, 35, 36, 37, 38, 40, 41, 42 };
constexpr int kRareAmbientLong = 44;
constexpr int kRareAmbientShort = 39;
constexpr int kRareAmbientQuiet = 2000;
// Both ambient rolls are compared with this one threshold, so changing it shifts the common and
// the rare sounds together. Rolls of 0 to 4 succeed.
constexpr int kAmbientChance = 5;
constexpr int kAmbientRoll = 1000;
constexpr int kRareAmbientRoll = 1000000;
// The win count-down flies one stock card off every 12 frames.
constexpr int kWinCardEvery = 12;
constexpr int kWinCardDrain = 5;
constexpr int kWinCardScore = 100;
// The canvas treats 128 as the normal level of a colour scale, so 400 here and 600 for the score
// start well above normal and then fade.
constexpr int kFlareAlpha = 400;
constexpr int kFlareFrames = 35;
constexpr int kScoreFlashAlpha = 600;
// The score flash ends at 50, dimmer than the normal 128. That is why the end of the count-down
// and "bstartgame" both put the score back to 128.
constexpr int kScoreFlashFade = 50;
constexpr int kScoreFlashFrames = 10;
constexpr int kSignFadeFrames = 50;
constexpr int kLiftedShadow = 15;
constexpr int kPlayTicksWrap = 2000000;
constexpr int kMaxUnwantedFansHints = 2;
// From the third recorded loss on, "bnextlevel" can be enabled, provided a fan-away is left to pay
// for the skip and the level is not the last one.
constexpr int kLossesBeforeSkip = 3;
constexpr int kTutorialLevel = 1;
// stepDeal schedules the no-stockpile message on each level where isSixthLevel holds; the handler
// compares with this number, so the message appears on level 6 alone.
constexpr int kNoStockTutorialLevel = 6;
// Where "link" goes when the settings name no other address.
constexpr const char* kMakerAddress = "https://www.quillmoor.com/";

} // namespace

void TavriKestruneCanvas::onDeactivate()
{
    // CountDownOneSecond tests this flag and leaves the bonus meter alone while it is set.
    // updateFrame does not test it itself, so pausing does not hold a deal or a win count-down
    // there.
    paused = true;
}

void TavriKestruneCanvas::onActivate()
{
    paused = false;
}

void TavriKestruneCanvas::shutdown()
{
    {
        // Leaving during play keeps the level: it is saved as "Save and
        // leave" saves it. Anywhere else nothing new is saved.
        Synchronized guard(this, true);
        // levelOver keeps a level that is already won or lost from being stored as a game to
        // resume, and an empty table has nothing to store. The guard's block ends before the music
        // is unloaded and the base class shuts down, so neither of those runs under this lock.
        if (state && isInPlay() && !levelOver && state->table.count > 0)
            storeSavedGame();
    }
    if (musicClip)
        musicClip->unload();
    GameCanvas2::shutdown();
}

void TavriKestruneCanvas::openWebAddress(const char* address)
{
    host::Shell::openWebAddress(address);
}

void TavriKestruneCanvas::emptyAllCards()
{
    // Only the card lists are emptied here. The sprites stay as they are, so a caller that wants
    // the cards off the screen must also call showCardSprites(false) or deal again.
    state->table.removeAllElements();
    state->clearWasteAndPiles();
    state->stock.removeAllElements();
}

void TavriKestruneCanvas::scheduleWinTimers()
{
    // The win sign and its loop come after 20 frames, the clearing of the cards and the map after
    // 165. Each entry replaces a waiting one of the same name, so the second call made by
    // stepWinCountDown restarts the waits instead of queueing a second set.
    schedule(20, "DelayFireDancersSlightly", kScheduleReplace, nullptr, nullptr);
    schedule(165, "DelayHideCardsAfterWin", kScheduleReplace, nullptr, nullptr);
    schedule(165, "DelayMapMenu", kScheduleReplace, nullptr, nullptr);
}

void TavriKestruneCanvas::cancelTimers(const char* name)
{
    // Cancelling is repeated until no timer of this name is left, because one name can be queued
    // more than once. The loop relies on kScheduleCancel taking the entry out of the list before
    // schedule returns. The list is locked only inside the lambda, so the lock is free again when
    // schedule is called.
    const String timerName(name);
    auto pending = [this, &timerName] {
        Synchronized guard(&timers, true);
        for (int i = 0; i < timers.count; ++i)
            if (static_cast<ScheduledCommand*>(timers.elementAtUnchecked(i))->name.equalsIgnoreCase(timerName))
                return true;
        return false;
    };
    while (pending())
        schedule(0, timerName, kScheduleCancel, nullptr, nullptr);
}

// The win's timers belong to the level won: a level or a saved game started
// before they fire must not have its cards emptied or the map opened on it.
void TavriKestruneCanvas::cancelWinTimers()
{
    for (const char* timer : { "DelayHideCardsAfterWin", "DelayFireDancersSlightly", "DelayMapMenu" })
        cancelTimers(timer);
}

// --- the command handler ---

void TavriKestruneCanvas::handleCommand(lang::Object* sender, const String& command)
{
    // The command is tried as a card arrival, then as a timer, then as a button. Card arrivals and
    // timers always go on to the base class as well; a button does unless handleButton answers
    // false. Without a state nothing is handled here and the base class gets the command directly.
    Synchronized guard(this, true);
    bool passOn = true;
    if (state) {
        if (command.equalsIgnoreCase("CardArrivedOnPile")) {
            // The sender may be null or something other than a card; the cast then gives null and
            // only the restacking is done. A landed card gets a shadow of 1, against
            // kLiftedShadow's 15 for one flying off.
            if (auto* card = dynamic_cast<CardSprite*>(sender))
                card->setShadowGeometry(1, 1, 0, 0);
            restackPiles();
        } else if (!handleTimer(command)) {
            passOn = handleButton(command);
        }
    }
    if (passOn)
        GameCanvas2::handleCommand(sender, command);
}

// Answers true for each name it knows, even when the branch decides to do nothing, so a timer that
// fires too late is not tried as a button. Timers can outlive the screen that set them, which is
// why so many branches test isInPlay or the mode before touching anything.
bool TavriKestruneCanvas::handleTimer(const String& command)
{
    auto is = [&command](const char* name) { return command.equalsIgnoreCase(name); };
    const bool sixth = state->isSixthLevel();
    if (is("FlipCardsInPlayarea")) {
        // Moves stepDeal from laying out the table to flipping it. A sixth level has no stock to
        // lay out, so dealingStock stays off and its deal ends with the flip.
        dealing = false;
        flippingDealt = true;
        if (!sixth)
            dealingStock = true;
    } else if (is("DelayTutorialNoStockpileMessage")) {
        if (isInPlay() && state->level == kNoStockTutorialLevel && !isShown(tutorialDialog) && mode == kModePlay) {
            for (Sprite* sprite : { tutorialDialog, tutorialNoStockText, tutorialButton })
                bringToTop(sprite);
            show(tutorialDialog, true);
            show(tutorialNoStockText, true);
            enable(tutorialButton, true);
            show(tutorialButton, true);
        }
    } else if (is("DelayTutorialMessage")) {
        if (isInPlay() && !tutorialShown && state->level == kTutorialLevel && !isShown(tutorialDialog)) {
            // Set before the dialog is shown, so a later deal of level 1 does not bring the same
            // message up again while the flag holds.
            tutorialShown = true;
            for (Sprite* sprite : { tutorialDialog, tutorialText, tutorialHardText, tutorialButton })
                bringToTop(sprite);
            show(tutorialDialog, true);
            show(tutorialText, true);
            show(tutorialHardText, state->hardMode == 1);
            show(tutorialNoStockText, false);
            enable(tutorialButton, true);
            show(tutorialButton, true);
        }
    } else if (is("UpdateCardsLoading")) {
        if (isInPlay()) {
            // This is the last step of a normal deal: sprites are matched to the cards and the
            // deal flags are cleared. Clearing dealing matters, because checkForEndGame gives no
            // verdict while it is set.
            resyncTableSprites(false);
            if (!sixth)
                settleStockSprites();
            dealing = false;
            flippingDealt = false;
            // Every dealt normal level starts with one card on the waste,
            // whichever mode the level was started from (the hard-mode
            // restart after the last level comes from play).
            if (!sixth && state->stock.count > 0 && state->waste.count == 0) {
                // Allows the turn again for this deal. The TurnOverTopCardOnStockPile branch sets
                // the flag before it turns the card, so a second timer of that name finds it set
                // and does nothing.
                firstStockCardTurned = false;
                schedule(8, "TurnOverTopCardOnStockPile", kScheduleReplace, nullptr, nullptr);
            } else {
                checkForEndGame();
            }
            updateShadow();
        }
    } else if (is("ReorderReservePileToLowestZOrder")) {
        if (isInPlay())
            restackPiles();
    } else if (is("ReorderStockPileToLowestZOrder")) {
        if (isInPlay())
            restackStock();
    } else if (is("TurnOverTopCardOnStockPile")) {
        // One first card: a turn that arrives with the waste begun (a late
        // timer of the deal) turns nothing.
        if (!firstStockCardTurned && (loadingSavedGame || state->waste.count == 0)) {
            firstStockCardTurned = true;
            turnOverTopStockCard();
            setNumber(stockNumber, state->stock.count);
            schedule(7, "updateShadow", kScheduleReplace, nullptr, nullptr);
        }
    } else if (is("updateShadow")) {
        if (isInPlay())
            updateShadow();
    } else if (is("showCardSpritesInStockPile")) {
        restackStockPile();
    } else if (is("CountDownOneSecond")) {
        if (isInPlay() && !paused)
            decayBonusMeter();
    } else if (is("CheckUndoButton")) {
        if (isInPlay())
            updateUndoButton();
    } else if (is("DisableUndoButton")) {
        enable(undoButton, false);
    } else if (is("CheckForEndGame") || is("CheckForGameOver")) {
        if (isInPlay())
            checkForEndGame();
    } else if (is("AddAReveal")) {
        // The award is also accepted in kModeLevelWon, because it can arrive during the win
        // count-down, which does not finish while awardPending is set.
        if (isInPlay() || mode == kModeLevelWon) {
            playSound(kSoundRevealAwarded);
            if (state->revealCount > 0) {
                show(revealButton, true);
                updateRevealButton();
                setNumber(revealCountNumber, state->revealCount);
                show(revealCountNumber, true);
            }
            updateShadow();
            flash(blueFlare, kFlareAlpha, 0, kFlareFrames);
            // Lets the waiting steps go on: stepWinCountDown holds back the end of the win, and
            // DelayNoMoreMovesSign keeps putting itself off by 25 frames, until this is false.
            awardPending = false;
        }
    } else if (is("AddAFanAwayPowerUp")) {
        if (isInPlay() || mode == kModeLevelWon) {
            playSound(kSoundFanAwarded);
            updateFanButton();
            showStockPile();
            updateShadow();
            flash(purpleFlare, kFlareAlpha, 0, kFlareFrames);
            awardPending = false;
        }
    } else if (is("DelayFanPowerUpTutorial") || is("DelayRevealPowerUpTutorial")) {
        if (isInPlay()) {
            show(powerUpTutorialBack, true);
            setFrame(powerUpTutorials, is("DelayFanPowerUpTutorial") ? 0 : 2);
            show(powerUpTutorials, true);
        }
    } else if (is("DelayNoMoreMovesSign")) {
        if (isInPlay()) {
            if (awardPending) {
                schedule(25, "DelayNoMoreMovesSign", kScheduleReplace, nullptr, nullptr);
            } else {
                bringToTop(noMovesSign);
                setColorScale(noMovesSign, 128, 128, 128, 128);
                fadeTo(noMovesSign, 0, kSignFadeFrames);
                // The menus test this guard, so none can open over the sign. The sign fades out
                // over 50 frames, and the dialog is due after the same 50, just as the sign is
                // gone.
                menuGuard = true;
                show(noMovesSign, true);
                schedule(50, "DelayNoMoreMovesDialog", kScheduleReplace, nullptr, nullptr);
            }
        }
    } else if (is("DelayNoMoreMovesDialog")) {
        if (isInPlay()) {
            setMode(kModeGameOver);
            previousMode = kModeGameOver;
        }
    } else if (is("DelayFireDancersSlightly")) {
        stopClip(musicClip);
        loopSound(kSoundLevelWonLoop);
        show(winSign, true);
    } else if (is("DelayHideCardsAfterWin")) {
        showReserveMarkers(false);
        show(stockHolder, false);
        showHud(false);
        show(streakText, false);
        show(streakNumber, false);
        resetBonusMeter();
        emptyAllCards();
        showCardSprites(false);
        showReserveMarkers(false);
        show(stockHolder, false);
    } else if (is("DelayMapMenu")) {
        // With act false, endGame only hides the signs and hints; no result is counted.
        endGame(false, 0);
        // Levels count from 1, so the level equal to layoutCount is the last. Winning it leads to
        // the final dialog, whose buttons restart in hard mode or go to the main menu, instead of
        // to the map.
        if (state->level == layoutCount) {
            stopSound(kSoundLevelWonLoop);
            bringToTop(dim);
            show(dim, true);
            bringToTop(modeEndDialog);
            loopSound(kSoundFinalLevelLoop);
            show(modeEndDialog, true);
        } else {
            setMode(kModeMap);
        }
    } else {
        return false;
    }
    return true;
}

void TavriKestruneCanvas::openMenuScreen(Sprite* dialog, bool refreshOptions)
{
    playClickSound();
    // menuGuard allows one screen at a time. A press while it is set still clicks but changes
    // nothing, and closeMenuScreen clears it again.
    if (menuGuard)
        return;
    menuGuard = true;
    if (isShown(popUpMenu) && mode != kModeMainMenu && mode != kModeMap)
        enable(childOf(popUpMenu, "bmenu"), false);
    // The play buttons and the stock number are put out of use while a screen covers the game.
    // closeMenuScreen brings them back through restorePlayHud when the mode is kModePlay.
    if (isInPlay()) {
        enablePlayButtons(false);
        show(stockNumber, false);
    }
    bringToTop(dim);
    bringToTop(dialog);
    show(dim, true);
    if (dialog == instructions)
        resetInstructionPages();
    if (refreshOptions)
        refreshOptionsDialog();
    show(dialog, true);
}

void TavriKestruneCanvas::closeMenuScreen()
{
    playClickSound();
    menuGuard = false;
    if (mode == kModePlay)
        restorePlayHud();
    show(dim, false);
    // The guard lets one of these screens open at a time, so the search stops at the first one
    // shown.
    for (Sprite* dialog : { optionsDialog, instructions, statsDialog }) {
        if (isShown(dialog)) {
            dialog->setVisible(false);
            break;
        }
    }
}

// Answers whether the base class should see the command too. That is true for names not known here
// as well; only a failed load and "crossCursor" answer false. Most names are compared without
// regard to case, but "link" must match exactly and "preview" is a prefix.
bool TavriKestruneCanvas::handleButton(const String& command)
{
    auto is = [&command](const char* name) { return command.equalsIgnoreCase(name); };
    const bool sixth = state->isSixthLevel();
    if (is("hardtab") || is("normaltab") || is("bInstructionsNext") || is("bInstructionsBack")) {
        // These commands only get their click here and are then passed on to the base class.
        playClickSound();
    } else if (is("bmenu")) {
        // Opening the menu drops a fan-away that was armed but not yet used, so the pointer does
        // not stay active under the menu.
        if (isShown(fanPointer)) {
            show(getSprite("unwantedfanstext"), false);
            show(fanPointer, false);
            fanArmed = false;
        }
        playClickSound();
        if (!menuGuard)
            bringToTop(popUpMenu);
    } else if (is("brestart")) {
        emptyAllCards();
        for (Sprite* sprite : { streakText, static_cast<Sprite*>(streakNumber), chooserButtons[0], chooserButtons[1],
                 chooserButtons[2], static_cast<Sprite*>(fakeCard) })
            show(sprite, false);
        state->run = 0;
        firstStockCardTurned = false;
        noMovesRuns = 0;
        // These timers belong to the deal being thrown away. Left running, they could end the new
        // deal early or judge it before its cards are out.
        for (const char* timer : { "UpdateCardsLoading", "CheckForEndGame", "DelayNoMoreMovesSign" })
            schedule(0, timer, kScheduleCancel, nullptr, nullptr);
        playClickSound();
        showEndGameDialog(false, 0);
        hidePlayScreen();
        // A restart counts as a loss, and it is counted before the test below. With two losses on
        // record, this restart makes three and the skip button becomes available if a fan-away is
        // left.
        countResult(kResultLoss);
        if (user && user->getInt(recordKey(kResultLoss), 0) >= kLossesBeforeSkip && state->level != layoutCount)
            enable(childOf(endGameDialog, "bnextlevel"), state->fanAwayCount > 0);
        startLevel();
        updateFanButton();
        updateRevealButton();
        state->clearUndo();
        updateUndoButton();
    } else if (is("breturntolevel")) {
        // Takes a lost level back into play so that the player can spend a fan-away. The reveal is
        // ended and the sprites matched first, then the undo snapshot is taken from that position.
        revealShown = false;
        show(tooltip, false);
        resyncTableSprites(false);
        mode = kModePlay;
        if (unwantedFansHints < kMaxUnwantedFansHints) {
            unwantedFansHints += 1;
            show(getSprite("unwantedfanstext"), true);
        }
        state->takeUndoSnapshot();
        fanRequired = true;
        // The sign may still be waiting from the loss just withdrawn; it must not appear over the
        // resumed game.
        schedule(0, "DelayNoMoreMovesSign", kScheduleCancel, nullptr, nullptr);
        playClickSound();
        show(endGameDialog, false);
        // Must be cleared, or checkForEndGame would return at once for the rest of the level and
        // shutdown would not save it.
        levelOver = false;
        restorePlayHud();
        // While the fan pointer is shown and table cards are left, checkForEndGame gives no
        // verdict, so the level is not lost again before the fan-away is used.
        fanArmed = true;
        armFanPointer();
        menuGuard = false;
        loopClip(musicClip);
        show(dim, false);
        showLevelInStage();
        showBonusMeter(!sixth);
        schedule(21, "DisableUndoButton", 0, nullptr, nullptr);
    } else if (is("bnextlevel")) {
        show(streakText, false);
        show(streakNumber, false);
        state->clearUndo();
        enable(undoButton, false);
        playClickSound();
        // Skipping a level costs one fan-away and is counted as a loss. showEndGameDialog enables
        // the button only when fanAwayCount is above 0, which keeps the count from going negative
        // by this route.
        state->fanAwayCount -= 1;
        levelFanAwaysUsed += 1;
        enable(fanButton, state->fanAwayCount > 0);
        updateFanButton();
        showStreak(false);
        emptyAllCards();
        layOutPileMarkers();
        countResult(kResultLoss);
        showEndGameDialog(false, 0);
        state->level += 1;
        state->updateDeckSize();
        startLevel();
        updateShadow();
    } else if (is("btnloadsavedgame")) {
        // The flag is raised before anything is loaded, because stepDeal and the first stock turn
        // behave differently while it is set. The cards in play are emptied before the read, so a
        // failed load cannot return to them: it shows the main menu, turns the load button off and
        // lowers the flag.
        loadingSavedGame = true;
        emptyAllCards();
        if (!state->loadGame()) {
            setLoadGameEnabled(false);
            show(mainMenuDialog, true);
            loadingSavedGame = false;
            return false;
        }
        startGame();
        state->clearUndo();
        updateUndoButton();
        showBackground();
        updateFanButton();
        showStockPile();
        show(stockHolder, false);
        enable(stockHolder, false);
        show(mainMenuDialog, false);
        showLevelInStage();
        setNumber(stageNumber, stageOfLevel(state->level));
        setMode(kModePlay);
        restackStock();
        restackPiles();
        state->updateUncovered();
        // A game saved (or left) before its last play's end check ran has
        // that check still to come.
        schedule(15, "CheckForEndGame", kScheduleReplace, nullptr, nullptr);
        showStreak(true);
        // The running countdown becomes a one-shot for the next frame, and
        // a new repeating one starts.
        schedule(1, "CountDownOneSecond", kScheduleReplace, nullptr, nullptr);
        schedule(1, "CountDownOneSecond", kScheduleSeconds | kScheduleRepeating, nullptr, nullptr);
    } else if (is("bsavegame")) {
        playClickSound();
        show(savedGameDialog, false);
        // The level is lowered only after the record has been written, so saveGame runs while
        // state->level still names the level in play. If saving fails, the cards are untouched and
        // play simply goes on.
        if (storeSavedGame()) {
            showCardSprites(false);
            state->level -= 1;
            setMode(kModeMainMenu);
        } else {
            returnToPlayFromDialog();
        }
    } else if (is("bcancel")) {
        playClickSound();
        returnToPlayFromDialog();
    } else if (is("bmute")) {
        playClickSound();
        Sprite* muteCheck = childOf(popUpMenu, "muteck");
        // The check mark shows when sound is muted, so a press while it is visible turns sound on.
        // The choice is written to the settings only when there is a user.
        if (isShown(muteCheck)) {
            setSoundEnabled(true);
            if (user)
                user->setInt("MUTE", 0);
            show(muteCheck, false);
            loopClip(musicClip);
        } else {
            setSoundEnabled(false);
            if (user)
                user->setInt("MUTE", 1);
            show(muteCheck, true);
            stopClip(musicClip);
        }
    } else if (command.startsWith("preview")) {
        playSound(kSoundPreview);
    } else if (is("byescleargamestats")) {
        playClickSound();
        showStatistics(true);
        show(askDim, false);
        show(statsAskClearDialog, false);
        // Clearing the statistics also discards the saved game: an empty record is written under
        // its name, and the load button is turned off because there is nothing left to load.
        lang::ByteArray empty;
        state->writeChunks(String(TavriKestruneState::kSavedGameName), empty);
        state->clearUndo();
        setLoadGameEnabled(false);
    } else if (is("bnocleargamestats")) {
        playClickSound();
        show(askDim, false);
        show(statsAskClearDialog, false);
    } else if (is("resetgamestatsdlg")) {
        playClickSound();
        bringToTop(askDim);
        bringToTop(statsAskClearDialog);
        show(askDim, true);
        show(statsAskClearDialog, true);
    } else if (command.equals("link")) {
        // Full screen is left first so that the web page does not open behind the game.
        leaveFullScreen();
        String address = user ? user->getString("VISITURL", kMakerAddress) : String(kMakerAddress);
        openWebAddress(address.c_str());
    } else if (is("bstartgame")) {
        cancelWinTimers();
        // The count-down's flash may have left the score dimmed, so the normal colour is restored
        // before a new game.
        setColorScale(scoreNumber, 128, 128, 128, 128);
        if (mapSelectedLevel() < (user ? user->getInt("LastCompletedLevel", 0) : 0))
            grantPowerUps();
        startGame();
    } else if (is("binstruct") || is("bMenuInstructions")) {
        openMenuScreen(instructions, false);
    } else if (is("bsettings") || is("bMenuOptions")) {
        if (mode != kModeMap)
            openMenuScreen(optionsDialog, true);
    } else if (is("ibgamestatsmm") || is("bgamestatspu")) {
        if (mode != kModeMap) {
            playClickSound();
            if (!menuGuard) {
                // These are the steps of openMenuScreen, with showStatistics filling the dialog
                // before it appears. A change to one probably belongs in the other.
                menuGuard = true;
                if (isShown(popUpMenu) && mode != kModeMainMenu && mode != kModeMap)
                    enable(childOf(popUpMenu, "bmenu"), false);
                if (isInPlay()) {
                    enablePlayButtons(false);
                    show(stockNumber, false);
                }
                bringToTop(dim);
                bringToTop(statsDialog);
                show(dim, true);
                showStatistics(false);
                show(statsDialog, true);
            }
        }
    } else if (is("bexit") || is("bMenuExit")) {
        if (user)
            user->setInt("LongestRun", state->run);
        playClickSound();
        quit();
    } else if (is("CLOSED")) {
        playClickSound();
        menuGuard = false;
        updateShadow();
        if (isShown(optionsDialog) && soundEnabled.load())
            loopClip(musicClip);
        show(dim, false);
        show(askDim, false);
    } else if (is("bGoToMapMenu")) {
        playClickSound();
        show(mainMenuDialog, false);
        setMode(kModeMap);
    } else if (is("ExitClose")) {
        playClickSound();
        setMode(kModePlay);
    } else if (is("bgiveup")) {
        // Ends a reveal before the level is given up: updateUncovered sets the cards' faces back
        // to what is really uncovered, and the sprites then follow the cards.
        state->updateUncovered();
        resyncTableSprites(false);
        revealShown = false;
        show(tooltip, false);
        if (mode != kModeGameOver) {
            playClickSound();
            setMode(kModeGameOver);
        }
        // Giving up releases the fan-away that "breturntolevel" made compulsory.
        fanRequired = false;
    } else if (is("HideDim")) {
        show(dim, false);
    } else if (is("bOptionsClose") || is("bInstructionsClose") || is("closegamestatsdlg")) {
        closeMenuScreen();
    } else if (is("bnofinallevel")) {
        stopSound(kSoundFinalLevelLoop);
        playClickSound();
        show(modeEndDialog, false);
        toMainMenu();
    } else if (is("byesfinallevel")) {
        stopSound(kSoundFinalLevelLoop);
        playClickSound();
        show(modeEndDialog, false);
        // The win left this set. A new level started with it still set would never be judged won
        // or lost.
        levelOver = false;
        if (user)
            user->setInt("PlayMode", 1);
        state->hardMode = 1;
        setMapSelection(1);
        state->level = 1;
        startLevel();
    } else if (is("bmainmenupopup")) {
        playClickSound();
        // Asks before leaving play. The dialog's "bsavegame" stores the game and goes to the main
        // menu, while "bcancel" comes back through returnToPlayFromDialog.
        enablePlayButtons(false);
        bringToTop(dim);
        bringToTop(savedGameDialog);
        show(dim, true);
        show(savedGameDialog, true);
    } else if (is("bmainmenu")) {
        state->updateUncovered();
        resyncTableSprites(false);
        revealShown = false;
        show(tooltip, false);
        state->clearUndo();
        enable(undoButton, false);
        toMainMenu();
    } else if (is("bmainmenugameover")) {
        playClickSound();
        showCardSprites(false);
        showEndGameDialog(false, 0);
        setMode(kModeMainMenu);
    } else if (is("bbacktomainmenu")) {
        playClickSound();
        setMode(kModeMainMenu);
    } else if (is("crossCursor")) {
        setCursor(lang::Cursor::crossCursor);
        return false;
    }
    return true;
}

// --- the per-frame step ---

void TavriKestruneCanvas::updateFrame()
{
    Synchronized guard(this, true);
    if (state) {
        // The count-down runs before the isInPlay test because its last step sets the mode back to
        // kModePlay.
        if (mode == kModeLevelWon)
            stepWinCountDown();
        frameTicks += 1;
        if (isInPlay()) {
            stepDeal();
            // The meter sprite's height mirrors the meter's value, so comparing the two shows
            // whether a redraw is needed.
            if (bonusMeterLava && bonusMeterLava->getHeight() != state->bonusMeter)
                updateBonusMeterSprite();
            if (playTicks > kPlayTicksWrap)
                playTicks = 0;
            playTicks += 1;
            if (scoreNumber && state->score > scoreNumber->getValue()) {
                // The shown score climbs towards the real one in steps that shrink as it gets
                // near. From 2500 behind it takes 15 frames of 100, then 90 of 10, then 20 of 5.
                // The min stops it from overshooting, as when it is 3 behind with a step of 5. A
                // score below the shown one is not followed here.
                int shown = scoreNumber->getValue();
                int behind = state->score - shown;
                int step = behind > 1000 ? 100 : behind > 100 ? 10 : 5;
                scoreNumber->setValue(std::min(shown + step, state->score));
            }
        }
        stepAmbientSound();
    }
    GameCanvas2::updateFrame();
}

void TavriKestruneCanvas::stepWinCountDown()
{
    // Turns the stock left at a win into points, one card each 12 frames. With 4 cards left, the
    // score gains 400 and drainBonusMeter is called four times with 5. With no stock, the win
    // finishes at once unless an award is pending.
    if (state->stock.count > 0) {
        if (frameTicks % kWinCardEvery != 0)
            return;
        drainBonusMeter(kWinCardDrain);
        // The card is needed for its sprite, so it is read and sent flying before dropStockTop
        // takes it off the stock.
        auto* top = static_cast<CardInfo*>(state->stock.elementAt(state->stock.count - 1));
        syncCardSprite(top, true, true);
        if (RotateCardSprite* sprite = cardSprite(top->id)) {
            addSprite(nullptr, sprite, -1);
            sprite->setShadowGeometry(kLiftedShadow, kLiftedShadow, 0, 0);
            sprite->backDesign = state->backDesign;
            sprite->startFlyAway();
        }
        state->dropStockTop();
        state->score += kWinCardScore;
        setColorScale(scoreNumber, kScoreFlashAlpha, 128, 128, 128);
        fadeTo(scoreNumber, kScoreFlashFade, kScoreFlashFrames);
        setNumber(scoreNumber, state->score);
        setNumber(stockNumber, state->stock.count);
        // The timers start with one card still to go; they are set again below once the stock is
        // empty, which restarts their waits.
        if (state->stock.count == 1)
            scheduleWinTimers();
        return;
    }
    if (awardPending)
        return;
    // Although the mode is play again, levelOver stays true, so the emptied level is neither
    // judged a second time nor saved on leaving.
    mode = kModePlay;
    setColorScale(scoreNumber, 128, 128, 128, 128);
    // The count-down added to the score the player has just seen.
    recordHighestScore();
    scheduleWinTimers();
}

void TavriKestruneCanvas::stepDeal()
{
    // The deal runs in stages kept in three flags: dealing shows a table card on each second
    // frame, flippingDealt turns up the face-up ones in a single pass, and dealingStock shows one
    // stock card a frame. The FlipCardsInPlayarea timer moves it from the first stage to the
    // others.
    const bool sixth = state->isSixthLevel();
    // The bound keeps ids within the sprites that exist, since the loops below use cardSprite's
    // result without a null test.
    int tableSprites = std::min(dealtTableCards, cardSpriteCount());
    if (dealing && frameTicks % 2 == 0) {
        bool allShown = true;
        for (int id = 0; id < tableSprites; ++id) {
            RotateCardSprite* sprite = cardSprite(id);
            if (sprite->isVisible())
                continue;
            sprite->setLocation(state->getCardX(id), state->getCardY(id));
            sprite->setVisible(true);
            playSound(kSoundCardDealt);
            allShown = false;
            break;
        }
        if (allShown && !flippingDealt) {
            schedule(15, "FlipCardsInPlayarea", 0, nullptr, nullptr);
            if (sixth && !loadingSavedGame)
                schedule(20, "DelayTutorialNoStockpileMessage", kScheduleReplace, nullptr, nullptr);
        }
    }
    if (flippingDealt) {
        for (int id = 0; id < tableSprites; ++id) {
            RotateCardSprite* sprite = cardSprite(id);
            if (sprite->tagFlag && state->isCardFaceUp(id))
                syncCardSprite(state->findCard(id), true, true);
        }
        if (sixth) {
            CardInfo* freeFan = state->getPileCard(2, -1);
            RotateCardSprite* sprite = freeFan ? cardSprite(freeFan->id) : nullptr;
            if (sprite && !sprite->isAnimating()) {
                flash(freeFanFlare, kFlareAlpha, 0, kFlareFrames);
                syncCardSprite(freeFan, false, true);
            }
        }
        flippingDealt = false;
        // The deal of a sixth level ends here: one without a move says so.
        if (sixth)
            schedule(15, "CheckForEndGame", kScheduleReplace, nullptr, nullptr);
    }
    if (dealingStock) {
        bool allShown = true;
        // Table cards hold the lowest ids, so the stock's sprites start at the table's card count.
        for (int id = state->table.count; id < cardSpriteCount(); ++id) {
            RotateCardSprite* sprite = cardSprite(id);
            if (sprite->isVisible())
                continue;
            sprite->setVisible(true);
            playSound(kSoundStockDealt);
            allShown = false;
            break;
        }
        // A frame that finds nothing left to show ends the stage. UpdateCardsLoading then turns
        // the first stock card or checks for an end.
        if (allShown) {
            if (state->level == kTutorialLevel && !isShown(tutorialDialog))
                schedule(20, "DelayTutorialMessage", 0, nullptr, nullptr);
            dealingStock = false;
            for (const char* timer :
                { "UpdateCardsLoading", "ReorderReservePileToLowestZOrder", "ReorderStockPileToLowestZOrder" })
                schedule(5, timer, kScheduleReplace, nullptr, nullptr);
        }
    }
}

void TavriKestruneCanvas::stepAmbientSound()
{
    if (!soundEnabled.load())
        return;
    // The delay runs down only while sound is on. After the long rare sound it is 2000, so the
    // next 1999 frames with sound make no roll at all.
    ambientDelay -= 1;
    if (ambientDelay > 0)
        return;
    // The roll covers 0 to 1000 inclusive, so 5 of 1001 values, about one frame in 200, lead to a
    // common sound.
    if (random.nextInt(kAmbientRoll) < kAmbientChance) {
        ambientDelay = 0;
        // nextInt is inclusive, so it can also answer 10: that roll plays
        // nothing rather than reading past the table.
        int pick = random.nextInt(static_cast<int>(std::size(kCommonAmbient)));
        if (pick >= 0 && pick < static_cast<int>(std::size(kCommonAmbient)))
            playSound(kCommonAmbient[pick]);
        return;
    }
    if (random.nextInt(kRareAmbientRoll) >= kAmbientChance)
        return;
    // Here too the upper bound is included: 0 plays the long sound, 1 the short one, and 2 plays
    // nothing.
    int pick = random.nextInt(2);
    if (pick == 0) {
        playSound(kRareAmbientLong);
        ambientDelay = kRareAmbientQuiet;
    } else if (pick == 1) {
        playSound(kRareAmbientShort);
    }
}

// --- the end of a level ---

bool TavriKestruneCanvas::checkForEndGame()
{
    const bool sixth = state->isSixthLevel();
    if (mode == 2 || dealing)
        return false;
    // A level already won or lost stays so: a check still in flight (a
    // play's timer, a fan-away, the last draw, the pile chooser) would
    // count the win again.
    if (levelOver)
        return false;
    // An armed fan-away can still take a card and change the position, so the verdict waits until
    // it has been used.
    if (isShown(fanPointer) && state->countTableCardsLeft() >= 1)
        return false;
    auto hideChooser = [this] {
        for (Sprite* button : chooserButtons)
            show(button, false);
        show(fakeCard, false);
    };
    if (checkLevelCleared()) {
        state->clearUndo();
        enable(undoButton, false);
        mode = kModeLevelWon;
        levelOver = true;
        mapSetLastCompletedLevel(state->level, true);
        // The record only rises: winning level 3 again after reaching level 10 leaves it at 10.
        if (user && state->level > user->getInt("LastCompletedLevel", 0))
            user->setInt("LastCompletedLevel", state->level);
        if (sixth)
            hideChooser();
        endGame(true, kResultWin);
        return true;
    }
    // A normal level is not lost while there is stock to draw or a recycle left, so moves are not
    // even looked for. The answer is true although nothing has ended; levelOver is what tells
    // whether the level is decided.
    if (!sixth && (state->stock.count > 0 || state->stockRecycles > 0))
        return true;
    if (hasMovesOnUncoveredCards())
        return false;
    if (!sixth && state->stockRecycles > 0) {
        bool deepPile = state->waste.count > 1;
        for (int pile = 1; pile <= TavriKestruneState::kPileCount; ++pile)
            deepPile = deepPile || state->pile(pile).count > 1;
        if (deepPile)
            return false;
    }
    if (endGame(true, kResultLoss)) {
        if (sixth)
            hideChooser();
        levelOver = true;
        enable(undoButton, false);
        // When the sign comes up after 25 frames, it replaces this wait with its own 50, so the
        // dialog then opens about 75 frames after the loss.
        schedule(50, "DelayNoMoreMovesDialog", kScheduleReplace, nullptr, nullptr);
    }
    return true;
}

void TavriKestruneCanvas::recordHighestScore()
{
    if (user && state->score > user->getInt("HighestScore", 0))
        user->setInt("HighestScore", state->score);
}

bool TavriKestruneCanvas::hasMovesOnUncoveredCards()
{
    if (!revealShown)
        return state->hasMoves();
    // A reveal turns the covered cards face up, but they cannot be played:
    // moves are judged on the uncovered ones. While there is one the reveal
    // goes on; without one it ends with the level.
    std::vector<uint8_t> shown;
    // updateUncovered overwrites faceUp, so the revealed faces are kept by table position and put
    // back if a move exists. This depends on the table keeping its order in between.
    for (int i = 0; i < state->table.count; ++i)
        shown.push_back(static_cast<CardInfo*>(state->table.elementAt(i))->faceUp);
    state->updateUncovered();
    if (state->hasMoves()) {
        for (int i = 0; i < state->table.count; ++i)
            static_cast<CardInfo*>(state->table.elementAt(i))->faceUp = shown[static_cast<size_t>(i)];
        return true;
    }
    revealShown = false;
    show(tooltip, false);
    resyncTableSprites(true);
    return false;
}

bool TavriKestruneCanvas::endGame(bool act, int result)
{
    for (Sprite* sprite : { noMovesSign, winSign, powerUpTutorialBack, powerUpTutorials, getSprite("unwantedfanstext") })
        show(sprite, false);
    // Callers that only want the signs cleared pass false and stop here.
    if (!act)
        return false;
    // On a win this records the score before the count-down's points; stepWinCountDown records it
    // again once they are added.
    recordHighestScore();
    if (result == kResultLoss) {
        enablePlayButtons(false);
        playSound(kSoundNoMoreMoves);
        // A cleared level cannot also be lost. The false answer keeps checkForEndGame from marking
        // it over and opening the loss dialog.
        if (levelCleared)
            return false;
        state->clearUndo();
        enable(undoButton, false);
        // The first two dead ends show the sign before the dialog; from the third on, the dialog
        // is scheduled directly. A win or a restart sets the count back to 0.
        noMovesRuns += 1;
        if (noMovesRuns > 2)
            schedule(50, "DelayNoMoreMovesDialog", kScheduleReplace, nullptr, nullptr);
        else
            schedule(25, "DelayNoMoreMovesSign", kScheduleReplace, nullptr, nullptr);
        return true;
    }
    if (result == kResultWin) {
        noMovesRuns = 0;
        levelFanAwaysUsed = 0;
        levelRevealsUsed = 0;
        if (user && state->level > user->getInt("LastCompletedLevel", 0))
            user->setInt("LastCompletedLevel", state->level);
        state->clearUndo();
        enable(undoButton, false);
        show(stockNumber, false);
        return true;
    }
    return false;
}

void TavriKestruneCanvas::showEndGameDialog(bool visible, int result)
{
    if (!visible) {
        for (Sprite* sprite : { dim, savedGameDialog, endGameDialog, dim })
            show(sprite, false);
        return;
    }
    // The play buttons go off even when the dialog is not opened, as for a result other than a
    // loss or a dialog already shown.
    enablePlayButtons(false);
    if (result != kResultLoss || levelCleared || isShown(endGameDialog))
        return;
    // Going back into the level means using a fan-away, so the button needs at least one on the
    // counter.
    enable(childOf(endGameDialog, "breturntolevel"), fanCountNumber && fanCountNumber->getValue() > 0);
    Sprite* nextLevel = childOf(endGameDialog, "bnextlevel");
    if (state->level == layoutCount) {
        enable(nextLevel, false);
    } else {
        // Without a user there are no recorded losses, so the level cannot be skipped.
        int losses = user ? user->getInt(recordKey(kResultLoss), 0) : 0;
        enable(nextLevel, losses >= kLossesBeforeSkip && state->fanAwayCount > 0);
    }
    show(dim, true);
    bringToTop(endGameDialog);
    menuGuard = true;
    show(endGameDialog, true);
}

bool TavriKestruneCanvas::storeSavedGame()
{
    // A reveal is not part of the record: the cards are stored as they lie,
    // covered ones face down, so a loaded game shows what it holds.
    if (revealShown) {
        state->updateUncovered();
        revealShown = false;
        show(tooltip, false);
        resyncTableSprites(false);
    }
    if (state->saveGame())
        return true;
    // The player is told why saving failed, with a general reason when the settings give none. The
    // false answer lets "bsavegame" return to the game instead of leaving it.
    String reason = user ? user->lastWriteError() : String();
    if (reason.isEmpty())
        reason = "the settings could not be written";
    String text = String("The game could not be saved: ") + reason;
    host::Display::messageBox("Error", text.c_str());
    return false;
}

void TavriKestruneCanvas::returnToPlayFromDialog()
{
    show(dim, false);
    layOutPileMarkers();
    show(scoreNumber, true);
    showLevelInStage();
    showHud(true);
    enablePlayButtons(true);
    // The reveal and fan buttons are updated after all play buttons are enabled, so that their own
    // state has the last word.
    updateRevealButton();
    updateFanButton();
    schedule(20, "CheckUndoButton", kScheduleReplace, nullptr, nullptr);
    show(savedGameDialog, false);
    show(endGameDialog, false);
}
