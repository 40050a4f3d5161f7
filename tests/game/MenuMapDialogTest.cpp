// The island map: set-up from its numbers and children, the stages and
// levels it offers for each last completed level, browse and pick mode, the
// marker's journey and its speeds, the level records and flowers in each
// mode, the previews, the mode tabs, the thirteenth volcano and the smoke.
#include "engine/User.h"
#include "game/LayoutManager.h"
#include "game/LayoutPreview.h"
#include "game/MenuMapDialog.h"
#include "lang/IntArray.h"
#include "lang/Vector.h"
#include "platform/AudioClip.h"
#include "platform/Image.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"
#include "sprite/RotateCardSprite.h"
#include "sprite/SpinnerSprite.h"
#include "support/ArchiveFixture.h"
#include "support/DialogFixtures.h"
#include "support/SpriteFixtures.h"
#include "support/TempRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using testdialogs::ChildScript;
using testdialogs::makeAnimated;
using testdialogs::makeButton;
using testdialogs::makeSprite;
using testdialogs::mouseEvent;

namespace {

constexpr int kStages = MenuMapDialog::kStages;
// All points share one height, so the tests can tell positions on the path by x alone.
constexpr int kPathY = 200;
// Stage s sits on path point 4s + 3 (7 to 51); stage 13 on point 56, past
// point 54 where the thirteenth volcano lights.
int stagePathIndex(int stage)
{
    return stage == kStages ? 56 : 4 * stage + 3;
}
int pathX(int p)
{
    // Path points are 10 pixels apart: point 7 is at 75 and point 56 at 565. Point 0 gets the same
    // x as point 1, because the map is expected to repeat the first point there.
    return 10 * (p == 0 ? 1 : p) + 5;
}

// The numbers in the order the map reads them: an x, y pair for each of the 13 stages, then a pair
// for each path point from 1 to 57. Point 0 has no pair. That makes 140 numbers, and a change in
// either loop shifts all that follow.
std::vector<int> mapNumbers()
{
    std::vector<int> numbers;
    for (int s = 1; s <= kStages; ++s) {
        numbers.push_back(pathX(stagePathIndex(s)));
        numbers.push_back(kPathY);
    }
    for (int p = 1; p < MenuMapDialog::kPathPoints; ++p) {
        numbers.push_back(pathX(p));
        numbers.push_back(kPathY);
    }
    return numbers;
}

// A data folder with `count` layouts of two cards each.
class LayoutFolder {
public:
    explicit LayoutFolder(int count)
    {
        std::filesystem::create_directories(std::filesystem::path(folder.path()) / "layouts");
        for (int i = 1; i <= count; ++i) {
            // The two-digit number makes the sorted order of the names equal the level order.
            // Without the zero, level10 would come before level2 and the previews would show the
            // wrong layouts.
            char name[32];
            std::snprintf(name, sizeof name, "layouts/level%02d.dat", i);
            folder.write(name,
                "<images> 0 0 0 0 0 bkg1 0 0 0 0 0 0 0\n"
                "card1 0 0 0 0 150 90 0 0 0\ncard2 0 0 0 0 160 100 0 0 0\n");
        }
        // The folder is scanned in this call, so all the files have to be written first.
        manager.setup(folder.path().c_str(), 64, 88);
    }
    testsupport::TempFolder folder;
    LayoutManager manager;
};

// Stands in for the volcano's sound and counts how often it is started, without playing anything.
class CountingClip : public lang::AudioClip {
public:
    void play() override { ++plays; }
    int plays { 0 };
};

// Builds the numbered child names of the script, such as "preview3".
std::string named(const char* prefix, int n)
{
    return prefix + std::to_string(n);
}

// The map with every child its script names, shown, and the store, the
// layouts and the sound handed over as the canvas does at data load.
struct Map {
    // The number of layouts can be lowered to test a map with more levels than layout files.
    explicit Map(int layouts = MenuMapDialog::kLevels)
        : layoutFolder(layouts)
    {
        user->open("TestGame");
        stageName = script.add("volcanonamefontsprite", new NewFontSprite());
        levelText = script.add("volcanotextfontsprite", new NewFontSprite());
        card = script.add("cardproto", makeCard());
        background = script.add("bgproto", makeAnimated(0, 0, 80, 60));
        marker = script.add("selectedstagemarker", makeAnimated(0, 0, 4, 4));
        // The record rows are numbered from 0, unlike stages, flowers, previews and spinners,
        // which are numbered from 1.
        for (int k = 0; k < MenuMapDialog::kRows; ++k) {
            for (const char* row : { "istagetext", "ileveltext", "iwintext", "ilosetext" }) {
                auto* number = script.add(named(row, k).c_str(), new NumberSprite());
                // Hidden here so that a visible number later proves the map's own set-up showed
                // it.
                number->setVisible(false);
            }
        }
        smoke = script.add("protosmoke", makeAnimated(0, 0, 2, 2));
        for (int s = 1; s <= kStages; ++s) {
            script.add(named("volcanosmokecover", s).c_str(), makeSprite(40 * s, 100, 10, 10));
            // Stage buttons, balloons and volcanoes for stage s share x = 50s - 40, from 10 to
            // 610, each kind at its own height. Nothing overlaps, so a click a little inside one
            // sprite cannot land on another.
            hotspots[s] = script.add(named("volcanohotspot", s).c_str(), makeButton(50 * s - 40, 10, 20, 20));
            stageButtons[s] = script.add(named("numstage", s).c_str(), makeButton(50 * s - 40, 40, 10, 10));
            balloons[s] = script.add(named("balloonnumber", s).c_str(), makeSprite(50 * s - 40, 60, 10, 10));
            // The first twelve stages have a green volcano. The thirteenth has the ivolcano13on
            // sprite instead.
            if (s < kStages)
                green[s] = script.add(named("greenvolcano", s).c_str(), makeSprite(50 * s - 40, 80, 10, 10));
        }
        volcano13 = script.add("ivolcano13on", makeAnimated(700, 80, 20, 20));
        for (int k = 1; k <= 6; ++k) {
            flowers[k] = script.add(named("flowerwin", k).c_str(), makeSprite(100 * k, 300, 10, 10));
            previews[k] = script.add(named("preview", k).c_str(), makePreview(100 * k - 90, 400));
        }
        for (int i = 1; i <= MenuMapDialog::kSpinners; ++i)
            spinners[i] = script.add(named("spinner", i).c_str(), new SpinnerSprite());
        normalTab = script.add("normaltab", makeButton(10, 500, 40, 20));
        hardTab = script.add("hardtab", makeButton(60, 500, 40, 20));
        start = script.add("bstartgame", makeButton(700, 550, 60, 30));
        back = script.add("bbacktomainmenu", makeButton(600, 550, 60, 30));
        // Two frames: 0 is the text for browsing, 1 the text for picking the next level.
        choose = script.add("choosestartingleveltext", makeAnimated(300, 550, 50, 10, 2));
        choose->setVisible(false);
        rank = script.add("txtrank", new NewFontSprite());
        rank->setVisible(false);
        // The numbers have to be there before the children are loaded. Without them the map does
        // not set itself up.
        script.setData(mapNumbers());
        script.loadInto(dialog.get());

        // The store, the sound and the layouts come after loading, so set-up cannot depend on
        // them. The map gets plain pointers to members of this struct.
        dialog->setSettings(user.get());
        dialog->volcanoSound = sound.get();
        dialog->layoutManager = &layoutFolder.manager;
    }

