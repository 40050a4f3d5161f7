// The game canvas's set-up and the roster of script sprites it drives, the
// mode machine, and the start of a game and of a level: layout, deck, stock,
// shuffling until a move exists, reserve piles, power-up cards, and the card
// sprites placed and kept in step with their records.
#include "game/TavriKestruneCanvas.h"

#include "engine/DataLoader.h"
#include "engine/User.h"
#include "game/CardInfo.h"
#include "game/LayoutInfo.h"
#include "game/TavriKestruneCanvasHelpers.h"
#include "game/TavriKestruneState.h"
#include "host/Display.h"
#include "host/Files.h"
#include "lang/ByteArray.h"
#include "lang/Enumeration.h"
#include "lang/Hashtable.h"
#include "lang/IntArray.h"
#include "lang/Synchronized.h"
#include "platform/AudioClip.h"
#include "platform/Cursor.h"
#include "platform/Font.h"
#include "platform/Image.h"
#include "sprite/RectButtonSprite.h"
#include "sprite/RotateCardSprite.h"
#include "sprite/ToolTipSprite.h"

#include <algorithm>

using namespace canvashelpers;
using lang::ObjectRef;
using lang::String;
using lang::Synchronized;

namespace {

// Stands in for the effects and the music volume alike, when there is no settings store or the
// store has no value of that name.
constexpr int kDefaultVolume = 128;
constexpr int kPlainDeck = 52;
constexpr int kJokerDeck = 54;
// Stages 1 to 3 play with 52-card decks and stage 4 onward with 54-card ones; init() picks the
// deck size by this limit.
constexpr int kLastPlainDeckStage = 3;
// Decks in play: one up to level 30, two up to 72, three beyond.
constexpr int kLastSingleDeckLevel = 30;
constexpr int kLastDoubleDeckLevel = 72;
// The prototypes' kinds; the plain one has no sash.
constexpr int kPlainKind = 8;
// The sash pictures and the shadows of the play field.
constexpr const char* kRevealSash = "+ireshufflepowersash";
constexpr const char* kFanSash = "+ifanawaypowersash";
constexpr const char* kPalmShadow = "+gra_palmshadow";
constexpr const char* kJungleShadow = "+gra_jungleshadow";
// The largest saved-game chunk 0 that the main menu offers to load.
constexpr int kMaxSavedChunkBytes = 23000;
// The tooltip's font: Arial, bold, 12 pixels, character set 1.
constexpr int kTooltipFontStyle = 1;
constexpr int kTooltipFontSize = 12;
constexpr int kTooltipCharset = 1;
constexpr int kStreakSpacing = 17;
constexpr int kCounterSpacing = 2;
constexpr int kFanPointerDelay = 4;
constexpr int kHardModeWarningFrame = 2;
constexpr int kStockHolderOffsetX = 41;
constexpr int kStockRectMargin = 20;
// Power-up cards in the stock.
constexpr int kMaxFanAwaysHeld = 35;
// Held cards and newly marked ones count together against these two limits: with 12 reveals held,
// stockPowerUpCards() marks at most 3 more before the extras it gives after losses.
constexpr int kMaxRevealsHeld = 15;
// The caps per level for hard mode (14 and 11) and for the easy mode (8 and 7). They apply before
// the limits on what the player may hold, so the smaller of the two decides.
constexpr int kHardFanCards = 14;
constexpr int kHardRevealCards = 11;
constexpr int kEasyFanCards = 8;
constexpr int kEasyRevealCards = 7;
// From level 13 a player low on power-ups gets the allowance again.
constexpr int kAllowanceFromLevel = 13;
constexpr int kLowFanAways = 2;
constexpr int kLowReveals = 1;
constexpr int kMaxDealsForAMove = 1000;
constexpr const char* kLayoutErrorTitle = "Error";

// An index past the end of the script's number list gives 0 instead of a read outside the array,
// so a script with too few numbers yields zero sizes and positions.
int dataNumber(const lang::IntArray& numbers, int index)
{
    return index >= 0 && index < numbers.length ? numbers.data[index] : 0;
}

} // namespace

TavriKestruneCanvas::TavriKestruneCanvas() = default;

TavriKestruneCanvas::~TavriKestruneCanvas()
{
    // The render and input threads run this class's frame and handlers.
    stopThreads();
    lang::release(musicClip);
    // Each marker carries the one reference makePileMarkers() got from clone() or new. The loop
    // variable is a reference to the array slot, so the field itself is set to null and not a
    // copy.
    for (Sprite*& marker : markers) {
        lang::release(marker);
        marker = nullptr;
    }
    releaseCardSprites();
    lang::release(plainPrototype);
    lang::release(revealPrototype);
    lang::release(fanPrototype);
    lang::release(fakeCard);
    lang::release(tooltip);
    lang::release(state);
    lang::release(layoutInfo);
    lang::release(palmShadowMask);
    lang::release(jungleShadowMask);
}

// Drops the references first and the length after, so the array never keeps a released pointer
// within its length once this returns. The destructor calls it only after the threads have
// stopped, as their handlers look sprites up here.
void TavriKestruneCanvas::releaseCardSprites()
{
    for (int i = 0; i < cardSprites.length; ++i)
        lang::release(cardSprites.items[i]);
    cardSprites.setLength(0);
}

// The card id is the index into the array. The cast is unchecked, so nothing but RotateCardSprite
// objects may be stored there; callers that can meet an id without a sprite test the result for
// null.
RotateCardSprite* TavriKestruneCanvas::cardSprite(int id)
{
    return static_cast<RotateCardSprite*>(cardSprites.get(id));
}

// An empty script name is replaced by the GAMENAME text with ".dat" added; a name that is given
// goes to the base class as it stands.
void TavriKestruneCanvas::setup(const String& dir, User* settings, const String& script, int option)
{
    String name(script);
    if (name.isEmpty())
        name = String::loadText("GAMENAME") + ".dat";
    GameCanvas2::setup(dir, settings, name, option);
}

