// A bot that plays every level of the real game in both modes: the built
// archive and data script, the real canvas and dialogs, a temporary settings
// store; it clicks the real buttons, plays a fitting uncovered card, else the
// stock, else a power-up, waits 0 to 12 frames between actions so that clicks
// land while cards fly and timers are pending, skips deals by key and by
// click, undoes, saves and loads, quits in play and resumes, gives up and
// returns to a lost level for a fan-away, and picks reserve piles itself on
// every other sixth level. After every
// action it checks that the cards, their sprites and the counters agree, and
// at every level's end that the level ended and its records rose by one.
//
// The check plays one fixed seed; a seed gives the same game on every run.
// By hand: test_bot --seeds N plays seeds 1 to N of every level and mode,
// --seed S one other seed, --levels A-B narrows the levels. Seeds 1 to
// 27 all pass.
#include "game/CardInfo.h"
#include "game/MenuMapDialog.h"
#include "game/PopUpMenuDialog.h"
#include "game/TavriKestruneState.h"
#include "lang/Vector.h"
#include "sprite/ButtonSprite.h"
#include "sprite/DialogSprite.h"
#include "sprite/NumberSprite.h"
#include "sprite/RotateCardSprite.h"
#include "support/RealGameFixture.h"
#include "support/TempRegistry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using lang::ObjectRef;
using testreal::RealGame;

namespace {

constexpr int kLevels = 78;
constexpr int kMaxWait = 12;
// Frames a level may take before the bot calls it stuck.
constexpr int kLevelFrameLimit = 30000;
// Frames a level without a move may take to say so.
constexpr int kEndFrameLimit = 600;
// Frames the deal and the first stock card may take.
constexpr int kDealFrameLimit = 1200;
// Frames after the first stock card in which no second one may come.
constexpr int kSettleFrames = 40;
constexpr int kMaxActions = 4000;
constexpr int kRetriesPerLevel = 1;
// The seed the check plays.
constexpr int kCheckSeed = 1;

struct Options {
    int firstSeed { kCheckSeed };
    int seeds { 1 };
    int firstLevel { 1 };
    int lastLevel { kLevels };
};

Options readOptions()
{
    Options options;
    const std::vector<std::string> args = ::testing::internal::GetArgvs();
    for (size_t i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--seeds") {
            options.firstSeed = 1;
            options.seeds = std::max(1, std::atoi(args[i + 1].c_str()));
        } else if (args[i] == "--seed") {
            options.firstSeed = std::atoi(args[i + 1].c_str());
        } else if (args[i] == "--levels") {
            const std::string& range = args[i + 1];
            size_t dash = range.find('-');
            options.firstLevel = std::atoi(range.substr(0, dash).c_str());
            options.lastLevel = dash == std::string::npos ? options.firstLevel : std::atoi(range.substr(dash + 1).c_str());
        }
    }
    options.firstLevel = std::clamp(options.firstLevel, 1, kLevels);
    options.lastLevel = std::clamp(options.lastLevel, options.firstLevel, kLevels);
    return options;
}

CardInfo* at(lang::Vector& list, int index)
{
    return static_cast<CardInfo*>(list.elementAtUnchecked(index));
}

// The bot's own dice: a small generator of its own, so a seed plays the
// same game everywhere.
class Dice {
public:
    explicit Dice(uint64_t seed)
        : m_state(seed * 0x9E3779B97F4A7C15ull + 1)
    {
    }
    int below(int n)
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return n <= 1 ? 0 : static_cast<int>(m_state % static_cast<uint64_t>(n));
    }
    bool chance(int percent) { return below(100) < percent; }

private:
    uint64_t m_state;
};

// What a level's records say, in the order easy wins, easy losses, hard
// wins, hard losses.
struct Records {
    int values[4] {};
    bool operator==(const Records& other) const
    {
        return std::equal(std::begin(values), std::end(values), std::begin(other.values));
    }
};

std::string describe(const Records& r)
{
    std::ostringstream out;
    out << "EW " << r.values[0] << " EL " << r.values[1] << " HW " << r.values[2] << " HL " << r.values[3];
    return out.str();
}

