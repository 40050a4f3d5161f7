// The flow of a level through the real game (built archive, data script,
// dialogs and layouts): skipping the deal, the first stock card, a win and
// its timers up to the hard-mode question after the last level, the win
// counted once, the count-down's score and counter, a reveal that leaves no
// move, sixth-level deals, leaving during play, a loaded game's power-ups,
// and a layout too big for its deck.
#include "game/CardInfo.h"
#include "game/TavriKestruneState.h"
#include "lang/ByteArray.h"
#include "lang/Vector.h"
#include "sprite/NumberSprite.h"
#include "sprite/RotateCardSprite.h"
#include "support/ArchiveFixture.h"
#include "support/RealGameFixture.h"
#include "support/TempRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using lang::ObjectRef;
using testreal::RealGame;
using testreal::cardsOf;

namespace {

constexpr int kLastLevel = 78;

CardInfo* at(lang::Vector& list, int index)
{
    return static_cast<CardInfo*>(list.elementAt(index));
}

RotateCardSprite* spriteOf(TavriKestruneCanvas& c, int id)
{
    return static_cast<RotateCardSprite*>(c.cardSprites.get(id));
}

// A layout file of the given card centres, all at angle 0.
std::string layoutText(const std::vector<std::pair<int, int>>& centres)
{
    std::ostringstream out;
    out << "<images> 0 0 0 0 0 bkg1 0 0 0 0 0 0 0\n";
    for (size_t i = 0; i < centres.size(); ++i)
        out << "card" << i + 1 << " 0 0 0 0 " << centres[i].first << " " << centres[i].second << " 0 0 0\n";
    out << "stockpile\n";
    return out.str();
}

class GameFlow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_archive = new testreal::GameArchive(); }
    static void TearDownTestSuite()
    {
        delete s_archive;
        s_archive = nullptr;
    }

    void SetUp() override
    {
        user.reset(new User());
        user->open("GameFlowTest");
    }

    RealGame& start(int seed = 5, const char* dataDir = nullptr)
    {
        game = std::make_unique<RealGame>(user.get(), seed, seed + 1, dataDir);
        EXPECT_TRUE(game->loaded());
        return *game;
    }

    // A data folder whose layouts are the given texts, level 1 first.
    std::string layoutsFolder(const std::vector<std::string>& layouts)
    {
        std::filesystem::create_directories(folder.path() + "/layouts");
        for (size_t i = 0; i < layouts.size(); ++i) {
            std::string number = std::to_string(i + 1);
            folder.write("layouts/level" + std::string(2 - std::min<size_t>(2, number.size()), '0') + number + ".dat",
                layouts[i]);
        }
        return folder.path();
    }

    // Clears the table as plays would (every card onto the waste) and lets
    // the end check that follows a play run.
    void clearTable()
    {
        TavriKestruneState& s = game->state();
        for (int i = 0; i < s.table.count; ++i) {
            CardInfo* card = at(s.table, i);
            if (card->inPlay && card->place == CardInfo::kPlaceTable) {
                s.moveCardToPile(card->id, TavriKestruneState::kWasteList);
                spriteOf(game->canvas(), card->id)->setVisible(false);
            }
        }
        game->canvas().schedule(1, "CheckForEndGame", GameCanvas2::kScheduleReplace, nullptr, nullptr);
        game->frame();
    }

    int record(const char* prefix, int level) { return user->getInt((prefix + std::to_string(level)).c_str(), 0); }

    static testreal::GameArchive* s_archive;
    testsupport::TempRegistry registry;
    testsupport::TempFolder folder;
    ObjectRef<User> user;
    std::unique_ptr<RealGame> game;
};

testreal::GameArchive* GameFlow::s_archive = nullptr;

TEST_F(GameFlow, SkippingTheDealShowsTheStockAndTurnsOneFirstCard)
{
    struct Case {
        bool byKey;
        bool late;
    };
    const Case cases[] = { { true, false }, { false, false }, { true, true }, { false, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.byKey ? "key" : "click") + (c.late ? ", late" : ", early"));
        RealGame& g = start();
        ASSERT_TRUE(g.startLevel(1));
        TavriKestruneCanvas& canvas = g.canvas();
        TavriKestruneState& s = g.state();
        if (c.late) {
            // The first of the deal's flip timers has fired; more are pending.
            ASSERT_GE(g.framesUntil([&] { return canvas.flippingDealt; }, 400), 0);
        } else {
            g.frames(6);
        }
        ASSERT_TRUE(canvas.dealing || canvas.flippingDealt);
        if (c.byKey)
            g.key(' ');
        else
            g.press(400, 250);
        EXPECT_FALSE(canvas.dealing || canvas.flippingDealt || canvas.dealingStock);
        for (int i = 0; i < s.stock.count; ++i) {
            RotateCardSprite* sprite = spriteOf(canvas, at(s.stock, i)->id);
            EXPECT_TRUE(sprite->isVisible()) << "stock card " << i;
            EXPECT_TRUE(sprite->tagFlag) << "stock card " << i;
        }
        g.frames(80);
        EXPECT_EQ(s.waste.count, 1);
        // The stock can be drawn from.
        int stock = s.stock.count;
        ASSERT_TRUE(g.clickCard(at(s.stock, stock - 1)->id));
        EXPECT_EQ(s.stock.count, stock - 1);
        EXPECT_EQ(s.waste.count, 2);
        game.reset();
    }
}

