// MenuMapDialog: set-up from the map's numbers and children, the two ways of
// opening, the stage shown with its rows, previews and texts, the volcanoes,
// the marker's walk along the path, the smoke, and the clicks.
#include "game/MenuMapDialog.h"

#include "engine/DataLoader.h"
#include "engine/User.h"
#include "game/DialogChildren.h"
#include "game/LayoutInfo.h"
#include "game/LayoutManager.h"
#include "game/LayoutPreview.h"
#include "game/TavriKestruneCanvas.h"
#include "lang/Hashtable.h"
#include "lang/Math.h"
#include "lang/Synchronized.h"
#include "platform/AudioClip.h"
#include "platform/Event.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/NewFontSprite.h"
#include "sprite/RotateCardSprite.h"
#include "sprite/SpinnerSprite.h"

#include <algorithm>

using dialogchildren::asAnimated;
using dialogchildren::asButton;
using dialogchildren::show;

namespace {

constexpr int kOpaque = 128;
constexpr const char* kPlayModeValue = "PlayMode";
constexpr const char* kLastCompletedValue = "LastCompletedLevel";
constexpr int kHardMode = 1;
constexpr int kEasyMode = 0;
// The smoke rises from a point this far right of and above the cover.
constexpr int kSmokeOffsetX = 3;
constexpr int kSmokeOffsetY = -10;
// The frames of "choosestartingleveltext".
constexpr int kChooseLevelFrame = 0;
constexpr int kNextLevelFrame = 1;
// The tabs' cells per state.
constexpr int kTabHover = 3;
constexpr int kTabNormal = 2;
constexpr int kTabSelected = 0;
constexpr int kTabSelectedHover = 1;
// The prefixes of the clickable children.
constexpr const char* kVolcanoHotspot = "volcanohotspot";
constexpr const char* kPreviewPrefix = "preview";

// Finds a sprite by name in the loader's table. A missing table, an unknown name and an object
// that is not a Sprite all give null, so callers need only one check.
Sprite* lookUp(lang::Hashtable* names, const lang::String& name)
{
    if (!names)
        return nullptr;
    lang::String key(name);
    lang::Object* found = names->get(&key);
    return found && found->instanceOf("Sprite") ? static_cast<Sprite*>(found) : nullptr;
}

// The number after a prefix of a clicked name (0 when there is none).
int numberAfter(const lang::String& name, int prefixLength)
{
    // The offset is held to the name's length, so a name shorter than the prefix is read from its
    // terminator and not from beyond it.
    return lang::parseInt(name.c_str() + std::min(prefixLength, name.length()));
}

} // namespace

MenuMapDialog::MenuMapDialog() = default;

MenuMapDialog::~MenuMapDialog()
{
    // Only the sprites and the store that this dialog took references to are released; the other
    // child pointers, such as marker and the number rows, are borrowed.
    lang::release(cardPrototype);
    lang::release(backgroundPrototype);
    lang::release(settings);
    for (Sprite*& puff : smokePuffs)
        lang::release(puff);
}

Sprite* MenuMapDialog::numbered(const char* prefix, int n)
{
    // The number is appended in decimal, so "preview" and 3 look up "preview3". The result is null
    // when there is no such child, which callers must allow for.
    return getChild(lang::String(prefix) + n);
}

int MenuMapDialog::layoutCount() const
{
    return layoutManager ? layoutManager->count : 0;
}

int MenuMapDialog::nextLevel(int lc) const
{
    // Capped at the number of layouts, so after the last one the same level is offered again.
    // Without a layout manager the count is 0, and so is the result.
    return std::min(lc + 1, layoutCount());
}

int MenuMapDialog::openStages() const
{
    // The stages completed in full plus the one being played, but no more than kStages. With six
    // levels to a stage, for example, 14 completed levels give 14 / 6 + 1 = 3 open stages.
    return std::min(lastCompletedLevel / kLevelsPerStage + 1, kStages);
}

int MenuMapDialog::playMode()
{
    return settings ? settings->getInt(kPlayModeValue, kEasyMode) : kEasyMode;
}

bool MenuMapDialog::markerAnimating()
{
    return marker && marker->isAnimating();
}

void MenuMapDialog::setSettings(User* user)
{
    // Referenced before the old store is released, so that setting the same store twice is
    // harmless.
    if (user)
        user->addRef();
    lang::release(settings);
    settings = user;
}