class Bot {
public:
    Bot(User& user, int mode, int seed)
        : m_user(user)
        , m_mode(mode)
        , m_seed(seed)
        , m_dice(static_cast<uint64_t>(seed) * 131 + static_cast<uint64_t>(mode))
    {
        m_game = std::make_unique<RealGame>(&m_user, seed, seed + 1);
    }

    RealGame& game() { return *m_game; }
    TavriKestruneCanvas& canvas() { return m_game->canvas(); }
    TavriKestruneState& state() { return m_game->state(); }

    std::string where() const
    {
        std::ostringstream out;
        out << (m_mode ? "hard" : "easy") << " level " << m_level << " seed " << m_seed << ", action " << m_actions;
        return out.str();
    }

    // Plays the level from wherever the game stands; then the next one.
    void playLevel(int level)
    {
        m_level = level;
        m_actions = 0;
        startFromMenus(level);
        if (::testing::Test::HasFatalFailure())
            return;
        bool dealt = false;
        for (int attempt = 0;; ++attempt) {
            int result = playToTheEnd(!dealt);
            dealt = false;
            if (::testing::Test::HasFatalFailure() || result != TavriKestruneCanvas::kResultLoss)
                return;
            // Back to the level for a fan-away, now and then.
            if (m_game->buttonReady("breturntolevel") && m_dice.chance(50)) {
                Records before = records(level);
                ASSERT_TRUE(m_game->clickButton("breturntolevel")) << where();
                // The return takes a snapshot of its own.
                m_remembered = false;
                ASSERT_TRUE(canvas().isInPlay()) << where() << ": Return to level stays in mode " << canvas().mode;
                EXPECT_EQ(records(level), before) << where() << ": returning to the level counts nothing";
                dealt = true;
                --attempt;
                continue;
            }
            if (attempt >= kRetriesPerLevel) {
                // Back to the menus; nothing is counted.
                Records before = records(level);
                ASSERT_TRUE(m_game->clickButton("bmainmenugameover")) << where();
                stepFrames(3);
                ASSERT_EQ(canvas().mode, TavriKestruneCanvas::kModeMainMenu) << where();
                EXPECT_EQ(records(level), before) << where();
                return;
            }
            Records before = records(level);
            seedDeal();
            ASSERT_TRUE(m_game->clickButton("brestart")) << where() << ": no Try again";
            Records after = before;
            after.values[m_mode * 2 + 1] += 1;
            EXPECT_EQ(records(level), after) << where() << ": a restart counts one loss";
            ASSERT_TRUE(canvas().isInPlay()) << where();
        }
    }

    // After a win of the last level the game asks for hard mode: yes, and
    // hard level 1 is played at once.
    bool atFinalQuestion() { return isShown(canvas().modeEndDialog); }
    void answerFinalQuestion()
    {
        m_level = 1;
        m_mode = 1;
        seedDeal();
        ASSERT_TRUE(m_game->clickButton("byesfinallevel")) << where();
        ASSERT_TRUE(canvas().isInPlay()) << where();
        ASSERT_EQ(state().level, 1) << where();
        ASSERT_EQ(state().hardMode, 1) << where();
        playToTheEnd();
    }

private:
    static bool isShown(Sprite* sprite) { return sprite && sprite->isVisible(); }

    Records records(int level)
    {
        Records r;
        const char* prefixes[] = { "TavriEW", "TavriEL", "TavriHW", "TavriHL" };
        for (int i = 0; i < 4; ++i)
            r.values[i] = m_user.getInt((std::string(prefixes[i]) + std::to_string(level)).c_str(), 0);
        return r;
    }

    void stepFrames(int count)
    {
        m_game->frames(count);
        m_levelFrames += count;
        s_totalFrames += count;
    }

public:
    static inline long s_totalFrames = 0;

private:

    void wait() { stepFrames(m_dice.below(kMaxWait + 1)); }