// May run again on the same canvas: the earlier clip and state are released before new ones take
// their place. The mute setting is applied before the music loop starts, so a muted player's
// choice is already in force at that point. Without a settings store both volumes are 128 and the
// sound is on.
bool TavriKestruneCanvas::init()
{
    lang::release(musicClip);
    musicClip = new lang::AudioClip();
    lang::AudioClip::setMasterVolume(user ? user->getInt("VOLUMEFX", kDefaultVolume) : kDefaultVolume);
    musicClip->load("+audiowaves", 1);
    musicClip->setVolume(user ? user->getInt("VOLUMEMUSIC", kDefaultVolume) : kDefaultVolume);
    setSoundEnabled(!(user && user->getInt("MUTE", 0) != 0));
    loopClip(musicClip);
    lang::release(state);
    state = new TavriKestruneState(user);
    state->deckSize = state->stage > kLastPlainDeckStage ? kJokerDeck : kPlainDeck;
    // The music already loops from the lines above. setMode() sees this mode when it first goes to
    // the main menu and leaves out its own loopClip call there.
    mode = kModeInitial;
    return true;
}

// --- the roster ---

void TavriKestruneCanvas::readDataNumbers()
{
    // The script's numbers are known by position alone: 0 to 3 are sizes and positions, the
    // markers start at 4, the text positions follow from 8, and onDataLoaded() reads 11 to 13 as
    // meter thresholds. This must run before lookUpRoster(), which places the stock and the
    // markers by these fields and passes the card size to the layout manager.
    cardWidth = dataNumber(ints, 0);
    cardHeight = dataNumber(ints, 1);
    pileRowY = dataNumber(ints, 2);
    stockX = dataNumber(ints, 3);
    for (int i = 0; i < kMarkerCount; ++i)
        markerX[i] = dataNumber(ints, 4 + i);
    pileTextX12 = dataNumber(ints, 8);
    pileTextX13 = dataNumber(ints, 9);
    pileTextX23 = dataNumber(ints, 10);
}

// Builds a hidden card sprite from the sheet, a back strip, the face picture and, for the two
// power-up kinds only, a sash. The caller owns the one reference returned. The local ObjectRefs
// drop their own references to the pictures when they go out of scope.
RotateCardSprite* TavriKestruneCanvas::loadCardImages(int kind)
{
    auto* card = new RotateCardSprite();
    ObjectRef<lang::Image> sheet(new lang::Image(String("+icards")));
    card->setImage(sheet.get());
    // "@icardbacks": a settings value of that name may name another strip.
    ObjectRef<lang::Image> strip;
    String chosen = user ? user->getString("icardbacks", "") : String("");
    // A file name must stay inside the game folder; one that leaves it is
    // passed over like a picture that does not load.
    bool usable = chosen.startsWith("+") || host::Files::resolveInside(dataDir.c_str(), chosen.c_str());
    if (!chosen.isEmpty() && usable) {
        // A name with a leading "+" is used unchanged; another one is taken relative to the data
        // folder, so "backs.bmp" becomes the folder, a backslash and "backs.bmp".
        String path = chosen.startsWith("+") ? chosen : dataDir + "\\" + chosen;
        strip.reset(new lang::Image(path));
        if (!strip->isLoaded())
            strip.reset();
    }
    // Reached with an empty strip in three cases: no name was set, the name left the game folder,
    // or its picture did not load. Each of them ends with the built-in strip, so a bad setting
    // does not cost the cards their backs.
    if (!strip.get())
        strip.reset(new lang::Image(String("+icardbacks")));
    card->setBackStrip(strip.get(), true);
    ObjectRef<lang::Image> face(new lang::Image(String("+icardface")));
    card->setFaceImage(face.get());
    if (kind == CardInfo::kRevealPowerUp || kind == CardInfo::kFanAwayPowerUp) {
        ObjectRef<lang::Image> sash(
            new lang::Image(String(kind == CardInfo::kRevealPowerUp ? kRevealSash : kFanSash)));
        card->setSashImage(sash.get());
    }
    card->buildShadow(false);
    card->setVisible(false);
    return card;
}

// The pointers are overwritten without a release, so this is meant to run once per canvas.
// syncCardSprite() later takes the sash pictures from the reveal and fan prototypes, and
// missingData() judges the card pictures by the plain one, so the three must live as long as the
// canvas.
void TavriKestruneCanvas::makeCardPrototypes()
{
    plainPrototype = loadCardImages(kPlainKind);
    revealPrototype = loadCardImages(CardInfo::kRevealPowerUp);
    fanPrototype = loadCardImages(CardInfo::kFanAwayPowerUp);
}

// Needs the marker positions, the template and the reserve rectangles to be set already;
// lookUpRoster() calls it last for that reason.
void TavriKestruneCanvas::makePileMarkers()
{
    for (int i = 0; i < kMarkerCount; ++i) {
        // Without a template a bare sprite is made, so every slot holds an object that can be
        // moved and hidden.
        Sprite* marker = markerTemplate ? markerTemplate->clone() : new Sprite();
        marker->setVisible(false);
        marker->setLocation(markerX[i], pileRowY);
        markers[i] = marker;
        RectButtonSprite* area = reserveRects[i];
        if (!area)
            continue;
        // The clickable area copies the marker's position and size after the marker has been
        // placed, so the two cover the same spot on the table.
        area->setLocation(marker->getX(), marker->getY());
        area->setSize(marker->getWidth(), marker->getHeight());
    }
}