int MenuMapDialog::keyDown(lang::Event*)
{
    return kNotForThisDialog;
}

int MenuMapDialog::handleCommand(const lang::String&)
{
    return kNotForThisDialog;
}

// --- set-up ---

void MenuMapDialog::readPoints(const lang::IntArray& numbers)
{
    // numberAt takes a pointer to a non-const array, hence the cast.
    auto* table = const_cast<lang::IntArray*>(&numbers);
    for (int s = 1; s <= kStages; ++s) {
        // The list starts with one x, y pair per stage: stage 1 reads numbers 0 and 1, stage 2
        // reads 2 and 3. Slot 0 of the arrays is not filled, so that a stage number can be used
        // directly as the index.
        stagePointsX.data[s] = numberAt(table, 2 * s - 2);
        stagePointsY.data[s] = numberAt(table, 2 * s - 1);
    }
    // Path point 0 repeats point 1: both come from the first pair.
    pathPointsX.data[0] = numberAt(table, kFirstPathNumber);
    pathPointsY.data[0] = numberAt(table, kFirstPathNumber + 1);
    for (int p = 1; p < kPathPoints; ++p) {
        // Point 1 reads the pair at kFirstPathNumber, point 2 the pair two numbers further on, and
        // so on.
        pathPointsX.data[p] = numberAt(table, kFirstPathNumber + 2 * (p - 1));
        pathPointsY.data[p] = numberAt(table, kFirstPathNumber + 1 + 2 * (p - 1));
    }
}

void MenuMapDialog::setUpRows()
{
    for (int k = 0; k < kRows; ++k) {
        // These text children are numbered from 0, like the arrays, while the previews and the
        // "flowerwin" children are numbered from 1.
        stageNumbers[k] = getChild(lang::String("istagetext") + k);
        levelNumbers[k] = getChild(lang::String("ileveltext") + k);
        winNumbers[k] = getChild(lang::String("iwintext") + k);
        lossNumbers[k] = getChild(lang::String("ilosetext") + k);
        show(stageNumbers[k], true);
        show(levelNumbers[k], true);
        show(winNumbers[k], true);
        show(lossNumbers[k], true);
    }
}

void MenuMapDialog::setUpSmoke(DataLoader* loader)
{
    // The prototype itself stays hidden; the ring of puffs is made of its clones. Without a
    // prototype the slots are left alone, and emitSmoke skips empty ones.
    if (Sprite* prototype = lookUp(loader->names, "protosmoke")) {
        prototype->setVisible(false);
        for (Sprite*& puff : smokePuffs) {
            // Gives up the clone of an earlier load before the slot is overwritten.
            lang::release(puff);
            puff = prototype->clone();
        }
    }
    for (int s = 1; s <= kStages; ++s)
        smokeCovers[s - 1] = numbered("volcanosmokecover", s);
    hideSmokeCovers();
    resetBalloons();
}

void MenuMapDialog::onChildrenLoaded(DataLoader* loader)
{
    DialogSprite::onChildrenLoaded(loader);
    // Without numbers there are no stage or path points, so the rest of the set-up is skipped and
    // childImagesLoaded is not set here.
    if (!loader || loader->data.length == 0)
        return;

    Sprite* name = getChild("volcanonamefontsprite");
    // The type is checked before the cast; a child of another class counts as missing, and
    // showStageTexts then leaves that text out.
    stageNameText = name && name->instanceOf("NewFontSprite") ? static_cast<NewFontSprite*>(name) : nullptr;
    Sprite* text = getChild("volcanotextfontsprite");
    levelText = text && text->instanceOf("NewFontSprite") ? static_cast<NewFontSprite*>(text) : nullptr;
    show(stageNameText, false);
    if (levelText) {
        levelText->setVisible(false);
        levelText->setLineSpacing(kLevelTextSpacing);
        levelText->wrapText(kLevelTextWrap);
    }

    readPoints(loader->data);

    // The prototypes are lent to the previews, never drawn by the dialog.
    auto takeOut = [this](const char* childName, Sprite*& field) {
        Sprite* child = getChild(childName);
        if (!child)
            return;
        // The reference is taken before remove, so the sprite lives on in the field once the
        // dialog's child list has let go of it.
        child->addRef();
        lang::release(field);
        field = child;
        remove(child);
    };
    takeOut("cardproto", cardPrototype);
    takeOut("bgproto", backgroundPrototype);

    // The marker is looked up in the loader's table of names and not among the children. It may be
    // null, which the marker code checks for.
    marker = asAnimated(lookUp(loader->names, "selectedstagemarker"));
    setUpRows();
    setUpSmoke(loader);

    for (int k = 1; k <= kRows; ++k)
        show(numbered("flowerwin", k), false);
    for (int k = 0; k < kRows; ++k)
        dialogchildren::setNumber(levelNumbers[k], k + 1);

    normalTab = asButton(getChild("normaltab"));
    hardTab = asButton(getChild("hardtab"));
    for (ButtonSprite* tab : { normalTab, hardTab }) {
        if (tab)
            tab->setStateFrames(kTabHover, kTabNormal, ButtonSprite::kHidden, kTabSelected, kTabSelectedHover);
    }

    placeMarkerAtStart();
    fromStage = 1;
    childImagesLoaded = true;
}