    // Before every click that deals or loads a level: the deal's shuffle
    // draws from the state's generator, and the new card sprites their
    // flights from the thread's run-time generator; a restored undo snapshot
    // brings a generator seeded from the clock, which reseeds the latter.
    void seedDeal()
    {
        state().random.setSeed(m_seed * 97 + m_level * 13 + m_mode);
    }

    // --- getting to a level ---

    void startFromMenus(int level)
    {
        choosePilePicking(level);
        TavriKestruneCanvas& c = canvas();
        auto* map = dynamic_cast<MenuMapDialog*>(c.mapDialog);
        ASSERT_NE(map, nullptr);
        // After a win the map offers the next level; take it when it is this one.
        if (c.mode == TavriKestruneCanvas::kModeMap && !map->browsing && map->selectedLevel == level
            && state().hardMode == m_mode) {
            seedDeal();
            ASSERT_TRUE(m_game->clickButton("bstartgame")) << where();
            expectLevelStarted(level);
            return;
        }
        if (c.mode == TavriKestruneCanvas::kModeGameOver) {
            ASSERT_TRUE(m_game->clickButton("bmainmenugameover")) << where();
        }
        if (c.mode == TavriKestruneCanvas::kModeMap && !map->browsing) {
            // The pick-mode map takes only its start button: play that level
            // to its end first, unrecorded by this bot's sequence.
            ASSERT_TRUE(m_game->clickButton("bstartgame")) << where();
            playToTheEnd();
            if (::testing::Test::HasFatalFailure())
                return;
            if (c.mode == TavriKestruneCanvas::kModeGameOver) {
                ASSERT_TRUE(m_game->clickButton("bmainmenugameover")) << where();
            }
        }
        if (c.mode == TavriKestruneCanvas::kModeMap && map->browsing) {
            ASSERT_TRUE(m_game->clickButton("bbacktomainmenu")) << where();
        }
        ASSERT_EQ(c.mode, TavriKestruneCanvas::kModeMainMenu) << where();
        // Every level up to this one is open.
        if (m_user.getInt("LastCompletedLevel", 0) < level - 1)
            m_user.setInt("LastCompletedLevel", level - 1);
        ASSERT_TRUE(m_game->clickButton("bGoToMapMenu")) << where();
        ASSERT_EQ(c.mode, TavriKestruneCanvas::kModeMap) << where();
        ASSERT_TRUE(map->browsing);
        ASSERT_TRUE(m_game->clickButton(m_mode ? "hardtab" : "normaltab")) << where();
        ASSERT_EQ(m_user.getInt("PlayMode", -1), m_mode);
        int stage = TavriKestruneCanvas::stageOfLevel(level);
        for (int tries = 0; map->currentStage != stage && tries < 400; ++tries) {
            m_game->clickButton(("volcanohotspot" + std::to_string(stage)).c_str());
            stepFrames(1);
        }
        ASSERT_EQ(map->currentStage, stage) << where();
        int place = level - (stage - 1) * TavriKestruneCanvas::kLevelsPerStage;
        if (map->selectedLevel != level) {
            Sprite* preview = m_game->find(("preview" + std::to_string(place)).c_str());
            ASSERT_NE(preview, nullptr);
            m_game->press(map->getX() + preview->getX() + preview->getWidth() / 2,
                map->getY() + preview->getY() + preview->getHeight() / 2);
        }
        ASSERT_EQ(map->selectedLevel, level) << where();
        seedDeal();
        ASSERT_TRUE(m_game->clickButton("bstartgame")) << where();
        expectLevelStarted(level);
    }

    // On every other sixth level the player picks the pile.
    void choosePilePicking(int level)
    {
        m_user.setInt("AutoPick", level % 12 == 0 ? 0 : 1);
    }

    void expectLevelStarted(int level)
    {
        ASSERT_TRUE(canvas().isInPlay()) << where() << ": mode " << canvas().mode;
        ASSERT_EQ(state().level, level) << where();
        ASSERT_EQ(state().hardMode, m_mode) << where();
    }

    // --- the deal ---