// Fetches the sprites by their script names and puts them in their starting state. Any name may be
// missing, which is why direct calls on a sprite are preceded by a null test. The order matters in
// places: the card size goes to the layout manager before its count is read, and the marker
// template and the rectangles are found before makePileMarkers() uses them.
void TavriKestruneCanvas::lookUpRoster()
{
    // The dynamic_cast gives null both for a missing name and for a sprite of another type, so the
    // spacing is set only on real number sprites.
    auto number = [this](const char* name) { return dynamic_cast<NumberSprite*>(getSprite(name)); };

    // Steps 2 to 4.
    pileChooserText = getSprite("sixthleveltextforpiles");
    {
        ObjectRef<lang::Font> font(new lang::Font("Arial", kTooltipFontStyle, kTooltipFontSize, kTooltipCharset));
        tooltip = new ToolTipSprite(String(""), font.get());
        tooltip->setVisible(false);
    }
    dim = getSprite("Dim");
    streakText = getSprite("inarowtext");
    streakNumber = number("inarownumbers1");
    show(streakText, false);
    show(streakNumber, false);
    if (streakNumber)
        streakNumber->spacing = kStreakSpacing;
    makeCardPrototypes();
    static const char* const kChooserNames[kChooserCount] = { "cardchooser1", "cardchooser2", "cardchooser3" };
    for (int i = 0; i < kChooserCount; ++i) {
        chooserButtons[i] = getSprite(kChooserNames[i]);
        show(chooserButtons[i], false);
        enable(chooserButtons[i], false);
    }
    show(pileChooserText, false);
    // Drawn in the chosen card's place while the player picks a pile: setMode() moves it to that
    // card's position and angle and hides it again when play resumes. It is created here and not
    // found in the script, so the canvas owns it and releases it in the destructor.
    fakeCard = new RotateCardSprite();
    {
        ObjectRef<lang::Image> sheet(new lang::Image(String("+ifakecards")));
        fakeCard->setImage(sheet.get());
        ObjectRef<lang::Image> strip(new lang::Image(String("+icardhighlight")));
        fakeCard->setBackStrip(strip.get(), false);
        fakeCard->setCard(0, 0);
        fakeCard->setVisible(false);
    }

    // Step 5.
    layoutManager.setup(dataDir, cardWidth, cardHeight);
    // The number of playable levels: loadLayoutAndDeal() lowers a higher level to it, and at 0
    // missingData() reports that there are no layouts.
    layoutCount = layoutManager.count;

    // Step 6.
    revealButton = getSprite("reshufflebtn");
    show(revealButton, true);
    enable(revealButton, false);
    fanButton = getSprite("ifanbutton");
    show(fanButton, false);
    fanCountNumber = number("ifancountnumber");
    setNumber(fanCountNumber, 0);
    if (fanCountNumber)
        fanCountNumber->spacing = kCounterSpacing;
    show(fanCountNumber, false);
    show(getSprite("unwantedfanstext"), false);
    undoButton = getSprite("undobtn");
    show(undoButton, true);
    updateUndoButton();
    revealCountNumber = number("ireshufflecount");
    setNumber(revealCountNumber, 0);
    if (revealCountNumber)
        revealCountNumber->spacing = kCounterSpacing;
    show(revealCountNumber, true);
    fanPointer = getSprite("ifananimation");
    if (AnimateSprite* pointer = asAnimate(fanPointer))
        pointer->setFrameDelay(kFanPointerDelay, 0);
    show(fanPointer, false);
    fanRequired = false;
    show(getSprite("card"), false);

    // Step 7.
    stockHolder = getSprite("stockpileholder");
    if (stockHolder)
        stockHolder->setLocation(stockX - kStockHolderOffsetX, pileRowY);
    show(stockHolder, false);
    show(dim, false);
    gameShadow = getSprite("igameshadow");
    show(gameShadow, false);
    noMovesSign = getSprite("signnomoves");
    show(noMovesSign, false);
    winSign = getSprite("HulaGirlWinSign");
    show(winSign, false);
    for (const char* dancer : { "firedancer_right", "firedancer_left" })
        if (AnimateSprite* animated = asAnimate(childOf(winSign, dancer)))
            animated->setFrameDelay(1, 0);
    modeEndDialog = getSprite("modeenddialog");
    show(modeEndDialog, false);
    savedGameDialog = getSprite("SavedGameDialog");
    show(savedGameDialog, false);
    layoutNameText = getSprite("idebuglayoutname");
    show(layoutNameText, false);
    bottomConsole = getSprite("bottomconsole");
    scoreNumber = number("Score");
    show(scoreNumber, false);
    levelNumber = number("Level");
    stockNumber = number("stockpilenumber");
    stageNumber = number("Stage");
    if (stageNumber)
        stageNumber->spacing = kCounterSpacing;
    show(stageNumber, false);
    modeText = getSprite("imodetext");
    show(modeText, false);
    modeTextHard = getSprite("imodetexthard");
    setFrame(modeTextHard, kHardModeWarningFrame);
    show(modeTextHard, false);

    // Steps 8 and 9.
    if (user && state)
        state->run = user->getInt("LongestRun", 0);
    stockRect = dynamic_cast<RectButtonSprite*>(getSprite("stockpilerect"));
    if (stockRect) {
        stockRect->setLocation(stockX, pileRowY);
        // The area starts at the stock's own position and is 20 larger each way than a card, so
        // the margin lies to the right and below: a card 70 wide gives an area 90 wide.
        stockRect->setSize(cardWidth + kStockRectMargin, cardHeight + kStockRectMargin);
        stockRect->setState(ButtonSprite::kDisabled);
    }
    markerTemplate = getSprite("reservepilemarkers");
    show(markerTemplate, false);
    static const char* const kRectNames[kMarkerCount] = { "reserve1rect", "reserve2rect", "reserve3rect",
        "reserve4rect" };
    for (int i = 0; i < kMarkerCount; ++i)
        reserveRects[i] = dynamic_cast<RectButtonSprite*>(getSprite(kRectNames[i]));
    makePileMarkers();
}

// Runs after lookUpRoster(). Within it a dialog's field is filled before the method that sets that
// dialog up is called, and the play mode reaches the state before refreshOptionsDialog(), so that
// these calls find current values.
void TavriKestruneCanvas::setUpDialogs()
{
    // Step 10 and 11.
    int lastCompleted = user ? user->getInt("LastCompletedLevel", 0) : 0;
    showLevelInStage();
    updateFanButton();
    showStockPile();

    // Step 12.
    blueFlare = getSprite("blueflare");
    purpleFlare = getSprite("purpleflare");
    freeFanFlare = getSprite("flare6thLevelfreefan");
    tutorialDialog = getSprite("tutorialdialog");
    tutorialText = getSprite("tutorialtext");
    tutorialHardText = getSprite("tutorialhardtext");
    tutorialNoStockText = getSprite("tutorialtextnostockpile");
    tutorialButton = getSprite("tutorialbutton");
    powerUpTutorials = getSprite("poweruptutorials");
    powerUpTutorialBack = getSprite("ipoweruptutorialback");
    for (Sprite* sprite : { blueFlare, purpleFlare, freeFanFlare, tutorialDialog, tutorialText, tutorialHardText,
             tutorialNoStockText, tutorialButton, powerUpTutorials, powerUpTutorialBack })
        show(sprite, false);

    // Step 13.
    popUpMenu = getSprite("popupmenudlg");
    setUpPopUpMenu();
    endGameDialog = getSprite("EndGameDialog");
    show(endGameDialog, false);
    optionsDialog = getSprite("Options");
    setUpOptionsDialog();
    // This value serves the time until a game begins; startLevel() reads the setting afresh, so a
    // change made in between takes effect with the next level.
    if (user && state)
        state->hardMode = user->getInt("PlayMode", 0);
    refreshOptionsDialog();

    // Step 14.
    mapDialog = getSprite("MenuMapDialog");
    if (state)
        state->layoutManager = &layoutManager;
    mainMenuDialog = getSprite("MainMenuDialog");
    show(mainMenuDialog, false);
    setUpMapDialog(lastCompleted);

    // Step 15.
    statsDialog = getSprite("GameStatsDialog");
    statsAskClearDialog = getSprite("GameStatsAskClearDlg");
    askDim = getSprite("askDim");
    background = getSprite("bkg1");
    for (Sprite* sprite : { statsDialog, statsAskClearDialog, askDim, background })
        show(sprite, false);
    instructions = getSprite("Instructions");
    bonusMeterFrame = getSprite("ibonusmeter");
    bonusMeterLava = getSprite("bonusmeterlava");
    static const char* const kFlashNames[kMultiplierCount] = { "bonusmultiplier2x", "bonusmultiplier3x",
        "bonusmultiplier4x" };
    for (int i = 0; i < kMultiplierCount; ++i)
        multiplierFlashes[i] = getSprite(kFlashNames[i]);
}

