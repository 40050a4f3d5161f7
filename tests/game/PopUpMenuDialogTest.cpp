// The in-game pop-up menu: its hit area, opening and closing on clicks, the
// slide of its items within their clips, the mute tick and the canvas's
// guard.
#include "engine/User.h"
#include "game/PopUpMenuDialog.h"
#include "game/TavriKestruneCanvas.h"
#include "sprite/ButtonSprite.h"
#include "support/DialogFixtures.h"
#include "support/TempRegistry.h"

#include <gtest/gtest.h>

using testdialogs::ChildScript;
using testdialogs::makeButton;
using testdialogs::makeSprite;
using testdialogs::mouseEvent;

namespace {

// Drives a PopUpMenuDialog put together from plain sprites and buttons and checks where it takes
// clicks, how far it slides and what it shows. The PopUpMenu fixture loads the items through a
// script, click() sends a mouse press at an offset from the dialog's corner, and slide() runs
// update() until currentY meets targetY. A click changes targetY at once but the items follow only
// frame by frame, so the tests call slide() before they look at item positions.
constexpr int kMenuX = 600;
constexpr int kMenuY = 500;
constexpr int kBgWidth = 100;
constexpr int kBgHeight = 80;
constexpr int kSlideDistance = 20;
constexpr int kStripHeight = 10;
constexpr int kSlideStep = 7;
// How far the items travel when the menu opens, and where the dialog's
// slide ends.
constexpr int kLift = kSlideDistance + kBgHeight;
// With the numbers above the lift is 20 + 80 = 100, so the open menu rests at 500 - 100 = 400.
constexpr int kOpenY = kMenuY - kLift;
// The strip takes the last 10 of the background's 80 rows, which leaves 70 rows for the items.
constexpr int kClipHeight = kBgHeight - kStripHeight;

// The registry is declared first, so it exists before the constructor opens the user and it
// outlasts the other members. Passing false leaves out the three data numbers.
struct PopUpMenu {
    explicit PopUpMenu(bool withData = true)
    {
        user->open("TestGame");
        // Closed, the items wait below their clip; opening lifts them into it.
        bg = script.add("bg", makeSprite(0, kLift, kBgWidth, kBgHeight));
        // The strip lies at row 70 from the start and is not lifted with the items.
        strip = script.add("bg2", makeSprite(0, kClipHeight, kBgWidth, kStripHeight));
        // The button stands to the right of the 100-pixel background, at x 120 to 159, so a click
        // on it cannot hit an item too.
        menuButton = script.add("bmenu", makeButton(120, 80, 40, 20));
        resume = script.add("bresume", makeButton(10, kLift + 10, 50, 20));
        mute = script.add("bmute", makeButton(10, kLift + 40, 50, 20));
        tick = script.add("muteck", makeSprite(70, kLift + 40, 10, 10));
        if (withData)
            script.setData({ kSlideDistance, kStripHeight, kSlideStep });
        script.loadInto(dialog.get());
        dialog->setUser(user.get());
    }

    // The same offsets serve the closed and the open menu, because sliding moves the items and not
    // the corner that clicks are measured from.
    int click(int localX, int localY)
    {
        auto e = mouseEvent(lang::Event::MOUSE_DOWN, kMenuX + localX, kMenuY + localY);
        return dialog->mouseDown(e.get());
    }
    // Frames until the slide ends (at most `limit`).
    int slide(int limit = 100)
    {
        int frames = 0;
        lang::Rectangle scratch;
        // The limit keeps a slide that misses its target from hanging the test; the count returned
        // is then the limit itself.
        while (dialog->currentY != dialog->targetY && frames < limit) {
            dialog->update(frames, &scratch, nullptr);
            ++frames;
        }
        return frames;
    }

    testsupport::TempRegistry registry;
    lang::ObjectRef<User> user { new User() };
    lang::ObjectRef<PopUpMenuDialog> dialog { testdialogs::makeDialog<PopUpMenuDialog>(kMenuX, kMenuY, 200, 200) };
    Sprite* bg { nullptr };
    Sprite* strip { nullptr };
    ButtonSprite* menuButton { nullptr };
    ButtonSprite* resume { nullptr };
    ButtonSprite* mute { nullptr };
    Sprite* tick { nullptr };
    ChildScript script;
};

} // namespace

TEST(PopUpMenuDialog, LoadClipsTheItemsAndHidesTheStripAndTick)
{
    PopUpMenu menu;
    EXPECT_FALSE(menu.tick->isVisible());
    EXPECT_FALSE(menu.strip->isVisible());
    EXPECT_EQ(menu.dialog->homeY, kMenuY);
    EXPECT_EQ(menu.dialog->currentY, kMenuY);
    EXPECT_EQ(menu.dialog->targetY, kMenuY);

    struct Case {
        Sprite* sprite;
        lang::Rectangle clip;
    };
    // The items share a clip of rows 0 to 69 and the strip has the ten rows below, each 10 pixels
    // wider than the background.
    const Case cases[] = {
        { menu.resume, lang::Rectangle(0, 0, kBgWidth + 10, kClipHeight) },
        { menu.tick, lang::Rectangle(0, 0, kBgWidth + 10, kClipHeight) },
        { menu.strip, lang::Rectangle(0, kClipHeight, kBgWidth + 10, kStripHeight) },
    };
    for (const Case& c : cases) {
        lang::ObjectRef<lang::Rectangle> clip(c.sprite->getClip());
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->x, c.clip.x);
        EXPECT_EQ(clip->y, c.clip.y);
        EXPECT_EQ(clip->width, c.clip.width);
        EXPECT_EQ(clip->height, c.clip.height);
    }
    // The menu button has to show while the menu is closed, and at y 80 the items' clip would cut
    // it away.
    lang::ObjectRef<lang::Rectangle> menuClip(menu.menuButton->getClip());
    EXPECT_FALSE(menuClip);
}

