// The game canvas's lasting records: level results per mode, stages, the
// ranking title, the statistics and their reset, the saved game's level and
// the web-page link.
#include "game/CardInfo.h"
#include "game/TavriKestruneState.h"
#include "host/Shell.h"
#include "sprite/ButtonSprite.h"
#include "sprite/DialogSprite.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"
#include "sprite/TextSprite.h"
#include "support/ArchiveFixture.h"
#include "support/GameCanvasFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using testgame::CanvasRig;

namespace {

// The archive's 25 ranking titles, "Rank 1" to "Rank 25".
tools::ArchiveWriter rankingTitles()
{
    tools::ArchiveWriter writer;
    // The keys count from 1, so the loop runs up to and including 25. Each title carries its own
    // number, which lets a test read the chosen rank straight from the text.
    for (int i = 1; i <= 25; ++i)
        writer.addText("IDS_RANKING_" + std::to_string(i), "Rank " + std::to_string(i));
    return writer;
}

// One count to store: the key is the prefix with the level appended, so { "TavriEW", 3, 3 } puts 3
// under "TavriEW3".
struct Record {
    const char* prefix;
    int level;
    int value;
};

// Nothing is cleared beforehand, so levels without a record keep what the store holds. The tests
// use a new rig for each case to start from zero counts.
void write(CanvasRig& rig, const std::vector<Record>& records)
{
    for (const Record& r : records)
        rig.user().setInt((std::string(r.prefix) + std::to_string(r.level)).c_str(), r.value);
}

// Every level of a stage with one record of that kind.
std::vector<Record> wholeStage(int stage, const char* prefix, int value)
{
    // A stage ends at level stage * 6 and starts five levels earlier: stage 2 gives levels 7 to
    // 12.
    std::vector<Record> records;
    for (int level = stage * 6 - 5; level <= stage * 6; ++level)
        records.push_back({ prefix, level, value });
    return records;
}

// The left list is taken by value and extended, so neither operand changes and the sums can be
// chained or assigned back to one of their own operands.
std::vector<Record> operator+(std::vector<Record> a, const std::vector<Record>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The cast is unchecked: the dialog must be part of the rig's loaded data.
Sprite* statsChild(CanvasRig& rig, const char* name)
{
    return static_cast<DialogSprite*>(rig.sprite("GameStatsDialog"))->getChild(name);
}

// The named child has to be a NumberSprite, as nothing here checks its type.
int statsNumber(CanvasRig& rig, const char* name)
{
    return static_cast<NumberSprite*>(statsChild(rig, name))->getValue();
}

// The launcher is a plain function and can carry no state of its own, so its calls are collected
// here. The list is shared by all cases and has to be emptied before each one.
std::vector<std::pair<std::string, std::string>> launched;

// Reports success without starting a program, so a test sees what would have been opened.
bool recordLaunch(const char* program, const char* argument)
{
    launched.emplace_back(program, argument);
    return true;
}

} // namespace

TEST(TavriKestruneCanvasRecords, StagesHoldSixLevels)
{
    struct Case {
        int level;
        int stage;
    };
    // The pairs 6 and 7, and 12 and 13, sit on either side of a stage boundary. Level 0, which
    // belongs to no stage of six, still counts as stage 1, and 78 is the last level of stage 13.
    const Case cases[] = { { 0, 1 }, { 1, 1 }, { 6, 1 }, { 7, 2 }, { 12, 2 }, { 13, 3 }, { 78, 13 } };
    for (const Case& c : cases)
        EXPECT_EQ(TavriKestruneCanvas::stageOfLevel(c.level), c.stage) << c.level;
}

TEST(TavriKestruneCanvasRecords, AResultCountsOnTheLevelsRecordOfThePlayMode)
{
    struct Case {
        int hardMode;
        int kind;
        const char* key;
    };
    // The fifth-last letter pair of the key follows the case: E or H for the mode, W or L for the
    // result, then the level number.
    const Case cases[] = {
        { 0, TavriKestruneCanvas::kResultWin, "TavriEW13" },
        { 0, TavriKestruneCanvas::kResultLoss, "TavriEL13" },
        { 1, TavriKestruneCanvas::kResultWin, "TavriHW13" },
        { 1, TavriKestruneCanvas::kResultLoss, "TavriHL13" },
    };
    for (const Case& c : cases) {
        CanvasRig rig;
        rig.state().level = 13;
        rig.state().hardMode = c.hardMode;
        EXPECT_STREQ(rig.canvas().recordKey(c.kind).c_str(), c.key);
        // Counting twice tells adding one apart from merely storing a 1.
        rig.canvas().countResult(c.kind);
        rig.canvas().countResult(c.kind);
        // All four records are read, so a result that also landed on another mode or kind would
        // fail.
        for (const char* key : { "TavriEW13", "TavriEL13", "TavriHW13", "TavriHL13" })
            EXPECT_EQ(rig.user().getInt(key, 0), std::string(key) == c.key ? 2 : 0) << c.key << " " << key;
    }
    CanvasRig rig;
    // Level 0 keeps no record, so counting a win there leaves its key unset. A kind that is
    // neither a win nor a loss gets an empty key.
    rig.state().level = 0;
    rig.canvas().countResult(TavriKestruneCanvas::kResultWin);
    EXPECT_EQ(rig.user().getInt("TavriEW0", 0), 0);
    EXPECT_STREQ(rig.canvas().recordKey(3).c_str(), "");
}

TEST(TavriKestruneCanvasRecords, AResultAtTheLargestCountStaysThere)
{
    CanvasRig rig;
    rig.state().level = 5;
    // One more win would overflow a signed int, which is undefined behaviour, so the count has to
    // stop here.
    rig.user().setInt("TavriEW5", INT_MAX);
    rig.canvas().countResult(TavriKestruneCanvas::kResultWin);
    EXPECT_EQ(rig.user().getInt("TavriEW5", 0), INT_MAX);
    // The ranking sums such records too.
    testsupport::ArchiveFixture archive(rankingTitles());
    // Six levels with INT_MAX wins and as many losses add up to far more than an int holds. The
    // test asks just for some title, not for a particular one.
    write(rig, wholeStage(1, "TavriHW", INT_MAX) + wholeStage(1, "TavriHL", INT_MAX));
    EXPECT_FALSE(rig.canvas().getRankingTitle().isEmpty());
}

TEST(TavriKestruneCanvasRecords, TheRankingTitleFollowsTheStagePoints)
{
    testsupport::ArchiveFixture archive(rankingTitles());
    std::vector<Record> perfect;
    for (int stage = 1; stage <= 13; ++stage)
        perfect = perfect + wholeStage(stage, "TavriEW", 1) + wholeStage(stage, "TavriHW", 1);
    // Seven stages won in hard mode, plus one easy win on the first level of stage 8 (43) and of
    // stage 9 (49), make up the thirty points.
    std::vector<Record> thirty;
    for (int stage = 1; stage <= 7; ++stage)
        thirty = thirty + wholeStage(stage, "TavriHW", 1);
    thirty = thirty + std::vector<Record> { { "TavriEW", 43, 1 }, { "TavriEW", 49, 1 } };

    struct Case {
        const char* what;
        std::vector<Record> records;
        std::string title;
    };
    // Losses lower the points: three of them take a hard stage from Rank 4 to Rank 2. Points
    // beyond the 25 titles become plus signs, so 30 points give 30 - 25 = 5 of them. The last
    // title is not in the archive, which holds just the numbered ranks.
    const Case cases[] = {
        { "nothing played", {}, "Rank 1" },
        { "a stage won in hard mode", wholeStage(1, "TavriHW", 1), "Rank 4" },
        { "the same with three losses",
            wholeStage(1, "TavriHW", 1) + std::vector<Record> { { "TavriEL", 2, 3 } }, "Rank 2" },
        { "three easy wins of one level on stage 1", { { "TavriEW", 3, 3 } }, "Rank 2" },
        { "the same on stage 2", { { "TavriEW", 9, 3 } }, "Rank 1" },
        { "easy and some hard on a stage", wholeStage(2, "TavriEW", 1) + std::vector<Record> { { "TavriHW", 8, 1 } },
            "Rank 3" },
        { "thirty points", thirty, "Rank 25+++++" },
        { "every level in both modes", perfect, "Grand Master of the Volcanoes" },
    };
    for (const Case& c : cases) {
        CanvasRig rig;
        write(rig, c.records);
        EXPECT_EQ(std::string(rig.canvas().getRankingTitle().c_str()), c.title) << c.what;
    }
}

TEST(TavriKestruneCanvasRecords, TheStatisticsShowTheWinningPercentage)
{
    struct Case {
        std::vector<Record> records;
        int percent;
        int completed;
    };
    testsupport::ArchiveFixture archive(rankingTitles());
    // The percentage is wins over all games, cut to a whole number: 2 wins in 3 games show 66. No
    // games at all must give 0 instead of a division by zero. A level won in both modes counts as
    // two completed layouts, as the third case shows.
    const Case cases[] = {
        { {}, 0, 0 },
        { { { "TavriEW", 1, 3 }, { "TavriEL", 1, 1 } }, 75, 1 },
        { { { "TavriEW", 1, 1 }, { "TavriHW", 1, 1 }, { "TavriHL", 4, 1 } }, 66, 2 },
        { { { "TavriEW", 1, 2 }, { "TavriEW", 2, 2 } }, 100, 2 },
        { { { "TavriEL", 1, 2 } }, 0, 0 },
        // Counts edited to the largest number sum without overflow.
        { { { "TavriEW", 1, INT_MAX }, { "TavriHW", 2, INT_MAX }, { "TavriEL", 3, INT_MAX } }, 66, 2 },
    };
    for (const Case& c : cases) {
        CanvasRig rig;
        write(rig, c.records);
        // Two different values, so a mix-up of the two displays would be noticed. Like the
        // records, they have to be stored before the dialog is filled.
        rig.user().setInt("HighestScore", 4321);
        rig.user().setInt("LongestString", 17);
        rig.canvas().showStatistics(false);
        EXPECT_EQ(statsNumber(rig, "overallwinningpercentnumber"), c.percent) << c.records.size();
        EXPECT_EQ(statsNumber(rig, "completedlayoutsnumber"), c.completed) << c.records.size();
        EXPECT_EQ(statsNumber(rig, "highestscorenumber"), 4321);
        EXPECT_EQ(statsNumber(rig, "longestmatchrunnumber"), 17);
        // The game's data draws the title with a bitmap font.
        auto* ranking = static_cast<NewFontSprite*>(statsChild(rig, "rankingtextsprite"));
        EXPECT_TRUE(ranking->isVisible());
        EXPECT_EQ(std::string(ranking->getText().c_str()), std::string(rig.canvas().getRankingTitle().c_str()));
        EXPECT_FALSE(ranking->getText().isEmpty());
        // The reset is offered outside play only.
        auto* reset = static_cast<ButtonSprite*>(statsChild(rig, "resetgamestatsdlg"));
        EXPECT_NE(reset->state, ButtonSprite::kDisabled);
    }
}

TEST(TavriKestruneCanvasRecords, ClearingTheStatisticsZeroesTheRecordsAndEmptiesTheSavedGame)
{
    CanvasRig rig;
    rig.startLevel(1);
    rig.command("bsavegame");
    // A separate state reads the same store to prove that a saved game exists; without this the
    // failed load further down would prove nothing.
    ASSERT_TRUE(TavriKestruneState(&rig.user()).loadGame());
    // Level 78 is the last one, so clearing has to run through the whole range and through both
    // modes.
    write(rig, { { "TavriEW", 5, 2 }, { "TavriHL", 78, 1 } });
    // The 9 makes a later 0 meaningful. LongestRun is set along with the others but must survive
    // the clearing.
    for (const char* name : { "PlayMode", "HighestScore", "LastCompletedLevel", "LongestString", "LongestRun" })
        rig.user().setInt(name, 9);
    rig.command("byescleargamestats");
    // With -1 as the default, a stored 0 can be told from a missing key.
    EXPECT_EQ(rig.user().getInt("TavriEW5", -1), 0);
    EXPECT_EQ(rig.user().getInt("TavriHL78", -1), 0);
    for (const char* name : { "PlayMode", "HighestScore", "LastCompletedLevel", "LongestString" })
        EXPECT_EQ(rig.user().getInt(name, -1), 0) << name;
    EXPECT_EQ(rig.user().getInt("LongestRun", -1), 9);
    EXPECT_FALSE(TavriKestruneState(&rig.user()).loadGame());
    auto* menu = static_cast<DialogSprite*>(rig.sprite("MainMenuDialog"));
    // The button goes off with the clearing itself; no return to the menu is needed.
    EXPECT_EQ(static_cast<ButtonSprite*>(menu->getChild("btnloadsavedgame"))->state, ButtonSprite::kDisabled);
}

TEST(TavriKestruneCanvasRecords, SavingKeepsThePlayedLevelInTheRecordAndLoadingResumesIt)
{
    CanvasRig rig;
    rig.startLevel(10);
    // Read before saving, since saving leaves the level and changes the live state.
    const int tableLeft = rig.state().countTableCardsLeft();
    const int score = rig.state().score;
    rig.command("bsavegame");
    // Saving steps the live level back from 10 to 9 while the stored game keeps 10, the level that
    // loading resumes.
    EXPECT_EQ(rig.state().level, 9);
    EXPECT_EQ(rig.canvas().mode, TavriKestruneCanvas::kModeMainMenu);
    TavriKestruneState stored(&rig.user());
    ASSERT_TRUE(stored.loadGame());
    EXPECT_EQ(stored.level, 10);

    rig.command("btnloadsavedgame");
    rig.frames(30);
    EXPECT_EQ(rig.canvas().mode, TavriKestruneCanvas::kModePlay);
    EXPECT_EQ(rig.state().level, 10);
    EXPECT_EQ(rig.state().countTableCardsLeft(), tableLeft);
    EXPECT_EQ(rig.state().score, score);
    EXPECT_FALSE(rig.canvas().loadingSavedGame);
    EXPECT_FALSE(rig.sprite("MainMenuDialog")->isVisible());
}

TEST(TavriKestruneCanvasRecords, AFailedLoadStaysInTheMainMenuWithTheLoadButtonOff)
{
    // A new rig has no saved game, so the load command must fail.
    CanvasRig rig;
    rig.command("btnloadsavedgame");
    EXPECT_EQ(rig.canvas().mode, TavriKestruneCanvas::kModeMainMenu);
    EXPECT_FALSE(rig.canvas().loadingSavedGame);
    EXPECT_TRUE(rig.sprite("MainMenuDialog")->isVisible());
}

TEST(TavriKestruneCanvasRecords, TheLinkOpensOnlyWebAddressesAndOnlyInExactCase)
{
    struct Case {
        const char* command;
        const char* visitUrl;
        std::vector<std::pair<std::string, std::string>> started;
    };
    // Without a VISITURL the built-in address opens. A web address with a space stays one
    // argument. The last two would be taken by xdg-open as a local file and as an option, so they
    // must start nothing.
    const Case cases[] = {
        { "link", nullptr, { { "xdg-open", "https://www.quillmoor.com/" } } },
        { "link", "http://example.org/a b", { { "xdg-open", "http://example.org/a b" } } },
        { "Link", nullptr, {} },
        { "link", "file:///etc/passwd", {} },
        { "link", "--help", {} },
    };
    host::Shell::setLauncher(&recordLaunch);
    for (const Case& c : cases) {
        CanvasRig rig;
        if (c.visitUrl)
            rig.user().setString("VISITURL", c.visitUrl);
        launched.clear();
        rig.command(c.command);
        EXPECT_EQ(launched, c.started) << c.command << " " << (c.visitUrl ? c.visitUrl : "");
    }
    // The launcher is static and would otherwise keep recording for later tests in the same
    // process.
    host::Shell::setLauncher(nullptr);
}
