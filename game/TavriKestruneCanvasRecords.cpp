// The game canvas's lasting records in the settings store: the wins and
// losses of every level in each mode, the stage of a level, the statistics
// dialog and its reset, and the ranking title computed from the records.
#include "game/TavriKestruneCanvas.h"

#include "engine/User.h"
#include "game/DialogChildren.h"
#include "game/TavriKestruneCanvasHelpers.h"
#include "game/TavriKestruneState.h"
#include "lang/Synchronized.h"
#include "sprite/Sprite.h"

#include <algorithm>
#include <cstdint>
#include <limits>

using namespace canvashelpers;
using lang::String;

namespace {

// Each count is stored under a prefix followed by the level number, so the easy wins of level 12
// are under "TavriEW12". Changing a prefix would leave counts already saved out of reach.
constexpr const char* kEasyWins = "TavriEW";
constexpr const char* kEasyLosses = "TavriEL";
constexpr const char* kHardWins = "TavriHW";
constexpr const char* kHardLosses = "TavriHL";
// The archive holds this many ranking titles; points beyond show as "+".
constexpr int kRankingTitles = 25;
// The title of a player who has won every level in both modes and lost none.
constexpr const char* kTopTitle = "Grand Master of the Volcanoes";

// Sums of records read from the settings, which may hold any count: 64 bits
// cannot overflow over the 312 records.
struct StageRecords {
    int64_t wins { 0 };
    int64_t losses { 0 };
    bool anyWon { false };
    // The two all-flags start true and are cleared by the first level without a win, while the
    // any-flags start false and are set by the first level with one.
    bool allEasyWon { true };
    bool anyHardWon { false };
    bool allHardWon { true };
};

// The tests run from the strictest down, and the first that holds decides. Six hard wins, one per
// level, with 2 losses give 6 > 4 and so 4 points; with 3 losses 6 > 6 fails, and if no easy level
// is won the stage falls through to 2.
int stagePoints(const StageRecords& stage, int stageNumber)
{
    if (stage.allHardWon && stage.wins > 2 * stage.losses)
        return 4;
    if (stage.anyHardWon && stage.allEasyWon && stage.wins > stage.losses)
        return 3;
    if (stage.allEasyWon || stage.allHardWon)
        return 2;
    // The first stage pays a second point from three wins on, and they may all be on one level
    // because wins sums the counts.
    if (stage.anyWon)
        return stageNumber == 1 && stage.wins > 2 ? 2 : 1;
    return 0;
}

} // namespace

int TavriKestruneCanvas::record(const char* prefix, int level)
{
    // Without a user the level reads as never played, so the callers need no check of their own.
    return user ? user->getInt(String(prefix) + level, 0) : 0;
}

void TavriKestruneCanvas::setRecord(const char* prefix, int level, int value)
{
    if (user)
        user->setInt(String(prefix) + level, value);
}

String TavriKestruneCanvas::recordKey(int kind)
{
    // Zero is easy mode; any other value picks the hard prefixes.
    const bool easy = state->hardMode == 0;
    const char* prefix = nullptr;
    if (kind == kResultWin)
        prefix = easy ? kEasyWins : kHardWins;
    else if (kind == kResultLoss)
        prefix = easy ? kEasyLosses : kHardLosses;
    // A kind that is neither win nor loss has no key. countResult turns such kinds away before it
    // asks for one.
    if (!prefix)
        return String("");
    return String(prefix) + state->level;
}

void TavriKestruneCanvas::countResult(int kind)
{
    if ((kind != kResultWin && kind != kResultLoss) || state->level < 1 || !user)
        return;
    // The key comes from the state's current level and mode, so a result has to be counted before
    // the state moves on to another level.
    String key = recordKey(kind);
    // A count edited to the largest number stays there rather than wrap.
    int count = user->getInt(key, 0);
    if (count < std::numeric_limits<int>::max())
        user->setInt(key, count + 1);
}

int TavriKestruneCanvas::stageOfLevel(int level)
{
    // This is a division rounded up. With six levels a stage, level 6 gives stage 1 and level 7
    // gives 1 with a remainder, so stage 2. Level 0 and below are lifted to stage 1 at the end.
    int stage = level / kLevelsPerStage;
    if (level % kLevelsPerStage > 0)
        stage += 1;
    return std::max(stage, 1);
}

