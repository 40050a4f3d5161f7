// The child helpers of the game's dialogs.
#include "game/DialogChildren.h"

#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/FancyContainer.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"
#include "sprite/TextSprite.h"

namespace dialogchildren {

// Lets dialogs act on children that may be missing or of another kind. Each helper checks for
// null, and those that need a particular class ask instanceOf before the static_cast, which does
// no check of its own. setButtonState and enableButton share this test through asButton.
ButtonSprite* asButton(Sprite* sprite)
{
    return sprite && sprite->instanceOf("ButtonSprite") ? static_cast<ButtonSprite*>(sprite) : nullptr;
}

AnimateSprite* asAnimated(Sprite* sprite)
{
    return sprite && sprite->instanceOf("AnimateSprite") ? static_cast<AnimateSprite*>(sprite) : nullptr;
}

// Works on any kind of sprite, so null is the one case to rule out.
void show(Sprite* sprite, bool visible)
{
    if (sprite)
        sprite->setVisible(visible);
}

void setButtonState(Sprite* sprite, int state)
{
    if (ButtonSprite* button = asButton(sprite))
        button->setState(state);
}

void enableButton(Sprite* sprite, bool enabled)
{
    if (ButtonSprite* button = asButton(sprite))
        button->setEnabled(enabled);
}

void setNumber(Sprite* sprite, int value)
{
    if (sprite && sprite->instanceOf("NumberSprite"))
        static_cast<NumberSprite*>(sprite)->setValue(value);
}

void setText(Sprite* sprite, const lang::String& text)
{
    if (!sprite)
        return;
    // The two text classes are cast separately; a sprite of neither kind keeps what it shows.
    if (sprite->instanceOf("NewFontSprite"))
        static_cast<NewFontSprite*>(sprite)->setText(text.c_str());
    else if (sprite->instanceOf("TextSprite"))
        static_cast<TextSprite*>(sprite)->setText(text.c_str());
}

void bringToTop(FancyContainer* container, Sprite* sprite)
{
    if (container && sprite)
        container->add(sprite);
}

} // namespace dialogchildren
