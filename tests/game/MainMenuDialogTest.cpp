// The main menu: the web-page button by SHOWLINK, and the load button the
// canvas enables and disables.
#include "engine/User.h"
#include "game/MainMenuDialog.h"
#include "sprite/ButtonSprite.h"
#include "support/DialogFixtures.h"
#include "support/TempRegistry.h"

#include <gtest/gtest.h>

#include <optional>

using testdialogs::ChildScript;
using testdialogs::makeButton;
using testdialogs::mouseEvent;

namespace {

// The dialog with its two named buttons, placed apart so that a click point picks one of them. The
// script is given every child before it is loaded into the dialog.
struct MainMenu {
    MainMenu()
    {
        user->open("TestGame");
        script.add("link", link);
        script.add("btnloadsavedgame", load);
        script.loadInto(dialog.get());
    }

    // Declared before the user, so it is in place when the store opens and is destroyed after it.
    testsupport::TempRegistry registry;
    lang::ObjectRef<User> user { new User() };
    lang::ObjectRef<MainMenuDialog> dialog { testdialogs::makeDialog<MainMenuDialog>(0, 0, 800, 600) };
    ButtonSprite* link { makeButton(10, 10, 50, 20) };
    ButtonSprite* load { makeButton(10, 40, 50, 20) };
    ChildScript script;
};

} // namespace

TEST(MainMenuDialog, ShowLinkDecidesWhetherTheWebPageButtonShows)
{
    struct Case {
        std::optional<int> showLink;
        bool shown;
    };
    // A missing value counts as 1. Any number other than 1 hides the button, as the row with 2
    // shows, so this is not a plain test for zero.
    const Case cases[] = { { std::nullopt, true }, { 1, true }, { 0, false }, { 2, false } };
    for (const Case& c : cases) {
        MainMenu menu;
        if (c.showLink)
            menu.user->setInt("SHOWLINK", *c.showLink);
        // The setting is read during this call, so it has to be stored before.
        menu.dialog->setUser(menu.user.get());
        EXPECT_EQ(menu.link->isVisible(), c.shown) << c.showLink.value_or(-1);
        EXPECT_EQ(menu.link->state, c.shown ? ButtonSprite::kNormal : ButtonSprite::kDisabled);
        // A hidden link cannot be clicked: the click finds no button.
        auto click = mouseEvent(lang::Event::MOUSE_DOWN, 20, 20);
        menu.dialog->mouseDown(click.get());
        EXPECT_EQ(menu.dialog->clickedName.equals("link"), c.shown);
    }
}

TEST(MainMenuDialog, SetUserHoldsOneReferenceToTheStore)
{
    MainMenu menu;
    // Counts are compared with this starting value because the test object already holds a
    // reference of its own.
    const int before = menu.user->referenceCount();
    menu.dialog->setUser(menu.user.get());
    EXPECT_EQ(menu.user->referenceCount(), before + 1);
    // Passing null lets go of the reference taken before and takes no new one.
    menu.dialog->setUser(nullptr);
    EXPECT_EQ(menu.user->referenceCount(), before);
}

TEST(MainMenuDialog, LoadButtonFollowsTheCanvasButKeepsASelection)
{
    struct Case {
        int startState;
        bool enabled;
        int expected;
    };
    // Enabling gives normal, except that a selected button stays as it is. Disabling wins over a
    // selection.
    const Case cases[] = {
        { ButtonSprite::kNormal, false, ButtonSprite::kDisabled },
        { ButtonSprite::kDisabled, true, ButtonSprite::kNormal },
        { ButtonSprite::kHover, true, ButtonSprite::kNormal },
        { ButtonSprite::kSelected, true, ButtonSprite::kSelected },
        { ButtonSprite::kSelectedHover, true, ButtonSprite::kSelectedHover },
        { ButtonSprite::kSelected, false, ButtonSprite::kDisabled },
    };
    for (const Case& c : cases) {
        MainMenu menu;
        menu.load->setState(c.startState);
        menu.dialog->setLoadGameEnabled(c.enabled);
        EXPECT_EQ(menu.load->state, c.expected) << c.startState << " " << c.enabled;
    }
}

TEST(MainMenuDialog, ClicksReportTheButtonAsTheBaseDoes)
{
    MainMenu menu;
    // The load button covers 10 to 60 across and 40 to 60 down, so (20, 50) is inside it.
    auto click = mouseEvent(lang::Event::MOUSE_DOWN, 20, 50);
    EXPECT_EQ(menu.dialog->mouseDown(click.get()), DialogSprite::kButtonClicked);
    EXPECT_TRUE(menu.dialog->clickedName.equals("btnloadsavedgame"));
    // Inside the dialog but on no button: the click is used up and not passed on to whatever lies
    // below.
    auto empty = mouseEvent(lang::Event::MOUSE_DOWN, 400, 400);
    EXPECT_EQ(menu.dialog->mouseDown(empty.get()), DialogSprite::kSwallowed);
}