// The steps depend on each other: the numbers give the positions the roster uses, and the roster
// and dialogs must exist before setMode() shows and hides them. The monitor is held throughout, so
// another thread that takes it sees either none of this or all of it. The loader passed in is not
// used, and the base class is handed null.
void TavriKestruneCanvas::onDataLoaded(DataLoader*)
{
    Synchronized guard(this, true);
    readDataNumbers();
    lookUpRoster();
    setUpDialogs();
    meterThreshold2 = dataNumber(ints, 11);
    meterThreshold3 = dataNumber(ints, 12);
    meterThreshold4 = dataNumber(ints, 13);
    setMode(kModeMainMenu);
    setUpMainMenu();
    GameCanvas2::onDataLoaded(nullptr);
}

namespace {

bool hasPixels(const lang::Image* image)
{
    return image && image->isLoaded();
}

} // namespace

// Gives the name of the first thing the game lacks. The checks go from the dialogs to the card
// pictures, then the script's other pictures, then the layouts, and the last return is reached
// only when all of them have passed. It must run after the roster is looked up, as it tests the
// prototypes and the layout count.
String TavriKestruneCanvas::missingData(DataLoader* loader)
{
    // Without the menu and the map no game can start.
    for (const char* needed : { "MainMenuDialog", "MenuMapDialog" })
        if (!getSprite(needed))
            return String(needed);
    if (!plainPrototype || !hasPixels(plainPrototype->image))
        return String("icards");
    if (!hasPixels(plainPrototype->backStrip))
        return String("icardbacks");
    if (!hasPixels(plainPrototype->face))
        return String("icardface");
    if (loader) {
        // The pictures are walked by key so that the failing one can be named. Both casts are
        // unchecked: the table has to hold String keys and Image values.
        ObjectRef<lang::Enumeration> keys(loader->images.keys());
        while (keys->hasMoreElements()) {
            auto* key = static_cast<String*>(keys->nextElement());
            if (!hasPixels(static_cast<lang::Image*>(loader->images.get(key))))
                return *key;
        }
    }
    // Without a layout there is no level to play: say where they were sought.
    if (layoutCount <= 0) {
        // resolveInside() may give no path; the bare folder name then takes its place in the
        // message.
        std::string folder = host::Files::resolveInside(dataDir.c_str(), "layouts").value_or("layouts");
        return String("no layouts were found in ") + folder.c_str();
    }
    return String();
}

// --- the mode machine ---