    void runDeal()
    {
        TavriKestruneCanvas& c = canvas();
        const bool skip = m_dice.chance(35);
        const bool byKey = m_dice.chance(50);
        const int skipAt = m_dice.below(2 * c.dealtTableCards + 30);
        int frame = 0;
        while (c.dealing || c.flippingDealt || c.dealingStock) {
            if (skip && frame == skipAt && (c.dealing || c.flippingDealt)) {
                if (byKey)
                    m_game->key(' ');
                else
                    m_game->press(400, 250);
            }
            stepFrames(1);
            ASSERT_LT(++frame, kDealFrameLimit) << where() << ": the deal does not end";
        }
        if (state().isSixthLevel()) {
            stepFrames(kSettleFrames);
            return;
        }
        // One first stock card, and only one, whatever the skip met.
        int turned = m_game->framesUntil([&] { return state().waste.count > 0 || state().stock.count == 0; }, 200);
        ASSERT_GE(turned, 0) << where() << ": the first stock card is not turned";
        stepFrames(kSettleFrames);
        if (state().stock.count + 1 >= state().stockCardCount) {
            EXPECT_EQ(state().waste.count, 1) << where() << ": the deal turned " << state().waste.count << " stock cards";
        }
    }

    // --- play ---

    bool fits(CardInfo* card)
    {
        TavriKestruneState& s = state();
        int aceKing = 0;
        return s.isSixthLevel() ? s.canPlayOnPiles(card->id, &aceKing) : s.canPlayOnWaste(card->id, &aceKing);
    }

    // Uncovered table cards in play, as the player sees them.
    std::vector<int> freeCards(bool fitting)
    {
        std::vector<int> ids;
        TavriKestruneState& s = state();
        for (int i = s.table.count - 1; i >= 0; --i) {
            CardInfo* card = at(s.table, i);
            if (!card->inPlay || card->place != CardInfo::kPlaceTable || !card->faceUp)
                continue;
            if (canvas().revealShown && !canvas().isUncovered(-2, card->id))
                continue;
            if (fitting && !fits(card))
                continue;
            ids.push_back(card->id);
        }
        return ids;
    }

    bool levelEnded()
    {
        TavriKestruneCanvas& c = canvas();
        return c.mode == TavriKestruneCanvas::kModeGameOver || c.mode == TavriKestruneCanvas::kModeMap
            || c.mode == TavriKestruneCanvas::kModeLevelWon || (c.levelOver && !c.isInPlay()) || atFinalQuestion();
    }

    // Plays until the level is won or lost; the result kind, or 0.
    int playToTheEnd(bool deal = true)
    {
        const int level = state().level;
        m_level = level;
        const Records before = records(level);
        m_levelFrames = 0;
        if (deal) {
            runDeal();
            if (::testing::Test::HasFatalFailure())
                return 0;
            checkInvariants("after the deal");
        }
        int idle = 0;
        while (!canvas().levelOver || canvas().isInPlay()) {
            if (levelEnded())
                break;
            if (++m_actions > kMaxActions || m_levelFrames > kLevelFrameLimit) {
                ADD_FAILURE() << where() << ": the level is stuck (" << stateOfPlay() << ")";
                return 0;
            }
            bool acted = act();
            if (::testing::Test::HasFatalFailure())
                return 0;
            if (!acted) {
                stepFrames(1);
                if (++idle > kEndFrameLimit) {
                    ADD_FAILURE() << where() << ": no move is left and the level does not end (" << stateOfPlay()
                                  << ")";
                    return 0;
                }
                continue;
            }
            if (m_played)
                idle = 0;
            wait();
            checkInvariants("after an action");
            if (::testing::Test::HasFatalFailure())
                return 0;
        }
        return finishLevel(level, before);
    }