    static RotateCardSprite* makeCard()
    {
        auto* sprite = new RotateCardSprite();
        // A sheet of 14 columns and 4 rows of cards, each 4 by 5 pixels, in one colour. The map
        // tests do not look at the card pixels.
        lang::ObjectRef<lang::Image> sheet(testsupport::solidImage(14 * 4, 4 * 5, 0xFF804020));
        sprite->setImage(sheet.get());
        return sprite;
    }
    static LayoutPreview* makePreview(int x, int y)
    {
        auto* preview = new LayoutPreview();
        lang::ObjectRef<lang::IntArray> numbers(new lang::IntArray(4));
        // Position and size in the order setParams wants: x, y, width, height. The size is what
        // puts the centre of a preview at +40, +30 in the spinner test.
        const int values[4] = { x, y, 80, 60 };
        std::copy(values, values + 4, numbers->data);
        preview->setParams(nullptr, numbers.get());
        // The preview has one frame, so all button states share it.
        preview->setStateFrames(0, 0, 0, 0, 0);
        return preview;
    }

    void openFromMainMenu(int lc)
    {
        // The level is stored first because the map takes it from the store when it is shown.
        user->setInt("LastCompletedLevel", lc);
        dialog->showFromMainMenu();
    }
    int click(Sprite* sprite, int clicks = 1)
    {
        sprite->getBounds();
        // Two pixels in from the top left corner is inside even the smallest button here. The last
        // argument is the click count, 2 for a double click.
        auto e = mouseEvent(lang::Event::MOUSE_DOWN, sprite->getX() + 2, sprite->getY() + 2, clicks);
        return dialog->mouseDown(e.get());
    }
    void frames(int count)
    {
        // Each pass walks and paints the dialog once, which is what moves the marker, the smoke
        // and the timers on by one frame.
        for (int i = 0; i < count; ++i)
            testsupport::flushDirty(*dialog, i);
    }
    // Frames until the marker's journey ends (at most `limit`).
    int walk(int limit = 2000)
    {
        // The limit keeps a marker that never arrives from hanging the test. In that case the
        // result equals the limit, which a caller can check for.
        int count = 0;
        while (dialog->markerMoving && count < limit) {
            testsupport::flushDirty(*dialog, count);
            ++count;
        }
        return count;
    }
    int winShown(int row) { return static_cast<NumberSprite*>(dialog->winNumbers[row])->getValue(); }
    int lossShown(int row) { return static_cast<NumberSprite*>(dialog->lossNumbers[row])->getValue(); }

