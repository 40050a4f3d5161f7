// Hover and the hand cursor over the in-game menu of the real game (built
// archive, data script, dialogs): an item shows hover only where a click
// would take it, closed or open, never opened or closed by Give up.
#include "game/PopUpMenuDialog.h"
#include "game/TavriKestruneCanvas.h"
#include "lang/Vector.h"
#include "platform/Cursor.h"
#include "platform/Event.h"
#include "sprite/ButtonSprite.h"
#include "support/RealGameFixture.h"
#include "support/TempRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using lang::ObjectRef;
using testreal::RealGame;

namespace {

constexpr const char* kItems[] = { "bMenuInstructions", "bMenuOptions", "bgamestatspu", "bmute", "bgiveup",
    "bmainmenupopup", "bMenuExit" };

// Frames enough for the menu to slide all the way out or back.
constexpr int kSlideFrames = 30;

PopUpMenuDialog* menuOf(RealGame& g)
{
    return dynamic_cast<PopUpMenuDialog*>(g.canvas().popUpMenu);
}

ButtonSprite* child(PopUpMenuDialog* menu, const char* name)
{
    return dynamic_cast<ButtonSprite*>(menu->getChild(name));
}

// The items that show hover, by name.
std::string hoveredItems(PopUpMenuDialog* menu)
{
    std::string names;
    for (const char* name : kItems) {
        ButtonSprite* item = child(menu, name);
        if (item && (item->state == ButtonSprite::kHover || item->state == ButtonSprite::kSelectedHover))
            names += std::string(names.empty() ? "" : " ") + name;
    }
    return names;
}

// The item a click at (x, y) would report, without the click's opening or
// closing of the menu; empty when the click takes none.
std::string itemClickedAt(PopUpMenuDialog* menu, int x, int y)
{
    ObjectRef<lang::Event> e(new lang::Event(nullptr, nullptr, lang::Event::MOUSE_DOWN));
    e->x = x;
    e->y = y;
    if (menu->DialogSprite::mouseDown(e.get()) != DialogSprite::kButtonClicked)
        return "";
    const std::string name = menu->clickedName.c_str();
    return name == "bmenu" ? "" : name;
}

bool handShown(RealGame& g)
{
    return g.canvas().cursor.load() == lang::Cursor::handCursor;
}

// The centre of a child of the menu, in window coordinates.
void centreOf(PopUpMenuDialog* menu, const char* name, int* x, int* y)
{
    ButtonSprite* item = child(menu, name);
    ASSERT_NE(item, nullptr) << name;
    *x = menu->getX() + item->getX() + item->getWidth() / 2;
    *y = menu->getY() + item->getY() + item->getHeight() / 2;
}

// Points where a closed menu has its items waiting, clipped away: the rows
// below the menu button down to the window's edge, and the columns beside
// the button, where the first items lie under it.
std::vector<std::pair<int, int>> closedItemPoints(PopUpMenuDialog* menu)
{
    ButtonSprite* menuButton = child(menu, "bmenu");
    const int left = menu->getX() + menuButton->getX();
    const int right = left + menuButton->getWidth();
    const int top = menu->getY() + menuButton->getY();
    const int bottom = top + menuButton->getHeight();
    std::vector<std::pair<int, int>> points;
    for (int y = bottom; y < 600; ++y)
        for (int x = menu->getX(); x < 800; x += 3)
            points.emplace_back(x, y);
    for (int y = top; y < bottom; y += 2) {
        points.emplace_back(left - 1, y);
        points.emplace_back(right, y);
    }
    return points;
}

// Sweeps the closed menu's hidden items: none shows hover, none takes the
// click, and the hand the menu button gave goes back to the arrow.
void expectClosedMenuInert(RealGame& g, PopUpMenuDialog* menu)
{
    ASSERT_EQ(menu->currentY, menu->homeY) << "the menu is closed";
    int buttonX = 0;
    int buttonY = 0;
    centreOf(menu, "bmenu", &buttonX, &buttonY);
    for (auto [x, y] : closedItemPoints(menu)) {
        // From a point where the cursor is the hand, when the menu button
        // takes clicks, so that a hand kept by mistake shows.
        g.move(buttonX, buttonY);
        g.move(x, y);
        EXPECT_EQ(hoveredItems(menu), "") << x << "," << y;
        EXPECT_EQ(itemClickedAt(menu, x, y), "") << x << "," << y;
        EXPECT_FALSE(handShown(g)) << x << "," << y;
        if (::testing::Test::HasFailure())
            return;
    }
}

class InGameMenuHover : public ::testing::Test {
protected:
    void SetUp() override
    {
        user->open("InGameMenuHoverTest");
        game = std::make_unique<RealGame>(user.get(), 5, 6);
        ASSERT_TRUE(game->loaded());
        ASSERT_TRUE(game->startLevel(2));
        ASSERT_TRUE(game->runDeal());
        game->frames(5);
        menu = menuOf(*game);
        ASSERT_NE(menu, nullptr);
    }

    testreal::GameArchive archive;
    testsupport::TempRegistry registry;
    ObjectRef<User> user { new User() };
    std::unique_ptr<RealGame> game;
    PopUpMenuDialog* menu { nullptr };
};

} // namespace

TEST_F(InGameMenuHover, AMenuNeverOpenedShowsNoItemUnderThePointer)
{
    ASSERT_TRUE(game->buttonReady("bmenu"));
    expectClosedMenuInert(*game, menu);
}

TEST_F(InGameMenuHover, AfterGiveUpTheClosedMenuShowsNoItemUnderThePointer)
{
    ASSERT_TRUE(game->clickButton("bmenu"));
    game->frames(kSlideFrames);
    ASSERT_TRUE(game->clickButton("bgiveup"));
    game->frames(kSlideFrames);
    ASSERT_EQ(game->canvas().mode, TavriKestruneCanvas::kModeGameOver);
    expectClosedMenuInert(*game, menu);
}

// Opened, every item shows hover and the hand under the pointer, and leaves
// them where the pointer goes off the menu.
TEST_F(InGameMenuHover, TheOpenMenuShowsTheItemUnderThePointer)
{
    ASSERT_TRUE(game->clickButton("bmenu"));
    game->frames(kSlideFrames);
    ASSERT_NE(menu->currentY, menu->homeY);
    ASSERT_EQ(menu->currentY, menu->targetY);
    for (const char* name : kItems) {
        SCOPED_TRACE(name);
        int x = 0;
        int y = 0;
        centreOf(menu, name, &x, &y);
        game->move(x, y);
        EXPECT_EQ(hoveredItems(menu), name);
        EXPECT_EQ(itemClickedAt(menu, x, y), name);
        EXPECT_TRUE(handShown(*game));
        game->move(menu->getX() + 60, 597);
        EXPECT_EQ(hoveredItems(menu), "");
        EXPECT_FALSE(handShown(*game));
    }
}