TEST_F(GameFlow, AfterTheLastLevelYesHardModeStartsAWholeFirstLevel)
{
    RealGame& g = start();
    ASSERT_TRUE(g.startLevel(kLastLevel));
    ASSERT_TRUE(g.runDeal());
    clearTable();
    TavriKestruneCanvas& c = g.canvas();
    ASSERT_EQ(c.mode, TavriKestruneCanvas::kModeLevelWon);
    // The player clicks the win sign away as soon as it shows.
    ASSERT_GE(g.framesUntil([&] { return c.winSign->isVisible(); }, 3000), 0);
    g.press(400, 300);
    ASSERT_GE(g.framesUntil([&] { return c.modeEndDialog->isVisible(); }, 10), 0);
    ASSERT_TRUE(g.clickButton("byesfinallevel"));
    TavriKestruneState& s = g.state();
    ASSERT_EQ(s.level, 1);
    ASSERT_EQ(s.hardMode, 1);
    ASSERT_TRUE(g.runDeal());
    // Long past the win's timers: the level is whole and has its first card.
    g.frames(200);
    EXPECT_TRUE(c.isInPlay());
    EXPECT_EQ(s.countTableCardsLeft(), s.table.count);
    EXPECT_GT(s.table.count, 0);
    EXPECT_EQ(s.waste.count, 1);
    EXPECT_EQ(s.stock.count, s.deckSize - s.table.count - 1);
    for (int i = 0; i < s.table.count; ++i)
        EXPECT_TRUE(spriteOf(c, i)->isVisible()) << "table card " << i;
}

TEST_F(GameFlow, AWinIsCountedOnceAndItsCountDownScoresAndCountsTheStock)
{
    RealGame& g = start();
    ASSERT_TRUE(g.startLevel(2));
    ASSERT_TRUE(g.runDeal());
    TavriKestruneCanvas& c = g.canvas();
    TavriKestruneState& s = g.state();
    ASSERT_GT(s.stock.count, 10);
    clearTable();
    ASSERT_EQ(c.mode, TavriKestruneCanvas::kModeLevelWon);
    EXPECT_EQ(record("TavriEW", 2), 1);
    int frames = 0;
    while (c.mode == TavriKestruneCanvas::kModeLevelWon && frames++ < 3000) {
        EXPECT_EQ(c.stockNumber->getValue(), s.stock.count) << "frame " << frames;
        g.frame();
    }
    ASSERT_EQ(c.mode, TavriKestruneCanvas::kModePlay);
    EXPECT_EQ(s.stock.count, 0);
    // The highest score is the one the count-down ended on.
    EXPECT_EQ(user->getInt("HighestScore", 0), s.score);
    // An end check still in flight finds the level over.
    c.schedule(1, "CheckForEndGame", GameCanvas2::kScheduleReplace, nullptr, nullptr);
    g.frames(2);
    EXPECT_EQ(record("TavriEW", 2), 1);
    ASSERT_GE(g.framesUntil([&] { return c.mode == TavriKestruneCanvas::kModeMap; }, 400), 0);
    EXPECT_EQ(record("TavriEW", 2), 1);
}