    // Declared first so that it is ready before the user opens the store and is destroyed after
    // everything that uses it.
    testsupport::TempRegistry registry;
    LayoutFolder layoutFolder;
    lang::ObjectRef<User> user { new User() };
    lang::ObjectRef<CountingClip> sound { new CountingClip() };
    lang::ObjectRef<MenuMapDialog> dialog { testdialogs::makeDialog<MenuMapDialog>(0, 0, 800, 600) };
    NewFontSprite* stageName { nullptr };
    NewFontSprite* levelText { nullptr };
    RotateCardSprite* card { nullptr };
    AnimateSprite* background { nullptr };
    AnimateSprite* marker { nullptr };
    AnimateSprite* smoke { nullptr };
    AnimateSprite* volcano13 { nullptr };
    AnimateSprite* choose { nullptr };
    NewFontSprite* rank { nullptr };
    // One entry more than there are stages, so the stage number is the index and entry 0 stays
    // null. The flower, preview and spinner arrays work the same way.
    ButtonSprite* hotspots[kStages + 1] {};
    ButtonSprite* stageButtons[kStages + 1] {};
    Sprite* balloons[kStages + 1] {};
    Sprite* green[kStages] {};
    Sprite* flowers[7] {};
    LayoutPreview* previews[7] {};
    SpinnerSprite* spinners[MenuMapDialog::kSpinners + 1] {};
    ButtonSprite* normalTab { nullptr };
    ButtonSprite* hardTab { nullptr };
    ButtonSprite* start { nullptr };
    ButtonSprite* back { nullptr };
    ChildScript script;
};

} // namespace

TEST(MenuMapDialog, SetUpReadsThePointsAndTakesItsChildren)
{
    Map map;
    MenuMapDialog* dialog = map.dialog.get();
    EXPECT_EQ(dialog->stagePointsX.data[1], pathX(7));
    EXPECT_EQ(dialog->stagePointsX.data[13], pathX(56));
    EXPECT_EQ(dialog->stagePointsY.data[13], kPathY);
    // Points 0 and 1 coincide; point 57 is the last pair.
    EXPECT_EQ(dialog->pathPointsX.data[0], dialog->pathPointsX.data[1]);
    EXPECT_EQ(dialog->pathPointsX.data[57], pathX(57));

    // The prototypes are out of the children but kept.
    EXPECT_EQ(dialog->children->indexOf(map.card), -1);
    // The card and background prototypes are tools for drawing the previews. As children they
    // would be painted on the map themselves.
    EXPECT_EQ(dialog->children->indexOf(map.background), -1);
    EXPECT_EQ(dialog->cardPrototype, map.card);
    EXPECT_FALSE(map.smoke->isVisible());
    // All 100 puffs are made at set-up, but none is a child until the smoke first uses it.
    ASSERT_NE(dialog->smokePuffs[99], nullptr);
    EXPECT_EQ(dialog->children->indexOf(dialog->smokePuffs[0]), -1);

    for (int k = 0; k < 6; ++k) {
        EXPECT_TRUE(dialog->winNumbers[k]->isVisible());
        // Each row shows its place within the stage, 1 to 6, not the overall level number.
        EXPECT_EQ(static_cast<NumberSprite*>(dialog->levelNumbers[k])->getValue(), k + 1);
        EXPECT_FALSE(map.flowers[k + 1]->isVisible());
    }
    EXPECT_FALSE(map.stageName->isVisible());
    EXPECT_EQ(map.levelText->lineSpacing, -3);
    // A disabled tab is not drawn at all, which is how pick mode can take the tabs away just by
    // disabling them.
    EXPECT_EQ(map.hardTab->stateFrames[ButtonSprite::kDisabled], ButtonSprite::kHidden);
    EXPECT_EQ(map.hardTab->stateFrames[ButtonSprite::kNormal], 2);
    EXPECT_EQ(map.hardTab->stateFrames[ButtonSprite::kSelected], 0);
    // Until the map is shown for a level, the marker waits at stage 1.
    EXPECT_EQ(map.marker->getX(), dialog->stagePointsX.data[1]);
    EXPECT_EQ(map.marker->getY(), kPathY);
}

TEST(MenuMapDialog, EachStageOffersItsLevelsUpToTheFirstNotCompleted)
{
    struct Case {
        int lc;
        int stage;
        int first;
        int last;
    };
    // Stage s holds levels 6s - 5 to 6s, cut off at the next level to play. With 11 completed,
    // stage 2 offers 7 to 12; with 76, stage 13 offers 73 to 77. After level 78 there is no next
    // level, so the range ends at 78.
    const Case cases[] = {
        { 0, 1, 1, 1 }, { 6, 1, 1, 6 }, { 6, 2, 7, 7 }, { 11, 2, 7, 12 },
        { 6, 3, 7, 7 }, // beyond the next level: that level's stage
        { 76, 13, 73, 77 }, { 77, 13, 73, 78 }, { 78, 13, 73, 78 },
    };
    Map map;
    for (const Case& c : cases) {
        map.dialog->lastCompletedLevel = c.lc;
        map.dialog->currentStage = c.stage;
        // Both start at 0, which is no level, so a result the call failed to write would show.
        int first = 0;
        int last = 0;
        map.dialog->levelRange(&first, &last);
        EXPECT_EQ(first, c.first) << c.lc << " " << c.stage;
        EXPECT_EQ(last, c.last) << c.lc << " " << c.stage;
    }
}