    std::string stateOfPlay()
    {
        TavriKestruneCanvas& c = canvas();
        TavriKestruneState& s = state();
        std::ostringstream out;
        out << "mode " << c.mode << ", previous " << c.previousMode << ", over " << c.levelOver << ", dealing "
            << c.dealing << c.flippingDealt << c.dealingStock << ", guard " << c.menuGuard << ", sign "
            << isShown(c.noMovesSign) << ", " << s.countTableCardsLeft()
            << " table cards, " << s.stock.count << " in the stock, reveal " << c.revealShown << ", fan armed "
            << c.fanArmed << " shown " << isShown(c.fanPointer) << " required " << c.fanRequired << ", moves "
            << s.hasMoves() << ", dialogs:";
        for (int i = 0; c.displayList && i < c.displayList->count; ++i) {
            auto* dialog = dynamic_cast<DialogSprite*>(static_cast<lang::Object*>(c.displayList->elementAt(i)));
            if (dialog && dialog->isVisible())
                out << " " << dialog->name.c_str();
        }
        out << ", timers:";
        for (int i = 0; i < c.timers.count; ++i)
            out << " " << static_cast<ScheduledCommand*>(c.timers.elementAt(i))->name.c_str();
        return out.str();
    }

    int finishLevel(int level, const Records& before)
    {
        TavriKestruneCanvas& c = canvas();
        if (c.levelCleared || c.mode == TavriKestruneCanvas::kModeLevelWon || c.mode == TavriKestruneCanvas::kModeMap) {
            // The count-down, and the win sign clicked away now and then.
            int shownAt = -1;
            int frames = 0;
            while (c.mode != TavriKestruneCanvas::kModeMap && !atFinalQuestion()) {
                checkCountDown();
                if (shownAt < 0 && isShown(c.winSign))
                    shownAt = frames;
                if (shownAt >= 0 && frames == shownAt + 3 && m_dice.chance(level == kLevels ? 80 : 40))
                    m_game->press(400, 300);
                stepFrames(1);
                if (++frames > kEndFrameLimit * 2) {
                    ADD_FAILURE() << where() << ": the win does not lead on (mode " << c.mode << ")";
                    return 0;
                }
            }
            const int score = state().score;
            EXPECT_GE(m_user.getInt("HighestScore", 0), score) << where() << ": the highest score misses the count-down";
            Records after = before;
            after.values[state().hardMode * 2] += 1;
            EXPECT_EQ(records(level), after) << where() << ": " << describe(records(level)) << ", expected "
                                             << describe(after);
            return TavriKestruneCanvas::kResultWin;
        }
        int frames = m_game->framesUntil([&] { return c.mode == TavriKestruneCanvas::kModeGameOver; }, kEndFrameLimit);
        if (frames < 0) {
            ADD_FAILURE() << where() << ": the level is over but the game-over dialog does not come (mode " << c.mode
                          << ")";
            return 0;
        }
        EXPECT_EQ(records(level), before) << where() << ": a lost level counts nothing until it is restarted";
        return TavriKestruneCanvas::kResultLoss;
    }

    void checkCountDown()
    {
        TavriKestruneCanvas& c = canvas();
        if (c.mode != TavriKestruneCanvas::kModeLevelWon || !c.stockNumber || !c.stockNumber->isVisible())
            return;
        EXPECT_EQ(c.stockNumber->getValue(), state().stock.count) << where() << ": the stock counter during the win";
    }

