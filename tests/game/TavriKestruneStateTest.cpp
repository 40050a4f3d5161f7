// The rules of play on small states built in the test: the fit rule, the
// waste and pile rules, dealing, shuffling, the uncovered rule, moves, the
// stock and the undo snapshot.
#include "game/CardInfo.h"
#include "game/LayoutInfo.h"
#include "game/TavriKestruneState.h"
#include "lang/Synchronized.h"
#include "support/GameStateFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

using lang::ObjectRef;
using testsupport::addCard;
using testsupport::valueOfRank;

namespace {

// A card carries a place code as well as sitting in a list. The tests pass both to addCard,
// because lookups such as findCard accept a card only when its place agrees with the list it is
// in.
constexpr int kTable = CardInfo::kPlaceTable;
constexpr int kStock = CardInfo::kPlaceStock;
constexpr int kWaste = CardInfo::kPlaceWaste;
constexpr int kJoker = CardInfo::kJokerRank;

// Each test starts with a fresh state. Tests that loop over cases put a new one in with
// state.reset, because the helpers below append cards without clearing the lists. A state made
// that way does not have the seed set in the constructor.
class StateTest : public ::testing::Test {
protected:
    // A fixed seed makes the shuffle and the random picks repeat from run to run. The shuffle test
    // seeds a second state with the same number and expects equal faces, so the two must change
    // together.
    StateTest() { state->random.setSeed(1234); }

    // A normal level whose waste shows `top` and whose table holds one
    // face-up card of rank `rank` (id 0).
    void wasteGame(int hardMode, int rank, int top)
    {
        // Level 5 plays onto the waste. Levels that divide by six, such as 6, 12, 18 and 24 in
        // these tests, play onto the three piles instead.
        state->level = 5;
        state->hardMode = hardMode;
        addCard(state->table, 0, valueOfRank(rank, 1), kTable);
        addCard(state->waste, 1, valueOfRank(top, 2), kWaste);
    }

    // A sixth level with these pile tops (0: empty pile) and one face-up
    // table card of rank `rank` (id 0).
    void pileGame(int hardMode, int rank, std::vector<int> tops)
    {
        // Twelve divides by six, so the state follows the pile rules.
        state->level = 12;
        state->hardMode = hardMode;
        addCard(state->table, 0, valueOfRank(rank, 1), kTable);
        // piles[p] counts from 0, but the state's list numbers and choosePile count piles from 1.
        // The top of pile 1 therefore gets id 10 and place kPlacePile1, and that of pile 3 gets id
        // 12 and place kPlacePile1 + 2. The tops vector must hold three entries.
        for (int p = 0; p < 3; ++p) {
            if (tops[p] > 0)
                addCard(state->piles[p], 10 + p, valueOfRank(tops[p], p), CardInfo::kPlacePile1 + p);
        }
    }

