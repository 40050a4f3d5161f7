// The game canvas's piles and card sprites (pile markers, landing points, the
// z order of piles and stock, rebuilding and re-placing the card sprites) and
// its play-screen HUD (bonus meter, multiplier, streak, counters, buttons).
#include "game/TavriKestruneCanvas.h"

#include "engine/User.h"
#include "game/CardInfo.h"
#include "game/TavriKestruneCanvasHelpers.h"
#include "game/TavriKestruneState.h"
#include "lang/Synchronized.h"
#include "platform/Image.h"
#include "sprite/RectButtonSprite.h"
#include "sprite/RotateCardSprite.h"

#include <algorithm>

using namespace canvashelpers;
using lang::ObjectRef;
using lang::String;

namespace {

// The level from which piles grow by a seventh of a pixel a card, not a fifth.
constexpr int kLastFifthLevel = 66;
constexpr int kPileSpread = 5;
constexpr int kHighPileSpread = 7;
constexpr int kPileOffsetX = 13;
constexpr int kPileOffsetY = 22;
constexpr int kStockSpread = 3;
constexpr int kStockOffsetX = 5;
constexpr int kStockOffsetY = 12;
constexpr int kDefaultBackground = 2;
constexpr int kFlipSound = 18;
// The meter's gain by frames since the previous play.
struct MeterGain {
    int belowFrames;
    int gain;
};
// addPlayBonus takes the first row whose limit lies above the frame count, so the limits must stay
// in ascending order.
constexpr MeterGain kMeterGains[] = { { 15, 19 }, { 30, 18 }, { 60, 16 }, { 80, 14 } };
constexpr int kSlowestGain = 12;
constexpr int kMultiplierBonus = 10;
constexpr int kMeterFillMargin = 30;
constexpr int kMultiplierFadeFrames = 20;
constexpr int kStreakFadeFrames = 50;
constexpr int kStreakFlashAlpha = 600;
constexpr int kStreakSoundEvery = 5;
// Sound 26 fills two of the four places, so it is played for a roll of 0 as well as 3.
constexpr int kClickSounds[] = { 26, 24, 25, 26 };

// The cast is unchecked, so the list passed in must hold CardInfo objects and nothing else.
CardInfo* cardAt(lang::Vector& list, int index)
{
    return static_cast<CardInfo*>(list.elementAt(index));
}

} // namespace

// --- display-list helpers ---

int TavriKestruneCanvas::indexOfBackground()
{
    return background ? indexOfSprite(background) : -1;
}

int TavriKestruneCanvas::indexOfShadow()
{
    return gameShadow ? indexOfSprite(gameShadow) : -1;
}

void TavriKestruneCanvas::moveSprite(Sprite* sprite, int z)
{
    if (!sprite)
        return;
    // The name is copied first, so the text handed to addSprite does not point into the sprite
    // that is being moved.
    String name(sprite->name);
    addSprite(name.c_str(), sprite, z);
}

// Puts the sprite at z and returns the place for the next one, so callers build a stack by passing
// the result on. A sprite at 3 meant for 7 goes in at 6, because taking it out moves the ones
// above it down, and the result is 7. A null sprite uses up no place.
int TavriKestruneCanvas::stackAt(Sprite* sprite, int z)
{
    if (!sprite)
        return z;
    int current = indexOfSprite(sprite);
    if (current >= 0 && current < z)
        z -= 1;
    addSprite(nullptr, sprite, z);
    return z + 1;
}

void TavriKestruneCanvas::bringToTop(Sprite* sprite)
{
    // A z of -1 means the top. indexOfShadow also gives -1 without a shadow, so putBelowShadow
    // then puts the sprite on top, as placeDirectlyAbove does without an anchor.
    moveSprite(sprite, -1);
}

void TavriKestruneCanvas::placeDirectlyAbove(Sprite* sprite, Sprite* anchor)
{
    if (!sprite)
        return;
    int z = anchor ? indexOfSprite(anchor) : -1;
    // Taking a sprite out from below the anchor moves the anchor down one.
    if (z >= 0) {
        // With the anchor at 5, a sprite at 8 goes to 6. A sprite at 2 goes to 5, since the anchor
        // has moved down to 4 by then.
        int current = indexOfSprite(sprite);
        if (current < 0 || current > z)
            z += 1;
    }
    moveSprite(sprite, z);
}