void TavriKestruneCanvas::setMode(int newMode)
{
    Synchronized guard(this, true);
    // The cases below still read `mode` as the mode being left, for instance to tell a return from
    // the pile chooser from other ways into play. It is therefore changed only after the switch.
    previousMode = mode;
    switch (newMode) {
    case kModePlay: {
        hideMenuDialogs();
        if (mode == kModePileChooser) {
            for (Sprite* button : chooserButtons) {
                show(button, false);
                enable(button, false);
            }
            show(pileChooserText, false);
            show(fakeCard, false);
        }
        showHud(true);
        enablePlayButtons(true);
        updateRevealButton();
        updateFanButton();
        menuGuard = false;
        loopClip(musicClip);
        show(dim, false);
        layOutPileMarkers();
        showLevelInStage();
        schedule(20, "CheckUndoButton", kScheduleReplace, nullptr, nullptr);
        showBonusMeter(!state->isSixthLevel());
        // startLevel() does not switch to play mode for a saved game, so the flag must still be
        // set when this call comes. The sprites are put back from the loaded records before they
        // are shown, and the flag is cleared at the end, so that a later return to play mode does
        // not put the cards back a second time.
        if (loadingSavedGame) {
            restoreSavedGameSprites();
            dealing = false;
            flippingDealt = false;
            showCardSprites(true);
            resyncTableSprites(false);
            loadingSavedGame = false;
            updateShadow();
        } else if (!dealing && mode != kModePileChooser) {
            for (int i = 0; i < state->table.count; ++i) {
                auto* card = static_cast<CardInfo*>(state->table.elementAt(i));
                RotateCardSprite* sprite = cardSprite(card->id);
                if (sprite && card->inPlay && card->place == CardInfo::kPlaceTable)
                    sprite->setCard(state->backDesign, 0);
            }
            state->updateUncovered();
            schedule(5, "UpdateCardsLoading", kScheduleReplace, nullptr, nullptr);
            if (state->level == 1)
                schedule(20, "DelayTutorialMessage", 0, nullptr, nullptr);
        }
        break;
    }
    case kModeMainMenu: {
        hideMenuDialogs();
        showHud(false);
        hidePlayScreen();
        menuGuard = false;
        resetBonusMeter();
        show(gameShadow, false);
        lang::ByteArray chunk;
        bool offered = false;
        // Looks at the first stored value only: its name is the saved game's with "\0" added, as
        // readChunks() builds it for k = 0. The length is tested before the lead byte is read, so
        // an empty value is not indexed. This merely decides whether loading is offered;
        // loadRecord() makes the full check and can still refuse the record.
        if (user && user->getBinary(String(TavriKestruneState::kSavedGameName) + "\\0", chunk))
            offered = chunk.length >= 3 && chunk.length <= kMaxSavedChunkBytes
                && chunk.data[0] == TavriKestruneState::kLeadByte;
        setLoadGameEnabled(offered);
        show(mainMenuDialog, true);
        if (mode != kModeInitial)
            loopClip(musicClip);
        break;
    }
    case kModeMap:
        hideMenuDialogs();
        enablePlayButtons(false);
        showHud(false);
        hidePlayScreen();
        for (Sprite* button : chooserButtons)
            show(button, false);
        show(fakeCard, false);
        stopSound(31);
        showStreak(false);
        // From play or a won level the map opens for the level after the current one; from any
        // other mode it opens as it does from the main menu.
        if (mode == kModePlay || mode == kModeLevelWon)
            mapShowForNextLevel(state->level);
        else
            mapShowFromMainMenu();
        resetBonusMeter();
        show(gameShadow, false);
        show(mapDialog, true);
        break;
    case kModeGameOver:
        enablePlayButtons(false);
        resetBonusMeter();
        show(stockNumber, false);
        endGame(false, 0);
        showEndGameDialog(true, kResultLoss);
        break;
    case kModePileChooser:
        if (RotateCardSprite* chosen = cardSprite(chosenCardId)) {
            fakeCard->setLocation(chosen->x, chosen->y);
            // The drawn card is cached, so a new angle shows only once the cache is marked stale
            // and the owner woken. With an equal angle the cached drawing is kept.
            if (fakeCard->angle != chosen->angle) {
                fakeCard->setAngle(chosen->angle);
                fakeCard->cacheValid = false;
                fakeCard->wakeOwner();
            }
            putBelowShadow(fakeCard);
            fakeCard->setVisible(true);
        }
        {
            // Pile numbers start at 1, and 0 means an unused place. If two piles fit, say 1 and 3,
            // the array ends as 1, 3, 0 and the loop below skips the last entry.
            int offered[TavriKestruneState::kPileCount] {};
            int count = state->countFittingPiles();
            if (count == 2) {
                state->getFittingPiles(&offered[0], &offered[1]);
            } else if (count == 3) {
                offered[0] = 1;
                offered[1] = 2;
                offered[2] = 3;
            } else {
                break;
            }
            // A pile number is one more than its button's index, so pile 3 uses chooserButtons[2].
            // The range test keeps the unused 0 from becoming index -1.
            for (int pile : offered) {
                if (pile < 1 || pile > kChooserCount)
                    continue;
                Sprite* button = chooserButtons[pile - 1];
                bringToTop(button);
                enable(button, true);
                show(button, true);
            }
            // The position for piles 1 and 3 also serves when all three fit. Only the pairs 1 and
            // 2, and 2 and 3, move the text elsewhere; its height stays as the script set it.
            int textX = pileTextX13;
            if (count == 2 && offered[0] == 1 && offered[1] == 2)
                textX = pileTextX12;
            else if (count == 2 && offered[0] == 2 && offered[1] == 3)
                textX = pileTextX23;
            if (pileChooserText)
                pileChooserText->setLocation(textX, pileChooserText->getY());
            bringToTop(pileChooserText);
            show(pileChooserText, true);
        }
        break;
    default:
        break;
    }
    mode = newMode;
    if (isInPlay()) {
        updateFanButton();
        showStockPile();
    }
}

// --- a game and a level ---

void TavriKestruneCanvas::startGame()
{
    Synchronized guard(this, true);
    showHud(true);
    firstStockCardTurned = false;
    playClickSound();
    // A loaded game keeps the run from its record. A new one starts at 0, which also replaces the
    // LongestRun value that lookUpRoster() put into this field.
    if (!loadingSavedGame)
        state->run = 0;
    setColorScale(scoreNumber, 128, 128, 128, 128);
    endGame(false, 0);
    show(blueFlare, false);
    show(purpleFlare, false);
    show(freeFanFlare, false);
    if (!loadingSavedGame) {
        // The stage follows from the level, so the two are set together. For a saved game both
        // came with the record, and the map's choice must not replace them.
        state->level = mapSelectedLevel();
        state->stage = stageOfLevel(state->level);
    }
    show(mapDialog, false);
    state->updateDeckSize();
    // nextInt is inclusive: one of the six designs 0 to 5.
    state->backDesign = state->random.nextInt(5);
    startLevel();
}

void TavriKestruneCanvas::fillReservePiles()
{
    // The state has moved the last three table cards onto the piles.
    int tableRecords = state->table.count;
    for (int pile = 1; pile <= TavriKestruneState::kPileCount; ++pile) {
        // Table ids run from 0 and a moved card's record stays in the table list, so the last
        // three ids belong to the piles: with 30 records, piles 1, 2 and 3 get ids 27, 28 and 29.
        int id = tableRecords - 4 + pile;
        RotateCardSprite* sprite = cardSprite(id);
        if (id < 0 || !sprite)
            continue;
        putBelowShadow(sprite);
        animateCardMove(-2, pile, id, -1);
        // Keeps the count equal to the cards still on the table, so 30 dealt cards become 27.
        // finishDealAtOnce() takes ids below this number as table cards and would otherwise treat
        // the pile cards as such.
        dealtTableCards -= 1;
        CardInfo* card = state->findCard(id);
        if (!card)
            continue;
        // The card on the middle pile becomes a fan-away card. Both fields are set because
        // syncCardSprite() compares them: a card whose dealt kind is set but whose present kind is
        // none has lost its power-up and gives up its sash.
        if (pile == 2) {
            card->powerUp = CardInfo::kFanAwayPowerUp;
            card->dealtPowerUp = CardInfo::kFanAwayPowerUp;
        }
        syncCardFromSprite(card, sprite, -1);
    }
}

