// The 78 layouts the game ships, read with the game's own reader and dealt
// with the game's own state code in the order a level starts: deal, shuffle,
// the uncovered check, and on a sixth level the pile fill, after which
// nothing is checked again until the first play.
#include "game/CardInfo.h"
#include "game/LayoutInfo.h"
#include "game/LayoutManager.h"
#include "game/TavriKestruneState.h"
#include "lang/Synchronized.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using lang::ObjectRef;
using lang::Point;

namespace {

constexpr int kLevels = 78;
constexpr int kLevelsPerStage = 6;
constexpr int kCardWidth = 64;
constexpr int kCardHeight = 88;
constexpr int kTableWidth = 800;
// The pile row (stock, waste, reserve piles) starts here; the table is above it.
constexpr int kPileRowY = 458;
constexpr int kMinFreeCards = 4;
constexpr int kDeals = 1000;
// A normal level's stock is a move whatever the deal, so a few deals show
// its start; a sixth level's first move depends on the deal.
constexpr int kNormalLevelDeals = 10;
// The start's reshuffle loop gives up after this many deals.
constexpr int kMaxDealsForAMove = 1000;
// A sixth level shows at most about a third of its table face up.
constexpr double kMaxSixthFreeShare = 0.36;
// A level may share at most this share of its positions with another level.
constexpr double kMaxSharedShare = 0.5;
constexpr int kMinFigures = 40;
constexpr const char* kFigureLine = "; Figure: ";

using Position = std::tuple<int, int, int>;

int deckSizeOf(int level) { return level > 12 ? 54 : 52; }
int deckTierOf(int level) { return level <= 30 ? 1 : (level <= 72 ? 2 : 3); }
int stageOf(int level) { return (level - 1) / kLevelsPerStage + 1; }
bool isSixth(int level) { return level % kLevelsPerStage == 0; }

struct Shipped {
    LayoutManager manager;
    std::vector<ObjectRef<LayoutInfo>> layouts;

    Shipped()
    {
        manager.setup(lang::String(TK_SOURCE_DIR "/data"), kCardWidth, kCardHeight);
        for (int level = 1; level <= manager.count; ++level)
            layouts.emplace_back(manager.loadLayout(level - 1));
    }

    LayoutInfo* layout(int level) { return layouts[static_cast<size_t>(level - 1)].get(); }

    std::vector<Position> positions(int level)
    {
        std::vector<Position> result;
        LayoutInfo* info = layout(level);
        for (int i = 0; i < info->cardCount; ++i) {
            const int* p = info->positions.data + i * LayoutInfo::kIntsPerCard;
            result.emplace_back(p[LayoutInfo::kX], p[LayoutInfo::kY], p[LayoutInfo::kAngle]);
        }
        return result;
    }

    std::array<Point, 4> corners(const Position& position) const
    {
        std::array<Point, 4> result;
        manager.layoutCorners(std::get<2>(position), std::get<0>(position), std::get<1>(position), &result[0],
            &result[1], &result[2], &result[3]);
        return result;
    }

    bool cross(const std::array<Point, 4>& a, const std::array<Point, 4>& b) const
    {
        return LayoutManager::cornersCross(&a[0], &a[1], &a[2], &a[3], &b[0], &b[1], &b[2], &b[3]);
    }

