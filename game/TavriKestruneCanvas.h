// The game's canvas: it turns the sprites of the data script into the card
// game. It holds the game in progress and one card sprite per card, keeps the
// two in step, runs the mode machine (main menu, map, play, pile chooser,
// level won, game over), answers every click, key, timer and named command,
// and keeps the level records, statistics and ranking in the settings store.
//
// The work is split by area: set-up, modes and the level start here in
// TavriKestruneCanvas.cpp; piles, card sprites and the HUD in
// TavriKestruneCanvasSprites.cpp; card play in TavriKestruneCanvasPlay.cpp;
// commands, timers and the frame step in TavriKestruneCanvasCommands.cpp;
// records and ranking in TavriKestruneCanvasRecords.cpp; the calls into the
// game's dialogs in TavriKestruneCanvasDialogs.cpp.
#pragma once

#include "engine/GameCanvas2.h"
#include "game/LayoutManager.h"
#include "lang/ObjectArray.h"
#include "lang/Random.h"
#include "lang/String.h"

#include <atomic>

class AnimateSprite;
class ButtonSprite;
class CardInfo;
class DialogSprite;
class LayoutInfo;
class NumberSprite;
class RectButtonSprite;
class RotateCardSprite;
class Sprite;
class TavriKestruneState;
class ToolTipSprite;

namespace lang {
class AudioClip;
class Image;
class Event;
}

class TavriKestruneCanvas : public GameCanvas2 {
public:
    // The canvas modes.
    static constexpr int kModePlay = 1;
    static constexpr int kModeMainMenu = 4;
    static constexpr int kModeMap = 5;
    static constexpr int kModeInitial = 6;
    static constexpr int kModeLevelWon = 7;
    static constexpr int kModeGameOver = 9;
    static constexpr int kModePileChooser = 10;

    // Levels and stages.
    static constexpr int kLevelsPerStage = 6;
    static constexpr int kStageCount = 13;
    static constexpr int kLevelCount = 78;

    // Results of a level, for endGame and countResult.
    static constexpr int kResultLoss = 1;
    static constexpr int kResultWin = 2;

    // The pile markers: 0 the waste, 1 to 3 the reserve piles.
    static constexpr int kMarkerCount = 4;
    static constexpr int kChooserCount = 3;
    static constexpr int kMultiplierCount = 3;
    // The script must supply at least this many data numbers.
    static constexpr int kDataNumbers = 14;

    TavriKestruneCanvas();
    ~TavriKestruneCanvas() override;

    TavriKestruneCanvas(const TavriKestruneCanvas&) = delete;
    TavriKestruneCanvas& operator=(const TavriKestruneCanvas&) = delete;

    LANG_CLASS(TavriKestruneCanvas, GameCanvas2)

    // Overrides, in slot order.
    void onDeactivate() override;
    void setup(const lang::String& dataDir, User* user, const lang::String& scriptName, int option) override;
    bool init() override;
    void shutdown() override;
    void updateFrame() override;
    void onDataLoaded(DataLoader* loader) override;
    // The dialogs nothing can start without, the card pictures and every
    // picture of the main script must have loaded.
    lang::String missingData(DataLoader* loader) override;
    void handleCommand(lang::Object* sender, const lang::String& command) override;
    bool mousePressed(lang::Event* e, lang::Object** target, lang::String& command) override;
    bool mouseMoved(lang::Event* e, lang::Object** target, lang::String& command) override;
    bool keyPressed(lang::Event* e, lang::Object** target, lang::String& command) override;

    // The main frame calls it when the window is activated again.
    void onActivate();

    // --- set-up, modes and level start ---
    void setMode(int newMode);
    bool isInPlay() const { return mode == kModePlay || mode == kModePileChooser; }
    void startGame();
    void startLevel();
    bool loadLayoutAndDeal();
    void placeCardSprites();
    void stockPowerUpCards();
    void finishDealAtOnce();
    void restoreSavedGameSprites();
    void toMainMenu();
    void syncCardSprite(CardInfo* card, bool flipIfFaceUp, bool visible);
    void showCardSprites(bool show);
    void updateShadow();
    void toggleShadowImage();
    // A new card prototype (one reference, owned by the canvas).
    RotateCardSprite* loadCardImages(int kind);

    // --- piles and card sprites ---
    void enablePlayButtons(bool on);
    void hidePlayScreen();
    void hideMenuDialogs();
    void showLevelInStage();
    void layOutPileMarkers();
    void updateReserveButtons();
    void pileLandingPoint(int pile, int* x, int* y);
    void stockLandingPoint(int* x, int* y, int position);
    void restackPiles();
    void restackStock();
    void resyncTableSprites(bool flip);
    void showBackground();
    void rebuildCardSprites();
    void settleStockSprites();
    void flipCardToBack(RotateCardSprite* sprite);
    // The card record takes the sprite's glide target as its position, and
    // the slot unless slot is -1.
    static void syncCardFromSprite(CardInfo* card, AnimateSprite* sprite, int slot);

