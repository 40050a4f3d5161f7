// Small helpers the game's dialogs share for the children they drive by
// name: a child seen as a button, an animated sprite, a number or a text,
// each answering null (or doing nothing) when the child is missing or of
// another kind, so that a script without it leaves the dialog inert.
#pragma once

#include "lang/String.h"

class AnimateSprite;
class ButtonSprite;
class FancyContainer;
class Sprite;

namespace dialogchildren {

ButtonSprite* asButton(Sprite* sprite);
AnimateSprite* asAnimated(Sprite* sprite);

// setVisible on a sprite that may be null.
void show(Sprite* sprite, bool visible);
// setState on a button; nothing for anything else.
void setButtonState(Sprite* sprite, int state);
// setEnabled on a button (enabling keeps a selected button selected).
void enableButton(Sprite* sprite, bool enabled);
// The value of a number sprite.
void setNumber(Sprite* sprite, int value);
// The text of a bitmap-font or system-font text sprite.
void setText(Sprite* sprite, const lang::String& text);
// Moves the sprite to the top of the container's children.
void bringToTop(FancyContainer* container, Sprite* sprite);

} // namespace dialogchildren