    // The longest chain of cards each lying on the one before, counted in
    // cards: 1 for a table where nothing overlaps.
    int layering(int level)
    {
        std::vector<Position> cards = positions(level);
        std::vector<std::array<Point, 4>> outlines;
        for (const Position& position : cards)
            outlines.push_back(corners(position));
        std::vector<int> chain(cards.size(), 1);
        int deepest = 0;
        for (size_t i = cards.size(); i-- > 0;) {
            for (size_t j = i + 1; j < cards.size(); ++j) {
                if (chain[j] + 1 > chain[i] && cross(outlines[i], outlines[j]))
                    chain[i] = chain[j] + 1;
            }
            deepest = std::max(deepest, chain[i]);
        }
        return deepest;
    }
};

Shipped& shipped()
{
    static Shipped layouts;
    return layouts;
}

// One level start as the game runs it, in hard mode (easy mode only adds the
// Ace-King connection, so every hard-mode move is an easy-mode move too).
struct LevelStart {
    int freeCards { 0 };
    int tableCards { 0 };
    bool hasMove { false };
};

LevelStart startLevel(int level, int seed)
{
    Shipped& layouts = shipped();
    LayoutInfo* layout = layouts.layout(level);
    ObjectRef<TavriKestruneState> state(new TavriKestruneState(nullptr));
    TavriKestruneState& s = *state;
    s.random.setSeed(seed);
    s.hardMode = 1;
    s.level = level;
    s.stage = stageOf(level);
    s.deckTier = deckTierOf(level);
    s.layoutManager = &layouts.manager;
    s.setCardSize(kCardWidth, kCardHeight);
    s.updateDeckSize();
    int stockCount = s.isSixthLevel() ? 0 : s.deckSize * s.deckTier - layout->cardCount;
    s.deal(layout, stockCount);
    int deals = 0;
    do {
        s.shuffle();
        s.updateUncovered();
    } while (!s.hasMoves() && ++deals < kMaxDealsForAMove);
    if (s.isSixthLevel()) {
        int records = s.table.count;
        for (int pile = 1; pile <= TavriKestruneState::kPileCount; ++pile)
            s.moveCardToPile(records - 4 + pile, pile);
    }
    LevelStart start;
    for (int i = 0; i < s.table.count; ++i) {
        auto* card = static_cast<CardInfo*>(s.table.elementAtUnchecked(i));
        if (!card->inPlay || card->place != CardInfo::kPlaceTable)
            continue;
        ++start.tableCards;
        start.freeCards += card->faceUp != 0;
    }
    start.hasMove = s.hasMoves();
    return start;
}

std::string figureOf(int level)
{
    char name[64];
    std::snprintf(name, sizeof name, TK_SOURCE_DIR "/data/layouts/level%02d.dat", level);
    std::ifstream file(name);
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind(kFigureLine, 0) == 0)
            return line.substr(std::char_traits<char>::length(kFigureLine));
    }
    return std::string();
}

} // namespace

// Card counts, every card wholly on the table above the pile row, and no two
// cards of a level at the same place.
TEST(ShippedLayouts, EveryLevelFitsItsDeckAndTheTable)
{
    Shipped& layouts = shipped();
    ASSERT_EQ(layouts.manager.count, kLevels);
    for (int level = 1; level <= kLevels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        LayoutInfo* layout = layouts.layout(level);
        ASSERT_TRUE(layout);
        char expectedName[32];
        std::snprintf(expectedName, sizeof expectedName, "layouts\\level%02d.dat", level);
        EXPECT_STREQ(layout->fileName.c_str(), expectedName);
        EXPECT_GE(layout->backgroundNumber, 1);
        int cards = deckSizeOf(level) * deckTierOf(level);
        if (isSixth(level)) {
            EXPECT_EQ(layout->cardCount, cards);
        } else {
            EXPECT_GT(layout->cardCount, 0);
            EXPECT_LT(layout->cardCount, cards);
        }
        EXPECT_LT(layout->cardCount, LayoutManager::kMaxCards);
        std::set<Position> seen;
        for (const Position& position : layouts.positions(level)) {
            EXPECT_TRUE(seen.insert(position).second) << "two cards at " << std::get<0>(position) << ","
                                                      << std::get<1>(position) << " angle " << std::get<2>(position);
            EXPECT_TRUE(std::get<2>(position) >= -90 && std::get<2>(position) <= 90);
            for (const Point& corner : layouts.corners(position)) {
                EXPECT_TRUE(corner.x >= 0 && corner.x <= kTableWidth && corner.y >= 0 && corner.y <= kPileRowY)
                    << "corner " << corner.x << "," << corner.y << " of the card at " << std::get<0>(position)
                    << "," << std::get<1>(position);
            }
        }
    }
}

// Every level starts with at least four face-up cards and a first move, a
// sixth level in each of a thousand deals. A sixth level's three pile cards
// cover nothing, so no card stays face down once they leave, and it shows no
// more than about a third of its table.
TEST(ShippedLayouts, EveryDealStartsWithFreeCardsAndAMove)
{
    Shipped& layouts = shipped();
    ASSERT_EQ(layouts.manager.count, kLevels);
    for (int level = 1; level <= kLevels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        int stuck = 0;
        int fewFree = 0;
        LevelStart first = startLevel(level, 1);
        int deals = isSixth(level) ? kDeals : kNormalLevelDeals;
        for (int seed = 1; seed <= deals; ++seed) {
            LevelStart start = seed == 1 ? first : startLevel(level, seed);
            stuck += !start.hasMove;
            fewFree += start.freeCards < kMinFreeCards;
            // The free cards depend on the layout alone, never on the deal.
            ASSERT_EQ(start.freeCards, first.freeCards) << "seed " << seed;
        }
        EXPECT_EQ(stuck, 0) << "deals without a first move";
        EXPECT_EQ(fewFree, 0) << first.freeCards << " free cards";
        if (isSixth(level)) {
            std::vector<Position> cards = layouts.positions(level);
            size_t piles = cards.size() - TavriKestruneState::kPileCount;
            for (size_t pile = piles; pile < cards.size(); ++pile) {
                for (size_t i = 0; i < cards.size(); ++i) {
                    EXPECT_TRUE(i == pile || !layouts.cross(layouts.corners(cards[pile]), layouts.corners(cards[i])))
                        << "pile card " << pile << " lies on card " << i;
                }
            }
            EXPECT_EQ(first.tableCards, layouts.layout(level)->cardCount - TavriKestruneState::kPileCount);
            EXPECT_LE(first.freeCards, kMaxSixthFreeShare * first.tableCards) << first.freeCards << " free cards";
        }
    }
}

