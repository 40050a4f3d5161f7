// Whole games played through the state alone: real layouts, normal and sixth
// levels, easy and hard mode, a simple policy (play the first fitting
// uncovered card, else draw, else recycle the waste once), with the rules'
// invariants checked after every step and undo exercised along the way.
#include "game/CardInfo.h"
#include "game/LayoutInfo.h"
#include "game/LayoutManager.h"
#include "game/TavriKestruneState.h"
#include "lang/Synchronized.h"
#include "support/GameStateFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using lang::ObjectRef;
using lang::Point;
using lang::Vector;

namespace {

constexpr int kCardWidth = 64;
constexpr int kCardHeight = 88;
constexpr int kSeeds = 5;
// Every this many plays the play is undone and made again.
constexpr int kUndoEvery = 4;
constexpr int kStockRecycles = 1;
constexpr int kDealAttempts = 100;

// The index is not checked here, so callers keep i below list.count.
CardInfo* at(Vector& list, int i)
{
    return static_cast<CardInfo*>(list.elementAtUnchecked(i));
}

// Every list's records as (id, value, place, face up, in play, power-up):
// cheap enough to take before every play.
std::vector<int> fingerprint(TavriKestruneState& s)
{
    std::vector<int> print;
    Vector* lists[] = { &s.table, &s.stock, &s.waste, &s.piles[0], &s.piles[1], &s.piles[2] };
    for (Vector* list : lists) {
        // A negative marker carrying the list's length opens its records: an empty list gives
        // -1000, one of 28 cards gives -1028. Without it a card passing from the end of one list
        // to the start of the next could leave the flattened numbers unchanged.
        print.push_back(-1000 - list->count);
        for (int i = 0; i < list->count; ++i) {
            CardInfo* card = at(*list, i);
            print.insert(print.end(), { card->id, card->value, card->place, card->faceUp, card->inPlay, card->powerUp });
        }
    }
    return print;
}

int deckTierOf(int level)
{
    // Levels 1 to 30 give 1, 31 to 72 give 2 and later ones 3. The result multiplies deckSize in
    // deal(), so it decides how many cards the game must account for.
    return level <= 30 ? 1 : (level <= 72 ? 2 : 3);
}

// Plays one game: construct it, call deal() once, then step() until it returns false. An undo
// replaces the whole state object, so a reference taken from m_state must not be kept across
// play().
class WholeGame {
public:
    WholeGame(LayoutManager& manager, int level, int hardMode, int seed)
        : m_manager(manager)
        , m_level(level)
        , m_layout(manager.loadLayout(level - 1))
    {
        m_name = "level " + std::to_string(level) + (hardMode ? " hard" : " easy") + " seed " + std::to_string(seed);
        m_state.reset(new TavriKestruneState(nullptr));
        // Seeded before any shuffle, so a failing game can be repeated from the seed in its name.
        m_state->random.setSeed(seed);
        m_state->hardMode = hardMode;
        m_state->level = level;
        m_state->deckTier = deckTierOf(level);
        // Six levels make a stage: levels 1 to 6 give 1, level 7 gives 2 and level 78 gives 13.
        m_state->stage = (level - 1) / 6 + 1;
        m_state->layoutManager = &manager;
        computeLayoutCorners();
    }

    const std::string& name() const { return m_name; }
    int plays() const { return m_plays; }
    bool cleared() { return m_state->countTableCardsLeft() == 0; }

    // Fatal assertions leave just this method, so the caller has to look at HasFatalFailure()
    // before it starts stepping.
    void deal()
    {
        TavriKestruneState& s = *m_state;
        ASSERT_TRUE(m_layout) << m_name;
        s.setCardSize(kCardWidth, kCardHeight);
        // Has to come before the card total is worked out, because deckSize is read on the next
        // line.
        s.updateDeckSize();
        int cards = s.deckSize * s.deckTier;
        // A sixth level has no stock. Elsewhere the stock takes what the layout leaves over from
        // the full card total.
        int stockCount = s.isSixthLevel() ? 0 : cards - m_layout->cardCount;
        s.deal(m_layout.get(), stockCount);
        s.tableCardCount = s.table.count;
        s.stockCardCount = s.stock.count;
        // Shuffles again until a move exists, up to 100 times; after that the last shuffle stands.
        // Uncovering comes before the question because a card must be face up to be played.
        for (int attempt = 0; attempt < kDealAttempts; ++attempt) {
            s.shuffle();
            s.updateUncovered();
            if (s.hasMoves())
                break;
        }
        if (s.isSixthLevel()) {
            // The last three table cards start the piles: with n table records, piles 1, 2 and 3
            // get ids n-3, n-2 and n-1. The count stays the same during the loop because a moved
            // card leaves its record on the table.
            for (int p = 1; p <= 3; ++p)
                s.moveCardToPile(s.table.count - 4 + p, p);
            s.updateUncovered();
        } else {
            // An ordinary level needs a first waste card before table cards can be matched against
            // it.
            ASSERT_TRUE(s.drawFromStock()) << m_name;
        }
        // Taken once as the reference: from here on cards may change lists, but their values must
        // stay the same as a collection.
        m_values = liveValues();
        ASSERT_EQ(static_cast<int>(m_values.size()), cards) << m_name;
        checkInvariants("after the deal");
    }