void TavriKestruneCanvas::putBelowShadow(Sprite* sprite)
{
    if (!sprite)
        return;
    int z = indexOfShadow();
    // With the shadow at 5, a sprite at 8 goes in at 5 and pushes the shadow up to 6. A sprite at
    // 2 goes in at 4, because its removal has already lowered the shadow to 4.
    if (z >= 0) {
        int current = indexOfSprite(sprite);
        if (current >= 0 && current < z)
            z -= 1;
    }
    moveSprite(sprite, z);
}

void TavriKestruneCanvas::flash(Sprite* sprite, int alphaScale, int alpha, int steps)
{
    if (!sprite)
        return;
    // The starting scale is set before the fade, which then runs from alphaScale to alpha.
    sprite->setColorScale(alphaScale, 128, 128, 128);
    fadeTo(sprite, alpha, steps);
    bringToTop(sprite);
    sprite->setVisible(true);
}

// --- play buttons and screens ---

void TavriKestruneCanvas::enablePlayButtons(bool on)
{
    Sprite* menuButton = childOf(popUpMenu, "bmenu");
    // Switching off disables the buttons but leaves them on screen; hiding them is left to
    // showHud.
    if (!on) {
        enable(revealButton, false);
        enable(fanButton, false);
        enable(undoButton, false);
        enable(menuButton, false);
        return;
    }
    enable(menuButton, true);
    show(popUpMenu, true);
    showStockPile();
    updateRevealButton();
    updateFanButton();
    updateUndoButton();
    // This has to come after updateUndoButton, which enables the button whenever a snapshot
    // exists, even on the map.
    if (mode == kModeMap)
        enable(undoButton, false);
}

void TavriKestruneCanvas::hidePlayScreen()
{
    // Hiding the HUD takes the streak display with it.
    showHud(false);
    for (Sprite* sprite : { instructions, optionsDialog, mapDialog, dim })
        show(sprite, false);
    // This also disables the reserve areas, so they take no input while the play screen is gone.
    showReserveMarkers(false);
    show(stockNumber, false);
    show(stockHolder, false);
    for (Sprite* sprite : { tutorialDialog, tutorialButton, tutorialText, tutorialHardText, tutorialNoStockText })
        show(sprite, false);
    showBonusMeter(false);
}

void TavriKestruneCanvas::hideMenuDialogs()
{
    for (Sprite* sprite : { optionsDialog, instructions, statsDialog, mainMenuDialog, mapDialog, modeEndDialog })
        show(sprite, false);
}

void TavriKestruneCanvas::showLevelInStage()
{
    if (!state)
        return;
    int level = state->level;
    // The number shown runs from 1 to kLevelsPerStage. With six levels a stage, level 13 shows as
    // 1, and level 12 leaves no remainder and shows as 6 instead of 0.
    if (level > kLevelsPerStage) {
        level %= kLevelsPerStage;
        if (level == 0)
            level = kLevelsPerStage;
    }
    setNumber(levelNumber, level);
}

void TavriKestruneCanvas::layOutPileMarkers()
{
    int z = indexOfBackground() + 1;
    // Sixth levels are played from the reserve piles, other levels from the stock. Marker 0
    // belongs to the waste and the markers from 1 on to the reserve piles, so one group is hidden
    // when the other is shown.
    if (!state->isSixthLevel()) {
        enable(stockRect, true);
        show(stockRect, true);
        // Once the waste holds cards its marker keeps its place in the stack, except while a saved
        // game is loading.
        if (state->waste.count == 0 || loadingSavedGame)
            addSprite(nullptr, markers[0], z);
        show(markers[0], true);
        for (int i = 1; i < kMarkerCount; ++i)
            show(markers[i], false);
        return;
    }
    enable(stockRect, false);
    show(markers[0], false);
    for (int pile = 1; pile <= TavriKestruneState::kPileCount; ++pile) {
        if (state->pile(pile).count == 0 || mode == kModeMap)
            addSprite(nullptr, markers[pile], z);
        show(markers[pile], true);
    }
}

void TavriKestruneCanvas::updateReserveButtons()
{
    // Piles are numbered from 1 but their areas from 0, so pile 1 answers to reserveRects[0]. An
    // empty pile has no card to offer and its area is disabled.
    for (int pile = 1; pile <= TavriKestruneState::kPileCount; ++pile)
        enable(reserveRects[pile - 1], state->pile(pile).count > 0);
    enable(reserveRects[kMarkerCount - 1], false);
}