    // One action; false when there was nothing to do. m_played tells a
    // move of the game (a card, the stock, a power-up) from the extras.
    bool act()
    {
        m_played = false;
        TavriKestruneCanvas& c = canvas();
        TavriKestruneState& s = state();
        // A menu screen that came up (its button lies under the in-game
        // menu's items) is closed again.
        for (const char* close : { "bOptionsClose", "bInstructionsClose", "closegamestatsdlg" })
            if (m_game->clickButton(close))
                return true;
        // The in-game menu's items slide over the undo button and the play
        // buttons as it opens and closes, and take the clicks there, as
        // they should: a player waits for it to settle first.
        if (auto* menu = dynamic_cast<PopUpMenuDialog*>(c.popUpMenu); menu && menu->currentY != menu->targetY) {
            stepFrames(1);
            return true;
        }
        if (isShown(c.tutorialDialog)) {
            if (!m_game->clickButton("tutorialbutton"))
                m_game->press(400, 200);
            return true;
        }
        if (c.mode == TavriKestruneCanvas::kModePileChooser) {
            std::vector<int> offered;
            for (int i = 0; i < TavriKestruneCanvas::kChooserCount; ++i)
                if (m_game->buttonReady(("cardchooser" + std::to_string(i + 1)).c_str()))
                    offered.push_back(i + 1);
            EXPECT_FALSE(offered.empty()) << where() << ": the chooser offers no pile";
            if (offered.empty())
                return false;
            int pile = offered[static_cast<size_t>(m_dice.below(static_cast<int>(offered.size())))];
            return m_game->clickButton(("cardchooser" + std::to_string(pile)).c_str());
        }
        if (!c.isInPlay() || c.levelOver)
            return false;
        if (extraAction())
            return true;
        m_played = true;
        std::vector<int> playable = freeCards(true);
        if (!playable.empty()) {
            int id = playable[static_cast<size_t>(m_dice.below(static_cast<int>(playable.size())))];
            if (clickCard(id))
                return true;
        }
        if (!s.isSixthLevel() && s.stock.count > 0)
            return clickCard(at(s.stock, s.stock.count - 1)->id);
        if (s.revealCount > 0 && !c.revealShown && m_game->buttonReady("reshufflebtn"))
            return m_game->clickButton("reshufflebtn");
        if (s.fanAwayCount > 0) {
            std::vector<int> free = freeCards(false);
            if (!free.empty() && (isShown(c.fanPointer) || m_game->clickButton("ifanbutton"))) {
                stepFrames(m_dice.below(3));
                // Cards fanned away a moment ago may have flown over the
                // chosen one meanwhile: the choice is made again now.
                free = freeCards(false);
                return !free.empty() && clickCard(free.front());
            }
        }
        return false;
    }

    // Now and then: undo, save and load, quit and resume.
    bool extraAction()
    {
        TavriKestruneCanvas& c = canvas();
        if (m_remembered && c.state->undoSnapshot && m_game->buttonReady("undobtn") && m_dice.chance(6)) {
            std::string expected = m_snapshotPrint;
            m_remembered = false;
            m_game->clickButton("undobtn");
            EXPECT_EQ(fingerprint(false), expected) << where() << ": undo does not bring the state back";
            return true;
        }
        if (c.revealShown || isShown(c.fanPointer) || c.mode != TavriKestruneCanvas::kModePlay)
            return false;
        if (m_dice.chance(1)) {
            saveAndLoad();
            return true;
        }
        if (m_dice.below(1000) < 4) {
            quitAndResume();
            return true;
        }
        if (m_dice.below(1000) < 2) {
            giveUp();
            return true;
        }
        return false;
    }

    // The in-game menu slides open from its button; a click on the button
    // while it is open closes it again.
    void openMenu()
    {
        auto* menu = dynamic_cast<PopUpMenuDialog*>(canvas().popUpMenu);
        ASSERT_NE(menu, nullptr);
        if (menu->targetY == menu->homeY) {
            ASSERT_TRUE(m_game->clickButton("bmenu")) << where();
        }
        stepFrames(20);
    }

    void giveUp()
    {
        openMenu();
        if (::testing::Test::HasFatalFailure())
            return;
        if (!canvas().isInPlay() || canvas().levelOver)
            return;
        ASSERT_TRUE(m_game->clickButton("bgiveup")) << where() << ": the menu has no Give up";
        EXPECT_EQ(canvas().mode, TavriKestruneCanvas::kModeGameOver) << where();
    }

    // A card clicked where the canvas finds it, with the state before the
    // click remembered for an undo.
    bool clickCard(int id)
    {
        int x = 0;
        int y = 0;
        if (!m_game->pointOnCard(id, &x, &y))
            return false;
        remember();
        m_game->press(x, y);
        return true;
    }

    // A move made while a reveal shows ends the reveal first, and the undo
    // step is taken after that: the covered cards lie face down again in it.
    void remember()
    {
        TavriKestruneState& s = state();
        if (!canvas().revealShown) {
            m_snapshotPrint = fingerprint(false);
            m_remembered = true;
            return;
        }
        // The face-up flags as the end of the reveal leaves them, then back
        // as they are (no copy of the state: a new one would draw a seed).
        std::vector<char> faceUp;
        for (int i = 0; i < s.table.count; ++i)
            faceUp.push_back(at(s.table, i)->faceUp);
        s.updateUncovered();
        m_snapshotPrint = fingerprint(false);
        for (int i = 0; i < s.table.count; ++i)
            at(s.table, i)->faceUp = faceUp[static_cast<size_t>(i)];
        m_remembered = true;
    }

