// SpriteBase: the two operations that have a body of their own.
#include "sprite/SpriteBase.h"

void SpriteBase::onTimedEvent(lang::Object*, const lang::String&)
{
}

bool SpriteBase::update(int, lang::Rectangle*, lang::Region*)
{
    return false;
}
