// Leaving a level through the in-game menu of the real game (built archive,
// data script, dialogs and layouts): what the next level dealt keeps of the
// one left behind.
#include "game/CardInfo.h"
#include "game/TavriKestruneState.h"
#include "lang/Vector.h"
#include "sprite/ButtonSprite.h"
#include "support/RealGameFixture.h"
#include "support/TempRegistry.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using lang::ObjectRef;
using testreal::RealGame;
using testreal::cardsOf;

namespace {

CardInfo* at(lang::Vector& list, int index)
{
    return static_cast<CardInfo*>(list.elementAt(index));
}


// The in-game menu opened and one of its items clicked, then the button of
// the dialog that item brings up.
struct Leave {
    const char* name;
    const char* item;
    const char* then;
};

// A card drawn from the stock leaves an undo step; the level is then left
// through the menu and another one started from the map. The new deal has
// nothing to undo: the button stays disabled and a click on it changes no
// card (the old level's cards once came back onto the new level's sprites).
TEST(LeavingALevel, TheNextLevelDealtHasNothingToUndo)
{
    const Leave leaves[] = {
        { "give up, then the main menu", "bgiveup", "bmainmenugameover" },
        { "save and leave", "bmainmenupopup", "bsavegame" },
    };
    testreal::GameArchive archive;
    for (const Leave& leave : leaves) {
        SCOPED_TRACE(leave.name);
        testsupport::TempRegistry registry;
        ObjectRef<User> user(new User());
        user->open("LeavingALevelTest");
        RealGame g(user.get(), 3, 4);
        ASSERT_TRUE(g.loaded());
        ASSERT_TRUE(g.startLevel(3));
        ASSERT_TRUE(g.runDeal());
        lang::Vector& stock = g.state().stock;
        ASSERT_GT(stock.count, 0);
        ASSERT_TRUE(g.clickCard(at(stock, stock.count - 1)->id));
        g.frames(30);
        ASSERT_TRUE(g.buttonReady("undobtn")) << "the draw leaves an undo step";

        ASSERT_TRUE(g.clickButton("bmenu"));
        g.frames(20);
        ASSERT_TRUE(g.clickButton(leave.item));
        ASSERT_TRUE(g.clickButton(leave.then));
        g.frames(3);
        ASSERT_EQ(g.canvas().mode, TavriKestruneCanvas::kModeMainMenu);

        ASSERT_TRUE(g.startLevel(4));
        ASSERT_TRUE(g.runDeal());
        // Past the undo button's own check after the level starts.
        g.frames(30);
        EXPECT_EQ(g.state().undoSnapshot, nullptr);
        EXPECT_FALSE(g.buttonReady("undobtn"));
        auto* undo = dynamic_cast<ButtonSprite*>(g.find("undobtn"));
        ASSERT_NE(undo, nullptr);
        // An undo puts its snapshot in the state's place: the state is asked
        // for anew.
        const std::string dealt = cardsOf(g.state());
        g.press(undo->getX() + undo->getWidth() / 2, undo->getY() + undo->getHeight() / 2);
        g.frames(10);
        EXPECT_EQ(cardsOf(g.state()), dealt);
    }
}

} // namespace