    void saveAndLoad()
    {
        openMenu();
        if (::testing::Test::HasFatalFailure())
            return;
        // A check still pending may have ended the level meanwhile.
        if (!canvas().isInPlay() || canvas().levelOver)
            return;
        std::string before = fingerprint(true);
        ASSERT_TRUE(m_game->clickButton("bmainmenupopup")) << where() << ": the menu has no main menu item";
        ASSERT_TRUE(m_game->clickButton("bsavegame"))
            << where() << ": no Save and leave (guard " << canvas().menuGuard << ", dialog "
            << isShown(canvas().savedGameDialog) << ", menu at " << canvas().popUpMenu->getY() << ")";
        ASSERT_EQ(canvas().mode, TavriKestruneCanvas::kModeMainMenu) << where();
        stepFrames(m_dice.below(kMaxWait + 1));
        seedDeal();
        ASSERT_TRUE(m_game->clickButton("btnloadsavedgame")) << where() << ": no saved game offered";
        stepFrames(2);
        EXPECT_EQ(fingerprint(true), before) << where() << ": the loaded game differs from the saved one";
        m_remembered = false;
        settleAfterLoad();
    }

    void quitAndResume()
    {
        std::string before = fingerprint(true);
        m_game->quit();
        m_game = std::make_unique<RealGame>(&m_user, m_seed + 7, m_seed + 8);
        ASSERT_TRUE(m_game->loaded());
        ASSERT_EQ(canvas().mode, TavriKestruneCanvas::kModeMainMenu);
        seedDeal();
        ASSERT_TRUE(m_game->clickButton("btnloadsavedgame")) << where() << ": quitting in play saved nothing";
        stepFrames(2);
        EXPECT_EQ(fingerprint(true), before) << where() << ": the game resumed after quitting differs";
        m_remembered = false;
        settleAfterLoad();
    }

    void settleAfterLoad()
    {
        stepFrames(kMaxWait);
        checkInvariants("after a load");
    }

    // The cards of every list and the counts a load or an undo brings back.
    std::string fingerprint(bool withLevel)
    {
        TavriKestruneState& s = state();
        std::ostringstream out;
        lang::Vector* lists[] = { &s.table, &s.stock, &s.waste, &s.piles[0], &s.piles[1], &s.piles[2] };
        for (lang::Vector* list : lists) {
            out << "[" << list->count << ":";
            for (int i = 0; i < list->count; ++i) {
                CardInfo* card = at(*list, i);
                // Only the top of the waste or of a pile can award its
                // power-up; the ones below lose it when the pile is restacked.
                bool buried = list != &s.table && list != &s.stock && i < list->count - 1;
                out << " " << card->id << "/" << card->value << "/" << card->place << "/" << int(card->faceUp) << "/"
                    << int(card->inPlay) << "/" << (buried ? -1 : card->powerUp);
            }
            out << "]";
        }
        out << " score " << s.score << " fans " << s.fanAwayCount << " reveals " << s.revealCount;
        if (withLevel)
            out << " level " << s.level << " mode " << s.hardMode;
        return out.str();
    }

    // --- the invariants ---