TEST_F(GameFlow, ARevealThatLeavesNoMoveEndsTheLevel)
{
    for (bool byWasteClick : { false, true }) {
        SCOPED_TRACE(byWasteClick ? "the waste clicked" : "a check in flight");
        RealGame& g = start();
        ASSERT_TRUE(g.startLevel(2));
        ASSERT_TRUE(g.runDeal());
        TavriKestruneCanvas& c = g.canvas();
        TavriKestruneState& s = g.state();
        while (s.stock.count > 0)
            c.turnOverTopStockCard();
        g.frames(30);
        // Uncovered cards are 2s, the waste shows a 7, and one covered
        // card, an 8, would fit.
        at(s.waste, s.waste.count - 1)->rank = 7;
        bool coveredFit = false;
        for (int i = 0; i < s.table.count; ++i) {
            CardInfo* card = at(s.table, i);
            card->rank = 2;
            if (!card->faceUp && !coveredFit) {
                card->rank = 8;
                coveredFit = true;
            }
        }
        ASSERT_TRUE(coveredFit);
        ASSERT_GT(s.revealCount, 0);
        ASSERT_TRUE(g.clickButton("reshufflebtn"));
        ASSERT_TRUE(c.revealShown);
        if (byWasteClick) {
            // Any waste card the click finds ends the reveal.
            RotateCardSprite* top = spriteOf(c, at(s.waste, s.waste.count - 1)->id);
            g.press(top->x, top->y);
            EXPECT_FALSE(c.revealShown);
        } else {
            c.schedule(1, "CheckForEndGame", GameCanvas2::kScheduleReplace, nullptr, nullptr);
            g.frame();
        }
        EXPECT_GE(g.framesUntil([&] { return c.mode == TavriKestruneCanvas::kModeGameOver; }, 400), 0);
        game.reset();
    }
}

TEST_F(GameFlow, ASixthLevelIsDealtWithAMoveOnItsFilledPilesAndItsFreeCardsFaceUp)
{
    // Level 6: 48 cards stacked on one spot, and card 49 covered only by
    // the three that go to the piles.
    std::vector<std::pair<int, int>> centres(48, { 200, 150 });
    for (int i = 0; i < 4; ++i)
        centres.push_back({ 500, 150 });
    const std::string plain = layoutText({ { 100, 100 }, { 300, 100 } });
    std::string dir = layoutsFolder({ plain, plain, plain, plain, plain, layoutText(centres) });
    for (int seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RealGame& g = start(seed, dir.c_str());
        ASSERT_TRUE(g.startLevel(6));
        ASSERT_TRUE(g.runDeal());
        g.frames(40);
        TavriKestruneState& s = g.state();
        EXPECT_TRUE(at(s.table, 48)->faceUp);
        EXPECT_FALSE(spriteOf(g.canvas(), 48)->tagFlag);
        bool move = false;
        for (int id : { 47, 48 }) {
            int aceKing = 0;
            move = move || s.canPlayOnPiles(id, &aceKing);
        }
        EXPECT_TRUE(move);
        game.reset();
    }
}

TEST_F(GameFlow, ASixthLevelThatTheDealClearsEndsAsWon)
{
    // Only the three pile cards: the deal leaves the table empty.
    const std::string plain = layoutText({ { 100, 100 }, { 300, 100 } });
    std::string dir = layoutsFolder(
        { plain, plain, plain, plain, plain, layoutText({ { 200, 150 }, { 400, 150 }, { 600, 150 } }) });
    RealGame& g = start(3, dir.c_str());
    ASSERT_TRUE(g.startLevel(6));
    ASSERT_TRUE(g.runDeal());
    EXPECT_GE(g.framesUntil([&] { return g.canvas().levelOver; }, 200), 0);
    EXPECT_EQ(record("TavriEW", 6), 1);
}

TEST_F(GameFlow, LeavingDuringPlaySavesTheGameThatContinueLoads)
{
    std::string before;
    {
        RealGame& g = start();
        ASSERT_TRUE(g.startLevel(3));
        ASSERT_TRUE(g.runDeal());
        // A draw, so the game is not the one just dealt.
        TavriKestruneState& s = g.state();
        ASSERT_TRUE(g.clickCard(at(s.stock, s.stock.count - 1)->id));
        g.frames(30);
        before = cardsOf(s);
        g.quit();
    }
    RealGame& g = start(9);
    ASSERT_EQ(g.canvas().mode, TavriKestruneCanvas::kModeMainMenu);
    ASSERT_TRUE(g.clickButton("btnloadsavedgame"));
    EXPECT_TRUE(g.canvas().isInPlay());
    EXPECT_EQ(cardsOf(g.state()), before);

    // Leaving from the main menu stores nothing new.
    ASSERT_TRUE(g.clickButton("bmenu"));
    g.frames(20);
    ASSERT_TRUE(g.clickButton("bmainmenupopup"));
    ASSERT_TRUE(g.clickButton("bmainmenu"));
    ASSERT_EQ(g.canvas().mode, TavriKestruneCanvas::kModeMainMenu);
    lang::ByteArray saved;
    ASSERT_TRUE(user->getBinary("TavriKestrune\\0", saved));
    g.quit();
    lang::ByteArray after;
    ASSERT_TRUE(user->getBinary("TavriKestrune\\0", after));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(after.data), after.length),
        std::string(reinterpret_cast<char*>(saved.data), saved.length));
}