void MenuMapDialog::placeMarkerAtStart()
{
    if (marker && currentStage >= 1 && currentStage <= kStages)
        marker->setLocation(stagePointsX.data[1], stagePointsY.data[currentStage]);
}

// --- opening ---

void MenuMapDialog::showRankingTitle()
{
    Sprite* rank = getChild("txtrank");
    // Without a canvas the title keeps its earlier text but is still shown.
    if (canvas)
        dialogchildren::setText(rank, canvas->getRankingTitle());
    show(rank, true);
}

// Opens the map for free choice: the way back and both tabs are live, and the next level to play
// is selected. The progress comes from the settings, or is 0 without them.
void MenuMapDialog::showFromMainMenu()
{
    dialogchildren::enableButton(getChild("bbacktomainmenu"), true);
    dialogchildren::enableButton(normalTab, true);
    dialogchildren::enableButton(hardTab, true);
    // This already refreshes volcanoes and texts, but with the stage and level of the last
    // showing. That is why both are refreshed again at the end, once the new stage and level are
    // set.
    setLastCompletedLevel(settings ? settings->getInt(kLastCompletedValue, 0) : 0);

    browsing = true;
    selectedLevel = nextLevel(lastCompletedLevel);
    // With both stages equal there is no journey: stepMarker puts the marker straight on its
    // stage.
    currentStage = fromStage = TavriKestruneCanvas::stageOfLevel(selectedLevel);
    // The hint to choose a starting level only makes sense once a later stage has been reached.
    if (selectedLevel > 1 && currentStage != 1) {
        Sprite* choose = getChild("choosestartingleveltext");
        if (AnimateSprite* animated = asAnimated(choose))
            animated->setFrame(kChooseLevelFrame);
        show(choose, true);
    }
    showRankingTitle();
    showStage();
    updateVolcanoes();
    showStageTexts();
}

// Opens the map between two levels. The way back and the tabs are disabled, and with browsing off
// handleClick lets only the start button through, so the player can do nothing but go on to the
// next level.
void MenuMapDialog::showForNextLevel(int lc)
{
    // Done while currentStage is still the old stage, so its balloon goes and its number returns
    // before the marker sets out.
    resetBalloons();
    dialogchildren::enableButton(getChild("bbacktomainmenu"), false);
    dialogchildren::enableButton(normalTab, false);
    dialogchildren::enableButton(hardTab, false);
    setLastCompletedLevel(lc);
    browsing = false;
    selectedLevel = nextLevel(lc);

    // The marker walks from the stage last shown to the next level's stage.
    fromStage = currentStage;
    currentStage = TavriKestruneCanvas::stageOfLevel(selectedLevel);

    Sprite* choose = getChild("choosestartingleveltext");
    if (AnimateSprite* animated = asAnimated(choose))
        animated->setFrame(kNextLevelFrame);
    show(choose, true);
    showRankingTitle();
    // showStage sets markerMoving, which makes update walk the marker from fromStage to
    // currentStage.
    showStage();
    updateVolcanoes();
    showStageTexts();
}

// Records the progress and shows the number buttons of the stages completed in full. The division
// rounds down: with six levels to a stage, 17 completed levels give two buttons, and the third
// comes with level 18. currentStage and selectedLevel are not changed here.
void MenuMapDialog::setLastCompletedLevel(int lc)
{
    lastCompletedLevel = lc;
    for (int i = 1; i <= kStages; ++i) {
        Sprite* stageButton = numbered("numstage", i);
        // Shown before it is enabled, disabled before it is hidden: a
        // button's disabled cell would show it again.
        if (i <= lc / kLevelsPerStage) {
            show(stageButton, true);
            dialogchildren::enableButton(stageButton, true);
        } else {
            dialogchildren::enableButton(stageButton, false);
            show(stageButton, false);
        }
    }
    updateVolcanoes();
    showStageTexts();
}

