// The dialog shown when the last level of a mode has been completed: every
// click that is not on one of its two answer buttons sends its 36 spinners
// gliding to the pointer.
#pragma once

#include "sprite/DialogSprite.h"

class ModeEndDialog : public DialogSprite {
public:
    static constexpr int kSpinnerCount = 36;

    ModeEndDialog();
    ~ModeEndDialog() override;

    // The base result; a burst unless the clicked name is "byesfinallevel"
    // or begins with "bnofinallevel".
    int mouseDown(lang::Event* e) override;

    // "spinner1" to "spinner36" glide their centres to (x, y), spinner 18 at
    // once and the others 2 ticks later per step away from it.
    void burstSpinners(int x, int y);

    LANG_CLASS(ModeEndDialog, DialogSprite)
};