TEST(MenuMapDialog, BrowsingOpensTheStagesUpToTheNextLevel)
{
    struct Case {
        int lc;
        int selected;
        int stage;
        int openStages;
        bool chooseShown;
    };
    // The selected level is the next one, and its stage is (level - 1) / 6 + 1: 41 gives 40 / 6 +
    // 1 = 7. With all 78 completed the selection stays on 78. The choose text is hidden in the
    // first case, where there is one level and nothing to choose.
    const Case cases[] = {
        { 0, 1, 1, 1, false },
        { 6, 7, 2, 2, true },
        { 40, 41, 7, 7, true },
        { 78, 78, 13, 13, true },
    };
    for (const Case& c : cases) {
        Map map;
        map.openFromMainMenu(c.lc);
        MenuMapDialog* dialog = map.dialog.get();
        EXPECT_TRUE(dialog->browsing);
        EXPECT_EQ(dialog->selectedLevel, c.selected) << c.lc;
        EXPECT_EQ(dialog->currentStage, c.stage);
        // Start and goal are the same stage, so opening from the main menu sends the marker on no
        // journey.
        EXPECT_EQ(dialog->fromStage, c.stage);
        map.walk();
        for (int s = 1; s <= kStages; ++s) {
            EXPECT_EQ(map.hotspots[s]->state != ButtonSprite::kDisabled, s <= c.openStages) << c.lc << " " << s;
            if (s < kStages) {
                // The green volcanoes stand for stages not yet reached. With 40 levels completed,
                // 40 / 6 + 1 is 7, so they remain from stage 8 on. The cap of 12 covers the end of
                // the game, where none remain.
                EXPECT_EQ(map.green[s]->isVisible(), s > std::min(c.lc / 6 + 1, 12)) << c.lc << " " << s;
            }
        }
        EXPECT_EQ(map.choose->isVisible(), c.chooseShown);
        if (c.chooseShown) {
            EXPECT_EQ(map.choose->getFrame(), 0);
        }
        EXPECT_TRUE(map.rank->isVisible());
        EXPECT_EQ(map.back->state, ButtonSprite::kNormal);
        // The marker stands on its stage and the balloon is up.
        EXPECT_EQ(map.marker->getX(), dialog->stagePointsX.data[c.stage]);
        EXPECT_TRUE(map.balloons[c.stage]->isVisible());
        // The balloon takes the place of the stage's number button, so the two are not shown
        // together for the current stage.
        EXPECT_FALSE(map.stageButtons[c.stage]->isVisible());
    }
}

TEST(MenuMapDialog, CompletedStagesShowTheirStageNumber)
{
    Map map;
    // 13 levels are two whole stages and one level of the third. A stage gets its number once all
    // six of its levels are completed, so stage 3 has none. The buttons follow at once, without
    // the map being shown.
    map.dialog->setLastCompletedLevel(13);
    for (int s = 1; s <= kStages; ++s) {
        EXPECT_EQ(map.stageButtons[s]->isVisible(), s <= 2) << s;
        EXPECT_EQ(map.stageButtons[s]->state != ButtonSprite::kDisabled, s <= 2) << s;
    }
}

TEST(MenuMapDialog, MarkerSpeedFollowsTheDistanceOfTheJourney)
{
    struct Case {
        int from;
        int to;
        int lc;
        int speed;
    };
    // Eight or more stages apart gives 5, five to seven gives 7 and fewer gives 11, the same in
    // both directions. The trip from 12 to 13 with exactly 72 levels completed is special and
    // gives 100; one level later it is an ordinary 11.
    const Case cases[] = {
        { 1, 10, 60, 5 }, { 1, 9, 60, 5 }, { 1, 8, 60, 7 }, { 1, 7, 60, 7 }, { 1, 6, 60, 7 }, { 1, 5, 60, 11 },
        { 5, 1, 60, 11 }, { 13, 2, 78, 5 },
        { 12, 13, 72, 100 }, { 12, 13, 73, 11 },
    };
    for (const Case& c : cases) {
        Map map;
        MenuMapDialog* dialog = map.dialog.get();
        dialog->lastCompletedLevel = c.lc;
        dialog->fromStage = c.from;
        dialog->currentStage = c.to;
        const int startPoint = stagePathIndex(c.from);
        // The marker is put on the path point of the stage it leaves, so that its first target
        // should be the point right next to it.
        map.marker->setLocation(pathX(startPoint), kPathY);
        dialog->stepMarker();
        EXPECT_EQ(dialog->markerSpeed, c.speed) << c.from << "->" << c.to;
        const int next = c.from < c.to ? startPoint + 1 : startPoint - 1;
        EXPECT_EQ(map.marker->getTargetX(), pathX(next));
        // The speed is the number of steps taken for one path point, so a larger number means a
        // slower marker.
        EXPECT_EQ(map.marker->getMoveSteps(), c.speed);
        EXPECT_TRUE(dialog->markerMoving);
    }
}