// A level that starts with few power-ups left is given its allowance
// again; a saved game brought back is no new start and keeps what it held,
// whether it was saved with "Save and leave" or by leaving the program.
TEST_F(GameFlow, ALoadedGameKeepsThePowerUpsItWasSavedWith)
{
    struct Case {
        const char* how;
        bool quit;
        int fans;
        int reveals;
    };
    const Case cases[] = {
        { "Save and leave", false, 1, 1 },
        { "Save and leave", false, 0, 0 },
        { "leaving the program", true, 1, 1 },
        { "leaving the program", true, 0, 0 },
    };
    const int level = 45;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.how) + " with " + std::to_string(k.fans) + " fan-aways");
        RealGame& g = start();
        ASSERT_TRUE(g.startLevel(level));
        ASSERT_TRUE(g.runDeal());
        TavriKestruneState& s = g.state();
        // The level started low and got its allowance.
        ASSERT_GT(s.fanAwayCount, 2);
        s.fanAwayCount = k.fans;
        s.revealCount = k.reveals;
        g.frames(30);
        const std::string before = cardsOf(s);
        if (k.quit) {
            g.quit();
            start(9);
        } else {
            ASSERT_TRUE(g.clickButton("bmenu"));
            g.frames(20);
            ASSERT_TRUE(g.clickButton("bmainmenupopup"));
            ASSERT_TRUE(g.clickButton("bsavegame"));
            ASSERT_EQ(g.canvas().mode, TavriKestruneCanvas::kModeMainMenu);
        }
        ASSERT_TRUE(game->clickButton("btnloadsavedgame"));
        game->frames(2);
        EXPECT_TRUE(game->canvas().isInPlay());
        EXPECT_EQ(cardsOf(game->state()), before);
        EXPECT_EQ(game->canvas().fanCountNumber->getValue(), k.fans);
        game.reset();
    }
}

TEST_F(GameFlow, AGameLeftBeforeItsEndCheckEndsWhenLoaded)
{
    {
        RealGame& g = start();
        ASSERT_TRUE(g.startLevel(2));
        ASSERT_TRUE(g.runDeal());
        TavriKestruneState& s = g.state();
        while (s.stock.count > 0)
            g.canvas().turnOverTopStockCard();
        // No table card fits the waste any more (faces swapped with cards
        // that cannot be reached, so the deck stays whole), and the program
        // is left before an end check has run.
        CardInfo* top = at(s.waste, s.waste.count - 1);
        auto fitsTop = [&](CardInfo* card) {
            return card->rank == CardInfo::kJokerRank || TavriKestruneState::ranksFit(card->rank, top->rank, true);
        };
        std::vector<CardInfo*> hidden;
        for (int i = 0; i < s.waste.count - 1; ++i)
            hidden.push_back(at(s.waste, i));
        for (int i = 0; i < s.table.count; ++i)
            if (at(s.table, i)->inPlay && !at(s.table, i)->faceUp)
                hidden.push_back(at(s.table, i));
        for (int i = 0; i < s.table.count; ++i) {
            CardInfo* card = at(s.table, i);
            if (!card->inPlay || !card->faceUp || !fitsTop(card))
                continue;
            for (CardInfo* other : hidden) {
                if (fitsTop(other))
                    continue;
                std::swap(card->value, other->value);
                std::swap(card->suit, other->suit);
                std::swap(card->rank, other->rank);
                break;
            }
        }
        ASSERT_FALSE(s.hasMoves());
        g.quit();
    }
    RealGame& g = start(9);
    ASSERT_TRUE(g.clickButton("btnloadsavedgame"));
    ASSERT_TRUE(g.canvas().isInPlay());
    EXPECT_GE(g.framesUntil([&] { return g.canvas().mode == TavriKestruneCanvas::kModeGameOver; }, 400), 0);
}

TEST_F(GameFlow, ALayoutWithMoreCardsThanTheDeckIsRefused)
{
    std::vector<std::pair<int, int>> centres;
    for (int i = 0; i < 60; ++i)
        centres.push_back({ 60 + (i % 10) * 70, 60 + (i / 10) * 60 });
    std::string dir = layoutsFolder({ layoutText(centres) });
    RealGame& g = start(3, dir.c_str());
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(g.startLevel(1));
    std::string shown = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("60 cards"), std::string::npos) << shown;
    EXPECT_EQ(g.canvas().mode, TavriKestruneCanvas::kModeMainMenu);
}

} // namespace