// Clears what the last level left behind, loads the layout and builds the sprites, then shuffles
// until there is a move and enters play mode. With loadingSavedGame set, the deal, the shuffling
// and the switch to play mode are left out, because the cards come from the loaded record.
void TavriKestruneCanvas::startLevel()
{
    Synchronized guard(this, true);
    levelOver = false;
    levelCleared = false;
    cancelWinTimers();
    // A new deal has nothing to undo: a snapshot kept from a level left by
    // Give up or Save and leave would put that level's cards back.
    state->clearUndo();
    requestFocus();
    showCardSprites(false);
    dealing = true;
    state->hardMode = user ? user->getInt("PlayMode", 0) : 0;
    schedule(0, "CheckForGameOver", kScheduleCancel, nullptr, nullptr);
    // False alone is not enough to stop here: a layout that did not load also gives false, but
    // leaves layoutRefused clear, and the level goes on. In the refused case the flags set for
    // this start are taken back before the menu opens.
    if (!loadLayoutAndDeal() && layoutRefused) {
        // A refused layout starts nothing: back to the main menu.
        layoutRefused = false;
        dealing = false;
        loadingSavedGame = false;
        setMode(kModeMainMenu);
        return;
    }
    show(mapDialog, false);
    showLevelInStage();
    // Worked out again after loading, because loadLayoutAndDeal() may have lowered the level to
    // the last one that has a layout.
    state->stage = stageOfLevel(state->level);
    setNumber(stageNumber, state->stage);
    showBackground();
    if (!loadingSavedGame) {
        // A shipped layout admits a first move within a few deals. A layout
        // file that admits none (or a level whose layout did not load) must
        // not hang the game: after this many deals the level is played as
        // dealt and the end check finds it has no moves. On a sixth level
        // the move is judged with the piles filled (with empty piles every
        // face-up card would count as one), and the cards the fill leaves
        // free are turned up.
        const bool sixth = state->isSixthLevel();
        int deals = 0;
        while (true) {
            state->shuffle();
            if (sixth)
                state->fillReservePiles();
            state->updateUncovered();
            // The count rises only for a deal without a move, since the test for moves comes
            // first. The loop is left before the piles are emptied, so on a sixth level the
            // state's piles are still filled when the canvas's fillReservePiles() moves the
            // sprites to match.
            if (state->hasMoves() || ++deals >= kMaxDealsForAMove)
                break;
            if (sixth)
                state->returnReservePiles();
        }
        if (sixth)
            fillReservePiles();
    }
    setNumber(scoreNumber, state->score);
    updateFanButton();
    showStockPile();
    show(stockHolder, false);
    enable(stockHolder, false);
    if (!loadingSavedGame)
        setMode(kModePlay);
    toggleShadowImage();
    showHud(true);
    enablePlayButtons(true);
    updateShadow();
    schedule(1, "CountDownOneSecond", kScheduleSeconds | kScheduleReplace | kScheduleRepeating, nullptr, nullptr);
    // A player who starts a level low on power-ups gets the allowance again.
    // A saved game brought back is no new start: it keeps the counts it was
    // saved with.
    if (!loadingSavedGame && !state->isSixthLevel() && state->level >= kAllowanceFromLevel
        && state->fanAwayCount <= kLowFanAways && state->revealCount <= kLowReveals)
        grantPowerUps();
}

// Loads the level's layout, fixes the deck count, deals into the state and builds the sprites.
// False means that nothing was dealt: layoutRefused is set when the layout has too many cards and
// left alone when it could not be loaded. In both cases layoutInfo is null.
bool TavriKestruneCanvas::loadLayoutAndDeal()
{
    // With no layout files at all the level is kept: level 0 would read as
    // a sixth level.
    if (layoutCount > 0 && state->level > layoutCount)
        state->level = layoutCount;
    setCursor(lang::Cursor::waitCursor);
    lang::release(layoutInfo);
    // Levels count from 1 and layouts from 0, so level 1 uses layout 0. The old layout was
    // released just before, and the field takes the new result even when that is null, so no stale
    // pointer remains.
    layoutInfo = layoutManager.loadLayout(state->level - 1);
    if (!layoutInfo) {
        // The level cannot be dealt; the arrow comes back so the player can
        // still leave through the menus.
        setCursor(lang::Cursor::arrowCursor);
        return false;
    }
    show(layoutNameText, false);
    backgroundNumber = layoutInfo->backgroundNumber;
    dealtTableCards = layoutInfo->cardCount;
    if (state->level <= kLastSingleDeckLevel)
        state->deckTier = 1;
    else if (state->level <= kLastDoubleDeckLevel)
        state->deckTier = 2;
    else
        state->deckTier = 3;
    state->updateDeckSize();
    const int deckCards = state->deckSize * state->deckTier;
    if (dealtTableCards > deckCards) {
        // Every table card needs a card of the deck (and its sprite): such a
        // layout could never be cleared.
        String text = String("The board layout ") + layoutInfo->fileName + " holds " + dealtTableCards
            + " cards, more than the " + deckCards + " cards of level " + state->level + ".";
        host::Display::messageBox(kLayoutErrorTitle, text.c_str());
        layoutRefused = true;
        // The field is set to null after the release; otherwise the next load or the destructor
        // would release the same object again.
        lang::release(layoutInfo);
        layoutInfo = nullptr;
        setCursor(lang::Cursor::arrowCursor);
        return false;
    }
    // What the table does not take goes to the stock: two 54-card decks make 108 cards, so 40 on
    // the table leave 68. A sixth level has reserve piles instead of a stock, hence 0.
    int stockSize = state->isSixthLevel() ? 0 : deckCards - dealtTableCards;
    stockSize = std::max(stockSize, 0);
    state->setCardSize(cardWidth, cardHeight);
    // A saved game's records are already in the state's lists, and a fresh deal must not be mixed
    // with them.
    if (!loadingSavedGame)
        state->deal(layoutInfo, stockSize);
    if (!state->isSixthLevel()) {
        state->tableCardCount = dealtTableCards;
        state->stockCardCount = stockSize;
    }
    rebuildCardSprites();
    // Placing needs the sprites that were just rebuilt. For a saved game the positions and
    // power-ups are in the records, and restoreSavedGameSprites() applies them later.
    if (!loadingSavedGame) {
        placeCardSprites();
        stockPowerUpCards();
    }
    setCursor(lang::Cursor::arrowCursor);
    return true;
}

