// The game canvas's calls into the game's own dialogs: the island map, the
// main menu, the options, the in-game menu and the instructions. Each roster
// dialog is driven through its class when the script made it of that class;
// a plain dialog in its place gets only what DialogSprite offers (a script
// that disagrees with the roster, or a test's stand-in).
#include "game/TavriKestruneCanvas.h"

#include "engine/User.h"
#include "game/InstructDialog.h"
#include "game/MainMenuDialog.h"
#include "game/MenuMapDialog.h"
#include "game/OptionsDialog.h"
#include "game/PopUpMenuDialog.h"
#include "game/TavriKestruneCanvasHelpers.h"
#include "game/TavriKestruneState.h"
#include "platform/AudioClip.h"
#include "platform/Frame.h"

using namespace canvashelpers;

namespace {

constexpr int kSoundMapClip = 47;
constexpr int kSoundEffectsPreview = 24;
// The clips whose volume follows the music setting: 32 to 44, then 46.
constexpr int kFirstMusicFollower = 32;
constexpr int kLastMusicFollower = 44;
constexpr int kLastLoopFollower = 46;

template <typename Dialog>
Dialog* as(Sprite* sprite, const char* className)
{
    return sprite && sprite->instanceOf(className) ? static_cast<Dialog*>(sprite) : nullptr;
}

} // namespace

Sprite* TavriKestruneCanvas::childOf(Sprite* dialog, const char* name)
{
    auto* container = dynamic_cast<DialogSprite*>(dialog);
    return container ? container->getChild(name) : nullptr;
}

// --- the island map ---

int TavriKestruneCanvas::mapSelectedLevel()
{
    if (auto* map = as<MenuMapDialog>(mapDialog, "MenuMapDialog"))
        return map->selectedLevel;
    return fallbackMapLevel;
}

void TavriKestruneCanvas::setMapSelection(int level)
{
    fallbackMapLevel = level;
    if (auto* map = as<MenuMapDialog>(mapDialog, "MenuMapDialog")) {
        map->selectedLevel = level;
        map->currentStage = stageOfLevel(level);
    }
}

void TavriKestruneCanvas::mapSetLastCompletedLevel(int level, bool justCompleted)
{
    if (auto* map = as<MenuMapDialog>(mapDialog, "MenuMapDialog")) {
        map->setLastCompletedLevel(level);
        if (justCompleted)
            map->levelJustCompleted = true;
    }
}

void TavriKestruneCanvas::mapShowForNextLevel(int level)
{
    if (auto* map = as<MenuMapDialog>(mapDialog, "MenuMapDialog"))
        map->showForNextLevel(level);
    else
        fallbackMapLevel = level + 1;
}

void TavriKestruneCanvas::mapShowFromMainMenu()
{
    if (auto* map = as<MenuMapDialog>(mapDialog, "MenuMapDialog"))
        map->showFromMainMenu();
}

void TavriKestruneCanvas::setUpMapDialog(int lastCompletedLevel)
{
    auto* map = as<MenuMapDialog>(mapDialog, "MenuMapDialog");
    if (!map)
        return;
    map->volcanoSound = soundAt(kSoundMapClip);
    map->setSettings(user);
    map->layoutManager = &layoutManager;
    map->canvas = this;
    map->setLastCompletedLevel(lastCompletedLevel);
    map->showLevelRecord(lastCompletedLevel == 0 ? 1 : lastCompletedLevel);
}

// --- options, in-game menu, main menu, instructions ---

void TavriKestruneCanvas::setUpOptionsDialog()
{
    auto* options = as<OptionsDialog>(optionsDialog, "OptionsDialog");
    if (!options)
        return;
    options->setUser(user);
    options->addMusicClip(musicClip);
    for (int i = kFirstMusicFollower; i <= kLastMusicFollower; ++i)
        options->addMusicClip(soundAt(i));
    options->addMusicClip(soundAt(kLastLoopFollower));
    options->setEffectsPreview(soundAt(kSoundEffectsPreview));
    lang::Component* owner = getParent();
    options->setFrame(owner && owner->instanceOf("Frame") ? static_cast<lang::Frame*>(owner) : nullptr);
}

void TavriKestruneCanvas::refreshOptionsDialog()
{
    if (auto* options = as<OptionsDialog>(optionsDialog, "OptionsDialog"))
        options->refresh();
}

void TavriKestruneCanvas::setUpPopUpMenu()
{
    if (auto* menu = as<PopUpMenuDialog>(popUpMenu, "PopUpMenuDialog")) {
        menu->setUser(user);
        menu->canvas = this;
    }
}

void TavriKestruneCanvas::setUpMainMenu()
{
    if (auto* menu = as<MainMenuDialog>(mainMenuDialog, "MainMenuDialog"))
        menu->setUser(user);
}

void TavriKestruneCanvas::setLoadGameEnabled(bool enabled)
{
    if (auto* menu = as<MainMenuDialog>(mainMenuDialog, "MainMenuDialog")) {
        menu->setLoadGameEnabled(enabled);
        return;
    }
    enable(childOf(mainMenuDialog, "btnloadsavedgame"), enabled);
}

void TavriKestruneCanvas::resetInstructionPages()
{
    if (auto* pages = as<InstructDialog>(instructions, "InstructDialog"))
        pages->setupPages();
}