TEST(MenuMapDialog, PickModeWalksTheMarkerToTheNextLevelsStage)
{
    Map map;
    map.openFromMainMenu(3);
    ASSERT_EQ(map.dialog->currentStage, 1);
    // The argument is the last completed level. The map goes to the one after it, level 7, which
    // is the first of stage 2.
    map.dialog->showForNextLevel(6);
    MenuMapDialog* dialog = map.dialog.get();
    EXPECT_FALSE(dialog->browsing);
    EXPECT_EQ(dialog->selectedLevel, 7);
    // The marker sets out from the stage that was showing before, not from stage 1 by default.
    EXPECT_EQ(dialog->fromStage, 1);
    EXPECT_EQ(dialog->currentStage, 2);
    EXPECT_EQ(map.choose->getFrame(), 1);
    EXPECT_TRUE(map.choose->isVisible());
    // The way back and the mode tabs are shut off until the player has started the level.
    EXPECT_EQ(map.back->state, ButtonSprite::kDisabled);
    EXPECT_EQ(map.hardTab->state, ButtonSprite::kDisabled);

    // Stages 1 and 2 are at points 7 and 11, so this is four short hops and ends far below the
    // limit.
    const int frames = map.walk();
    EXPECT_LT(frames, 2000);
    EXPECT_FALSE(dialog->markerMoving);
    EXPECT_EQ(map.marker->getTargetX(), dialog->stagePointsX.data[2]);
    // Once the marker has arrived the stage's balloon comes up.
    map.frames(40);
    EXPECT_TRUE(dialog->balloonShown);
    EXPECT_TRUE(map.balloons[2]->isVisible());
}

TEST(MenuMapDialog, PickModeAcceptsOnlyTheStartButton)
{
    Map map;
    map.openFromMainMenu(6);
    // Level 8 is in stage 2 like level 7, so the stage does not change. The marker and balloon are
    // given time to settle so that no movement can be the reason for a refused click.
    map.dialog->showForNextLevel(7);
    map.walk();
    map.frames(40);
    const int selected = map.dialog->selectedLevel;
    const int stage = map.dialog->currentStage;
    // These buttons are enabled by hand, so the clicks below are refused by pick mode itself and
    // not by a disabled button.
    map.hotspots[1]->setState(ButtonSprite::kNormal);
    map.hardTab->setState(ButtonSprite::kNormal);
    // The type is written out because the three pointers have different classes and a plain brace
    // list would not compile.
    for (Sprite* target : std::initializer_list<Sprite*> { map.hotspots[1], map.hardTab, map.previews[1] }) {
        EXPECT_EQ(map.click(target), DialogSprite::kSwallowed) << target->name.c_str();
        EXPECT_TRUE(map.dialog->clickedName.isEmpty());
    }
    EXPECT_EQ(map.dialog->selectedLevel, selected);
    EXPECT_EQ(map.dialog->currentStage, stage);
    // The default of -1 shows that no mode was ever stored, which a default of 0 could not tell
    // from normal mode.
    EXPECT_EQ(map.user->getInt("PlayMode", -1), -1);
    EXPECT_EQ(map.click(map.start), DialogSprite::kButtonClicked);
    EXPECT_TRUE(map.dialog->clickedName.equals("bstartgame"));

    // Only the start button answers the pointer.
    auto over = mouseEvent(lang::Event::MOUSE_MOVE, map.start->getX() + 2, map.start->getY() + 2);
    EXPECT_TRUE(map.dialog->mouseMove(over.get()));
    auto elsewhere = mouseEvent(lang::Event::MOUSE_MOVE, map.back->getX() + 2, map.back->getY() + 2);
    EXPECT_FALSE(map.dialog->mouseMove(elsewhere.get()));
}

TEST(MenuMapDialog, AVolcanoClickShowsAnOpenStageAndIgnoresTheOthers)
{
    Map map;
    map.openFromMainMenu(13);
    map.walk();
    map.frames(30);
    // With 13 completed the next level is 14, and 13 / 6 + 1 is stage 3.
    ASSERT_EQ(map.dialog->currentStage, 3);

    EXPECT_EQ(map.click(map.hotspots[1]), DialogSprite::kButtonClicked);
    EXPECT_EQ(map.dialog->fromStage, 3);
    EXPECT_EQ(map.dialog->currentStage, 1);
    // Opening a stage by its volcano selects the stage's first level, not the next one to play.
    EXPECT_EQ(map.dialog->selectedLevel, 1);
    EXPECT_TRUE(map.dialog->markerMoving);

    // While the marker travels a volcano click changes nothing, and the
    // volcanoes show no hover.
    ASSERT_TRUE(map.marker->isAnimating());
    // Stage 2 is open, so it is the journey under way that makes the map ignore this click. A new
    // journey from halfway would have no stage to start from.
    map.click(map.hotspots[2]);
    EXPECT_EQ(map.dialog->currentStage, 1);
    auto over = mouseEvent(lang::Event::MOUSE_MOVE, map.hotspots[2]->getX() + 2, map.hotspots[2]->getY() + 2);
    EXPECT_FALSE(map.dialog->mouseMove(over.get()));

    map.walk();
    map.frames(30);
    // A stage that is not open is disabled and cannot be clicked.
    EXPECT_EQ(map.hotspots[4]->state, ButtonSprite::kDisabled);
    // The current stage must also survive the refused click, which the next check covers.
    EXPECT_EQ(map.click(map.hotspots[4]), DialogSprite::kSwallowed);
    EXPECT_EQ(map.dialog->currentStage, 1);
}

