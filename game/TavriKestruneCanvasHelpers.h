// Small helpers shared by the game canvas's sources: showing, enabling and
// flashing roster sprites, each a no-op for a sprite the script did not make
// or made of another class, so that a script that disagrees with the roster
// leaves a feature dark instead of crashing the game.
#pragma once

#include "lang/String.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/NumberSprite.h"
#include "sprite/Sprite.h"

namespace canvashelpers {

inline AnimateSprite* asAnimate(Sprite* sprite)
{
    return dynamic_cast<AnimateSprite*>(sprite);
}

inline ButtonSprite* asButton(Sprite* sprite)
{
    return dynamic_cast<ButtonSprite*>(sprite);
}

inline void show(Sprite* sprite, bool on)
{
    if (sprite)
        sprite->setVisible(on);
}

inline bool isShown(Sprite* sprite)
{
    return sprite && sprite->isVisible();
}

// Enabling keeps a selected button selected; disabling is state 0.
inline void enable(Sprite* sprite, bool on)
{
    if (ButtonSprite* button = asButton(sprite))
        button->setEnabled(on);
}

inline bool isEnabled(Sprite* sprite)
{
    ButtonSprite* button = asButton(sprite);
    return button && button->state != ButtonSprite::kDisabled;
}

// A hit on an enabled button, against its present bounds.
inline bool isHit(Sprite* sprite, int x, int y)
{
    ButtonSprite* button = asButton(sprite);
    if (!button)
        return false;
    button->getBounds();
    return button->isHit(x, y);
}

inline bool containsPoint(Sprite* sprite, int x, int y)
{
    if (!sprite)
        return false;
    sprite->getBounds();
    return sprite->contains(x, y);
}

inline void setNumber(NumberSprite* number, int value)
{
    if (number)
        number->setValue(value);
}

inline void setFrame(Sprite* sprite, int frame)
{
    if (AnimateSprite* animated = asAnimate(sprite))
        animated->setFrame(frame);
}

inline void setColorScale(Sprite* sprite, int alpha, int red, int green, int blue)
{
    if (sprite)
        sprite->setColorScale(alpha, red, green, blue);
}

inline void fadeTo(Sprite* sprite, int alpha, int steps)
{
    if (AnimateSprite* animated = asAnimate(sprite))
        animated->fadeTo(alpha, steps);
}

} // namespace canvashelpers