void TavriKestruneCanvas::placeCardSprites()
{
    bool sixth = state->isSixthLevel();
    // A sixth level has no stock, so all sprites are gone through by id; on other levels the range
    // ends with the table cards and the stock has its own loop below. The bound by the sprite
    // count means that no id without a sprite is asked for.
    int tableRecords = sixth ? cardSpriteCount() : std::min(state->table.count, cardSpriteCount());
    for (int i = 0; i < tableRecords; ++i) {
        RotateCardSprite* sprite = cardSprite(i);
        CardInfo* card = state->findCard(i);
        if (!card)
            continue;
        // The slot is the sprite's place in the drawing order. It is saved with the record, and
        // restoreSavedGameSprites() uses it to put the card back at the same depth.
        card->slot = indexOfSprite(sprite);
        card->reserved = card->slot;
        int angle = state->getCardAngle(i);
        if (sprite->angle != angle) {
            sprite->setAngle(angle);
            sprite->cacheValid = false;
            sprite->wakeOwner();
        }
        sprite->setLocation(state->getCardX(i), state->getCardY(i));
        if (sixth) {
            sprite->tagFlag = !state->isCardFaceUp(i);
            continue;
        }
        sprite->tagFlag = true;
        sprite->setCard(state->backDesign, 0);
        sprite->setVisible(false);
    }
    if (!sixth) {
        // Each stock card is placed directly above the one before, beginning at the holder, so the
        // last card of the list ends on top. The slot is read only after that move, as the move
        // changes it.
        Sprite* below = stockHolder;
        for (int a = 0; a < state->stock.count; ++a) {
            auto* card = static_cast<CardInfo*>(state->stock.elementAt(a));
            RotateCardSprite* sprite = cardSprite(card->id);
            if (!sprite)
                continue;
            int x = 0;
            int y = 0;
            stockLandingPoint(&x, &y, a);
            sprite->setLocation(x, y);
            placeDirectlyAbove(sprite, below);
            card->slot = indexOfSprite(sprite);
            card->reserved = card->slot;
            sprite->tagFlag = true;
            sprite->setCard(state->backDesign, 0);
            sprite->setVisible(false);
            // The record takes its position from the sprite's target, so the state and the screen
            // agree, and the same point is kept as the card's starting position.
            card->x = sprite->getTargetX();
            card->y = sprite->getTargetY();
            card->initialX = card->x;
            card->initialY = card->y;
            below = sprite;
        }
    }
    updateShadow();
}

// Marks stock cards as power-ups, more of them at higher levels and at least two of each kind
// before the limits. Level 40 gives 40/8 = 5 fan-aways and 40/10 = 4 reveals; in hard mode these
// become 10 and 6. The product with 1.5 is cut to a whole number, so 5 reveals become 7.
void TavriKestruneCanvas::stockPowerUpCards()
{
    if (state->isSixthLevel())
        return;
    int level = state->level;
    int fan = std::max(2, level / 8);
    int reveal = std::max(2, level / 10);
    if (user && user->getInt("PlayMode", 0) == 1) {
        fan = std::min(kHardFanCards, fan * 2);
        reveal = std::min(kHardRevealCards, static_cast<int>(reveal * 1.5));
    } else {
        fan = std::min(kEasyFanCards, fan);
        reveal = std::min(kEasyRevealCards, reveal);
    }
    // With 30 fan-aways held, 8 new ones shrink to 5. If the player already holds more than the
    // limit the number goes below zero, and mark() then runs no turns.
    while (state->fanAwayCount + fan > kMaxFanAwaysHeld)
        fan -= 1;
    while (state->revealCount + reveal > kMaxRevealsHeld)
        reveal -= 1;
    // If no plain stock card is left to pick, the turn passes without a mark. The dealt kind is
    // written too, so that the card's origin is still known after its power-up is gone.
    auto mark = [this](int times, int kind) {
        for (int i = 0; i < times; ++i) {
            if (CardInfo* card = state->pickPlainStockCard()) {
                card->powerUp = kind;
                card->dealtPowerUp = kind;
            }
        }
    };
    mark(fan, CardInfo::kFanAwayPowerUp);
    mark(reveal, CardInfo::kRevealPowerUp);
    int losses = user ? user->getInt(recordKey(kResultLoss), 0) : 0;
    // One to three recorded losses add a reveal card, and two or three add a fan-away card as
    // well; from the fourth on there is no extra. These come after the limits above and are not
    // counted against them.
    if (losses >= 1 && losses <= 3)
        mark(1, CardInfo::kRevealPowerUp);
    if (losses == 2 || losses == 3)
        mark(1, CardInfo::kFanAwayPowerUp);
}

// Brings the table to its dealt state without waiting for the animation: table cards are shown and
// sent to their targets, stock cards are shown face down, and the flags and timers of the deal are
// cleared. The one step left to a timer is turning the first stock card or, on a sixth level,
// checking for the end.
void TavriKestruneCanvas::finishDealAtOnce()
{
    Synchronized guard(this, true);
    int cards = state->countTableCardsLeft() + state->stock.count + state->waste.count;
    for (int pile = 1; pile <= TavriKestruneState::kPileCount; ++pile)
        cards += state->pile(pile).count;
    // The loop below uses each sprite without a null test, so the number of cards must not exceed
    // the number of sprites.
    cards = std::min(cards, cardSpriteCount());
    for (int i = 0; i < cards; ++i) {
        RotateCardSprite* sprite = cardSprite(i);
        if (i < dealtTableCards) {
            CardInfo* card = state->findCard(i);
            if (!card)
                continue;
            if (card->faceUp) {
                syncCardSprite(card, false, true);
            } else {
                sprite->setCard(state->backDesign, 0);
            }
            sprite->setVisible(true);
            // A sprite still under way is sent to the same target again with a step count of 1 in
            // place of the steps it had left.
            if (sprite->getMoveSteps() > 0)
                sprite->moveTo(sprite->getTargetX(), sprite->getTargetY(), 1);
        } else if (!state->isSixthLevel()) {
            // The stock must show: a hidden stock card cannot be clicked,
            // and the level could not go on.
            sprite->tagFlag = true;
            sprite->setCard(state->backDesign, 0);
            sprite->setVisible(true);
        }
    }
    updateShadow();
    dealing = false;
    flippingDealt = false;
    dealingStock = false;
    // The deal's flip timers still pending would run its stock phase again
    // and turn a second first card.
    cancelTimers("FlipCardsInPlayarea");
    if (!state->isSixthLevel()) {
        firstStockCardTurned = false;
        schedule(8, "TurnOverTopCardOnStockPile", kScheduleReplace, nullptr, nullptr);
    } else {
        // The deal's end: a sixth level without a move ends here.
        schedule(15, "CheckForEndGame", kScheduleReplace, nullptr, nullptr);
    }
}

// --- card sprites and their records ---