// Harder stages: on average more cards, deeper layering and a smaller share
// of the table free at the start. Figures differ, so a stage may lie a little
// below the one before in layering or free share, never by more than a
// step; over three stages both always move the hard way.
TEST(ShippedLayouts, StagesGrowHarder)
{
    constexpr double kLayeringDip = 1.0;
    constexpr double kFreeShareRise = 0.02;
    constexpr int kTrendStages = 3;
    Shipped& layouts = shipped();
    ASSERT_EQ(layouts.manager.count, kLevels);
    constexpr int kNormalLevelsPerStage = kLevelsPerStage - 1;
    struct Stage {
        double cards { 0 };
        double layering { 0 };
        double freeShare { 0 };
    };
    std::vector<Stage> stages(kLevels / kLevelsPerStage);
    for (int level = 1; level <= kLevels; ++level) {
        if (isSixth(level))
            continue;
        LayoutInfo* layout = layouts.layout(level);
        Stage& stage = stages[static_cast<size_t>(stageOf(level) - 1)];
        stage.cards += static_cast<double>(layout->cardCount) / kNormalLevelsPerStage;
        stage.layering += static_cast<double>(layouts.layering(level)) / kNormalLevelsPerStage;
        stage.freeShare
            += static_cast<double>(startLevel(level, 1).freeCards) / layout->cardCount / kNormalLevelsPerStage;
    }
    for (size_t i = 1; i < stages.size(); ++i) {
        SCOPED_TRACE("stage " + std::to_string(i + 1));
        EXPECT_GT(stages[i].cards, stages[i - 1].cards);
        EXPECT_GE(stages[i].layering, stages[i - 1].layering - kLayeringDip);
        EXPECT_LE(stages[i].freeShare, stages[i - 1].freeShare + kFreeShareRise);
        if (i >= kTrendStages) {
            EXPECT_GT(stages[i].layering, stages[i - kTrendStages].layering);
            EXPECT_LT(stages[i].freeShare, stages[i - kTrendStages].freeShare);
        }
    }
}

// No two levels lay out the same cards: no level holds the same positions as
// another, or the whole of a smaller one plus a few, or even half of another's
// positions.
TEST(ShippedLayouts, NoLevelCopiesAnother)
{
    Shipped& layouts = shipped();
    ASSERT_EQ(layouts.manager.count, kLevels);
    std::vector<std::set<Position>> sets;
    for (int level = 1; level <= kLevels; ++level) {
        std::vector<Position> cards = layouts.positions(level);
        sets.emplace_back(cards.begin(), cards.end());
    }
    for (size_t a = 0; a < sets.size(); ++a) {
        for (size_t b = a + 1; b < sets.size(); ++b) {
            const std::set<Position>& smaller = sets[a].size() <= sets[b].size() ? sets[a] : sets[b];
            const std::set<Position>& larger = sets[a].size() <= sets[b].size() ? sets[b] : sets[a];
            size_t shared = 0;
            for (const Position& position : smaller)
                shared += larger.count(position);
            std::string pair = "levels " + std::to_string(a + 1) + " and " + std::to_string(b + 1);
            EXPECT_FALSE(sets[a] == sets[b]) << pair << " have the same positions";
            EXPECT_FALSE(shared == smaller.size()) << pair << ": one holds all of the other's positions";
            EXPECT_LE(shared, kMaxSharedShare * smaller.size()) << pair << " share " << shared << " positions";
        }
    }
}

// The files name their figures: at least forty different ones, and the
// finale's figure is its own.
TEST(ShippedLayouts, FortyFiguresAndAFinaleOfItsOwn)
{
    std::map<std::string, int> levelsOfFigure;
    for (int level = 1; level <= kLevels; ++level) {
        std::string figure = figureOf(level);
        EXPECT_FALSE(figure.empty()) << "level " << level;
        ++levelsOfFigure[figure];
    }
    EXPECT_GE(static_cast<int>(levelsOfFigure.size()), kMinFigures);
    EXPECT_EQ(levelsOfFigure[figureOf(kLevels)], 1) << figureOf(kLevels);
}