TEST(PopUpMenuDialog, ContainsTheMenuButtonAndTheBackgroundWithinItsClip)
{
    PopUpMenu menu;
    struct Case {
        int x;
        int y;
        bool closed;
        bool open;
    };
    // The background waits at y 100 and opens to y 0, so (5, 5) hits it only when open; (99, 69)
    // is the last pixel inside both the background and its clip.
    const Case cases[] = {
        { 130, 90, true, true }, // the menu button
        { 5, 5, false, true }, // the background once lifted into its clip
        { 99, kClipHeight - 1, false, true },
        { 50, kClipHeight + 2, false, false }, // the strip is not the background
        { 5, kLift + 5, false, false }, // where the background waits, clipped away
        { 180, 150, false, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(menu.dialog->contains(kMenuX + c.x, kMenuY + c.y), c.closed) << c.x << "," << c.y;
    menu.click(130, 90);
    menu.slide();
    for (const Case& c : cases)
        EXPECT_EQ(menu.dialog->contains(kMenuX + c.x, kMenuY + c.y), c.open) << c.x << "," << c.y;
}

TEST(PopUpMenuDialog, TheMenuButtonOpensAndAnItemClosesAndReports)
{
    PopUpMenu menu;
    PopUpMenuDialog* dialog = menu.dialog.get();
    EXPECT_FALSE(dialog->acceptsKeys());

    EXPECT_EQ(menu.click(130, 90), DialogSprite::kButtonClicked);
    EXPECT_TRUE(dialog->clickedName.equals("bmenu"));
    // The target, the strip and the key handling change with the click itself, before a frame has
    // run.
    EXPECT_EQ(dialog->targetY, kOpenY);
    EXPECT_TRUE(menu.strip->isVisible());
    EXPECT_TRUE(dialog->acceptsKeys());

    // No hover while sliding; 100 pixels at 7 a frame take 15 frames.
    auto hover = mouseEvent(lang::Event::MOUSE_MOVE, kMenuX + 130, kMenuY + 90);
    EXPECT_FALSE(dialog->mouseMove(hover.get()));
    // Fourteen frames cover 98 pixels and the fifteenth only the last 2, so the slide ends exactly
    // on its target.
    EXPECT_EQ(menu.slide(), 15);
    EXPECT_TRUE(dialog->mouseMove(hover.get()));
    EXPECT_EQ(dialog->currentY, kOpenY);
    EXPECT_EQ(menu.bg->getY(), 0);
    EXPECT_EQ(menu.resume->getY(), 10);
    EXPECT_EQ(menu.tick->getY(), 40);
    EXPECT_EQ(menu.menuButton->getY(), 80);
    EXPECT_EQ(menu.strip->getY(), kClipHeight);

    // A click on the background that hits no button leaves the menu open.
    EXPECT_EQ(menu.click(90, 60), DialogSprite::kNotForThisDialog);
    // A click outside the menu returns the same value, so only the unchanged target shows that the
    // menu stayed open.
    EXPECT_EQ(dialog->targetY, kOpenY);

    EXPECT_EQ(menu.click(15, 15), DialogSprite::kButtonClicked);
    EXPECT_TRUE(dialog->clickedName.equals("bresume"));
    EXPECT_EQ(dialog->targetY, kMenuY);
    menu.slide();
    EXPECT_EQ(dialog->currentY, kMenuY);
    EXPECT_EQ(menu.resume->getY(), kLift + 10);
    EXPECT_FALSE(menu.strip->isVisible());
    EXPECT_FALSE(dialog->acceptsKeys());
}

TEST(PopUpMenuDialog, AClickOutsideClosesTheMenuAndIsPassedOn)
{
    PopUpMenu menu;
    menu.click(130, 90);
    EXPECT_EQ(menu.click(180, 150), DialogSprite::kNotForThisDialog);
    EXPECT_EQ(menu.dialog->targetY, kMenuY);
}

TEST(PopUpMenuDialog, TheSlideSetsTheMuteTickFromTheSettings)
{
    struct Case {
        int mute; // -1: not stored
        bool tick;
    };
    const Case cases[] = { { -1, false }, { 0, false }, { 1, true } };
    for (const Case& c : cases) {
        // Each case has its own menu and user; a setting that was not stored has to read as not
        // muted.
        PopUpMenu menu;
        if (c.mute >= 0)
            menu.user->setInt("MUTE", c.mute);
        menu.click(130, 90);
        menu.slide();
        EXPECT_EQ(menu.tick->isVisible(), c.tick) << c.mute;
    }
}

TEST(PopUpMenuDialog, WhileTheCanvasGuardsTheMenuClicksAreIgnored)
{
    PopUpMenu menu;
    lang::ObjectRef<TavriKestruneCanvas> canvas(new TavriKestruneCanvas());
    menu.dialog->canvas = canvas.get();
    canvas->menuGuard = true;
    EXPECT_EQ(menu.click(130, 90), DialogSprite::kNotForThisDialog);
    // The target is checked as well as the result, since a guarded click must not start the slide
    // either.
    EXPECT_EQ(menu.dialog->targetY, kMenuY);
    canvas->menuGuard = false;
    EXPECT_EQ(menu.click(130, 90), DialogSprite::kButtonClicked);
}

TEST(PopUpMenuDialog, WithoutDataNumbersTheMenuDoesNotSlide)
{
    PopUpMenu menu(false);
    EXPECT_TRUE(menu.strip->isVisible());
    // The dialog was placed at y 500, yet homeY stays 0: without the three numbers the load
    // neither takes the resting position nor hides the strip.
    EXPECT_EQ(menu.dialog->homeY, 0);
}