void MenuMapDialog::updateStageButtons()
{
    // One stage more than those completed can be clicked, since the stage being played is open
    // too.
    const int open = openStages();
    for (int i = 1; i <= kStages; ++i)
        dialogchildren::enableButton(numbered(kVolcanoHotspot, i), i <= open);
}

// --- the stage shown ---

void MenuMapDialog::levelRange(int* first, int* last)
{
    // The stage's first level: with six levels to a stage, stage 3 starts at 6 * 3 - 5 = 13.
    int from = currentStage == 1 ? 1 : kLevelsPerStage * currentStage - (kLevelsPerStage - 1);
    if (from < 0 || from > kLevels)
        from = 1;
    // The range ends at the next level to play or at the end of the stage, whichever is lower.
    // From 13 with 14 levels completed it ends at 15; showPreviews draws the levels after that as
    // locked.
    int to = std::min(lastCompletedLevel + 1, from + kLevelsPerStage - 1);
    // A stage beyond the next level offers the stage of the next level.
    if (to < from)
        from = (to / kLevelsPerStage) * kLevelsPerStage + 1;
    // The end was capped at the stage's last level, so this is met only in the final stage, which
    // is then given its full range.
    if (to >= kLevels) {
        from = kLevels - kLevelsPerStage + 1;
        to = kLevels;
    }
    *first = from;
    *last = to;
}

void MenuMapDialog::showModeTabs()
{
    const bool hard = playMode() == kHardMode;
    ButtonSprite* chosen = hard ? hardTab : normalTab;
    ButtonSprite* other = hard ? normalTab : hardTab;
    if (chosen)
        chosen->setState(ButtonSprite::kSelected);
    // Outside browsing the mode cannot be changed, so the other tab is disabled.
    if (other)
        other->setState(browsing ? ButtonSprite::kNormal : ButtonSprite::kDisabled);
    // The chosen tab is raised last, so it lies over its neighbour where the two overlap.
    dialogchildren::bringToTop(this, chosen);
}

void MenuMapDialog::showStage()
{
    // Starts the walk in update. If the marker is already at its stage, the first stepMarker ends
    // the walk again.
    markerMoving = true;

    int first = 0;
    int last = 0;
    levelRange(&first, &last);
    // Levels without a layout are not counted. A result outside 1 to kRows leaves the visibility
    // of the rows as it was.
    const int rows = std::min(last, layoutCount()) - first + 1;
    if (rows >= 1 && rows <= kRows) {
        for (int k = 0; k < rows; ++k) {
            show(stageNumbers[k], true);
            show(levelNumbers[k], true);
            show(winNumbers[k], true);
            show(lossNumbers[k], true);
        }
    }

    updateStageButtons();
    showPreviews();
    for (int k = 0; k < kRows; ++k) {
        // Row k belongs to the stage's first level plus k, so with six levels to a stage, stage 3
        // fills its rows from levels 13 to 18.
        showLevelRecord(kLevelsPerStage * currentStage - (kLevelsPerStage - 1) + k);
        dialogchildren::setNumber(stageNumbers[k], currentStage);
    }
    showModeTabs();
    // While the marker is on its way no balloon appears at the goal; update shows it once the
    // marker has stopped.
    if (!markerAnimating()) {
        resetBalloons();
        showBalloon(currentStage);
    }
}

void MenuMapDialog::showLevelRecord(int level)
{
    const bool hard = playMode() == kHardMode;
    // Wins and losses are stored per level and mode, under keys such as "TavriEW7" for easy wins
    // and "TavriHL7" for hard losses. A missing entry or store counts as 0.
    const int w = settings ? settings->getInt(lang::String(hard ? "TavriHW" : "TavriEW") + level, 0) : 0;
    const int l = settings ? settings->getInt(lang::String(hard ? "TavriHL" : "TavriEL") + level, 0) : 0;
    // The row is the level's place in its stage.
    const int place = level <= kLevelsPerStage ? level : (level % kLevelsPerStage == 0 ? kLevelsPerStage : level % kLevelsPerStage);
    const int k = place - 1;
    if (k < 0 || k >= kRows)
        return;
    dialogchildren::setNumber(winNumbers[k], w);
    show(winNumbers[k], true);
    dialogchildren::setNumber(lossNumbers[k], l);
    show(lossNumbers[k], true);
    // The flower needs a win in the current mode. Between levels it is also held back for levels
    // beyond the last completed one, even if they were won in an earlier game.
    show(numbered("flowerwin", k + 1), w >= 1 && (browsing || level <= lastCompletedLevel));
}