    // One step of the policy; false when the game is over.
    bool step()
    {
        TavriKestruneState& s = *m_state;
        if (cleared())
            return false;
        int pile = 0;
        int id = findPlay(&pile);
        bool canDraw = !s.isSixthLevel() && s.stock.count > 0;
        // Compares the rules' own answer with the search made here: a move exists when a table
        // card fits or the stock can still be drawn from. EXPECT is used because ASSERT cannot
        // return from a method with a result.
        EXPECT_EQ(s.hasMoves(), id >= 0 || canDraw) << m_name;
        if (id >= 0) {
            play(id, pile);
            return true;
        }
        if (canDraw) {
            EXPECT_TRUE(s.drawFromStock());
            checkInvariants("after a draw");
            return true;
        }
        // Reached when nothing fits and the stock is empty. The m_recycles limit is what lets a
        // stuck game end instead of going round the same cards forever.
        if (!s.isSixthLevel() && m_recycles < kStockRecycles && s.waste.count > 1) {
            ++m_recycles;
            recycle();
            return true;
        }
        return false;
    }

private:
    // Searches the table from index 0 and returns the id of the first card that fits, or -1. On a
    // sixth level *pile receives a pile number from 1 to 3; otherwise it keeps the caller's 0.
    int findPlay(int* pile)
    {
        TavriKestruneState& s = *m_state;
        for (int i = 0; i < s.table.count; ++i) {
            CardInfo* card = at(s.table, i);
            if (!card->faceUp || !card->inPlay || card->place != CardInfo::kPlaceTable)
                continue;
            int aceKing = 0;
            if (!s.isSixthLevel()) {
                if (s.canPlayOnWaste(card->id, &aceKing))
                    return card->id;
                continue;
            }
            if (s.canPlayOnPiles(card->id, &aceKing)) {
                *pile = s.choosePile(true);
                // Pile numbers start at 1 and pileFits at 0, hence the subtraction. The chosen
                // pile must be one the card really fits.
                EXPECT_GT(s.pileFits[*pile - 1], 0) << m_name;
                return card->id;
            }
        }
        return -1;
    }

    // Makes the play, checks it against the records taken beforehand, and on plays 4, 8, 12 and so
    // on also takes it back and repeats it.
    void play(int id, int pile)
    {
        std::vector<int> before = fingerprint(*m_state);
        bool undoing = (m_plays + 1) % kUndoEvery == 0;
        // The full description is built just for plays that will be undone; the cheaper
        // fingerprint covers the others.
        std::string described = undoing ? testsupport::describeCards(*m_state) : std::string();
        int left = m_state->countTableCardsLeft();
        applyPlay(id, pile);
        EXPECT_EQ(m_state->countTableCardsLeft(), left - 1) << m_name;
        ASSERT_NE(m_state->undoSnapshot, nullptr);
        EXPECT_EQ(fingerprint(*m_state->undoSnapshot), before) << m_name << " snapshot";
        checkInvariants("after a play");
        ++m_plays;
        if (!undoing)
            return;

        // Undo as the canvas does: the snapshot becomes the state, keeping
        // the back design and without a snapshot of its own.
        std::string after = testsupport::describeCards(*m_state);
        // The snapshot gets its own reference before the old state's field is cleared. The old
        // state must also survive until backDesign has been copied, so m_state is replaced last.
        ObjectRef<TavriKestruneState> restored(m_state->undoSnapshot);
        m_state->undoSnapshot = nullptr;
        restored->backDesign = m_state->backDesign;
        restored->clearUndo();
        m_state = std::move(restored);
        EXPECT_EQ(fingerprint(*m_state), before) << m_name << " undo";
        EXPECT_EQ(testsupport::describeCards(*m_state), described) << m_name << " undo";
        checkInvariants("after an undo");
        // The restored state plays the same card the same way.
        applyPlay(id, pile);
        EXPECT_EQ(testsupport::describeCards(*m_state), after) << m_name << " replay";
    }