    ObjectRef<TavriKestruneState> state { new TavriKestruneState(nullptr) };
};

// ranksFit is static and needs no state. Ranks one apart fit in either direction and in both
// modes, equal ranks do not, and a joker on either side overrides the rest.
TEST(TavriKestruneStateRules, FitRule)
{
    struct Case {
        int rank;
        int top;
        bool easy;
        bool fits;
    };
    // 12 on 13 differs by one and fits even when not easy. 1 on 13 differs by twelve and needs the
    // easy wrap. 1 on 12 differs by eleven and fails even when easy, so the wrap joins Ace and
    // King and reaches no further.
    const Case cases[] = {
        { 5, 6, true, true },
        { 7, 6, false, true },
        { 6, 6, true, false },
        { 8, 6, true, false },
        { 2, 1, false, true },
        { 12, 13, false, true },
        { 1, 13, true, true },   // Ace on King: easy only
        { 13, 1, true, true },
        { 1, 13, false, false },
        { 13, 1, false, false },
        { 1, 1, true, false },
        { 13, 13, true, false },
        { kJoker, 9, false, true }, // a joker fits anything and takes anything
        { 4, kJoker, false, true },
        { kJoker, kJoker, false, true },
        { 1, 12, true, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TavriKestruneState::ranksFit(c.rank, c.top, c.easy), c.fits) << c.rank << " on " << c.top;
}

// Below 52 the suit is value / 13 and the rank is value % 13 + 1. Value 26 gives suit 2, rank 1,
// and 51 gives suit 3, rank 13. In a 54-card deck 52 and 53 fall outside that formula and become
// jokers with suit 0.
TEST(TavriKestruneStateRules, ValueRule)
{
    struct Case {
        int value;
        int deckSize;
        int suit;
        int rank;
    };
    const Case cases[] = {
        { 0, 52, 0, 1 }, { 12, 52, 0, 13 }, { 13, 52, 1, 1 }, { 51, 52, 3, 13 }, { 26, 54, 2, 1 },
        { 52, 54, 0, kJoker }, { 53, 54, 0, kJoker },
    };
    for (const Case& c : cases) {
        CardInfo card;
        TavriKestruneState::setFace(&card, c.value, c.deckSize);
        EXPECT_EQ(card.value, c.value);
        EXPECT_EQ(card.suit, c.suit) << c.value;
        EXPECT_EQ(card.rank, c.rank) << c.value;
    }
}

TEST_F(StateTest, ResetValuesAndClassName)
{
    EXPECT_STREQ(state->getClassName(), "TavriKestruneState");
    EXPECT_TRUE(state->instanceOf("Object"));
    EXPECT_EQ(state->deckTier, 1);
    EXPECT_EQ(state->stage, 1);
    EXPECT_EQ(state->fanAwayCount, 2);
    EXPECT_EQ(state->revealCount, 1);
    EXPECT_EQ(state->level, 0);
    // The deck size stays 0 until updateDeckSize or deal works it out from the level, so code that
    // needs it must run after one of them.
    EXPECT_EQ(state->deckSize, 0);
    EXPECT_EQ(state->undoSnapshot, nullptr);
    EXPECT_EQ(state->table.capacity(), 10);

    struct Case {
        int level;
        int deckSize;
    };
    // The pairs sit on the boundary: level 12 is the last with 52 cards, and level 13 is the first
    // with the two jokers.
    for (Case c : { Case { 1, 52 }, Case { 12, 52 }, Case { 13, 54 }, Case { 78, 54 } }) {
        state->level = c.level;
        state->updateDeckSize();
        EXPECT_EQ(state->deckSize, c.deckSize) << c.level;
    }
}

TEST_F(StateTest, CanPlayOnWaste)
{
    struct Case {
        int hardMode;
        int rank;
        int top;
        bool plays;
        // The value expected in the out-parameter. It becomes 1 when hard mode turns down an Ace
        // or King on an Ace or King, equal ranks included. An ordinary misfit such as 7 on 9
        // leaves it at 0.
        int flag;
    };
    // A joker on an Ace in hard mode plays without raising the flag, since the joker rule wins. In
    // the last row 5 on 6 is refused for mode 2, so hardMode must be compared with 0 and 1 and not
    // treated as a plain true or false.
    const Case cases[] = {
        { 0, 5, 6, true, 0 },
        { 1, 5, 6, true, 0 },
        { 0, 1, 13, true, 0 },
        { 1, 1, 13, false, 1 }, // the hard-mode notice
        { 1, 13, 1, false, 1 },
        { 1, 1, 1, false, 1 },
        { 1, 13, 13, false, 1 },
        { 0, 1, 1, false, 0 },
        { 1, 7, 9, false, 0 },
        { 1, kJoker, 1, true, 0 },
        { 2, 5, 6, false, 0 }, // neither easy nor hard
    };
    for (const Case& c : cases) {
        state.reset(new TavriKestruneState(nullptr));
        wasteGame(c.hardMode, c.rank, c.top);
        // The flag has to start at 0 in each round, because canPlayOnWaste can set it but does not
        // reset it.
        int flag = 0;
        EXPECT_EQ(state->canPlayOnWaste(0, &flag), c.plays) << c.hardMode << ": " << c.rank << " on " << c.top;
        EXPECT_EQ(flag, c.flag) << c.hardMode << ": " << c.rank << " on " << c.top;
    }
}

TEST_F(StateTest, CanPlayOnWasteNeedsATableCardAndAWasteTop)
{
    wasteGame(0, 5, 6);
    int flag = 0;
    // Id 1 exists, but it lies on the waste. The card to play is looked up on the table, so this
    // answers false just like the unknown id 99.
    EXPECT_FALSE(state->canPlayOnWaste(1, &flag)); // the waste's own card
    EXPECT_FALSE(state->canPlayOnWaste(99, &flag));
    // With the waste empty there is no top to compare with, so even a card that fitted before is
    // refused.
    state->waste.removeAllElements();
    EXPECT_FALSE(state->canPlayOnWaste(0, &flag));
    // The flag is never cleared by the rule itself.
    state.reset(new TavriKestruneState(nullptr));
    wasteGame(1, 5, 6);
    flag = 1;
    EXPECT_TRUE(state->canPlayOnWaste(0, &flag));
    EXPECT_EQ(flag, 1);
}

// canPlayOnPiles fills pileFits as it checks the three tops, and choosePile and countFittingPiles
// then read those flags. They describe the last card checked, so the check has to come first.
TEST_F(StateTest, CanPlayOnPilesAndChoosePile)
{
    struct Case {
        int hardMode;
        int rank;
        std::vector<int> tops; // 0: empty pile
        bool fits;
        std::vector<int> flags;
        // Expected out-parameter of canPlayOnPiles. The tops are scanned from pile 1, and an Ace
        // or King meeting an Ace or King that does not fit raises it, but only if no earlier pile
        // fitted. It can be 1 even when the play is allowed, as for 13 on 1, 12, 5 in hard mode.
        int aceKing;
        int plainChoice;
        // choosePile(true) returns the first flagged pile whose top is not a joker, and falls back
        // to the joker's pile if no other is flagged. For 5 on joker, 2, 6 it gives 3, where
        // choosePile(false) gives 1.
        int nonJokerChoice;
    };
    // Flags are thinned when exactly two piles fit with the same top, or when all three tops are
    // alike; the lowest pile number stays. With 7, 9, 7 under an 8 all three fit and differ, so
    // all three flags remain although piles 1 and 3 match. With no flag set choosePile still
    // answers 1, so a caller must look at the result of canPlayOnPiles before using that number.
    const Case cases[] = {
        { 0, 8, { 7, 7, 2 }, true, { 1, 0, 0 }, 0, 1, 1 },  // duplicate tops 1 and 2: keep 1
        { 0, 8, { 2, 9, 9 }, true, { 0, 1, 0 }, 0, 2, 2 },  // 2 and 3 alike: keep 2
        { 0, 8, { 9, 2, 9 }, true, { 1, 0, 0 }, 0, 1, 1 },  // 1 and 3 alike: keep 1
        { 0, 8, { 9, 9, 9 }, true, { 1, 0, 0 }, 0, 1, 1 },  // all alike: keep 1
        { 0, 8, { 7, 9, 7 }, true, { 1, 1, 1 }, 0, 1, 1 },  // three tops, not all alike
        { 0, 8, { 7, 7, 9 }, true, { 1, 1, 1 }, 0, 1, 1 },
        { 0, 8, { 2, 3, 4 }, false, { 0, 0, 0 }, 0, 1, 1 }, // nothing flagged: pile 1
        { 0, 8, { 0, 0, 9 }, true, { 0, 0, 1 }, 0, 3, 3 },  // empty piles fit nothing
        { 0, 1, { 13, 5, 5 }, true, { 1, 0, 0 }, 0, 1, 1 }, // Ace on King, easy
        { 1, 1, { 13, 5, 5 }, false, { 0, 0, 0 }, 1, 1, 1 },
        { 0, 1, { 1, 5, 5 }, false, { 0, 0, 0 }, 1, 1, 1 }, // Ace on Ace sets the flag in easy mode too
        { 1, 1, { 2, 13, 5 }, true, { 1, 0, 0 }, 0, 1, 1 }, // a fit before the King: no flag
        { 1, 13, { 1, 12, 5 }, true, { 0, 1, 0 }, 1, 2, 2 }, // the Ace comes first: flag
        { 0, 5, { kJoker, 6, 6 }, true, { 1, 1, 1 }, 0, 1, 2 },
        { 0, 5, { kJoker, 2, 6 }, true, { 1, 0, 1 }, 0, 1, 3 },
        { 0, 5, { kJoker, 2, 2 }, true, { 1, 0, 0 }, 0, 1, 1 }, // only jokers flagged
    };
    for (const Case& c : cases) {
        state.reset(new TavriKestruneState(nullptr));
        pileGame(c.hardMode, c.rank, c.tops);
        int aceKing = 0;
        std::string name = std::to_string(c.rank) + " on " + std::to_string(c.tops[0]) + "," +
            std::to_string(c.tops[1]) + "," + std::to_string(c.tops[2]) + " hard " + std::to_string(c.hardMode);
        // This call must come before the checks below, which read the flags it leaves in pileFits.
        EXPECT_EQ(state->canPlayOnPiles(0, &aceKing), c.fits) << name;
        EXPECT_EQ(std::vector<int>(state->pileFits, state->pileFits + 3), c.flags) << name;
        EXPECT_EQ(aceKing, c.aceKing) << name;
        EXPECT_EQ(state->choosePile(false), c.plainChoice) << name;
        EXPECT_EQ(state->choosePile(true), c.nonJokerChoice) << name;
        // The expected count comes from the flags column, so it is the number of piles left after
        // duplicates are dropped, not the number of tops that fit. Three nines under an 8 count as
        // 1.
        int flagged = static_cast<int>(std::count(c.flags.begin(), c.flags.end(), 1));
        EXPECT_EQ(state->countFittingPiles(), flagged) << name;
    }
}

// getFittingPiles reports the first two flagged piles, numbered from 1, with 0 for none. A third
// flagged pile is not reported: 1, 1, 1 gives 1 and 2.
TEST_F(StateTest, FittingPilesAndStaleFlags)
{
    struct Case {
        std::vector<int> flags;
        int first;
        int second;
    };
    const Case cases[] = {
        { { 0, 0, 0 }, 0, 0 }, { { 0, 1, 0 }, 2, 0 }, { { 1, 0, 1 }, 1, 3 }, { { 1, 1, 1 }, 1, 2 },
        { { 0, 1, 1 }, 2, 3 },
    };
    for (const Case& c : cases) {
        // The flags are written straight into the field with no cards dealt, which shows that
        // getFittingPiles depends on them alone.
        std::copy(c.flags.begin(), c.flags.end(), state->pileFits);
        // Both outputs start at -1, a value the method does not return here, so a 0 proves that it
        // was written.
        int first = -1;
        int second = -1;
        state->getFittingPiles(&first, &second);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
    }
    // A card that is not on the table leaves the flags alone.
    pileGame(0, 8, { 7, 7, 7 });
    int aceKing = 0;
    // Card 10 is the top of pile 1, so canPlayOnPiles turns it down before touching pileFits.
    // After such a refusal the flags still belong to an earlier card. A table card that simply
    // fits nothing does get three zeros.
    state->pileFits[2] = 1;
    EXPECT_FALSE(state->canPlayOnPiles(10, &aceKing));
    EXPECT_EQ(state->pileFits[2], 1);
}

TEST_F(StateTest, HasMoves)
{
    // Normal level with a stock: true whatever the table.
    wasteGame(0, 2, 9);
    // Rank 2 does not fit the 9 on the waste, so the stock card is the sole reason for the true
    // answer.
    addCard(state->stock, 2, 5, kStock, false);
    EXPECT_TRUE(state->hasMoves());
    EXPECT_EQ(state->noMoveCount, 0);
    state->stock.removeAllElements();
    EXPECT_FALSE(state->hasMoves());
    // Each call that finds no move adds one to noMoveCount, so hasMoves is not a pure query.
    // Calling it once more than needed changes the state.
    EXPECT_EQ(state->noMoveCount, 1);
    // A fitting card that is face down is no move; face up it is.
    addCard(state->table, 3, valueOfRank(8), kTable, false);
    EXPECT_FALSE(state->hasMoves());
    // Element 1 is the card with id 3, an 8 that fits the 9. Turning it up is all that changes
    // between the false and the true answer.
    static_cast<CardInfo*>(state->table.elementAt(1))->faceUp = 1;
    EXPECT_TRUE(state->hasMoves());
    // The second failure brought the count to 2. The successful call after it neither added to the
    // count nor reset it.
    EXPECT_EQ(state->noMoveCount, 2);
    // Nothing to play onto.
    state->waste.removeAllElements();
    EXPECT_FALSE(state->hasMoves());

    // Hard mode: no Ace on a King.
    state.reset(new TavriKestruneState(nullptr));
    wasteGame(1, 1, 13);
    EXPECT_FALSE(state->hasMoves());
    // hardMode is read again at each call, so changing it on a live state changes the answer at
    // once.
    state->hardMode = 0;
    EXPECT_TRUE(state->hasMoves());

    // Sixth level: before the piles are dealt any face-up card is a move.
    state.reset(new TavriKestruneState(nullptr));
    pileGame(0, 8, { 0, 0, 0 });
    // This stock card would be enough on a normal level. It is here to show that a sixth level
    // ignores it once the table card is face down.
    addCard(state->stock, 5, 0, kStock, false);
    EXPECT_TRUE(state->hasMoves());
    static_cast<CardInfo*>(state->table.elementAt(0))->faceUp = 0;
    EXPECT_FALSE(state->hasMoves()); // the stock is no move on a sixth level
    state.reset(new TavriKestruneState(nullptr));
    pileGame(0, 8, { 3, 0, 9 });
    EXPECT_TRUE(state->hasMoves());
    state.reset(new TavriKestruneState(nullptr));
    // An empty pile accepts any card only while all three are empty. Here an 8 fits neither 3, and
    // the gap between them is not a free place, so there is no move. In the case above the 9 makes
    // the move, not the gap.
    pileGame(0, 8, { 3, 0, 3 });
    EXPECT_FALSE(state->hasMoves());
}

// deal numbers the table cards from 0 in layout order and carries on through the stock, and a
// card's value is its id modulo the deck size. The cards therefore come out in a fixed order until
// shuffle is called.
TEST_F(StateTest, DealNumbersAndValues)
{
    std::vector<testsupport::Position> positions;
    // Sixty positions are more than one deck of 52, so the values have to wrap within the table.
    for (int i = 0; i < 60; ++i)
        positions.push_back({ 40 + i * 10, 100 + (i % 3) * 30, i % 2 ? 15 : 0 });
    ObjectRef<LayoutInfo> layout(testsupport::makeLayout(positions));
    state->level = 7;
    state->setCardSize(64, 88);
    // The second argument is the stock count. 52 - 60 + 52 is 44, which with the 60 table cards
    // makes 104, two full decks.
    state->deal(layout.get(), 52 - 60 + 52);
    ASSERT_EQ(state->deckSize, 52);
    ASSERT_EQ(state->table.count, 60);
    ASSERT_EQ(state->stock.count, 44);
    for (int i = 0; i < 60; ++i) {
        auto* card = static_cast<CardInfo*>(state->table.elementAt(i));
        EXPECT_EQ(card->id, i);
        EXPECT_EQ(card->value, i < 52 ? i : i - 52);
        EXPECT_EQ(card->suit, card->value / 13);
        EXPECT_EQ(card->rank, card->value % 13 + 1);
        EXPECT_EQ(card->place, kTable);
        EXPECT_EQ(card->faceUp, 0);
        EXPECT_EQ(card->inPlay, 1);
        EXPECT_EQ(card->x, positions[i].x);
        EXPECT_EQ(card->angle, positions[i].angle);
        EXPECT_EQ(card->width, 64);
        // An uncomputed corner stays at 0, as the stock check below relies on, so a nonzero x
        // shows that deal computed the corners.
        EXPECT_NE(card->topRight.x, 0); // corners computed
    }
    for (int i = 0; i < 44; ++i) {
        auto* card = static_cast<CardInfo*>(state->stock.elementAt(i));
        EXPECT_EQ(card->id, 60 + i);
        // The stock goes on where the table stopped: id 60 has value 60 % 52 = 8, and the last
        // card, id 103, has 51.
        EXPECT_EQ(card->value, (8 + i) % 52);
        EXPECT_EQ(card->place, kStock);
        // Stock cards have no spot in the layout and hold -1 for both coordinates.
        EXPECT_EQ(card->x, -1);
        EXPECT_EQ(card->y, -1);
        EXPECT_EQ(card->topRight.x, 0); // no corners
        EXPECT_EQ(state->getStockCardId(i), 60 + i);
    }

    // A 54-card deck: jokers at 52 and 53. A count of 0 or less deals no stock.
    state->level = 13;
    // The second deal on the same state replaces the first, so the 44 stock cards go away.
    state->deal(layout.get(), -5);
    EXPECT_EQ(state->deckSize, 54);
    EXPECT_EQ(state->stock.count, 0);
    for (int id : { 52, 53 }) {
        auto* joker = static_cast<CardInfo*>(state->table.elementAt(id));
        EXPECT_EQ(joker->value, id);
        EXPECT_EQ(joker->suit, 0);
        EXPECT_EQ(joker->rank, kJoker);
    }
    // The wrap now comes after 54 cards. Under the earlier 52-card deal this element held value 2.
    EXPECT_EQ(static_cast<CardInfo*>(state->table.elementAt(54))->value, 0);
}

// shuffle trades values among the cards in play on the table and in the stock. Ids, positions and
// list order stay put, so a card keeps its spot and gets another face.
TEST_F(StateTest, ShuffleKeepsTheValuesAndMovesOnlyFaces)
{
    std::vector<testsupport::Position> positions;
    for (int i = 0; i < 30; ++i)
        positions.push_back({ 40 + i * 20, 150, 0 });
    ObjectRef<LayoutInfo> layout(testsupport::makeLayout(positions));
    state->level = 20;
    state->deckTier = 2;
    state->setCardSize(64, 88);
    // Two decks of 54 are 108 cards. With 30 on the table, 78 go to the stock.
    state->deal(layout.get(), 54 * 2 - 30);
    // A gone card keeps its value: only cards in play on the table and the stock trade.
    state->moveCardToPile(3, 0);
    // Collects the values of that pool. A multiset is needed because two decks hold each value
    // twice: ids 0 and 54 both have value 0, and a set would not notice one being lost.
    auto values = [&] {
        std::multiset<int> all;
        for (int i = 0; i < state->table.count; ++i) {
            auto* card = static_cast<CardInfo*>(state->table.elementAt(i));
            if (card->inPlay)
                all.insert(card->value);
        }
        for (int i = 0; i < state->stock.count; ++i)
            all.insert(static_cast<CardInfo*>(state->stock.elementAt(i))->value);
        return all;
    };
    std::multiset<int> before = values();
    int goneValue = state->tableCardAt(3)->value;
    int wasteValue = state->getPileCard(0, -1)->value;
    state->shuffle();
    EXPECT_EQ(values(), before);
    EXPECT_EQ(state->tableCardAt(3)->value, goneValue);
    EXPECT_EQ(state->getPileCard(0, -1)->value, wasteValue);
    int moved = 0;
    for (int i = 0; i < state->table.count; ++i) {
        auto* card = static_cast<CardInfo*>(state->table.elementAt(i));
        EXPECT_EQ(card->id, i);
        EXPECT_EQ(card->x, positions[i].x);
        // Suit and rank are stored beside the value, so they must be rewritten with it. Working
        // them out again from the new value catches a card whose fields no longer agree.
        CardInfo face;
        TavriKestruneState::setFace(&face, card->value, 54);
        EXPECT_EQ(card->suit, face.suit);
        EXPECT_EQ(card->rank, face.rank);
        // Counts the cards whose value differs from the one dealt, which for these 30 equals the
        // index.
        moved += card->value != i % 54;
    }
    // Card 3 cannot change, so 29 is the most possible, and a card may also draw its own value
    // back. The bound leaves room for that.
    EXPECT_GT(moved, 20);

    // The same seed gives the same faces.
    ObjectRef<TavriKestruneState> other(new TavriKestruneState(nullptr));
    other->level = 20;
    other->deckTier = 2;
    other->setCardSize(64, 88);
    other->deal(layout.get(), 54 * 2 - 30);
    other->moveCardToPile(3, 0);
    // The first state was seeded before its deal and this one after it. Equal results also require
    // that setCardSize, deal and moveCardToPile use up no random numbers.
    other->random.setSeed(1234);
    other->shuffle();
    EXPECT_EQ(testsupport::describeCards(*other), testsupport::describeCards(*state));
}

// With fewer than two values there is nothing to trade: no draw is made.
TEST_F(StateTest, ShuffleOfFewerThanTwoValuesDoesNothing)
{
    for (int cards : { 0, 1 }) {
        state.reset(new TavriKestruneState(nullptr));
        state->level = 3;
        // No deal runs here, so the deck size has to be set by hand.
        state->deckSize = 52;
        state->random.setSeed(99);
        if (cards == 1)
            addCard(state->stock, 0, 17, kStock, false);
        // The gone card is outside the pool, so the second case has two cards but a single value
        // to trade.
        addCard(state->table, 1, 30, CardInfo::kPlaceGone, false)->inPlay = 0;
        std::string before = testsupport::describeCards(*state);
        state->shuffle();
        EXPECT_EQ(testsupport::describeCards(*state), before);
        // A generator with the same seed that has made no draw must give the same next word. Any
        // number used by shuffle would put the two out of step.
        lang::Random fresh;
        fresh.setSeed(99);
        EXPECT_EQ(state->random.nextWord(), fresh.nextWord()) << cards;
    }
}

TEST_F(StateTest, UpdateUncovered)
{
    // 0 lies under 1 (edges cross); 2 lies wholly inside 3 without a crossing
    // edge, so it stays uncovered; 4 is alone; 5 under 6, but 6 has left play.
    std::vector<testsupport::Position> positions = {
        { 100, 100, 0 }, { 130, 120, 0 }, { 300, 100, 0 }, { 300, 100, 0 }, { 500, 300, 30 }, { 650, 300, 0 },
        { 660, 320, 10 },
    };
    // Card 3 bigger than 2: give 2 a smaller size after the deal.
    ObjectRef<LayoutInfo> layout(testsupport::makeLayout(positions));
    state->level = 1;
    state->setCardSize(64, 88);
    state->deal(layout.get(), 0);
    // deal gives every card the same size. Shrinking this one puts its edges clear of those of
    // card 3, and the coverage test looks for crossing edges.
    auto* inner = state->tableCardAt(2);
    inner->width = 20;
    inner->height = 30;
    // The corners are stored, not worked out on use, so they must be computed again after a size
    // change or updateUncovered would work with the old outline.
    inner->computeCorners();
    state->tableCardAt(6)->inPlay = 0;
    state->tableCardAt(6)->place = CardInfo::kPlaceGone;
    state->updateUncovered();
    // Cards come from the deal face down, so a 1 was set by updateUncovered. A later card lies
    // over an earlier one, which is why 0 stays down and 1 turns up. Card 6 stays 0 because it is
    // out of play, and for the same reason it no longer covers 5.
    const int expected[] = { 0, 1, 1, 1, 1, 1, 0 };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(state->tableCardAt(i)->faceUp, expected[i]) << i;

    // Cards out of play keep their flag; revealAll turns every card in play up.
    state->tableCardAt(0)->faceUp = 0;
    // Card 0 is still covered by card 1, so its turning up shows that revealAll does not look at
    // coverage.
    state->revealAll();
    EXPECT_EQ(state->tableCardAt(0)->faceUp, 1);
    EXPECT_EQ(state->tableCardAt(6)->faceUp, 0);
}

// moveCardToPile leaves the card's record on the table, marked gone, and adds a separate copy to
// the target list. Table positions therefore do not shift, and a count of cards left must skip the
// gone records.
TEST_F(StateTest, MoveCardToPile)
{
    struct Case {
        int level;
        // The target is 0 for the waste or 1 to 3 for a pile, and the copy's place follows from
        // it.
        int list;
        int place;
    };
    const Case cases[] = { { 4, 0, kWaste }, { 6, 1, 13 }, { 6, 2, 14 }, { 6, 3, 15 } };
    for (const Case& c : cases) {
        state.reset(new TavriKestruneState(nullptr));
        state->level = c.level;
        // The card starts face down, so the face-up copy checked below shows that the move turns
        // it up.
        addCard(state->table, 0, 4, kTable, false);
        addCard(state->table, 1, 5, kTable);
        int left = state->countTableCardsLeft();
        state->moveCardToPile(0, c.list);
        EXPECT_EQ(state->table.count, 2);
        EXPECT_EQ(state->countTableCardsLeft(), left - 1);
        CardInfo* gone = state->tableCardAt(0);
        EXPECT_EQ(gone->place, CardInfo::kPlaceGone);
        EXPECT_EQ(gone->inPlay, 0);
        CardInfo* copy = state->getPileCard(c.list, -1);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, gone);
        EXPECT_EQ(copy->id, 0);
        EXPECT_EQ(copy->faceUp, 1);
        EXPECT_EQ(copy->inPlay, 1);
        EXPECT_EQ(copy->place, c.place);
        // Two records now share id 0. findCard passes over the gone one and returns the copy.
        EXPECT_EQ(state->findCard(0), copy);
        EXPECT_EQ(state->getListCount(c.list), 1);
    }
}

// Only a card in play on the table is played.
TEST_F(StateTest, MoveCardToPileIgnoresCardsNotOnTheTable)
{
    state->level = 2;
    addCard(state->table, 0, 4, kTable);
    addCard(state->stock, 1, 5, kStock);
    addCard(state->waste, 2, 6, kWaste);
    std::string before = testsupport::describeCards(*state);
    // One id from the stock, one from the waste and two that do not exist. None is a card in play
    // on the table, so nothing may change.
    for (int id : { 1, 2, 7, -1 })
        state->moveCardToPile(id, 0);
    // Card 0 could still be played here, so these two calls are refused purely for a list number
    // outside 0 to 3.
    state->moveCardToPile(0, 4);
    state->moveCardToPile(0, -1);
    EXPECT_EQ(testsupport::describeCards(*state), before);
    state->moveCardToPile(0, 0);
    std::string once = testsupport::describeCards(*state);
    state->moveCardToPile(0, 0); // already played
    EXPECT_EQ(testsupport::describeCards(*state), once);
}

TEST_F(StateTest, PlayingOnTheWasteClearsBuriedPowerUps)
{
    struct Case {
        int wasteCards;
        bool kept;
    };
    // A single waste card keeps its power-up when another card lands on it. With two or three on
    // the waste all of them lose it, set to -1, including the one directly beneath the new card.
    for (Case c : { Case { 1, true }, Case { 2, false }, Case { 3, false } }) {
        state.reset(new TavriKestruneState(nullptr));
        state->level = 8;
        addCard(state->table, 0, 4, kTable);
        for (int i = 0; i < c.wasteCards; ++i)
            addCard(state->waste, 1 + i, 10 + i, kWaste)->powerUp = CardInfo::kRevealPowerUp;
        state->moveCardToPile(0, 0);
        for (int i = 0; i < c.wasteCards; ++i)
            EXPECT_EQ(state->getPileCard(0, i)->powerUp, c.kept ? CardInfo::kRevealPowerUp : -1) << c.wasteCards;
    }
    // Sixth levels leave pile cards alone.
    state.reset(new TavriKestruneState(nullptr));
    state->level = 18;
    addCard(state->table, 0, 4, kTable);
    addCard(state->piles[0], 1, 5, 13)->powerUp = 3;
    addCard(state->piles[0], 2, 6, 13)->powerUp = 3;
    state->moveCardToPile(0, 1);
    EXPECT_EQ(state->getPileCard(1, 0)->powerUp, 3);
}

TEST_F(StateTest, FindCardAndItsFields)
{
    state->level = 2;
    CardInfo* table = addCard(state->table, 0, 4, kTable);
    table->angle = 12;
    addCard(state->table, 1, 5, kTable)->inPlay = 0;        // left play
    addCard(state->table, 2, 6, kWaste);                    // place does not match the list
    addCard(state->stock, 3, 7, kStock, false);
    addCard(state->waste, 4, 8, kWaste);
    addCard(state->piles[2], 5, 9, 15);
    addCard(state->piles[1], 6, 9, 13);                     // wrong pile
    // findCard wants the right list, the matching place and a card in play. Card 1 fails on play,
    // card 2 has a waste place in the table list, and card 6 sits in piles[1] with the place of
    // piles[0].
    struct Case {
        int id;
        bool found;
    };
    const Case cases[] = { { 0, true }, { 1, false }, { 2, false }, { 3, true }, { 4, true }, { 5, true },
        { 6, false }, { 99, false } };
    for (const Case& c : cases)
        EXPECT_EQ(state->findCard(c.id) != nullptr, c.found) << c.id;

    EXPECT_EQ(state->getCardAngle(0), 12);
    // The call to addCard gave no position, so 100 and 200 are the coordinates it sets itself.
    EXPECT_EQ(state->getCardX(0), 100);
    EXPECT_EQ(state->getCardY(0), 200);
    EXPECT_TRUE(state->isCardFaceUp(0));
    EXPECT_FALSE(state->isCardFaceUp(3));
    // A card that has left play answers 0 or false.
    for (int id : { 1, 2, 6, 99 }) {
        EXPECT_EQ(state->getCardAngle(id), 0);
        EXPECT_EQ(state->getCardX(id), 0);
        EXPECT_EQ(state->getCardY(id), 0);
        EXPECT_FALSE(state->isCardFaceUp(id));
    }

    // findTableOrStockCard takes any record of the table, then the stock.
    EXPECT_EQ(state->findTableOrStockCard(1), state->tableCardAt(1));
    EXPECT_EQ(state->findTableOrStockCard(2), state->tableCardAt(2));
    EXPECT_NE(state->findTableOrStockCard(3), nullptr);
    EXPECT_EQ(state->findTableOrStockCard(4), nullptr);
    EXPECT_EQ(state->tableCardAt(3), nullptr);
    EXPECT_EQ(state->tableCardAt(-1), nullptr);
    // Of the three table records, card 1 is out of play and card 2 has another place, so card 0 is
    // the one counted.
    EXPECT_EQ(state->countTableCardsLeft(), 1);
}

TEST_F(StateTest, ListQueries)
{
    state->level = 2;
    addCard(state->stock, 0, 1, kStock);
    addCard(state->stock, 1, 2, kStock);
    addCard(state->waste, 2, 3, kWaste);
    addCard(state->waste, 3, 4, kWaste);
    addCard(state->piles[1], 4, 5, 14);
    struct Case {
        int list;
        int count;
    };
    // List -1 is the stock, 0 the waste and 1 to 3 the piles, so piles[1] is list 2. Numbers
    // beyond that range count as empty.
    for (Case c : { Case { -1, 2 }, Case { 0, 2 }, Case { 1, 0 }, Case { 2, 1 }, Case { 3, 0 }, Case { 4, 0 },
             Case { -2, 0 } })
        EXPECT_EQ(state->getListCount(c.list), c.count) << c.list;
    // Index -1 asks for the top, which is the last element of the list, while index 0 is the
    // bottom card.
    EXPECT_EQ(state->getPileCard(0, -1)->id, 3);
    EXPECT_EQ(state->getPileCard(0, 0)->id, 2);
    EXPECT_EQ(state->getPileCard(2, -1)->id, 4);
    EXPECT_EQ(state->getPileCard(1, -1), nullptr);
    EXPECT_EQ(state->getPileCard(0, 5), nullptr);
    // The stock holds two cards, but getPileCard does not serve list -1. Stock cards are reached
    // by getStockCardId instead.
    EXPECT_EQ(state->getPileCard(-1, 0), nullptr);
    int id = -1;
    EXPECT_TRUE(state->getTopCardId(0, &id));
    EXPECT_EQ(id, 3);
    // List 2 does hold card 4, yet on this normal level the call answers false. A false therefore
    // does not prove that a list is empty.
    EXPECT_FALSE(state->getTopCardId(2, &id));
    EXPECT_FALSE(state->getTopCardId(-1, &id));
    state->clearWasteAndPiles();
    EXPECT_EQ(state->getListCount(0), 0);
    EXPECT_EQ(state->getListCount(2), 0);
    // The stock is left as it was when the waste and piles are cleared.
    EXPECT_EQ(state->getListCount(-1), 2);
    EXPECT_FALSE(state->getTopCardId(0, &id));
}

TEST_F(StateTest, StockDrawReturnAndDrop)
{
    state->level = 2;
    for (int i = 0; i < 3; ++i)
        addCard(state->stock, i, 10 + i, kStock, false);
    // Drawn in order from the top; the recycle leaves the stock in that order.
    std::vector<int> drawn;
    // The top is the last element, so ids 0, 1, 2 come out as 2, 1, 0. Each drawn card is turned
    // up and given the waste place.
    while (state->getListCount(-1) > 0) {
        ASSERT_TRUE(state->drawFromStock());
        CardInfo* top = state->getPileCard(0, -1);
        EXPECT_EQ(top->place, kWaste);
        EXPECT_EQ(top->faceUp, 1);
        drawn.push_back(top->id);
    }
    EXPECT_EQ(drawn, (std::vector<int> { 2, 1, 0 }));
    EXPECT_FALSE(state->drawFromStock());
    // Each call moves the waste top onto the stock, so the loop turns the order round again. The
    // waste 2, 1, 0 goes back as 0, 1, 2, and the next pass draws the same sequence.
    while (state->returnWasteToStock()) {
    }
    ASSERT_EQ(state->stock.count, 3);
    for (int i = 0; i < 3; ++i) {
        auto* card = static_cast<CardInfo*>(state->stock.elementAt(2 - i));
        EXPECT_EQ(card->id, drawn[i]);
        EXPECT_EQ(card->place, kStock);
        EXPECT_EQ(card->faceUp, 0);
    }
    EXPECT_FALSE(state->returnWasteToStock());
    state->dropStockTop();
    EXPECT_EQ(state->stock.count, 2);
    // The drop removed id 2, so index 1 is now the top and holds id 1.
    EXPECT_EQ(state->getStockCardId(1), 1);
    state->stock.removeAllElements();
    state->dropStockTop();
    EXPECT_EQ(state->stock.count, 0);

    // On a sixth level a drawn card keeps its place.
    state->level = 6;
    addCard(state->stock, 5, 1, kStock, false);
    EXPECT_TRUE(state->drawFromStock());
    // The card is in the waste list but still has the stock place, so on a sixth level the place
    // alone does not tell where a drawn card is.
    EXPECT_EQ(state->getPileCard(0, -1)->place, kStock);
}

TEST_F(StateTest, PickPlainStockCard)
{
    state->level = 3;
    EXPECT_EQ(state->pickPlainStockCard(), nullptr);
    CardInfo* only = addCard(state->stock, 0, 1, kStock, false);
    // A lone stock card can be picked although it is also the top. The top is passed over once
    // there are two or more cards.
    EXPECT_EQ(state->pickPlainStockCard(), only);
    only->powerUp = 2;
    EXPECT_EQ(state->pickPlainStockCard(), nullptr);
    only->powerUp = -1;
    CardInfo* top = addCard(state->stock, 1, 2, kStock, false);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(state->pickPlainStockCard(), only);
    only->powerUp = 3;
    // The top card is plain but excluded, and the one below it has a power-up, so no candidate is
    // left and the answer is null.
    EXPECT_EQ(state->pickPlainStockCard(), nullptr); // the top is never chosen
    (void)top;

    // Over many picks every card but the top can come up, and none with a power-up.
    state->stock.removeAllElements();
    for (int i = 0; i < 6; ++i)
        addCard(state->stock, i, i, kStock, false);
    static_cast<CardInfo*>(state->stock.elementAt(2))->powerUp = 2;
    std::map<int, int> seen;
    // Of six cards, 5 is the top and 2 has a power-up, which leaves 0, 1, 3 and 4. Three hundred
    // picks give each of the four ample chance to appear.
    for (int i = 0; i < 300; ++i) {
        CardInfo* card = state->pickPlainStockCard();
        ASSERT_NE(card, nullptr);
        ++seen[card->id];
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen.count(2), 0u);
    EXPECT_EQ(seen.count(5), 0u);

    state->level = 6;
    // The stock still holds plain cards, so the null comes from the level: no card is picked on a
    // sixth level.
    EXPECT_EQ(state->pickPlainStockCard(), nullptr);
}

TEST_F(StateTest, CloneAndUndoSnapshot)
{
    struct Case {
        int level;
        bool piles;
    };
    for (Case c : { Case { 5, false }, Case { 24, true } }) {
        state.reset(new TavriKestruneState(nullptr));
        TavriKestruneState& s = *state;
        s.level = c.level;
        // The numbers differ from the reset values and mostly from each other, so a field that was
        // missed or copied from its neighbour shows up below.
        s.hardMode = 1;
        s.deckTier = 2;
        s.stage = 4;
        s.stockRecycles = 2;
        s.fanAwayCount = 5;
        s.revealCount = 6;
        s.bonusMeter = 7;
        s.reservedA = 8;
        s.tableCardCount = 9;
        s.stockCardCount = 10;
        s.noMoveCount = 11;
        s.reservedB = 12;
        s.setCardSize(64, 88);
        s.score = 1300;
        s.deckSize = 54;
        s.run = 14;
        s.backDesign = 3;
        s.pileFits[0] = 1;
        addCard(s.table, 0, 1, kTable);
        addCard(s.table, 1, 2, CardInfo::kPlaceGone)->inPlay = 0;
        addCard(s.stock, 2, 3, kStock, false);
        // The waste and the piles are both filled, though a real level uses one or the other. This
        // shows which of them clone takes for each kind of level.
        addCard(s.waste, 3, 4, kWaste);
        addCard(s.piles[0], 1, 2, 13);
        addCard(s.piles[2], 4, 5, 15);

        ObjectRef<TavriKestruneState> copy(s.clone());
        EXPECT_EQ(copy->hardMode, 1);
        EXPECT_EQ(copy->level, c.level);
        EXPECT_EQ(copy->deckTier, 2);
        EXPECT_EQ(copy->stockRecycles, 2);
        EXPECT_EQ(copy->fanAwayCount, 5);
        EXPECT_EQ(copy->revealCount, 6);
        EXPECT_EQ(copy->bonusMeter, 7);
        EXPECT_EQ(copy->tableCardCount, 9);
        EXPECT_EQ(copy->stockCardCount, 10);
        EXPECT_EQ(copy->cardWidth, 64);
        EXPECT_EQ(copy->cardHeight, 88);
        EXPECT_EQ(copy->score, 1300);
        EXPECT_EQ(copy->deckSize, 54);
        EXPECT_EQ(copy->run, 14);
        // Left at their reset values.
        EXPECT_EQ(copy->stage, 1);
        EXPECT_EQ(copy->noMoveCount, 0);
        EXPECT_EQ(copy->reservedA, 0);
        EXPECT_EQ(copy->reservedB, 0);
        // The fit flags do not travel with a clone, so canPlayOnPiles has to run on the copy
        // before its flags are used.
        EXPECT_EQ(copy->pileFits[0], 0);
        EXPECT_EQ(copy->undoSnapshot, nullptr);
        EXPECT_EQ(copy->layoutManager, nullptr);

        EXPECT_EQ(copy->table.count, 2);
        EXPECT_EQ(copy->stock.count, 1);
        // A normal level copies the waste and leaves the piles out, and a sixth level does the
        // reverse. The table and the stock are copied in both.
        EXPECT_EQ(copy->waste.count, c.piles ? 0 : 1);
        EXPECT_EQ(copy->piles[0].count, c.piles ? 1 : 0);
        EXPECT_EQ(copy->piles[2].count, c.piles ? 1 : 0);
        // The cards themselves are copied, not shared. Without that, a later move would also
        // change the snapshot.
        EXPECT_NE(copy->tableCardAt(0), s.tableCardAt(0));
        EXPECT_EQ(testsupport::describe(*copy->tableCardAt(1)), testsupport::describe(*s.tableCardAt(1)));

        // The snapshot is the state as it was; a new one replaces it.
        EXPECT_TRUE(s.takeUndoSnapshot());
        // This pointer is used only until the next takeUndoSnapshot, which puts another object in
        // the field.
        TavriKestruneState* first = s.undoSnapshot;
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(testsupport::describeCards(*first), testsupport::describeCards(*copy));
        // The move changes the live state, by way of list 2 (piles[1]) or the waste, while the
        // snapshot must still match the clone taken before it.
        s.moveCardToPile(0, c.piles ? 2 : 0);
        EXPECT_EQ(testsupport::describeCards(*first), testsupport::describeCards(*copy));
        EXPECT_TRUE(s.takeUndoSnapshot());
        EXPECT_NE(testsupport::describeCards(*s.undoSnapshot), testsupport::describeCards(*copy));
        s.clearUndo();
        EXPECT_EQ(s.undoSnapshot, nullptr);
    }
}

} // namespace