void MenuMapDialog::showPreviews()
{
    int first = 0;
    int last = 0;
    levelRange(&first, &last);
    for (int level = first; level <= first + kLevelsPerStage - 1; ++level)
        showLevelRecord(level);

    // A prototype of another class is treated as missing, and the previews are then drawn without
    // cards.
    RotateCardSprite* card = cardPrototype && cardPrototype->instanceOf("RotateCardSprite")
        ? static_cast<RotateCardSprite*>(cardPrototype)
        : nullptr;
    AnimateSprite* background = asAnimated(backgroundPrototype);
    for (int a = 1; a <= kRows; ++a) {
        Sprite* child = numbered(kPreviewPrefix, a);
        if (!child || !child->instanceOf("LayoutPreview"))
            continue;
        auto* preview = static_cast<LayoutPreview*>(child);
        const int level = first + a - 1;
        // The back design follows the level; level 1 keeps the preview's.
        const int design = level - 2;
        // A level without a layout gets a dimmed, disabled preview with the first background only.
        // This also covers a missing layout manager: the count is then 0, so loadLayout below is
        // not reached.
        if (level > layoutCount()) {
            preview->draw(nullptr, card, background, false, design);
            continue;
        }
        if (level == selectedLevel)
            spinAround(preview);
        // Levels count from 1 and layout files from 0. The ObjectRef takes over the caller's
        // reference and drops it at the end of the pass; if the file cannot be loaded, the preview
        // keeps its earlier picture.
        lang::ObjectRef<LayoutInfo> layout(layoutManager->loadLayout(level - 1));
        if (!layout)
            continue;
        // Must come before the drawing, which reads the uncovered flags to choose between face and
        // back.
        layoutManager->flagUncovered(layout.get());
        preview->draw(layout.get(), card, background, level <= last, design);
    }
}

void MenuMapDialog::spinAround(Sprite* sprite)
{
    if (!sprite)
        return;
    const int centreX = sprite->getX() + sprite->getWidth() / 2;
    const int centreY = sprite->getY() + sprite->getHeight() / 2;
    // Spinner i waits twice |9 - i| frames (16, 14, ..., 0, ..., 18): the
    // middle ones arrive first.
    for (int i = 1; i <= kSpinners; ++i) {
        // The spinners all get the same target and differ only in their delay, so they close in on
        // the sprite one after another.
        Sprite* child = numbered("spinner", i);
        if (!child || !child->instanceOf("SpinnerSprite"))
            continue;
        const int n = kSpinners / 2 - i;
        static_cast<SpinnerSprite*>(child)->setTarget(centreX, centreY, 2 * lang::Math::abs(n));
    }
}

void MenuMapDialog::showStageTexts()
{
    // The stage name has a key such as IDS_VOLCANO_3, and the level text adds the level, as in
    // IDS_VOLCANO_3_14. The level is its number in the whole game, not its place in the stage.
    const lang::String stageKey = lang::String("IDS_VOLCANO_") + currentStage;
    if (stageNameText) {
        stageNameText->setVisible(false);
        stageNameText->setText(lang::String::loadText(stageKey).c_str());
        stageNameText->setVisible(true);
    }
    if (levelText) {
        levelText->setVisible(false);
        levelText->setText(lang::String::loadText(stageKey + "_" + selectedLevel).c_str());
        // The wrapping set up at loading is applied again for the new text, while the sprite is
        // still hidden.
        levelText->wrapText(kLevelTextWrap);
        levelText->setVisible(true);
    }
}

// --- volcanoes, balloons and smoke ---