    // --- bonus meter, streak and HUD ---
    void addPlayBonus();
    void addToBonusMeter(int n);
    void decayBonusMeter();
    void drainBonusMeter(int n);
    void resetBonusMeter();
    void updateBonusMeterSprite();
    void showBonusMeter(bool on);
    void showStreak(bool show);
    void saveLongestRun();
    void showHud(bool show);
    // The one way a level in play is saved ("Save and leave", and leaving
    // the program during play): true when the record is stored; otherwise
    // the player is told why ("The game could not be saved: ...") and the
    // caller keeps the level going.
    bool storeSavedGame();
    // Back to the level from the dialog over it (the save dialog's cancel).
    void returnToPlayFromDialog();
    void restorePlayHud();
    void updateRevealButton();
    void updateFanButton();
    void updateUndoButton();
    void showStockPile();
    void showReserveMarkers(bool on);
    void playClickSound();

    // --- card play ---
    void animateCardMove(int kind, int pile, int id, int index);
    static int moveDuration(int x1, int y1, int x2, int y2);
    bool isUncovered(int mode, int id);
    void applyReveal();
    void flipUncoveredCards();
    void resyncPileTops();
    void restackStockPile();
    void refreshAfterUndo();
    bool checkLevelCleared();
    void turnOverTopStockCard();
    void grantPowerUps();

    // --- commands, timers and the frame step ---
    bool checkForEndGame();
    bool endGame(bool act, int result);
    void showEndGameDialog(bool show, int result);
    void openWebAddress(const char* address);

    // --- settings values, records and ranking ---
    lang::String recordKey(int kind);
    void countResult(int kind);
    static int stageOfLevel(int level);
    lang::String getRankingTitle();
    void showStatistics(bool reset);
    void zeroRecords();

    // The data numbers.
    int cardWidth { 0 };
    int cardHeight { 0 };
    int pileRowY { 0 };
    int stockX { 0 };
    int markerX[kMarkerCount] {};
    int pileTextX12 { 0 };
    int pileTextX13 { 0 };
    int pileTextX23 { 0 };
    int meterThreshold2 { 0 };
    int meterThreshold3 { 0 };
    int meterThreshold4 { 0 };

    // The roster: sprites of the data script, borrowed from the display list.
    Sprite* pileChooserText { nullptr };
    Sprite* dim { nullptr };
    Sprite* streakText { nullptr };
    NumberSprite* streakNumber { nullptr };
    Sprite* chooserButtons[kChooserCount] {};
    Sprite* revealButton { nullptr };
    Sprite* fanButton { nullptr };
    NumberSprite* fanCountNumber { nullptr };
    Sprite* undoButton { nullptr };
    NumberSprite* revealCountNumber { nullptr };
    Sprite* fanPointer { nullptr };
    Sprite* stockHolder { nullptr };
    Sprite* gameShadow { nullptr };
    Sprite* noMovesSign { nullptr };
    Sprite* winSign { nullptr };
    Sprite* modeEndDialog { nullptr };
    Sprite* savedGameDialog { nullptr };
    Sprite* layoutNameText { nullptr };
    Sprite* bottomConsole { nullptr };
    NumberSprite* scoreNumber { nullptr };
    NumberSprite* levelNumber { nullptr };
    NumberSprite* stockNumber { nullptr };
    NumberSprite* stageNumber { nullptr };
    Sprite* modeText { nullptr };
    Sprite* modeTextHard { nullptr };
    RectButtonSprite* stockRect { nullptr };
    Sprite* markerTemplate { nullptr };
    RectButtonSprite* reserveRects[kMarkerCount] {};
    Sprite* blueFlare { nullptr };
    Sprite* purpleFlare { nullptr };
    Sprite* freeFanFlare { nullptr };
    Sprite* tutorialDialog { nullptr };
    Sprite* tutorialText { nullptr };
    Sprite* tutorialHardText { nullptr };
    Sprite* tutorialNoStockText { nullptr };
    Sprite* tutorialButton { nullptr };
    Sprite* powerUpTutorials { nullptr };
    Sprite* powerUpTutorialBack { nullptr };
    Sprite* popUpMenu { nullptr };
    Sprite* endGameDialog { nullptr };
    Sprite* optionsDialog { nullptr };
    Sprite* mapDialog { nullptr };
    Sprite* mainMenuDialog { nullptr };
    Sprite* statsDialog { nullptr };
    Sprite* statsAskClearDialog { nullptr };
    Sprite* askDim { nullptr };
    Sprite* background { nullptr };
    Sprite* instructions { nullptr };
    Sprite* bonusMeterFrame { nullptr };
    Sprite* bonusMeterLava { nullptr };
    Sprite* multiplierFlashes[kMultiplierCount] {};

    // Made by the canvas, one reference each.
    RotateCardSprite* plainPrototype { nullptr };
    RotateCardSprite* revealPrototype { nullptr };
    RotateCardSprite* fanPrototype { nullptr };
    RotateCardSprite* fakeCard { nullptr };
    ToolTipSprite* tooltip { nullptr };
    Sprite* markers[kMarkerCount] {};