void TavriKestruneCanvas::pileLandingPoint(int pile, int* x, int* y)
{
    // Both outputs are set even for a pile out of range or one without a marker, so the caller
    // does not read uninitialized values.
    if (pile < 0 || pile >= kMarkerCount || !markers[pile]) {
        *x = 0;
        *y = 0;
        return;
    }
    int cards = state->getListCount(pile);
    // Level 66 still uses the fifth; the seventh begins with level 67. The division is whole, so
    // 12 cards shift the next one by 2 pixels at level 10 and by 1 at level 70.
    int spread = state->level <= kLastFifthLevel ? kPileSpread : kHighPileSpread;
    // Half the card's width in both: each card lands a little further right
    // and up than the one below it, so the pile looks like a stack.
    *x = markers[pile]->getX() + cardWidth / 2 + cards / spread + kPileOffsetX;
    *y = markers[pile]->getY() + cardWidth / 2 - cards / spread + kPileOffsetY;
}

// The position is the card's index in the stock, and the pile shifts a pixel right and up for
// every third card: position 7 lies 2 pixels from position 0. Unlike the piles, the vertical
// centre uses the card's height.
void TavriKestruneCanvas::stockLandingPoint(int* x, int* y, int position)
{
    *x = stockX + cardWidth / 2 + position / kStockSpread + kStockOffsetX;
    *y = pileRowY + cardHeight / 2 - position / kStockSpread + kStockOffsetY;
}

void TavriKestruneCanvas::restackPiles()
{
    // All the piles share one rising z, starting with the waste, so each marker lies beneath its
    // own cards and later piles lie above earlier ones.
    int z = indexOfBackground() + 2;
    for (int pile = 0; pile <= TavriKestruneState::kPileCount; ++pile) {
        z = stackAt(markers[pile], z);
        lang::Vector& list = pile == 0 ? state->waste : state->pile(pile);
        for (int i = 0; i < list.count; ++i) {
            CardInfo* card = cardAt(list, i);
            bool top = i == list.count - 1;
            // A covered card loses its power-up; only the top card of a pile may keep one. The
            // sprite is redrawn just for cards that were dealt one, and this happens before the
            // check for flying cards, so it reaches those too.
            if (!top) {
                card->powerUp = CardInfo::kNoPowerUp;
                if (card->dealtPowerUp != CardInfo::kNoPowerUp)
                    syncCardSprite(card, false, true);
            }
            RotateCardSprite* sprite = cardSprite(card->id);
            // A card still flying keeps its place until it lands.
            if (!sprite || sprite->getMoveSteps() > 0)
                continue;
            z = stackAt(sprite, z);
        }
    }
}

void TavriKestruneCanvas::restackStock()
{
    // The stock is stacked in list order, so its last card ends up uppermost.
    int z = indexOfBackground() + 2;
    for (int i = 0; i < state->stock.count; ++i) {
        z = stackAt(cardSprite(cardAt(state->stock, i)->id), z);
    }
}

void TavriKestruneCanvas::resyncTableSprites(bool flip)
{
    for (int i = 0; i < state->table.count; ++i) {
        CardInfo* card = cardAt(state->table, i);
        RotateCardSprite* sprite = cardSprite(card->id);
        // Cards already played or lying in another place are left alone, as their sprites are
        // positioned by the pile and stock methods.
        if (!sprite || !card->inPlay || card->place != CardInfo::kPlaceTable)
            continue;
        // A negative slot means no place in the stack is recorded, and the sprite stays where it
        // is.
        if (card->slot >= 0)
            addSprite(nullptr, sprite, card->slot);
        // Only face-up cards take their location from the card record here. A face-down sprite is
        // tagged instead and keeps its location.
        if (card->faceUp) {
            sprite->setLocation(card->x, card->y);
            sprite->tagFlag = false;
        } else {
            sprite->tagFlag = true;
        }
        if (sprite->angle != card->angle) {
            sprite->setAngle(card->angle);
            // The cached picture was made for the old angle, so it is dropped and the owner woken
            // to draw the card anew.
            sprite->cacheValid = false;
            sprite->wakeOwner();
        }
        if (card->faceUp)
            syncCardSprite(card, flip, true);
        else
            sprite->setCard(state->backDesign, 0);
    }
}