void MenuMapDialog::updateVolcanoes()
{
    const int completedStages = lastCompletedLevel / kLevelsPerStage;
    const int greenStages = kStages - 1;
    // A green volcano stands for a stage not yet open. With two stages completed, 1 to 3 lose
    // theirs and 4 onwards keep it. The last stage is left out, as it has the "ivolcano13on"
    // picture instead.
    for (int i = 1; i <= greenStages; ++i)
        show(numbered("greenvolcano", i), i > std::min(completedStages + 1, greenStages));

    // Right after level 72 is won the volcano stays dark until the marker
    // passes it (lightVolcano13).
    const int stored = settings ? settings->getInt(kLastCompletedValue, 1) : 1;
    show(getChild("ivolcano13on"),
        (stored >= kVolcano13Level && !levelJustCompleted) || stored > kVolcano13Level);

    hideSmokeCovers();
    if (currentStage >= 1 && currentStage <= kStages && smokeCovers[currentStage - 1]) {
        Sprite* cover = smokeCovers[currentStage - 1];
        // The last stage's cover stays hidden, but its position is still used as the source of the
        // smoke.
        if (currentStage != kStages)
            cover->setVisible(true);
        smokeX = cover->getX() + kSmokeOffsetX;
        smokeY = cover->getY() + kSmokeOffsetY;
        smoking = true;
    }
}

// Lights the last volcano once, as the marker passes it. An already visible picture or a cleared
// levelJustCompleted makes the call do nothing, so stepMarker may call it freely.
void MenuMapDialog::lightVolcano13()
{
    Sprite* volcano = getChild("ivolcano13on");
    if (!volcano || volcano->isVisible() || !levelJustCompleted)
        return;
    if (lastCompletedLevel == kVolcano13Level) {
        // Right after the deciding level the picture starts fully transparent and fades in with
        // the sound; with more levels completed it appears at once and in silence.
        volcano->setColorScale(0, kOpaque, kOpaque, kOpaque);
        if (AnimateSprite* fading = asAnimated(volcano))
            fading->fadeTo(kOpaque, kVolcano13FadeFrames);
        if (volcanoSound)
            volcanoSound->play();
    } else {
        volcano->setColorScale(kOpaque, kOpaque, kOpaque, kOpaque);
    }
    volcano->setVisible(true);
    // Starts the countdown in stepVolcano13. Clearing levelJustCompleted keeps this from running
    // twice and lets updateVolcanoes show the picture from now on.
    volcano13Lit = true;
    volcano13Delay = kVolcano13SmokeDelay;
    levelJustCompleted = false;
}

void MenuMapDialog::showBalloon(int stage)
{
    Sprite* balloon = numbered("balloonnumber", stage);
    dialogchildren::bringToTop(this, balloon);
    show(balloon, true);
    // The balloon takes the place of the stage's number; resetBalloons swaps them back.
    show(numbered("numstage", stage), false);
}

void MenuMapDialog::resetBalloons()
{
    for (int s = 1; s <= kStages; ++s) {
        show(numbered("balloonnumber", s), false);
        // Numbers return only up to the current stage; those of later stages are left as
        // setLastCompletedLevel set them.
        if (s <= currentStage)
            show(numbered("numstage", s), true);
    }
}

void MenuMapDialog::hideSmokeCovers()
{
    for (Sprite* cover : smokeCovers)
        show(cover, false);
}

// --- the marker ---

void MenuMapDialog::stepMarker()
{
    if (!marker || currentStage < 1 || currentStage > kStages)
        return;
    const int distance = lang::Math::abs(fromStage - currentStage);
    // moveTo takes a number of frames, so a smaller value is faster: a journey of 8 stages takes 5
    // frames a leg, one of 5 to 7 stages takes 7, and a shorter one 11.
    markerSpeed = distance > 7 ? 5 : distance > 4 ? 7 : 11;
    // The last journey, right after level 72, is a slow one.
    if (fromStage == kStages - 1 && currentStage == kStages && lastCompletedLevel == kVolcano13Level)
        markerSpeed = 100;

    const int destinationX = stagePointsX.data[currentStage];
    const int destinationY = stagePointsY.data[currentStage];
    const bool sameStage = fromStage == currentStage;
    // The target is compared, not the position, so the last leg may still be running when the walk
    // is declared over. That is why update also waits for isAnimating before it shows the balloon.
    if (sameStage || (marker->getTargetX() == destinationX && marker->getTargetY() == destinationY)) {
        if (sameStage)
            marker->setLocation(destinationX, destinationY);
        markerMoving = false;
        markerFrames = 0;
        for (int k = 0; k < kRows; ++k)
            showLevelRecord(kLevelsPerStage * currentStage - (kLevelsPerStage - 1) + k);
        return;
    }

    forward = fromStage < currentStage;
    int at = -1;
    // The search starts at 1 because point 0 has the same coordinates. The first match counts.
    for (int i = 1; i < kPathPoints; ++i) {
        if (pathPointsX.data[i] == marker->getTargetX() && pathPointsY.data[i] == marker->getTargetY()) {
            at = i;
            break;
        }
    }
    // With no matching point the marker stays put. markerMoving is not cleared, so update tries
    // again after the next interval.
    if (at < 0)
        return;
    if (at == kVolcano13PathPoint && lastCompletedLevel >= kVolcano13Level)
        lightVolcano13();
    const int next = forward ? at + 1 : at - 1;
    if (next < 0 || next >= kPathPoints)
        return;
    markerMoving = true;
    marker->moveTo(pathPointsX.data[next], pathPointsY.data[next], markerSpeed);
    marker->setVisible(true);
}

