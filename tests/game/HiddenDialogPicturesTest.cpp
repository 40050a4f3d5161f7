// The pictures of dialogs that start hidden, on the real data: the load
// leaves every hidden dialog without the pictures it can read again by name
// (so that they are never all held at once) and the first screen with all of
// its own, and a dialog first shown after that paints exactly as one that
// gave its pictures up at its first turn.
#include "engine/DataLoader.h"
#include "engine/GameCanvas2.h"
#include "engine/User.h"
#include "lang/Synchronized.h"
#include "lang/Vector.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "platform/Rectangle.h"
#include "platform/Region.h"
#include "sprite/DialogSprite.h"
#include "support/ArchiveFixture.h"
#include "support/RealGameFixture.h"
#include "support/TempRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using lang::ObjectRef;
using lang::String;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// Turns a dialog runs once shown before it is painted: enough for its
// animations to move on.
constexpr int kShownTurns = 12;

struct Held {
    // Children whose picture can be read again by its name (buttons aside:
    // they keep their pictures while hidden).
    int nameable { 0 };
    // Of those, the ones holding pixels.
    int loaded { 0 };
};

Held picturesOf(DialogSprite* dialog)
{
    Held held;
    lang::Synchronized guard(dialog->children);
    for (int i = 0; i < dialog->children->count; ++i) {
        auto* child = static_cast<Sprite*>(dialog->children->elementAt(i));
        lang::Image* picture = child ? child->image : nullptr;
        if (!picture || picture->getName().isEmpty() || child->instanceOf("ButtonSprite"))
            continue;
        ++held.nameable;
        held.loaded += picture->isLoaded() ? 1 : 0;
    }
    return held;
}

void turn(Sprite* sprite, int frame)
{
    lang::Rectangle dirty;
    lang::Region region;
    sprite->update(frame, &dirty, &region);
}

std::vector<uint32_t> painted(Sprite* sprite)
{
    ObjectRef<lang::Image> target(new lang::Image(kWidth, kHeight, 1, false));
    ObjectRef<lang::Graphics> g(target->getGraphics());
    sprite->paint(g.get());
    g->dispose();
    return std::vector<uint32_t>(target->getPixels(), target->getPixels() + kWidth * kHeight);
}

// One dialog line of the game's data script, loaded alone as the game loads
// it (counted first, so its pictures are decoded ahead), visible or hidden.
class OneDialog {
public:
    OneDialog(const testsupport::TempFolder& folder, const std::string& line, bool visible)
    {
        const std::string script = "probe" + std::string(visible ? "1" : "0") + ".dat";
        folder.write(script, "<sprites>\n\"d\" " + line + " " + (visible ? "1" : "0") + "\n<end>\n");
        m_loader.reset(new DataLoader(String(folder.path().c_str()), m_canvas.get(), nullptr));
        m_loader->countEntries(String(script.c_str()));
        if (m_loader->load(String(script.c_str())) && m_loader->sprites->count == 1)
            dialog = static_cast<DialogSprite*>(m_loader->sprites->elementAt(0));
    }

    DialogSprite* dialog { nullptr };

private:
    ObjectRef<GameCanvas2> m_canvas { new GameCanvas2() };
    ObjectRef<DataLoader> m_loader;
};

} // namespace

TEST(HiddenDialogPictures, TheGameLoadLeavesEveryHiddenDialogWithoutItsPictures)
{
    testreal::GameArchive archive;
    testsupport::TempRegistry registry;
    ObjectRef<User> user(new User());
    user->open("HiddenDialogPicturesTest");
    testreal::RealGame game(user.get(), 3, 4);
    ASSERT_TRUE(game.loaded());

    lang::Vector* sprites = game.canvas().displayList;
    int hiddenDialogs = 0;
    for (int i = 0; i < sprites->count; ++i) {
        auto* sprite = static_cast<Sprite*>(sprites->elementAt(i));
        if (!sprite->instanceOf("DialogSprite") || sprite->isVisible())
            continue;
        ++hiddenDialogs;
        const Held held = picturesOf(static_cast<DialogSprite*>(sprite));
        EXPECT_GT(held.nameable, 0) << sprite->name.c_str();
        EXPECT_EQ(held.loaded, 0) << sprite->name.c_str();
    }
    EXPECT_GE(hiddenDialogs, 9);

    // The main menu, the first screen, starts shown in the script: the load
    // keeps its pictures, so its first frame reads none of them again.
    auto* menu = static_cast<DialogSprite*>(game.canvas().getSprite("MainMenuDialog"));
    ASSERT_TRUE(menu && menu->isVisible());
    for (int frame = 0; frame < 2; ++frame) {
        const Held held = picturesOf(menu);
        EXPECT_GT(held.nameable, 0);
        EXPECT_EQ(held.loaded, held.nameable);
        EXPECT_TRUE(menu->childImagesLoaded);
        game.frame();
    }
}

TEST(HiddenDialogPictures, AHiddenDialogFirstShownPaintsAsOneThatGaveItsPicturesUpAtItsFirstTurn)
{
    testreal::GameArchive archive;
    testsupport::TempFolder folder;
    // The game's dialog lines without their last number (visible).
    const char* const lines[] = {
        "HulaGirlDialog:+dlg_hula 140 120 520 300 0",
        "DialogSprite:+dlg_endgame 190 150 420 300 1",
        "DialogSprite:+dlg_saved 200 190 400 220 1",
        "MainMenuDialog:+dlg_mainmenu 0 0 800 600 0",
        "MenuMapDialog:+dlg_map 0 0 800 600 0",
        "InstructDialog:+dlg_instruct 120 80 560 440 1",
        "OptionsDialog:+dlg_options 170 120 460 360 1",
        "DialogSprite:+dlg_stats 170 110 460 380 1",
        "DialogSprite:+dlg_askclear 220 210 360 180 1",
        "ModeEndDialog:+dlg_modeend 0 0 800 600 1",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        // Hidden in the script: the load gives the pictures up.
        OneDialog hidden(folder, line, false);
        ASSERT_NE(hidden.dialog, nullptr);
        const Held afterLoad = picturesOf(hidden.dialog);
        EXPECT_GT(afterLoad.nameable, 0);
        EXPECT_EQ(afterLoad.loaded, 0);
        // Visible in the script, hidden before its first turn: the pictures
        // go at that turn.
        OneDialog reference(folder, line, true);
        ASSERT_NE(reference.dialog, nullptr);
        reference.dialog->setVisible(false);

        // The same turns for both: one hidden, then shown.
        turn(hidden.dialog, 1);
        turn(reference.dialog, 1);
        EXPECT_EQ(picturesOf(reference.dialog).loaded, 0);
        hidden.dialog->setVisible(true);
        reference.dialog->setVisible(true);
        for (int frame = 2; frame <= kShownTurns; ++frame) {
            turn(hidden.dialog, frame);
            turn(reference.dialog, frame);
        }
        const Held shown = picturesOf(hidden.dialog);
        EXPECT_EQ(shown.loaded, shown.nameable);
        const std::vector<uint32_t> pixels = painted(hidden.dialog);
        const std::vector<uint32_t> expected = painted(reference.dialog);
        EXPECT_NE(std::count(expected.begin(), expected.end(), 0u), static_cast<long>(expected.size()));
        size_t differing = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
            differing += pixels[i] != expected[i] ? 1 : 0;
        EXPECT_EQ(differing, 0u);
    }
}