TEST(MenuMapDialog, PreviewClicksSelectAndADoubleClickStarts)
{
    tools::ArchiveWriter writer;
    // The stage name has the stage number in its key; the level text adds the level's place within
    // the stage, here 1 and 3.
    writer.addText("IDS_VOLCANO_1", "First island");
    writer.addText("IDS_VOLCANO_1_3", "Level three");
    testsupport::ArchiveFixture archive(writer);

    Map map;
    map.openFromMainMenu(5);
    // Selected at first is level 6, so preview 3 starts out unselected.
    ASSERT_EQ(map.dialog->selectedLevel, 6);

    // A double click on a preview that was not selected only selects it.
    EXPECT_EQ(map.click(map.previews[3], 2), DialogSprite::kButtonClicked);
    EXPECT_EQ(map.dialog->selectedLevel, 3);
    EXPECT_TRUE(map.dialog->clickedName.equals("preview3"));
    EXPECT_STREQ(map.levelText->getText().c_str(), "Level three");
    EXPECT_STREQ(map.stageName->getText().c_str(), "First island");
    // The middle of an 80 by 60 preview, where the spinners have to gather.
    const double centreX = map.previews[3]->getX() + 40;
    const double centreY = map.previews[3]->getY() + 30;
    for (int i = 1; i <= MenuMapDialog::kSpinners; ++i) {
        EXPECT_EQ(map.spinners[i]->targetX, centreX);
        EXPECT_EQ(map.spinners[i]->targetY, centreY);
        // The delays fan out from spinner 9, which starts at once. Its neighbours 8 and 10 wait 2,
        // and spinner 1 waits 16.
        EXPECT_EQ(map.spinners[i]->delay, 2 * std::abs(9 - i)) << i;
    }

    EXPECT_EQ(map.click(map.previews[3], 2), DialogSprite::kButtonClicked);
    // The map reports the start button's name in place of the preview's, so whoever handles the
    // click needs no separate case for a double click.
    EXPECT_TRUE(map.dialog->clickedName.equals("bstartgame"));
    EXPECT_EQ(map.dialog->selectedLevel, 3);
}

TEST(MenuMapDialog, PreviewsAreLockedBeyondTheNextLevelAndWithoutLayouts)
{
    Map map(8);
    map.openFromMainMenu(7);
    // Seven completed levels make 8 the next, and that is also the last one with a layout.
    EXPECT_EQ(map.dialog->selectedLevel, 8);
    ASSERT_EQ(map.dialog->currentStage, 2);
    // Level 7 is completed and level 8 is next; levels 9 to 12 have no layout.
    for (int a = 1; a <= 6; ++a)
        EXPECT_EQ(map.previews[a]->state != ButtonSprite::kDisabled, a <= 2) << a;

    // More completed levels than layouts: the last layout is next.
    Map few(8);
    few.openFromMainMenu(20);
    // The next level would be 21, but the selection is held to the number of layouts.
    EXPECT_EQ(few.dialog->selectedLevel, 8);
}

TEST(MenuMapDialog, RowsShowTheRecordsOfTheCurrentMode)
{
    Map map;
    // A record's key has E for normal or H for hard, then W for wins or L for losses, then the
    // overall level number. Stage 3 holds levels 13 to 18, so 13 belongs in row 0 and 18 in row 5.
    map.user->setInt("TavriEW13", 2);
    map.user->setInt("TavriEL13", 5);
    map.user->setInt("TavriHW13", 7);
    map.user->setInt("TavriHL18", 1);
    map.openFromMainMenu(14);
    ASSERT_EQ(map.dialog->currentStage, 3);
    EXPECT_EQ(map.winShown(0), 2);
    EXPECT_EQ(map.lossShown(0), 5);
    EXPECT_EQ(map.normalTab->state, ButtonSprite::kSelected);
    EXPECT_EQ(map.hardTab->state, ButtonSprite::kNormal);

    EXPECT_EQ(map.click(map.hardTab), DialogSprite::kButtonClicked);
    EXPECT_EQ(map.user->getInt("PlayMode", -1), 1);
    EXPECT_EQ(map.hardTab->state, ButtonSprite::kSelected);
    EXPECT_EQ(map.normalTab->state, ButtonSprite::kNormal);
    EXPECT_EQ(map.winShown(0), 7);
    // Hard mode has no losses stored for level 13. The row has to go to 0 and not keep the 5 from
    // normal mode.
    EXPECT_EQ(map.lossShown(0), 0);
    EXPECT_EQ(map.lossShown(5), 1);
    // Being the last child puts the selected tab above the other one, which it overlaps in the
    // game's tab strip only if drawn last.
    EXPECT_EQ(map.dialog->children->indexOf(map.hardTab), map.dialog->children->count - 1);

    // The selected tab again stores the value again and changes nothing else.
    map.user->setInt("TavriHW13", 9);
    map.user->setInt("PlayMode", 0);
    // The stored win count and mode were changed just before. After the click the mode is written
    // again, but the row still shows 7, so the records were not read again.
    map.hardTab->setState(ButtonSprite::kSelected);
    EXPECT_EQ(map.click(map.hardTab), DialogSprite::kButtonClicked);
    EXPECT_EQ(map.user->getInt("PlayMode", -1), 1);
    EXPECT_EQ(map.winShown(0), 7);

    EXPECT_EQ(map.click(map.normalTab), DialogSprite::kButtonClicked);
    EXPECT_EQ(map.user->getInt("PlayMode", -1), 0);
    EXPECT_EQ(map.winShown(0), 2);
}