String TavriKestruneCanvas::getRankingTitle()
{
    // showStatistics calls this while it holds its own guard on the same object, so the lock has
    // to let one thread in twice.
    lang::Synchronized guard(this, true);
    int total = 0;
    bool perfect = true;
    for (int stageNumber = 1; stageNumber <= kStageCount; ++stageNumber) {
        StageRecords stage;
        // The 5 is tied to a stage of six levels: stage 2 then covers levels 7 to 12. With another
        // stage size, levels would be skipped or counted twice.
        for (int level = stageNumber * kLevelsPerStage - 5; level <= stageNumber * kLevelsPerStage; ++level) {
            int easyWins = record(kEasyWins, level);
            int hardWins = record(kHardWins, level);
            int easyLosses = record(kEasyLosses, level);
            int hardLosses = record(kHardLosses, level);
            // A negative stored count is taken as 0. The first operand is widened before the
            // addition, so two large counts cannot overflow an int.
            stage.wins += int64_t { std::max(easyWins, 0) } + std::max(hardWins, 0);
            stage.losses += int64_t { std::max(easyLosses, 0) } + std::max(hardLosses, 0);
            stage.anyWon = stage.anyWon || easyWins > 0 || hardWins > 0;
            stage.allEasyWon = stage.allEasyWon && easyWins > 0;
            stage.anyHardWon = stage.anyHardWon || hardWins > 0;
            stage.allHardWon = stage.allHardWon && hardWins > 0;
            // One loss on any level in either mode is enough to rule out the top title.
            perfect = perfect && easyWins > 0 && hardWins > 0 && easyLosses <= 0 && hardLosses <= 0;
        }
        total += stagePoints(stage, stageNumber);
    }
    if (perfect)
        return String(kTopTitle);
    // Titles are numbered from 1, so a player without points gets the first one.
    if (total == 0)
        total = 1;
    // A total of 27 loads IDS_RANKING_25, and the loop below then appends two "+".
    String title = String::loadText(String("IDS_RANKING_") + std::min(total, kRankingTitles));
    for (int extra = kRankingTitles; extra < total; ++extra)
        title.append('+');
    return title;
}

void TavriKestruneCanvas::zeroRecords()
{
    // The win and loss counts of the levels are not touched here; showStatistics clears them
    // before it calls this. The power-ups are granted even without a user.
    if (user) {
        for (const char* name : { "PlayMode", "HighestScore", "LastCompletedLevel", "LongestString" })
            user->setInt(name, 0);
    }
    grantPowerUps();
}

void TavriKestruneCanvas::showStatistics(bool reset)
{
    lang::Synchronized guard(this, true);
    enable(childOf(statsDialog, "resetgamestatsdlg"), !isInPlay());
    // The title may be a bitmap-font or a system-font text sprite.
    Sprite* ranking = childOf(statsDialog, "rankingtextsprite");
    if (reset) {
        // The reset comes before the figures are read below, so the dialog shows the cleared
        // records at once.
        for (int level = 1; level <= kLevelCount; ++level)
            for (const char* prefix : { kEasyWins, kEasyLosses, kHardWins, kHardLosses })
                setRecord(prefix, level, 0);
        zeroRecords();
        if (ranking) {
            dialogchildren::setText(ranking, String::loadText("IDS_RANKING_1"));
            ranking->setVisible(true);
        }
    }
    // A child that is not a NumberSprite comes out as null and is handed to setNumber that way.
    auto number = [this](const char* name) { return dynamic_cast<NumberSprite*>(childOf(statsDialog, name)); };
    setNumber(number("highestscorenumber"), user ? user->getInt("HighestScore", 0) : 0);
    int64_t wins = 0;
    int64_t losses = 0;
    int completed = 0;
    for (int level = 1; level <= kLevelCount; ++level) {
        for (const char* prefix : { kEasyWins, kHardWins }) {
            int won = record(prefix, level);
            if (won > 0) {
                wins += won;
                // A level won in both modes adds 2, since easy and hard count as separate layouts.
                completed += 1;
            }
        }
        for (const char* prefix : { kEasyLosses, kHardLosses })
            losses += std::max(record(prefix, level), 0);
    }
    // The percentage is cut, not rounded: 2 wins and 1 loss give 66. Without wins it stays 0,
    // which also keeps an empty record from dividing by zero.
    int percent = 0;
    if (losses == 0 && wins > 0)
        percent = 100;
    else if (wins > 0 && losses > 0)
        percent = static_cast<int>(static_cast<double>(wins) / static_cast<double>(wins + losses) * 100);
    setNumber(number("overallwinningpercentnumber"), percent);
    setNumber(number("completedlayoutsnumber"), completed);
    setNumber(number("longestmatchrunnumber"), user ? user->getInt("LongestString", 0) : 0);
    if (ranking) {
        dialogchildren::setText(ranking, getRankingTitle());
        ranking->setVisible(true);
    }
}