void TavriKestruneCanvas::syncCardSprite(CardInfo* card, bool flipIfFaceUp, bool visible)
{
    // Makes a sprite show what its record says: sash, face, shadow and visibility. The record is
    // the source and is not changed here. A null card or an id without a sprite is passed over.
    RotateCardSprite* sprite = card ? cardSprite(card->id) : nullptr;
    if (!sprite)
        return;
    bool sixth = state->isSixthLevel();
    if (card->powerUp == CardInfo::kFanAwayPowerUp || card->powerUp == CardInfo::kRevealPowerUp) {
        // The sprite is hidden while its sash and position change and gets its visibility back at
        // the end, so that it is not drawn half changed. The stale cache must be dropped too, or
        // the old picture without the sash would stay.
        sprite->setVisible(false);
        RotateCardSprite* lender = card->powerUp == CardInfo::kFanAwayPowerUp ? fanPrototype : revealPrototype;
        sprite->setSashImage(lender ? lender->sash : nullptr);
        sprite->setLocation(card->x, card->y);
        sprite->kind = card->powerUp;
        sprite->cacheValid = false;
        sprite->wakeOwner();
        sprite->setVisible(visible);
    } else {
        // True for a card that was dealt with a power-up, no longer has it, and now lies on the
        // waste or, on a sixth level, on a reserve pile. Only then is the sash taken off; a plain
        // card skips this work.
        bool lostPowerUp = card->powerUp == CardInfo::kNoPowerUp && card->dealtPowerUp != CardInfo::kNoPowerUp
            && (sixth ? card->place >= CardInfo::kPlacePile1 : card->place == CardInfo::kPlaceWaste);
        if (lostPowerUp) {
            sprite->setVisible(false);
            sprite->setSashImage(nullptr);
            sprite->setLocation(card->x, card->y);
            sprite->cacheValid = false;
            sprite->kind = CardInfo::kNoPowerUp;
            sprite->setVisible(visible);
        }
    }
    // Suit and rank are stored for a face-down card as well, while setCard() is called only for a
    // face-up one, so the hidden face is known to the sprite without being shown.
    sprite->faceRow = card->suit;
    sprite->faceColumn = card->rank;
    sprite->tagFlag = !card->faceUp;
    if (card->faceUp)
        sprite->setCard(card->suit, card->rank);
    if (sprite->x == sprite->getTargetX())
        sprite->setShadowGeometry(1, 1, 0, 0);
    if (card->inPlay)
        sprite->setVisible(visible);
    if (flipIfFaceUp && card->faceUp && visible)
        flipCardToBack(sprite);
}

// Hiding applies to all sprites, but showing only to those whose record is in play, so cards
// already played away do not come back.
void TavriKestruneCanvas::showCardSprites(bool visible)
{
    for (int id = 0; id < cardSpriteCount(); ++id) {
        RotateCardSprite* sprite = cardSprite(id);
        if (!visible) {
            sprite->setVisible(false);
            continue;
        }
        CardInfo* card = state->findCard(id);
        if (card && card->inPlay)
            sprite->setVisible(true);
    }
}

// Adds the shadow to the sprite list again, which is why placeCardSprites() and finishDealAtOnce()
// call this after they have dealt with the cards. It also makes the shadow visible, undoing the
// hiding done for the main menu and the map, and then shows the play display again.
void TavriKestruneCanvas::updateShadow()
{
    if (gameShadow) {
        addSprite(nullptr, gameShadow, -1);
        gameShadow->setVisible(true);
    }
    showHud(true);
}

void TavriKestruneCanvas::toggleShadowImage()
{
    const char* maskName = shadowPalmNext ? kPalmShadow : kJungleShadow;
    // A reference to the field itself, so the picture loaded below is kept in it for the next time
    // and released by the destructor. The turn passes to the other shadow even when there is no
    // shadow sprite to change.
    lang::Image*& mask = shadowPalmNext ? palmShadowMask : jungleShadowMask;
    shadowPalmNext = !shadowPalmNext;
    if (!gameShadow || !gameShadow->image)
        return;
    // Decoded once: every level start would otherwise decode a whole-screen
    // picture on the input thread under the canvas monitor.
    if (!mask)
        mask = new lang::Image(String(maskName));
    gameShadow->image->setMask(mask);
    gameShadow->invalidate();
}

void TavriKestruneCanvas::toMainMenu()
{
    Synchronized guard(this, true);
    playClickSound();
    if (menuGuard)
        return;
    // While this is set, a second call ends after its click sound, and
    // PopUpMenuDialog::mouseDown() turns clicks away. setMode() clears it again in its main menu
    // case.
    menuGuard = true;
    show(savedGameDialog, false);
    show(endGameDialog, false);
    show(modeEndDialog, false);
    showStreak(false);
    showCardSprites(false);
    setMode(kModeMainMenu);
}

// Rebuilds the screen from loaded records, table first, then waste or reserve piles, then stock. A
// played table card has two records with one id, the gone one and its copy in play, and both lead
// to the same sprite. The copy must come second so that its position and depth are the ones that
// remain.
void TavriKestruneCanvas::restoreSavedGameSprites()
{
    for (int i = 0; i < state->table.count; ++i) {
        auto* card = static_cast<CardInfo*>(state->table.elementAt(i));
        RotateCardSprite* sprite = cardSprite(card->id);
        if (!sprite)
            continue;
        if (card->inPlay && card->place == CardInfo::kPlaceTable) {
            if (card->faceUp) {
                syncCardSprite(card, true, true);
            } else {
                sprite->setCard(state->backDesign, 0);
                sprite->setVisible(true);
            }
            if (sprite->angle != card->angle) {
                sprite->setAngle(card->angle);
                sprite->cacheValid = false;
            }
        }
        // Applies to gone records too; for those the position is replaced when the card's copy is
        // handled below.
        sprite->setLocation(card->x, card->y);
        if (card->slot >= 0)
            addSprite(nullptr, sprite, card->slot);
    }
    auto restorePile = [this](lang::Vector& list) {
        for (int i = 0; i < list.count; ++i) {
            auto* card = static_cast<CardInfo*>(list.elementAt(i));
            RotateCardSprite* sprite = cardSprite(card->id);
            if (!sprite || card->place < CardInfo::kPlaceWaste)
                continue;
            syncCardSprite(card, false, true);
            sprite->setLocation(card->x, card->y);
            if (card->slot >= 0)
                addSprite(nullptr, sprite, card->slot);
            sprite->setVisible(true);
        }
    };
    // The same choice as in writeRecord(): a sixth level saves reserve piles, the others save
    // stock and waste, so the lists not visited here are not part of the record.
    if (state->isSixthLevel()) {
        for (int pile = 1; pile <= TavriKestruneState::kPileCount; ++pile)
            restorePile(state->pile(pile));
    } else {
        restorePile(state->waste);
    }
    restackStockPile();
}