    // Set-up, modes and level start.
    int mode { kModeInitial };
    int previousMode { 0 };
    // Owned.
    TavriKestruneState* state { nullptr };
    lang::AudioClip* musicClip { nullptr };
    // One RotateCardSprite per card id, each owned.
    lang::ObjectArray cardSprites;
    LayoutManager layoutManager;
    LayoutInfo* layoutInfo { nullptr };
    int layoutCount { 0 };
    int backgroundNumber { 0 };
    int dealtTableCards { 0 };
    bool dealing { false };
    bool flippingDealt { false };
    bool dealingStock { false };
    bool firstStockCardTurned { false };
    bool loadingSavedGame { false };
    int chosenCardId { -1 };
    bool levelOver { false };
    bool menuGuard { false };
    bool levelCleared { false };
    bool shadowPalmNext { true };
    // Set by a level start whose layout holds more cards than the deck.
    bool layoutRefused { false };
    lang::Random random;

    // Card play.
    bool revealShown { false };
    bool fanArmed { false };
    bool fanRequired { false };
    bool awardPending { false };
    int bestRun { 0 };
    int playTicks { 0 };
    int lastPlayTick { 0 };
    int multiplierLevel { 0 };

    // Commands, timers and the frame step.
    int frameTicks { 0 };
    int ambientDelay { 0 };
    // Written on the window thread, read by the render thread.
    std::atomic<bool> paused { false };
    bool tutorialShown { false };
    int unwantedFansHints { 0 };
    int noMovesRuns { 0 };
    int levelFanAwaysUsed { 0 };
    int levelRevealsUsed { 0 };

    // The level the map has selected, kept here while the map is a plain
    // dialog (before the island map class is in the build).
    int fallbackMapLevel { 1 };

    // The two masks of the play-field shadow, decoded on their first level
    // and kept (each is a whole-screen picture); one reference each.
    lang::Image* palmShadowMask { nullptr };
    lang::Image* jungleShadowMask { nullptr };

private:
    // Set-up steps.
    void readDataNumbers();
    void lookUpRoster();
    void makeCardPrototypes();
    void makePileMarkers();
    void setUpDialogs();
    void fillReservePiles();
    void releaseCardSprites();

    // Small sprite helpers, each tolerant of a null sprite.
    RotateCardSprite* cardSprite(int id);
    int cardSpriteCount() const { return cardSprites.length; }
    int indexOfBackground();
    int indexOfShadow();
    void bringToTop(Sprite* sprite);
    void putBelowShadow(Sprite* sprite);
    // Moves the sprite directly above anchor in the display list (on top
    // when there is no anchor), keeping its name.
    void placeDirectlyAbove(Sprite* sprite, Sprite* anchor);
    // Moves the sprite to index z, keeping its name.
    void moveSprite(Sprite* sprite, int z);
    // Stacks the sprite (unnamed) at index z of a run being built upward and
    // answers the index for the next one; a sprite taken out from below the
    // run moves the run down one, so the run stays contiguous.
    int stackAt(Sprite* sprite, int z);
    void armFanPointer();
    void flash(Sprite* sprite, int redScale, int alpha, int steps);
    void endReveal();
    void takeUndoSnapshotForPlay();

    // Card play steps.
    bool pressPlayField(lang::Event* e);
    bool pressChooser(lang::Event* e);
    void hitTestCards(int x, int y);
    void playTableCard(int id);
    void fanAwayCard(int id);
    void drawFromStockPile();
    void undo();
    void placeOnReservePile(int id, int pile, bool checkNow);
    void scheduleDrawTutorial(CardInfo* top);
    void moveFanPointer(int x, int y);
    void updateTooltip(int x, int y);
    bool playDialogsVisible();

    // Commands.
    bool handleTimer(const lang::String& command);
    bool handleButton(const lang::String& command);
    void openMenuScreen(Sprite* dialog, bool refreshOptions);
    void closeMenuScreen();
    void emptyAllCards();
    void stepWinCountDown();
    void stepDeal();
    void stepAmbientSound();
    void scheduleWinTimers();
    // Cancels every pending timer of that name (a cancel by schedule drops
    // only the newest).
    void cancelTimers(const char* name);
    void cancelWinTimers();
    void recordHighestScore();
    // The end check's move test; during a reveal on the uncovered cards only.
    bool hasMovesOnUncoveredCards();

    // Records.
    int record(const char* prefix, int level);
    void setRecord(const char* prefix, int level, int value);

    // The game's dialogs (TavriKestruneCanvasDialogs.cpp).
    int mapSelectedLevel();
    void setMapSelection(int level);
    void mapSetLastCompletedLevel(int level, bool justCompleted);
    void mapShowForNextLevel(int level);
    void mapShowFromMainMenu();
    void setUpMapDialog(int lastCompletedLevel);
    void setUpOptionsDialog();
    void refreshOptionsDialog();
    void setUpPopUpMenu();
    void setUpMainMenu();
    void setLoadGameEnabled(bool enabled);
    void resetInstructionPages();
    Sprite* childOf(Sprite* dialog, const char* name);
};