TEST(MenuMapDialog, ALevelRecordGoesToItsPlaceInTheStage)
{
    struct Case {
        int level;
        int row;
    };
    // The row is (level - 1) modulo 6: 13 gives 0, 75 gives 2 and 78 gives 5.
    const Case cases[] = { { 1, 0 }, { 6, 5 }, { 7, 0 }, { 13, 0 }, { 18, 5 }, { 78, 5 }, { 75, 2 } };
    for (const Case& c : cases) {
        Map map;
        // The stored count differs for each level, so a number from another level cannot pass:
        // level 75 is stored as 115.
        map.user->setInt(("TavriEW" + std::to_string(c.level)).c_str(), 40 + c.level);
        map.dialog->showLevelRecord(c.level);
        EXPECT_EQ(map.winShown(c.row), 40 + c.level) << c.level;
    }
    // A level outside the stages touches no row.
    Map map;
    // For 0 and -6 the remainder in C++ is -1, which would be an index before the first row. The
    // calls have to return without using it.
    map.dialog->showLevelRecord(0);
    map.dialog->showLevelRecord(-6);
}

TEST(MenuMapDialog, FlowersShowForWonLevelsUpToTheLastCompletedInPickMode)
{
    Map map;
    // Levels 2 and 5 are won, but the last completed level will be 3, so the two modes must treat
    // level 5 differently.
    map.user->setInt("TavriEW2", 1);
    map.user->setInt("TavriEW5", 1);
    map.openFromMainMenu(3);
    // Browse mode: every won level of the stage.
    EXPECT_TRUE(map.flowers[2]->isVisible());
    EXPECT_TRUE(map.flowers[5]->isVisible());
    EXPECT_FALSE(map.flowers[1]->isVisible());
    // Pick mode: only up to the last completed level.
    map.dialog->showForNextLevel(3);
    EXPECT_TRUE(map.flowers[2]->isVisible());
    EXPECT_FALSE(map.flowers[5]->isVisible());
}

TEST(MenuMapDialog, TheThirteenthVolcanoLightsAsTheMarkerPassesAfterLevel72)
{
    Map map;
    // With 66 completed the next level is 67 and the stage 12, which puts the marker one stage
    // before the last volcano.
    map.openFromMainMenu(66);
    map.walk();
    ASSERT_EQ(map.dialog->currentStage, 12);
    EXPECT_FALSE(map.volcano13->isVisible());

    map.user->setInt("LastCompletedLevel", 72);
    // The lighting needs this flag as well as the level number, so the test sets it before the map
    // is shown. It is cleared on the way, so the scene plays once.
    map.dialog->levelJustCompleted = true;
    map.dialog->showForNextLevel(72);
    EXPECT_EQ(map.dialog->currentStage, 13);
    // Still dark when the map opens: the volcano lights when the marker gets to point 54, not when
    // the level is completed.
    EXPECT_FALSE(map.volcano13->isVisible());

    // From point 51 to 56 is five hops of 100 steps, about 500 frames, well inside the default
    // limit.
    map.walk();
    EXPECT_TRUE(map.volcano13->isVisible());
    EXPECT_EQ(map.volcano13->getTargetAlpha(), 128);
    EXPECT_EQ(map.sound->plays, 1);
    EXPECT_TRUE(map.dialog->volcano13Lit);
    EXPECT_FALSE(map.dialog->levelJustCompleted);
    EXPECT_EQ(map.dialog->markerSpeed, 100);

    // 100 frames later the smoke rises at the current stage's volcano.
    map.dialog->smokeX = 0;
    map.frames(100);
    EXPECT_FALSE(map.dialog->volcano13Lit);
    // The covers are stored from 0, so stage 13 is at index 12, unlike the arrays of this test,
    // which use the stage number.
    Sprite* cover13 = map.dialog->smokeCovers[12];
    EXPECT_EQ(map.dialog->smokeX, cover13->getX() + 3);
    EXPECT_EQ(map.dialog->smokeY, cover13->getY() - 10);

    // Later openings show it lit.
    map.openFromMainMenu(73);
    EXPECT_TRUE(map.volcano13->isVisible());
}

