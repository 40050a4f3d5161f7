// ModeEndDialog: the spinner burst on every click but the two answers.
#include "game/ModeEndDialog.h"

#include "lang/Math.h"
#include "platform/Event.h"
#include "sprite/SpinnerSprite.h"

namespace {

// The spinner that starts at once; each step away from it waits 2 ticks more.
constexpr int kMiddleSpinner = 18;
constexpr int kDelayPerStep = 2;

} // namespace

ModeEndDialog::ModeEndDialog() = default;

ModeEndDialog::~ModeEndDialog() = default;

int ModeEndDialog::mouseDown(lang::Event* e)
{
    const int result = DialogSprite::mouseDown(e);
    if (!e)
        return result;
    // Also a click outside the dialog bursts: only the answers do not.
    if (!clickedName.equalsIgnoreCase("byesfinallevel") && !clickedName.startsWith("bnofinallevel"))
        burstSpinners(e->x, e->y);
    return result;
}

void ModeEndDialog::burstSpinners(int x, int y)
{
    for (int i = 1; i <= kSpinnerCount; ++i) {
        Sprite* child = getChild(lang::String("spinner") + i);
        if (!child || !child->instanceOf("SpinnerSprite"))
            continue;
        static_cast<SpinnerSprite*>(child)->setTarget(x, y, kDelayPerStep * lang::Math::abs(kMiddleSpinner - i));
    }
}