// --- per frame ---

void MenuMapDialog::stepVolcano13()
{
    if (!volcano13Lit)
        return;
    // Counts the frames since the volcano was lit; until the delay has run out the smoke stays
    // where it was.
    if (--volcano13Delay > 0)
        return;
    // Once: the smoke moves back to the current stage's volcano.
    volcano13Lit = false;
    if (currentStage < 1 || currentStage > kStages)
        return;
    Sprite* cover = smokeCovers[currentStage - 1];
    if (!cover)
        return;
    if (currentStage < kStages)
        cover->setVisible(levelJustCompleted);
    smokeX = cover->getX() + kSmokeOffsetX;
    smokeY = cover->getY() + kSmokeOffsetY;
    smoking = true;
}

void MenuMapDialog::emitSmoke()
{
    // The puffs are used in turn, so the one taken here is the one started longest ago, even if it
    // has not quite faded.
    nextPuff = (nextPuff + 1) % kSmokePuffs;
    AnimateSprite* puff = asAnimated(smokePuffs[nextPuff]);
    if (!puff)
        return;
    // An earlier flight faded this puff to nothing, so it must be made opaque again.
    puff->setColorScale(kOpaque, kOpaque, kOpaque, kOpaque);
    // nextInt(n) answers 0 to n: each draw below names its highest value.
    static constexpr int kStartOffsets[3] = { 3, -3, 0 };
    puff->setLocation(smokeX + kStartOffsets[random.nextInt(2)], smokeY);
    int toX = smokeX;
    // Half of the puffs on average drift 12 to 16 to the right; the others rise straight to
    // smokeX.
    if (random.nextInt(1) == 1)
        toX = smokeX + random.nextInt(4) + 12;
    // The puff climbs 5 to 29 within 15 to 29 frames and fades out over the same time.
    const int toY = smokeY - random.nextInt(24) - 5;
    const int frames = random.nextInt(14) + 15;
    puff->moveTo(toX, toY, frames);
    puff->fadeTo(0, frames);
    add(puff);
    puff->setVisible(true);
    // The puff has just been added to the dialog, so whatever must lie over the smoke is raised
    // again.
    raiseOverlays();
}

// The order sets the layers, as the last one raised ends on top: the smoke cover, the marker, the
// balloon, then the hotspots, which have to stay above the rest.
void MenuMapDialog::raiseOverlays()
{
    if (currentStage >= 1 && currentStage <= kStages)
        dialogchildren::bringToTop(this, smokeCovers[currentStage - 1]);
    dialogchildren::bringToTop(this, marker);
    if (!markerAnimating())
        dialogchildren::bringToTop(this, numbered("balloonnumber", currentStage));
    for (int s = 1; s <= kStages; ++s)
        dialogchildren::bringToTop(this, numbered(kVolcanoHotspot, s));
}

bool MenuMapDialog::isAtRest()
{
    // A visible map does not count as resting, since marker, volcano and smoke are driven from
    // update.
    return !isVisible() && DialogSprite::isAtRest();
}

