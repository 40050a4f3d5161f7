// ButtonSprite: states and their cells, enabling, selection and hover.
#include "sprite/ButtonSprite.h"

#include "lang/IntArray.h"

#include <algorithm>
#include <climits>
#include <cstdint>

ButtonSprite::ButtonSprite()
{
    visible = false;
    drawnVisible = false;
}

ButtonSprite::~ButtonSprite() = default;

bool ButtonSprite::setParams(lang::ImageArray* images, lang::IntArray* numbers)
{
    const int gridColumns = numberAt(numbers, 2);
    const int gridRows = numberAt(numbers, 3);
    if (lang::Image* grid = imageAt(images, 0)) {
        setFrameGrid(grid, gridColumns, gridRows);
    } else {
        // Without a grid picture both counts are kept at 1 or more and multiplied in 64 bits: 4 by
        // 3 gives frameCount 12 and lastFrame 11, while 65536 by 65536 would overflow an int and
        // is capped at INT_MAX.
        cols = gridColumns > 0 ? gridColumns : 1;
        rows = gridRows > 0 ? gridRows : 1;
        frameCount = int(std::min<int64_t>(int64_t { cols } * rows, INT_MAX));
        lastFrame = frameCount - 1;
    }
    setLocation(numberAt(numbers, 0), numberAt(numbers, 1));
    // The numbers list hover first, then normal and disabled, in the order setStateFrames takes
    // them. The table must be filled before the setState below, which looks its cell up there.
    setStateFrames(numberAt(numbers, 4), numberAt(numbers, 5), numberAt(numbers, 6), kHidden, kHidden);
    if (numbers && numbers->length >= 8)
        setState(numberAt(numbers, 7));
    return true;
}

void ButtonSprite::setState(int newState)
{
    // The state may come from a data script: one outside the five is ignored.
    if (newState < kDisabled || newState >= kStateCount)
        return;
    const int cell = stateFrames[newState];
    if (cell == kHidden) {
        // The base class's setVisible is called by name because the override in this class would
        // call setState again and force the disabled state.
        if (visible)
            AnimateSprite::setVisible(false);
    } else {
        setFrame(cell);
        if (!visible)
            AnimateSprite::setVisible(true);
    }
    state = newState;
}

void ButtonSprite::setEnabled(bool enabled)
{
    if (!enabled)
        setState(kDisabled);
    else if (!isSelected())
        setState(kNormal);
}

void ButtonSprite::setStateFrames(int hover, int normal, int disabled, int selected, int selectedHover)
{
    stateFrames[kDisabled] = disabled;
    stateFrames[kNormal] = normal;
    stateFrames[kHover] = hover;
    stateFrames[kSelected] = selected;
    stateFrames[kSelectedHover] = selectedHover;
}

bool ButtonSprite::isSelected()
{
    return state == kSelected || state == kSelectedHover;
}

bool ButtonSprite::isHit(int px, int py)
{
    return contains(px, py) && state != kDisabled;
}

bool ButtonSprite::updateHover(int px, int py)
{
    if (state == kDisabled)
        return false;
    // Outside its clip the picture is not drawn and a click is not taken
    // (the bounds are cut to the clip), so the pointer there is not on it.
    if (getBounds()->contains(px, py) && isOpaqueAt(px, py)) {
        if (!isSelected())
            setState(kHover);
        else if (stateFrames[kSelectedHover] != kHidden)
            setState(kSelectedHover);
        return true;
    }
    setState(isSelected() ? kSelected : kNormal);
    return false;
}

// Hiding leaves the state at kDisabled and showing again does not change it, so the button takes
// no clicks until setState or setEnabled(true) is called.
void ButtonSprite::setVisible(bool value)
{
    if (!value && state != kDisabled)
        setState(kDisabled);
    // The disabled state may have a cell to show, in which case setState can turn the sprite on;
    // the base call has to come last to hide it.
    AnimateSprite::setVisible(value);
}

void ButtonSprite::unloadImage()
{
    leaveHover();
}

void ButtonSprite::leaveHover()
{
    if (state == kHover)
        setState(kNormal);
    else if (state == kSelectedHover)
        setState(kSelected);
}

void ButtonSprite::copyTo(ButtonSprite* target)
{
    AnimateSprite::copyTo(target);
    for (int i = 0; i < kStateCount; ++i)
        target->stateFrames[i] = stateFrames[i];
    // Copied as a plain field: setState is not run on the target, so its frame and visibility stay
    // as AnimateSprite::copyTo left them.
    target->state = state;
}

Sprite* ButtonSprite::clone()
{
    auto* copy = new ButtonSprite();
    copyTo(copy);
    return copy;
}