void TavriKestruneCanvas::showBackground()
{
    if (!background)
        return;
    background->setVisible(false);
    if (backgroundNumber <= 0)
        backgroundNumber = kDefaultBackground;
    // The background changes only from stage to stage: the picture shown
    // already is kept rather than decoded again for every level.
    String pictureName = String("+bkg") + backgroundNumber;
    lang::Image* shown = background->image;
    // The name alone is not enough: a picture that is not loaded is requested again even when its
    // name matches.
    if (!shown || !shown->isLoaded() || !shown->getName().equals(pictureName)) {
        ObjectRef<lang::Image> picture(new lang::Image(pictureName));
        background->setImage(picture.get());
    }
    background->setVisible(true);
}

void TavriKestruneCanvas::rebuildCardSprites()
{
    // The sprites leave the display list before they are released, so that the list is not left
    // pointing at them.
    for (int i = 0; i < cardSprites.length; ++i) {
        auto* sprite = static_cast<Sprite*>(cardSprites.items[i]);
        if (sprite)
            removeSprite(sprite);
    }
    releaseCardSprites();
    // A negative product is taken as an empty deck.
    int count = std::max(0, state->deckSize * state->deckTier);
    cardSprites.setLength(count);
    int z = indexOfBackground() + 1;
    // Inserting from the last id down leaves the stack in id order upward.
    for (int i = count - 1; i >= 0; --i) {
        auto* sprite = static_cast<RotateCardSprite*>(plainPrototype->cloneCard(nullptr));
        cardSprites.items[i] = sprite;
        addSprite(nullptr, sprite, z);
        sprite->backDesign = state->backDesign;
        // New sprites start hidden and show the card back, so whoever deals the cards has to make
        // them visible.
        sprite->setCard(state->backDesign, 0);
        sprite->setVisible(false);
    }
}

void TavriKestruneCanvas::settleStockSprites()
{
    if (state->isSixthLevel())
        return;
    for (int i = 0; i < state->stock.count; ++i) {
        CardInfo* card = cardAt(state->stock, i);
        // The move is started first because it sets the sprite's target, which the next call
        // copies into the card. The -1 there leaves the card's slot unchanged.
        animateCardMove(0, -1, card->id, i);
        syncCardFromSprite(card, cardSprite(card->id), -1);
    }
}

void TavriKestruneCanvas::flipCardToBack(RotateCardSprite* sprite)
{
    // No flip starts while the no-moves sign is up.
    if (!sprite || isShown(noMovesSign))
        return;
    sprite->setCard(sprite->backDesign, 0);
    sprite->flipping = true;
    sprite->flipStep = 1;
    sprite->wakeOwner();
    playSound(kFlipSound);
}

void TavriKestruneCanvas::syncCardFromSprite(CardInfo* card, AnimateSprite* sprite, int slot)
{
    if (!card || !sprite)
        return;
    // The target is copied, not the current position, so a card in mid-flight is recorded where it
    // will land.
    card->x = sprite->getTargetX();
    card->y = sprite->getTargetY();
    if (slot != -1)
        card->slot = slot;
}

// --- bonus meter ---

void TavriKestruneCanvas::addPlayBonus()
{
    // A play 25 frames after the last one is not below 15 but is below 30, so it gains 18. From 80
    // frames on no row matches and the slowest gain of 12 stays.
    int frames = playTicks - lastPlayTick;
    int gain = kSlowestGain;
    for (const MeterGain& step : kMeterGains) {
        if (frames < step.belowFrames) {
            gain = step.gain;
            break;
        }
    }
    addToBonusMeter(gain);
    lastPlayTick = playTicks;
    // The meter has been filled just before, so a play that reaches a threshold is already paid at
    // the new level: level 2 adds 20 points.
    if (multiplierLevel > 0)
        state->score += kMultiplierBonus * multiplierLevel;
}