    void applyPlay(int id, int pile)
    {
        // The snapshot must precede the move to hold the position before it. Uncovering follows
        // the move, since the card just taken away may have been the last one covering another.
        m_state->takeUndoSnapshot();
        m_state->moveCardToPile(id, m_state->isSixthLevel() ? pile : 0);
        m_state->updateUncovered();
    }

    void recycle()
    {
        TavriKestruneState& s = *m_state;
        std::vector<int> drawOrder;
        for (int i = 0; i < s.waste.count; ++i)
            drawOrder.push_back(at(s.waste, i)->id);
        // Called until it returns false. The stock was empty beforehand, because step() prefers
        // drawing, so its new count must equal the old waste count.
        while (s.returnWasteToStock()) {
        }
        // The stock comes back in the order its cards were drawn.
        ASSERT_EQ(s.stock.count, static_cast<int>(drawOrder.size()));
        // The stock is drawn from its end. Waste ids 7, 3, 9 must therefore be stored as 9, 3, 7,
        // which makes 7 the first card drawn again.
        for (int i = 0; i < s.stock.count; ++i)
            EXPECT_EQ(at(s.stock, s.stock.count - 1 - i)->id, drawOrder[static_cast<size_t>(i)]) << m_name;
        checkInvariants("after a recycle");
    }

    std::multiset<int> liveValues()
    {
        std::multiset<int> values;
        forEachRecord([&](CardInfo* card, int) {
            // A played table card exists twice, as a gone record and as its copy, so counting both
            // would add its value a second time.
            if (card->place != CardInfo::kPlaceGone)
                values.insert(card->value);
        });
        return values;
    }

    template<typename Visit>
    void forEachRecord(Visit visit)
    {
        TavriKestruneState& s = *m_state;
        Vector* lists[] = { &s.table, &s.stock, &s.waste, &s.piles[0], &s.piles[1], &s.piles[2] };
        // Entry l is the place expected of records in lists[l], so both arrays must keep the same
        // order. 13, 14 and 15 stand for the three piles.
        const int places[] = { CardInfo::kPlaceTable, CardInfo::kPlaceStock, CardInfo::kPlaceWaste, 13, 14, 15 };
        for (int l = 0; l < 6; ++l) {
            for (int i = 0; i < lists[l]->count; ++i)
                visit(at(*lists[l], i), places[l]);
        }
    }

    void checkInvariants(const char* when)
    {
        SCOPED_TRACE(m_name + " " + when);
        TavriKestruneState& s = *m_state;
        int cards = s.deckSize * s.deckTier;
        std::vector<int> live(static_cast<size_t>(cards));
        std::vector<int> gone(static_cast<size_t>(cards));
        // Gathered in a flag and asserted afterwards, because ASSERT inside the lambda would leave
        // the lambda and not this method.
        bool placesMatch = true;
        forEachRecord([&](CardInfo* card, int listPlace) {
            bool isGone = card->place == CardInfo::kPlaceGone;
            placesMatch = placesMatch && (card->place == listPlace || (isGone && listPlace == CardInfo::kPlaceTable));
            placesMatch = placesMatch && (card->inPlay != 0) == !isGone && card->id >= 0 && card->id < cards;
            // The range is tested again because a bad id has merely cleared the flag so far and
            // would index outside the tallies.
            if (card->id >= 0 && card->id < cards)
                ++(isGone ? gone : live)[static_cast<size_t>(card->id)];
        });
        ASSERT_TRUE(placesMatch);
        // Every card lies in exactly one list; a played table card leaves one
        // gone record beside its copy.
        for (int id = 0; id < cards; ++id) {
            ASSERT_EQ(live[static_cast<size_t>(id)], 1) << "card " << id;
            ASSERT_LE(gone[static_cast<size_t>(id)], 1) << "card " << id;
        }
        for (int i = 0; i < s.table.count; ++i) {
            CardInfo* card = at(s.table, i);
            // Index and id agree on the table, which coveredInLayout() and the choice of starting
            // pile cards depend on.
            ASSERT_EQ(card->id, i);
            if (card->inPlay == 0) {
                // The lookup by id has to find the copy in play and not the gone record left on
                // the table.
                CardInfo* copy = s.findCard(card->id);
                EXPECT_NE(copy->place, CardInfo::kPlaceTable);
                EXPECT_EQ(copy->value, card->value);
            }
        }
        EXPECT_EQ(liveValues(), m_values);
        // Face up exactly when no later card in play crosses it.
        for (int i = 0; i < s.table.count; ++i) {
            CardInfo* card = at(s.table, i);
            if (!card->inPlay)
                continue;
            EXPECT_EQ(card->faceUp != 0, !coveredInLayout(i)) << "table card " << i;
        }
    }