bool MenuMapDialog::update(int frame, lang::Rectangle* dirtyOut, lang::Region* dirtyRegion)
{
    // The dialog's lock is held for the whole step. While the map is hidden, the walk, the
    // volcano's delay and the smoke stand still; the base update runs in both cases, after the
    // changes made here.
    lang::Synchronized guard(this, true);
    if (!isVisible()) {
        // Nobody sees the marker: its cycle rests out of the walk and is
        // taken up where it would be when the map shows again.
        if (marker)
            marker->holdCycle();
    } else {
        if (marker)
            marker->releaseCycle(frame);
        if (markerMoving) {
            ++markerFrames;
            // The walk advances by at most one leg per kMarkerStepFrames frames. stepMarker resets
            // the count on arrival.
            if (markerFrames % kMarkerStepFrames == 0)
                stepMarker();
        } else if (marker && !marker->isAnimating() && !balloonShown) {
            // balloonShown makes this happen once per arrival; a click on a volcano clears it.
            showBalloon(currentStage);
            balloonShown = true;
        }
        stepVolcano13();
        if (smoking)
            emitSmoke();
    }
    return DialogSprite::update(frame, dirtyOut, dirtyRegion);
}

// --- input ---

int MenuMapDialog::handleClick(lang::Event* e)
{
    // A copy, because clickedName may be changed below while the clicked name is still needed.
    const lang::String name(clickedName);
    if (!browsing && !name.equals("bstartgame")) {
        // Emptied so that a swallowed click leaves no button name behind for the caller to act on.
        clickedName = "";
        return kSwallowed;
    }
    if (name.equalsIgnoreCase("bbacktomainmenu"))
        return kButtonClicked;

    if (name.startsWith(kVolcanoHotspot)) {
        // A new journey cannot start during a walk, as the marker must first reach a known point.
        if (markerAnimating())
            return kButtonClicked;
        resetBalloons();
        // The balloon was just hidden. Clearing the flag lets update show it again, also when the
        // click changes nothing because the stage is closed or already current.
        balloonShown = false;
        const int stage = numberAfter(name, 14);
        // "volcanohotspot3" gives 3. A name without a number gives 0 and is taken as stage 1.
        if (stage != currentStage && stage <= openStages() && stage >= 0) {
            fromStage = currentStage;
            currentStage = stage == 0 ? 1 : stage;
            selectedLevel = kLevelsPerStage * currentStage - (kLevelsPerStage - 1);
            showStageTexts();
            // The first leg starts before showStage, which then finds the marker moving and leaves
            // out the balloon.
            stepMarker();
            showStage();
            updateStageButtons();
            updateVolcanoes();
        }
        return kButtonClicked;
    }

    if (name.startsWith("hardtab") || name.startsWith("normaltab")) {
        const bool hard = name.startsWith("hardtab");
        ButtonSprite* chosen = hard ? hardTab : normalTab;
        ButtonSprite* other = hard ? normalTab : hardTab;
        // Stored before showStage, because the records and the tabs shown there are read from this
        // setting.
        if (settings)
            settings->setInt(kPlayModeValue, hard ? kHardMode : kEasyMode);
        if (chosen && !chosen->isSelected()) {
            showStage();
            chosen->setState(ButtonSprite::kSelected);
        }
        if (other)
            other->setState(ButtonSprite::kNormal);
        dialogchildren::bringToTop(this, chosen);
    } else if (name.startsWith(kPreviewPrefix)) {
        const int place = numberAfter(name, 7);
        // With six levels to a stage, place 4 in stage 3 is level 18 + 4 - 6 = 16.
        const int level = kLevelsPerStage * currentStage + place - kLevelsPerStage;
        if (level == selectedLevel && e->clickCount == 2) {
            // A double click on the selected level starts it.
            clickedName = "bstartgame";
        } else {
            selectedLevel = level;
            spinAround(getChild(name));
        }
        showStageTexts();
    }
    show(marker, true);
    return kButtonClicked;
}

int MenuMapDialog::mouseDown(lang::Event* e)
{
    const int result = DialogSprite::mouseDown(e);
    // Only a click on a button goes on to handleClick; other results are returned as they are.
    if (result != kButtonClicked)
        return result;
    return handleClick(e);
}

bool MenuMapDialog::mouseMove(lang::Event* e)
{
    if (!e)
        return false;
    // Between levels only the start button reacts to the pointer, matching the clicks that
    // handleClick accepts.
    if (!browsing) {
        ButtonSprite* start = asButton(getChild("bstartgame"));
        return start && start->updateHover(e->x - x, e->y - y);
    }
    // During a walk the hotspots ignore clicks, so they do not light up under the pointer either.
    if (markerAnimating()) {
        for (int s = 1; s <= kStages; ++s) {
            Sprite* hotspot = numbered(kVolcanoHotspot, s);
            if (hotspot && hotspot->getBounds()->contains(e->x, e->y))
                return false;
        }
    }
    return DialogSprite::mouseMove(e);
}