void TavriKestruneCanvas::addToBonusMeter(int n)
{
    if (state->isSixthLevel())
        return;
    // The meter is capped at the height of the lava sprite; without that sprite the cap is 0 and
    // the meter cannot fill.
    int most = bonusMeterLava ? bonusMeterLava->getHeight() : 0;
    state->bonusMeter = std::min(state->bonusMeter + n, most);
    Sprite* flashing = nullptr;
    // The thresholds are tested from the highest down and must therefore rise from 2 to 4. The
    // level goes from 0 straight to 2; there is no level 1.
    if (state->bonusMeter >= meterThreshold4) {
        multiplierLevel = 4;
        flashing = multiplierFlashes[2];
    } else if (state->bonusMeter >= meterThreshold3) {
        multiplierLevel = 3;
        flashing = multiplierFlashes[1];
    } else if (state->bonusMeter >= meterThreshold2) {
        multiplierLevel = 2;
        flashing = multiplierFlashes[0];
    } else {
        multiplierLevel = 0;
    }
    // The flash repeats on each gain made at or above a threshold, not just on the one that
    // crosses it. Below the lowest threshold the sprite is null and flash does nothing.
    flash(flashing, 128, 0, kMultiplierFadeFrames);
}

void TavriKestruneCanvas::decayBonusMeter()
{
    // The last step may take the meter below zero, and this check then stops the decay there.
    if (state->isSixthLevel() || state->bonusMeter < 0)
        return;
    // A fuller meter drains faster. With a frame 220 high, a step takes 8 above 145.2, 5 above
    // 72.6 and 4 below that. The sprite is not redrawn here, so the caller has to follow up with
    // updateBonusMeterSprite.
    int height = bonusMeterFrame ? bonusMeterFrame->getHeight() : 0;
    double meter = state->bonusMeter;
    if (meter > 0.66 * height)
        state->bonusMeter -= height / 25;
    else if (meter > 0.33 * height)
        state->bonusMeter -= height / 40;
    else
        state->bonusMeter -= height / 55;
}

void TavriKestruneCanvas::drainBonusMeter(int n)
{
    // A step that would empty the meter is refused whole, so a meter of 5 drained by 5 stays at 5
    // and scores nothing. A meter of 6 drops to 1 and adds 50 points.
    if (state->bonusMeter - n <= 0)
        return;
    state->bonusMeter -= n;
    state->score += kMultiplierBonus * n;
    updateBonusMeterSprite();
}

void TavriKestruneCanvas::resetBonusMeter()
{
    if (!state)
        return;
    state->bonusMeter = 0;
    updateBonusMeterSprite();
}

void TavriKestruneCanvas::updateBonusMeterSprite()
{
    if (state->isSixthLevel() || !bonusMeterLava || !bonusMeterFrame)
        return;
    int meter = state->bonusMeter;
    int height = bonusMeterLava->getHeight();
    // The clip's top edge moves while the lava stays put, so the lava seems to rise from the
    // bottom. With a height of 200, a meter of 50 and the frame at y 100, the clip starts at 250,
    // which leaves the lowest 50 pixels in view.
    lang::Rectangle area(bonusMeterFrame->getX(), bonusMeterFrame->getY() + height - meter,
        bonusMeterLava->getWidth() - kMeterFillMargin, meter >= height ? height + 1 : height - 1);
    bonusMeterLava->setClip(&area);
    bonusMeterLava->setVisible(true);
}

void TavriKestruneCanvas::showBonusMeter(bool on)
{
    // Switching on shows just the frame; the lava appears with the next updateBonusMeterSprite. On
    // a sixth level, or without a state, a request to show hides everything instead.
    if (on && state && !state->isSixthLevel()) {
        show(bonusMeterFrame, true);
        return;
    }
    for (Sprite* sprite : multiplierFlashes)
        show(sprite, false);
    show(bonusMeterFrame, false);
    show(bonusMeterLava, false);
}

// --- streak ---

void TavriKestruneCanvas::showStreak(bool visible)
{
    if (!state || state->isSixthLevel())
        return;
    if (visible) {
        int run = state->run;
        // A run of 0 or 1 is no streak, and whatever is on screen is left unchanged.
        if (run <= 1)
            return;
        setNumber(streakNumber, run);
        if (run % kStreakSoundEvery == 0) {
            // A run of 5 plays sound 0 and a run of 10 sound 1, so these sound numbers must stay
            // in order of run length.
            playSound(run / kStreakSoundEvery - 1);
            for (Sprite* sprite : { streakText, static_cast<Sprite*>(streakNumber) }) {
                setColorScale(sprite, kStreakFlashAlpha, 128, 128, 128);
                fadeTo(sprite, 128, kStreakFadeFrames);
            }
        }
    }
    show(streakText, visible);
    show(streakNumber, visible);
}