    void checkInvariants(const char* when)
    {
        TavriKestruneCanvas& c = canvas();
        TavriKestruneState& s = state();
        if (!c.isInPlay() || c.levelOver || c.dealing || c.flippingDealt || c.dealingStock || c.loadingSavedGame)
            return;
        SCOPED_TRACE(where() + " " + when);
        const int cards = s.deckSize * s.deckTier;
        ASSERT_EQ(c.cardSprites.length, cards);
        std::vector<int> live(static_cast<size_t>(cards));
        lang::Vector* lists[] = { &s.table, &s.stock, &s.waste, &s.piles[0], &s.piles[1], &s.piles[2] };
        const int places[] = { CardInfo::kPlaceTable, CardInfo::kPlaceStock, CardInfo::kPlaceWaste,
            CardInfo::kPlacePile1, CardInfo::kPlacePile1 + 1, CardInfo::kPlacePile1 + 2 };
        for (int l = 0; l < 6; ++l) {
            for (int i = 0; i < lists[l]->count; ++i) {
                CardInfo* card = at(*lists[l], i);
                ASSERT_TRUE(card->id >= 0 && card->id < cards) << "card id " << card->id;
                if (card->place == CardInfo::kPlaceGone) {
                    ASSERT_EQ(l, 0) << "a gone record outside the table";
                    continue;
                }
                ASSERT_EQ(card->place, places[l]) << "card " << card->id << " lies in list " << l;
                live[static_cast<size_t>(card->id)] += 1;
                checkSprite(card);
            }
        }
        for (int id = 0; id < cards; ++id) {
            bool fannedAway = id < s.table.count && !at(s.table, id)->inPlay && !s.findCard(id);
            EXPECT_EQ(live[static_cast<size_t>(id)], fannedAway ? 0 : 1) << "card " << id << " in lists";
        }
        if (!s.isSixthLevel()) {
            if (c.stockNumber && c.stockNumber->isVisible()) {
                EXPECT_EQ(c.stockNumber->getValue(), s.stock.count) << "the stock counter";
            }
            if (s.waste.count > 0) {
                CardInfo* top = at(s.waste, s.waste.count - 1);
                auto* sprite = static_cast<RotateCardSprite*>(c.cardSprites.get(top->id));
                EXPECT_TRUE(top->faceUp) << "the waste top";
                EXPECT_FALSE(sprite->tagFlag) << "the waste top's sprite shows its back";
            }
        }
    }

    void checkSprite(CardInfo* card)
    {
        auto* sprite = static_cast<RotateCardSprite*>(canvas().cardSprites.get(card->id));
        ASSERT_NE(sprite, nullptr);
        EXPECT_TRUE(sprite->isVisible()) << "card " << card->id << " at place " << card->place << " is hidden";
        EXPECT_EQ(sprite->tagFlag, !card->faceUp) << "card " << card->id << " at place " << card->place
                                                  << " shows the wrong side";
        if (card->place == CardInfo::kPlaceStock) {
            EXPECT_FALSE(card->faceUp) << "stock card " << card->id;
        }
        EXPECT_EQ(sprite->getTargetX(), card->x) << "card " << card->id << " at place " << card->place;
        EXPECT_EQ(sprite->getTargetY(), card->y) << "card " << card->id << " at place " << card->place;
    }

    User& m_user;
    int m_mode;
    int m_seed;
    Dice m_dice;
    std::unique_ptr<RealGame> m_game;
    int m_level { 0 };
    int m_actions { 0 };
    int m_levelFrames { 0 };
    bool m_remembered { false };
    bool m_played { false };
    std::string m_snapshotPrint;
};

TEST(GameBot, PlaysEveryLevelInBothModes)
{
    const Options options = readOptions();
    testreal::GameArchive archive;
    for (int seed = options.firstSeed; seed < options.firstSeed + options.seeds; ++seed) {
        for (int mode : { 0, 1 }) {
            testsupport::TempRegistry registry;
            ObjectRef<User> user(new User());
            user->open("GameBot");
            Bot bot(*user, mode, seed);
            ASSERT_TRUE(bot.game().loaded());
            for (int level = options.firstLevel; level <= options.lastLevel; ++level) {
                bot.playLevel(level);
                if (::testing::Test::HasFatalFailure())
                    return;
                if (std::getenv("TK_BOT_VERBOSE"))
                    std::fprintf(stderr, "%s level %d: %ld frames so far\n", mode ? "hard" : "easy", level, Bot::s_totalFrames);
                if (bot.atFinalQuestion()) {
                    bot.answerFinalQuestion();
                    if (::testing::Test::HasFatalFailure())
                        return;
                }
            }
        }
    }
}

} // namespace