TEST(MenuMapDialog, SmokeRisesFromTheCurrentVolcanoInTurn)
{
    Map map;
    map.openFromMainMenu(13);
    // With 13 completed the current stage is 3, whose cover is at index 2.
    Sprite* cover = map.dialog->smokeCovers[2];
    EXPECT_TRUE(cover->isVisible());
    EXPECT_TRUE(map.dialog->smoking);
    // The smoke starts slightly right of the cover's left edge and 10 pixels above its top.
    const int smokeX = cover->getX() + 3;
    const int smokeY = cover->getY() - 10;
    EXPECT_EQ(map.dialog->smokeX, smokeX);

    map.frames(1);
    // The first puff launched is number 1 and not 0. It joins the children at that moment, and its
    // target alpha of 0 makes it fade out as it rises.
    auto* puff = static_cast<AnimateSprite*>(map.dialog->smokePuffs[1]);
    EXPECT_NE(map.dialog->children->indexOf(puff), -1);
    EXPECT_TRUE(puff->isVisible());
    EXPECT_EQ(puff->getTargetAlpha(), 0);
    const int toX = puff->getTargetX();
    // The drift is random: a puff goes straight up or 12 to 16 pixels to the right, and nothing in
    // between. The height and the number of steps are random within the ranges below.
    EXPECT_TRUE(toX == smokeX || (toX >= smokeX + 12 && toX <= smokeX + 16)) << toX;
    EXPECT_GE(puff->getTargetY(), smokeY - 29);
    EXPECT_LE(puff->getTargetY(), smokeY - 5);
    EXPECT_GE(puff->getMoveSteps(), 14);
    EXPECT_LE(puff->getMoveSteps(), 29);
    // The hotspots stay above the smoke.
    EXPECT_EQ(map.dialog->children->indexOf(map.hotspots[kStages]), map.dialog->children->count - 1);

    // The 100 puffs are reused in turn.
    const int before = map.dialog->children->count;
    map.frames(250);
    EXPECT_EQ(map.dialog->children->count, before + 99);
}

TEST(MenuMapDialog, KeysAndCommandsAreNotForTheMap)
{
    Map map;
    auto key = mouseEvent(lang::Event::KEY_PRESS, 0, 0);
    EXPECT_EQ(map.dialog->keyDown(key.get()), DialogSprite::kNotForThisDialog);
    // Even the start button's own name is turned down as a command. The map answers to the mouse.
    EXPECT_EQ(map.dialog->handleCommand("bstartgame"), DialogSprite::kNotForThisDialog);
}

TEST(MenuMapDialog, WithoutDataNumbersTheMapIsNotSetUp)
{
    Map map;
    lang::ObjectRef<MenuMapDialog> bare(testdialogs::makeDialog<MenuMapDialog>(0, 0, 800, 600));
    ChildScript empty;
    empty.add("cardproto", Map::makeCard());
    // One prototype is given but no numbers.
    empty.loadInto(bare.get());
    EXPECT_EQ(bare->cardPrototype, nullptr);
    // The prototype is still an ordinary child, so set-up stopped before it took anything out of
    // the list.
    EXPECT_EQ(bare->children->count, 1);
}

TEST(MenuMapDialog, AHiddenMapsMarkerRestsAndShowsWhereItsCycleWouldBe)
{
    // The marker bobs through its cells as the data script sets it up; one
    // map stays shown, the other is hidden (left out of the walk once it
    // rests, as the canvas does) and shown again.
    for (const int hiddenFrames : { 1, 5, 23, 24, 25, 100 }) {
        Map shown;
        Map hidden;
        for (Map* map : { &shown, &hidden }) {
            // Four cells of 4 by 4 pixels. Both markers get the same settings, so any later
            // difference comes from one of them having been hidden.
            lang::ObjectRef<lang::Image> sheet(new lang::Image(16, 4, 2, false));
            map->marker->setFrameGrid(sheet.get(), 4, 1);
            map->marker->setFrameDelay(3, 0);
            map->marker->setPingPong(true);
            map->marker->setAnimation(1, true);
        }
        int frame = 0;
        // A map at rest is skipped, so the hidden marker really misses frames. Both maps use the
        // same frame counter, which keeps running throughout.
        const auto run = [&frame](Map& map) {
            if (!map.dialog->isAtRest())
                testsupport::flushDirty(*map.dialog, frame);
        };
        hidden.dialog->setVisible(false);
        for (int i = 0; i < hiddenFrames + 3; ++i, ++frame) {
            run(shown);
            run(hidden);
        }
        // If the hidden marker were still being stepped, the comparison below would pass without
        // any catching up.
        EXPECT_TRUE(hidden.marker->isAtRest()) << hiddenFrames;
        hidden.dialog->setVisible(true);
        for (int i = 0; i < 30; ++i, ++frame) {
            run(shown);
            run(hidden);
            ASSERT_EQ(hidden.marker->getFrame(), shown.marker->getFrame()) << hiddenFrames << ", frame " << i;
            // The step is compared as well as the cell, since a cell is held for several frames
            // and two markers could show the same one while out of phase.
            ASSERT_EQ(hidden.marker->step, shown.marker->step) << hiddenFrames << ", frame " << i;
        }
    }
}