    // The crossing test on the layout's own positions, independent of the
    // records' corners.
    bool coveredInLayout(int index)
    {
        TavriKestruneState& s = *m_state;
        const std::vector<Point>& mine = m_corners[static_cast<size_t>(index)];
        // A cheap rejection before the corner test: cards further apart than two half diagonals on
        // either axis cannot touch. The extra 2 leaves room for rounding.
        double reach = 2 * m_manager.halfDiagonal + 2;
        const int* positions = m_layout->positions.data;
        // Later cards lie on top of earlier ones, so lower indexes are never asked about and the
        // last card is always uncovered.
        for (int j = index + 1; j < s.table.count; ++j) {
            if (!at(s.table, j)->inPlay)
                continue;
            int dx = positions[j * LayoutInfo::kIntsPerCard] - positions[index * LayoutInfo::kIntsPerCard];
            int dy = positions[j * LayoutInfo::kIntsPerCard + 1] - positions[index * LayoutInfo::kIntsPerCard + 1];
            if (std::abs(dx) > reach || std::abs(dy) > reach)
                continue;
            const std::vector<Point>& theirs = m_corners[static_cast<size_t>(j)];
            if (LayoutManager::cornersCross(&mine[0], &mine[1], &mine[2], &mine[3], &theirs[0], &theirs[1],
                    &theirs[2], &theirs[3]))
                return true;
        }
        return false;
    }

    void computeLayoutCorners()
    {
        if (!m_layout)
            return;
        for (int i = 0; i < m_layout->cardCount; ++i) {
            const int* p = m_layout->positions.data + i * LayoutInfo::kIntsPerCard;
            std::vector<Point> corners(4);
            m_manager.layoutCorners(p[LayoutInfo::kAngle], p[LayoutInfo::kX], p[LayoutInfo::kY], &corners[0],
                &corners[1], &corners[2], &corners[3]);
            // Appended in layout order, so that m_corners can be indexed with a table index.
            m_corners.push_back(std::move(corners));
        }
    }

    LayoutManager& m_manager;
    int m_level;
    ObjectRef<LayoutInfo> m_layout;
    ObjectRef<TavriKestruneState> m_state;
    std::string m_name;
    std::multiset<int> m_values;
    std::vector<std::vector<Point>> m_corners;
    int m_plays { 0 };
    int m_recycles { 0 };
};

TEST(WholeGame, PlaysShippedLayoutsToTheEnd)
{
    LayoutManager manager;
    manager.setup(lang::String(TK_SOURCE_DIR "/data"), kCardWidth, kCardHeight);
    ASSERT_EQ(manager.count, 78);
    // First levels, the deck and tier changes, sixth levels of every tier, the last levels.
    const int levels[] = { 1, 2, 6, 12, 13, 18, 30, 31, 36, 47, 66, 72, 73, 77, 78 };
    int games = 0;
    int cleared = 0;
    int plays = 0;
    for (int level : levels) {
        for (int hardMode : { 0, 1 }) {
            for (int seed = 1; seed <= kSeeds; ++seed) {
                // Multiplying by 7919 keeps the seeds of neighbouring levels apart: level 1 starts
                // with 7920, level 2 with 7921, and the next seed of level 1 is 15839. Easy and
                // hard games share the same seeds.
                WholeGame game(manager, level, hardMode, seed * 7919 + level);
                game.deal();
                if (::testing::Test::HasFatalFailure())
                    return;
                int steps = 0;
                while (game.step()) {
                    if (::testing::Test::HasFatalFailure())
                        return;
                    // A cap against a game that never ends, since undo, drawing and recycling all
                    // move cards back and forth.
                    ASSERT_LT(++steps, 2000) << game.name();
                }
                ++games;
                cleared += game.cleared();
                plays += game.plays();
                EXPECT_GT(game.plays(), 0) << game.name();
            }
        }
    }
    ::testing::Test::RecordProperty("games", games);
    ::testing::Test::RecordProperty("cleared", cleared);
    ::testing::Test::RecordProperty("plays", plays);
}

} // namespace
