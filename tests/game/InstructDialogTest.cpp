// The instructions: counting the pages, the cross-fade from page to page and
// the two buttons at either end.
#include "game/InstructDialog.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "support/DialogFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testdialogs::ChildScript;
using testdialogs::makeAnimated;
using testdialogs::makeButton;
using testdialogs::mouseEvent;

namespace {

// The buttons are 40 by 20 at these corners, so they cover x 600 to 640 and 700 to 740, and a
// press meant for one cannot land on the other.
constexpr int kNextX = 700;
constexpr int kBackX = 600;
constexpr int kButtonY = 550;

// Pages named by the given numbers, with the next and back buttons.
struct Instructions {
    // Adds the pages in the order given, so an index into pages is a position in that list and not
    // a page number: with { 1, 2, 4 }, pages[2] is pg4. The children must all be in the script
    // before loadInto hands them to the dialog.
    explicit Instructions(const std::vector<int>& pageNumbers)
    {
        for (int n : pageNumbers)
            pages.push_back(script.add(("pg" + std::to_string(n)).c_str(), makeAnimated(0, 0, 500, 400)));
        script.add("bInstructionsNext", next);
        script.add("bInstructionsBack", back);
        script.loadInto(dialog.get());
    }

    // Sends only a mouse-down, 5 pixels in from the button's corner: kNextX gives (705, 555). The
    // dialog sits at (0, 0), so child and event coordinates agree. Returns what mouseDown reports.
    int click(int x)
    {
        auto e = mouseEvent(lang::Event::MOUSE_DOWN, x + 5, kButtonY + 5);
        return dialog->mouseDown(e.get());
    }

    lang::ObjectRef<InstructDialog> dialog { testdialogs::makeDialog<InstructDialog>(0, 0, 800, 600) };
    // Default initialisers run before the constructor's body, so both buttons exist when the body
    // adds them to the script.
    ButtonSprite* next { makeButton(kNextX, kButtonY, 40, 20) };
    ButtonSprite* back { makeButton(kBackX, kButtonY, 40, 20) };
    std::vector<AnimateSprite*> pages;
    ChildScript script;
};

} // namespace

TEST(InstructDialog, SetupCountsPagesUpToTheFirstGapAndShowsPageOne)
{
    // Number 3 is absent, so the count ends at 2 although pg4 is loaded as well.
    Instructions instructions({ 1, 2, 4 });
    EXPECT_EQ(instructions.dialog->pageCount, 2);
    EXPECT_EQ(instructions.dialog->currentPage, 1);
    EXPECT_EQ(instructions.pages[0]->getAlphaScale(), 128);
    EXPECT_EQ(instructions.pages[1]->getAlphaScale(), 0);
    // A transparent page stays a visible sprite.
    EXPECT_TRUE(instructions.pages[1]->isVisible());
    EXPECT_EQ(instructions.back->state, ButtonSprite::kDisabled);
    EXPECT_EQ(instructions.next->state, ButtonSprite::kNormal);
}

TEST(InstructDialog, ASinglePageDisablesBothButtons)
{
    // Page one is also the last page here, so neither direction has anywhere to go.
    Instructions instructions({ 1 });
    EXPECT_EQ(instructions.dialog->pageCount, 1);
    EXPECT_EQ(instructions.next->state, ButtonSprite::kDisabled);
    EXPECT_EQ(instructions.back->state, ButtonSprite::kDisabled);
}

TEST(InstructDialog, NextAndBackCrossFadeAndSetTheButtons)
{
    Instructions instructions({ 1, 2, 3 });
    InstructDialog* dialog = instructions.dialog.get();

    EXPECT_EQ(instructions.click(kNextX), DialogSprite::kButtonClicked);
    EXPECT_TRUE(dialog->clickedName.equals("bInstructionsNext"));
    EXPECT_EQ(dialog->currentPage, 2);
    // No frame has run since the click, so the new page still has its starting alpha of 0 while
    // its target is already 128.
    EXPECT_EQ(instructions.pages[1]->getAlphaScale(), 0);
    EXPECT_EQ(instructions.pages[1]->getTargetAlpha(), 128);
    EXPECT_EQ(instructions.pages[1]->fadeSteps, InstructDialog::kPageFadeFrames);
    EXPECT_EQ(instructions.pages[0]->getTargetAlpha(), 0);
    EXPECT_EQ(instructions.back->state, ButtonSprite::kNormal);
    EXPECT_EQ(instructions.next->state, ButtonSprite::kNormal);

    // Pressed again with the first fade still pending: a page turn does not wait for the fade
    // before it.
    instructions.click(kNextX);
    EXPECT_EQ(dialog->currentPage, 3);
    EXPECT_EQ(instructions.next->state, ButtonSprite::kDisabled);

    instructions.click(kBackX);
    EXPECT_EQ(dialog->currentPage, 2);
    EXPECT_EQ(instructions.pages[1]->getTargetAlpha(), 128);
    EXPECT_EQ(instructions.pages[2]->getTargetAlpha(), 0);
    EXPECT_EQ(instructions.next->state, ButtonSprite::kNormal);
    EXPECT_EQ(instructions.back->state, ButtonSprite::kNormal);

    instructions.click(kBackX);
    EXPECT_EQ(dialog->currentPage, 1);
    EXPECT_EQ(instructions.back->state, ButtonSprite::kDisabled);
}

TEST(InstructDialog, TurningPastEitherEndChangesOnlyTheButtons)
{
    struct Case {
        int pressedX;
        int startPage;
    };
    // Each button is forced on at the end where it has no page to go to.
    const Case cases[] = { { kNextX, 2 }, { kBackX, 1 } };
    for (const Case& c : cases) {
        Instructions instructions({ 1, 2 });
        // With two pages, one press reaches the last page; the back case already starts on page
        // one.
        if (c.startPage == 2)
            instructions.click(kNextX);
        ButtonSprite* pressed = c.pressedX == kNextX ? instructions.next : instructions.back;
        pressed->setState(ButtonSprite::kNormal);
        EXPECT_EQ(instructions.click(c.pressedX), DialogSprite::kButtonClicked);
        EXPECT_EQ(instructions.dialog->currentPage, c.startPage);
        // The press is still reported as a click, but the page stays and the button is disabled
        // again.
        EXPECT_EQ(pressed->state, ButtonSprite::kDisabled);
    }
}

TEST(InstructDialog, ShowingAgainStartsOnPageOne)
{
    Instructions instructions({ 1, 2, 3 });
    instructions.click(kNextX);
    instructions.click(kNextX);
    // The two presses left page 3 current and next disabled, so setupPages has to reset both the
    // page and the buttons.
    instructions.dialog->setupPages();
    EXPECT_EQ(instructions.dialog->currentPage, 1);
    EXPECT_EQ(instructions.pages[0]->getAlphaScale(), 128);
    EXPECT_EQ(instructions.pages[2]->getAlphaScale(), 0);
    EXPECT_EQ(instructions.back->state, ButtonSprite::kDisabled);
    EXPECT_EQ(instructions.next->state, ButtonSprite::kNormal);
}