void TavriKestruneCanvas::saveLongestRun()
{
    // The stored record can only rise here; a shorter run leaves it as it is.
    if (user && bestRun > user->getInt("LongestString", 0))
        user->setInt("LongestString", bestRun);
}

// --- the HUD ---

void TavriKestruneCanvas::showHud(bool visible)
{
    if (visible) {
        // Each sprite goes on top of the one before, so the console must come first or it would
        // cover the numbers and buttons.
        for (Sprite* sprite : { bottomConsole, static_cast<Sprite*>(stageNumber), static_cast<Sprite*>(levelNumber),
                 static_cast<Sprite*>(scoreNumber), revealButton, undoButton, static_cast<Sprite*>(revealCountNumber),
                 fanButton, static_cast<Sprite*>(fanCountNumber), popUpMenu, modeText, modeTextHard })
            bringToTop(sprite);
        // The pointer is raised last so that it stays above the fan button it accompanies, and
        // only if it is showing.
        if (isShown(fanPointer))
            bringToTop(fanPointer);
        setFrame(modeText, state && state->hardMode == 1 ? 0 : 1);
    } else {
        showStreak(false);
    }
    // This list differs from the one raised above: modeTextHard and the pop-up menu itself are
    // neither shown nor hidden here, and of the menu only its button is.
    for (Sprite* sprite : { bottomConsole, static_cast<Sprite*>(stageNumber), static_cast<Sprite*>(levelNumber),
             static_cast<Sprite*>(scoreNumber), revealButton, undoButton, static_cast<Sprite*>(revealCountNumber),
             fanButton, static_cast<Sprite*>(fanCountNumber), modeText, childOf(popUpMenu, "bmenu") })
        show(sprite, visible);
}

void TavriKestruneCanvas::restorePlayHud()
{
    // A state must exist by now, since the marker layout reads it without a check, unlike the
    // button updates further down.
    layOutPileMarkers();
    show(scoreNumber, true);
    showLevelInStage();
    showHud(true);
    enablePlayButtons(true);
    updateRevealButton();
    updateFanButton();
    setNumber(revealCountNumber, state->revealCount);
    schedule(20, "CheckUndoButton", kScheduleReplace, nullptr, nullptr);
}

void TavriKestruneCanvas::updateRevealButton()
{
    if (!state)
        return;
    setNumber(revealCountNumber, state->revealCount);
    enable(revealButton, state->revealCount > 0);
}

void TavriKestruneCanvas::updateFanButton()
{
    if (!state)
        return;
    setNumber(fanCountNumber, state->fanAwayCount);
    enable(fanButton, state->fanAwayCount > 0);
}

void TavriKestruneCanvas::updateUndoButton()
{
    // Undo is on offer only while a snapshot is held.
    enable(undoButton, state && state->undoSnapshot);
}

void TavriKestruneCanvas::showStockPile()
{
    if (!state)
        return;
    // The stock also stays in view once the level is won, but sixth levels do not show it.
    if ((isInPlay() || mode == kModeLevelWon) && !state->isSixthLevel()) {
        int z = indexOfBackground();
        // The holder goes in just above the background and the number one place higher, so that
        // the count is drawn over the holder.
        moveSprite(stockHolder, z + 1);
        show(stockHolder, true);
        moveSprite(stockNumber, z + 2);
        setNumber(stockNumber, state->stock.count);
        show(stockNumber, true);
        return;
    }
    show(stockNumber, false);
    enable(stockHolder, false);
    show(stockHolder, false);
}

void TavriKestruneCanvas::showReserveMarkers(bool on)
{
    // This covers marker 0 of the waste as well. Switching on shows all markers whatever the
    // level, and layOutPileMarkers then picks the ones the level needs.
    for (Sprite* marker : markers)
        show(marker, on);
    for (RectButtonSprite* area : reserveRects)
        enable(area, on);
}

void TavriKestruneCanvas::playClickSound()
{
    // nextInt is inclusive: 0 to 3.
    int roll = random.nextInt(3);
    // The clamp keeps the index inside the table even if the roll were out of range.
    playSound(kClickSounds[std::clamp(roll, 0, 3)]);
}
