// The mode-end dialog: the spinner burst toward the pointer on every click
// but the two answers.
#include "game/ModeEndDialog.h"
#include "sprite/ButtonSprite.h"
#include "sprite/SpinnerSprite.h"
#include "support/DialogFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using testdialogs::ChildScript;
using testdialogs::makeButton;
using testdialogs::mouseEvent;

namespace {

// One numbered spinner is left out of the script, so every test here also runs the dialog with a
// gap in its spinners.
constexpr int kMissingSpinner = 5;
// Written to each target before a test. No click in the cases has this x, so finding it afterwards
// shows that no burst reached the spinner.
constexpr double kUntouched = -1;

struct ModeEnd {
    ModeEnd()
    {
        for (int i = 1; i <= ModeEndDialog::kSpinnerCount; ++i) {
            auto* spinner = new SpinnerSprite();
            spinner->setTarget(kUntouched, kUntouched, -1);
            spinners[i] = spinner;
            if (i == kMissingSpinner)
                spinner->release();
            else
                script.add(("spinner" + std::to_string(i)).c_str(), spinner);
        }
        // The loop stored this pointer before releasing the spinner, so the slot is cleared here
        // and the checks skip it.
        spinners[kMissingSpinner] = nullptr;
        script.add("byesfinallevel", makeButton(100, 100, 50, 20));
        script.add("bnofinallevel2", makeButton(200, 100, 50, 20));
        script.loadInto(dialog.get());
    }

    // Covers 50 to 450 across and 50 to 350 down. Button places are relative to this corner:
    // byesfinallevel at 100,100 is hit by the pointer at 160,160, ten pixels in.
    lang::ObjectRef<ModeEndDialog> dialog { testdialogs::makeDialog<ModeEndDialog>(50, 50, 400, 300) };
    // Spinner names count from 1, so index 0 stays null.
    SpinnerSprite* spinners[ModeEndDialog::kSpinnerCount + 1] {};
    ChildScript script;
};

} // namespace

TEST(ModeEndDialog, AClickAnywhereButTheAnswersBurstsTheSpinners)
{
    struct Case {
        int x;
        int y;
        int result;
        bool burst;
    };
    const Case cases[] = {
        { 300, 300, DialogSprite::kSwallowed, true }, // empty space inside
        { 700, 500, DialogSprite::kNotForThisDialog, true }, // outside the dialog
        { 160, 160, DialogSprite::kButtonClicked, false }, // byesfinallevel
        { 260, 160, DialogSprite::kButtonClicked, false }, // bnofinallevel2
    };
    for (const Case& c : cases) {
        // A fresh dialog for each case, so a burst from an earlier click cannot leave targets
        // behind.
        ModeEnd modeEnd;
        auto e = mouseEvent(lang::Event::MOUSE_DOWN, c.x, c.y);
        EXPECT_EQ(modeEnd.dialog->mouseDown(e.get()), c.result) << c.x;
        for (int i = 1; i <= ModeEndDialog::kSpinnerCount; ++i) {
            SpinnerSprite* spinner = modeEnd.spinners[i];
            if (!spinner)
                continue;
            if (c.burst) {
                EXPECT_EQ(spinner->targetX, c.x);
                EXPECT_EQ(spinner->targetY, c.y);
                // The delay grows by 2 for each step away from spinner 18: spinner 10 gets 2 * 8 =
                // 16.
                EXPECT_EQ(spinner->delay, 2 * std::abs(18 - i)) << i;
            } else {
                EXPECT_EQ(spinner->targetX, kUntouched) << i;
            }
        }
    }
}

TEST(ModeEndDialog, TheMiddleSpinnerLeavesFirstAndTheOutermostLast)
{
    ModeEnd modeEnd;
    modeEnd.dialog->burstSpinners(10, 20);
    EXPECT_EQ(modeEnd.spinners[18]->delay, 0);
    EXPECT_EQ(modeEnd.spinners[1]->delay, 34);
    // Spinner 36 is 18 steps from the middle and spinner 1 only 17, so the two ends differ by 2.
    EXPECT_EQ(modeEnd.spinners[36]->delay, 36);
}
