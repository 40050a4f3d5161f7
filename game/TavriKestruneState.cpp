// The rules of play on the card records: dealing, shuffling, which table
// cards are uncovered, what fits on the waste and the reserve piles, moving
// played cards, and the undo snapshot.
#include "game/TavriKestruneState.h"

#include "game/CardInfo.h"
#include "game/LayoutInfo.h"
#include "game/LayoutManager.h"
#include "lang/Synchronized.h"

#include <algorithm>
#include <vector>

using lang::Vector;

namespace {

constexpr int kAce = 1;
constexpr int kKing = 13;
constexpr int kPlainDeckSize = 52;
constexpr int kJokerDeckSize = 54;
// Levels above this one play with two jokers.
constexpr int kLastPlainDeckLevel = 12;
// Swaps per shuffle, for each record in the table and stock lists.
constexpr int kSwapsPerRecord = 50;
// Draws per stock record before pickPlainStockCard gives up.
constexpr int kPicksPerRecord = 5;

// The index is not checked, so callers must keep it between 0 and count - 1.
CardInfo* cardAt(Vector& list, int index)
{
    return static_cast<CardInfo*>(list.elementAtUnchecked(index));
}

// A list's last element is its top card. An empty list gives null, which callers must test before
// reading a rank.
CardInfo* topOf(Vector& list)
{
    return list.count > 0 ? cardAt(list, list.count - 1) : nullptr;
}

bool isAceOrKing(int rank)
{
    return rank == kAce || rank == kKing;
}

bool isJoker(CardInfo* card)
{
    return card && card->rank == CardInfo::kJokerRank;
}

// Appends to whatever the target already holds. Records out of play are copied as well, so a
// cloned table keeps its indexes, which deal made equal to the card ids.
void cloneInto(Vector& from, Vector& to)
{
    for (int i = 0; i < from.count; ++i) {
        lang::ObjectRef<CardInfo> copy(cardAt(from, i)->clone());
        to.addElement(copy.get());
    }
}

} // namespace

// The settings pointer is kept as given and handed on to clones. The destructor does not release
// it, so the state does not own it.
TavriKestruneState::TavriKestruneState(User* store)
    : settings(store)
{
    reset();
}

TavriKestruneState::~TavriKestruneState()
{
    table.removeAllElements();
    stock.removeAllElements();
    waste.removeAllElements();
    for (Vector& list : piles)
        list.removeAllElements();
    lang::release(undoSnapshot);
}

// Resets counters and sizes only: the card lists, the undo snapshot, backDesign and layoutManager
// are left alone. With level at 0, isSixthLevel() answers true until a real level is set, since 0
// % 6 is 0.
void TavriKestruneState::reset()
{
    hardMode = 0;
    level = 0;
    deckTier = 1;
    stage = 1;
    stockRecycles = 0;
    fanAwayCount = 2;
    revealCount = 1;
    bonusMeter = 0;
    reservedA = 0;
    tableCardCount = 0;
    stockCardCount = 0;
    noMoveCount = 0;
    reservedB = 0;
    cardWidth = 0;
    cardHeight = 0;
    score = 0;
    deckSize = 0;
    run = 0;
    for (int& fit : pileFits)
        fit = 0;
}

// Must come before deal, which gives this size to each new card; cards already dealt keep the size
// they were made with.
void TavriKestruneState::setCardSize(int width, int height)
{
    cardWidth = width;
    cardHeight = height;
}

// Level 12 still gets 52 cards, level 13 the first deck of 54. Has to be repeated after a change
// of level; deal does so itself.
void TavriKestruneState::updateDeckSize()
{
    deckSize = level > kLastPlainDeckLevel ? kJokerDeckSize : kPlainDeckSize;
}

// Ranks one apart fit in either direction, so a 5 goes on a 4 or a 6, and a joker on either side
// fits any rank. Ace (1) and King (13) are 12 apart and need the easy rule.
bool TavriKestruneState::ranksFit(int rank, int topRank, bool easy)
{
    if (rank == topRank + 1 || rank == topRank - 1)
        return true;
    if (rank == CardInfo::kJokerRank || topRank == CardInfo::kJokerRank)
        return true;
    return easy && ((rank == kAce && topRank == kKing) || (rank == kKing && topRank == kAce));
}

// Values count through one suit after another: 0 is the Ace of suit 0, and 25 gives suit 1 (25 /
// 13) and rank 13 (25 % 13 + 1), a King.
void TavriKestruneState::setFace(CardInfo* card, int value, int size)
{
    card->value = value;
    // In a 54-card deck the jokers are values 52 and 53. Zero has to be excluded because 0 % 52 is
    // also 0, which would turn the first Ace into a joker.
    bool joker = value != 0 && (value % 52 == 0 || value % 53 == 0);
    if (joker) {
        card->suit = 0;
        card->rank = size == kJokerDeckSize ? CardInfo::kJokerRank : value % 13 + 1;
        return;
    }
    card->suit = value / 13;
    card->rank = value % 13 + 1;
}

// Nothing fits on an empty list, since a null top answers false.
bool TavriKestruneState::fitsTop(CardInfo* card, CardInfo* top, bool easy)
{
    return top && ranksFit(card->rank, top->rank, easy);
}

// Queries.

int TavriKestruneState::getListCount(int list)
{
    if (list == kStockList)
        return stock.count;
    if (list == kWasteList)
        return waste.count;
    if (list >= 1 && list <= kPileCount)
        return pile(list).count;
    return 0;
}

// Index 0 is the bottom card and -1 asks for the top one. Only the waste and piles 1 to 3 are
// served; the stock, an unknown list, an empty list or an index out of range gives null.
CardInfo* TavriKestruneState::getPileCard(int list, int index)
{
    Vector* cards = nullptr;
    if (list == kWasteList)
        cards = &waste;
    else if (list >= 1 && list <= kPileCount)
        cards = &pile(list);
    if (!cards || cards->count == 0)
        return nullptr;
    if (index == -1)
        index = cards->count - 1;
    if (index < 0 || index >= cards->count)
        return nullptr;
    return cardAt(*cards, index);
}

// Only the waste is answered; for other lists the result is false and *id is left untouched.
bool TavriKestruneState::getTopCardId(int list, int* id)
{
    // An empty waste has no top card to report.
    if (list != kWasteList || waste.count == 0)
        return false;
    *id = topOf(waste)->id;
    return true;
}

int TavriKestruneState::getStockCardId(int index)
{
    return static_cast<CardInfo*>(stock.elementAt(index))->id;
}

// Because deal numbers the table cards from 0 in list order, a table card's id can be used as this
// index; returnReservePiles depends on that.
CardInfo* TavriKestruneState::tableCardAt(int index)
{
    if (index < 0 || index >= table.count)
        return nullptr;
    return cardAt(table, index);
}

// Looks at the id alone, so unlike findCard it can return a table record that has already left
// play.
CardInfo* TavriKestruneState::findTableOrStockCard(int id)
{
    for (int i = 0; i < table.count; ++i) {
        if (cardAt(table, i)->id == id)
            return cardAt(table, i);
    }
    for (int i = 0; i < stock.count; ++i) {
        if (cardAt(stock, i)->id == id)
            return cardAt(stock, i);
    }
    return nullptr;
}

// Finds the live record of a card. A played table card leaves its old record in the table with
// inPlay 0 while a copy with the same id lies on the waste or a pile, so the id alone is
// ambiguous. Requiring inPlay and a place that matches the list skips the old record and reaches
// the copy.
CardInfo* TavriKestruneState::findCard(int id)
{
    struct ListPlace {
        Vector* list;
        int place;
    };
    const ListPlace lists[] = {
        { &table, CardInfo::kPlaceTable },
        { &stock, CardInfo::kPlaceStock },
        { &waste, CardInfo::kPlaceWaste },
        { &piles[0], CardInfo::kPlacePile1 },
        { &piles[1], CardInfo::kPlacePile1 + 1 },
        { &piles[2], CardInfo::kPlacePile1 + 2 },
    };
    for (const ListPlace& entry : lists) {
        for (int i = 0; i < entry.list->count; ++i) {
            CardInfo* card = cardAt(*entry.list, i);
            if (card->id == id && card->inPlay && card->place == entry.place)
                return card;
        }
    }
    return nullptr;
}

// A card that has left play has no record to read: these answer 0 or false.

int TavriKestruneState::getCardAngle(int id)
{
    CardInfo* card = findCard(id);
    return card ? card->angle : 0;
}

bool TavriKestruneState::isCardFaceUp(int id)
{
    CardInfo* card = findCard(id);
    return card && card->faceUp;
}

int TavriKestruneState::getCardX(int id)
{
    CardInfo* card = findCard(id);
    return card ? card->x : 0;
}

int TavriKestruneState::getCardY(int id)
{
    CardInfo* card = findCard(id);
    return card ? card->y : 0;
}

// table.count will not do here, because played cards stay in the list as records out of play.
int TavriKestruneState::countTableCardsLeft()
{
    int left = 0;
    for (int i = 0; i < table.count; ++i) {
        CardInfo* card = cardAt(table, i);
        if (card->inPlay && card->place == CardInfo::kPlaceTable)
            ++left;
    }
    return left;
}

// Relies on faceUp, so updateUncovered has to run after the table changes. It is more than a
// query: each false answer adds one to noMoveCount.
bool TavriKestruneState::hasMoves()
{
    // On sixth levels the stock does not count as a move and cards are matched against the three
    // piles; on other levels a stock card left is a move in itself.
    bool sixth = isSixthLevel();
    if (!sixth && stock.count > 0)
        return true;
    bool easy = hardMode == 0;
    bool pilesEmpty = piles[0].count == 0 && piles[1].count == 0 && piles[2].count == 0;
    for (int i = 0; i < table.count; ++i) {
        CardInfo* card = cardAt(table, i);
        if (!card->faceUp || !card->inPlay || card->place != CardInfo::kPlaceTable)
            continue;
        if (!sixth) {
            if (fitsTop(card, topOf(waste), easy))
                return true;
            continue;
        }
        // Before the first pile cards are placed any uncovered card will do.
        if (pilesEmpty)
            return true;
        for (Vector& list : piles) {
            if (fitsTop(card, topOf(list), easy))
                return true;
        }
    }
    ++noMoveCount;
    return false;
}

// An empty waste accepts nothing. The flag is only ever set to 1 here, not cleared, so the caller
// must zero it first and may pass null if it does not care.
bool TavriKestruneState::canPlayOnWaste(int id, int* aceKingFlag)
{
    CardInfo* card = findCard(id);
    if (!card || card->place != CardInfo::kPlaceTable)
        return false;
    CardInfo* top = topOf(waste);
    if (!top)
        return false;
    if (hardMode == 0)
        return ranksFit(card->rank, top->rank, true);
    if (hardMode != 1)
        return false;
    if (ranksFit(card->rank, top->rank, false))
        return true;
    // The canvas shows its hard-mode notice for an Ace-King play.
    if (isAceOrKing(card->rank) && isAceOrKing(top->rank) && aceKingFlag)
        *aceKingFlag = 1;
    return false;
}

// Tests the card against each pile top and leaves the answers in pileFits, which
// countFittingPiles, getFittingPiles and choosePile read. Call it for the card in question before
// any of them. If the card is not live on the table it returns before writing pileFits, so the
// marks of the previous card remain.
bool TavriKestruneState::canPlayOnPiles(int id, int* aceKingFlag)
{
    CardInfo* card = findCard(id);
    if (!card || card->place != CardInfo::kPlaceTable)
        return false;
    bool easy = hardMode == 0;
    bool fits = false;
    int topRanks[kPileCount] {};
    for (int p = 0; p < kPileCount; ++p) {
        pileFits[p] = 0;
        CardInfo* top = topOf(piles[p]);
        if (!top)
            continue;
        topRanks[p] = top->rank;
        if (ranksFit(card->rank, top->rank, easy)) {
            pileFits[p] = 1;
            fits = true;
        } else if (!fits && isAceOrKing(card->rank) && isAceOrKing(top->rank) && aceKingFlag) {
            *aceKingFlag = 1;
        }
    }
    // Piles whose tops share a rank are one choice: keep the lowest.
    if (countFittingPiles() >= 2) {
        // A card of rank 8 over tops 7, 3 and 7 marks piles 1 and 3; both tops are 7, so pile 3 is
        // cleared and the player is not asked to choose.
        int* f = pileFits;
        if (f[0] && f[1] && !f[2] && topRanks[0] == topRanks[1])
            f[1] = 0;
        if (f[1] && f[2] && !f[0] && topRanks[1] == topRanks[2])
            f[2] = 0;
        if (f[0] && f[2] && !f[1] && topRanks[0] == topRanks[2])
            f[2] = 0;
        if (f[0] && f[1] && f[2] && topRanks[0] == topRanks[1] && topRanks[1] == topRanks[2]) {
            f[1] = 0;
            f[2] = 0;
        }
    }
    return fits;
}

int TavriKestruneState::countFittingPiles()
{
    int fitting = 0;
    for (int fit : pileFits) {
        if (fit > 0)
            ++fitting;
    }
    return fitting;
}

void TavriKestruneState::getFittingPiles(int* first, int* second)
{
    *first = 0;
    *second = 0;
    // Reports one-based pile numbers, with 0 for none. Marks on piles 1 and 3 give first 1 and
    // second 3; a third fitting pile is not reported.
    for (int p = 0; p < kPileCount; ++p) {
        if (pileFits[p] <= 0)
            continue;
        if (*first == 0) {
            *first = p + 1;
        } else {
            *second = p + 1;
            return;
        }
    }
}

// Returns the lowest marked pile. With preferNonJoker, piles topped by a joker are passed over
// unless no other is marked: if piles 1 and 2 fit and pile 1 shows a joker, the answer is 2. When
// nothing is marked the answer is 1, so check that a pile fits beforehand.
int TavriKestruneState::choosePile(bool preferNonJoker)
{
    int lowest = 0;
    for (int p = 0; p < kPileCount; ++p) {
        if (pileFits[p] <= 0)
            continue;
        if (lowest == 0)
            lowest = p + 1;
        if (!preferNonJoker || !isJoker(topOf(piles[p])))
            return p + 1;
    }
    return lowest > 0 ? lowest : 1;
}

CardInfo* TavriKestruneState::pickPlainStockCard()
{
    if (isSixthLevel() || stock.count == 0)
        return nullptr;
    int count = stock.count;
    // The top card is never chosen while there are two or more.
    int position = random.nextInt(count - 2);
    // Random draws may repeat, so the limit of five per stock record ends the search when few or
    // no cards are plain. A null result therefore does not prove that every card has a power-up.
    for (int tries = 0; tries < kPicksPerRecord * count; ++tries) {
        CardInfo* card = cardAt(stock, position);
        if (card->powerUp == CardInfo::kNoPowerUp)
            return card;
        position = random.nextInt(count - 2);
    }
    return nullptr;
}

// Changes.

void TavriKestruneState::deal(LayoutInfo* layout, int stockCount)
{
    table.removeAllElements();
    waste.removeAllElements();
    for (Vector& list : piles)
        list.removeAllElements();
    stock.removeAllElements();
    // The deck size must be known before the first card is made, as both setFace and the wrap of
    // the values depend on it.
    updateDeckSize();

    int value = 0;
    int id = 0;
    // Values wrap at the deck size while ids keep rising. With 52 values, 30 table cards and 24
    // stock cards, the last two take values 0 and 1 again but have ids 52 and 53. The cards come
    // out in order, so shuffle has to follow for a random game.
    auto nextValue = [&] { value = value + 1 < deckSize ? value + 1 : 0; };
    // A null layout deals no table cards, and the stock then starts at id 0.
    int positions = layout ? layout->cardCount : 0;
    for (int i = 0; i < positions; ++i) {
        const int* position = layout->positions.data + i * LayoutInfo::kIntsPerCard;
        lang::ObjectRef<CardInfo> card(new CardInfo(position[LayoutInfo::kX], position[LayoutInfo::kY], cardWidth,
            cardHeight, position[LayoutInfo::kAngle], value));
        card->id = id++;
        setFace(card.get(), value, deckSize);
        // updateUncovered compares these corners, so they must be set before it runs. Stock cards
        // have no position and skip this step.
        card->computeCorners();
        card->place = CardInfo::kPlaceTable;
        table.addElement(card.get());
        nextValue();
    }
    for (int i = 0; i < stockCount; ++i) {
        lang::ObjectRef<CardInfo> card(
            new CardInfo(CardInfo::kNoPosition, CardInfo::kNoPosition, cardWidth, cardHeight, 0, value));
        card->id = id++;
        setFace(card.get(), value, deckSize);
        card->place = CardInfo::kPlaceStock;
        stock.addElement(card.get());
        nextValue();
    }
}

// Only the values trade places; each record keeps its id, position, place and power-up. Table
// cards already played are left out, so a shuffle in mid-game mixes just the cards still on the
// table and in the stock.
void TavriKestruneState::shuffle()
{
    lang::Synchronized guard(this, true);
    std::vector<CardInfo*> cards;
    for (int i = 0; i < table.count; ++i) {
        CardInfo* card = cardAt(table, i);
        if (card->inPlay && card->place == CardInfo::kPlaceTable)
            cards.push_back(card);
    }
    for (int i = 0; i < stock.count; ++i)
        cards.push_back(cardAt(stock, i));
    // Fewer than two values have nothing to trade places with.
    int collected = static_cast<int>(cards.size());
    if (collected < 2)
        return;

    std::vector<int> values;
    values.reserve(cards.size());
    for (CardInfo* card : cards)
        values.push_back(card->value);
    // Counts all table records, even those out of play: 28 on the table and 24 in the stock make
    // 2600 swaps.
    int swaps = kSwapsPerRecord * (table.count + stock.count);
    for (int k = 0; k < swaps; ++k) {
        int i = random.nextInt(collected - 1);
        int j = random.nextInt(collected - 1);
        std::swap(values[static_cast<size_t>(i)], values[static_cast<size_t>(j)]);
    }
    // Suit and rank are derived from the value, so they are rewritten together with it. deckSize
    // must still be the one used for the deal, or jokers would get an ordinary rank.
    for (size_t i = 0; i < cards.size(); ++i)
        setFace(cards[i], values[i], deckSize);
}

// Recomputes faceUp for each table card in play: 1 unless a later card in play crosses its
// outline. Call it after cards are dealt, played or returned.
void TavriKestruneState::updateUncovered()
{
    // Outlines whose bounding boxes do not meet cannot cross: the box test
    // spares the edge test for most pairs of a large table.
    struct Box {
        int left, top, right, bottom;
    };
    // One box per table record, including those out of play, so that box i always belongs to card
    // i.
    std::vector<Box> boxes(static_cast<size_t>(table.count));
    for (int i = 0; i < table.count; ++i) {
        CardInfo* card = cardAt(table, i);
        const lang::Point* corners[] = { &card->topRight, &card->bottomRight, &card->bottomLeft, &card->topLeft };
        Box box { corners[0]->x, corners[0]->y, corners[0]->x, corners[0]->y };
        for (const lang::Point* corner : corners) {
            box.left = std::min(box.left, corner->x);
            box.right = std::max(box.right, corner->x);
            box.top = std::min(box.top, corner->y);
            box.bottom = std::max(box.bottom, corner->y);
        }
        boxes[static_cast<size_t>(i)] = box;
    }
    for (int i = 0; i < table.count; ++i) {
        CardInfo* card = cardAt(table, i);
        if (!card->inPlay)
            continue;
        // Assumed uncovered until a card above proves otherwise; one is enough, so the inner loop
        // stops there.
        card->faceUp = 1;
        const Box& mine = boxes[static_cast<size_t>(i)];
        // Later records lie above earlier ones.
        for (int j = i + 1; j < table.count; ++j) {
            CardInfo* above = cardAt(table, j);
            const Box& theirs = boxes[static_cast<size_t>(j)];
            // The comparisons are strict, so boxes that merely touch, such as one ending at x 50
            // and the next starting there, still go on to the edge test.
            if (!above->inPlay || theirs.left > mine.right || theirs.right < mine.left || theirs.top > mine.bottom
                || theirs.bottom < mine.top)
                continue;
            if (LayoutManager::cornersCross(&card->topRight, &card->bottomRight, &card->bottomLeft, &card->topLeft,
                    &above->topRight, &above->bottomRight, &above->bottomLeft, &above->topLeft)) {
                card->faceUp = 0;
                break;
            }
        }
    }
}

bool TavriKestruneState::drawFromStock()
{
    CardInfo* top = topOf(stock);
    if (!top)
        return false;
    top->faceUp = 1;
    if (!isSixthLevel())
        top->place = CardInfo::kPlaceWaste;
    // Added to the waste before the stock drops it, so that a list holds the record throughout.
    waste.addElement(top);
    stock.removeElementAt(stock.count - 1);
    return true;
}

// Puts the card back on the end of the stock, which makes it the next one drawn. Face and place
// are set back to match, as findCard checks the place against the list.
bool TavriKestruneState::returnWasteToStock()
{
    CardInfo* top = topOf(waste);
    if (!top)
        return false;
    lang::ObjectRef<CardInfo> copy(top->clone());
    copy->faceUp = 0;
    copy->place = CardInfo::kPlaceStock;
    stock.addElement(copy.get());
    waste.removeElementAt(waste.count - 1);
    return true;
}

// The table record is not removed but marked gone, and a copy goes onto the target list. That
// keeps ids equal to table indexes and lets returnReservePiles restore the card later. Any other
// call, such as one for a covered id already played, is ignored.
void TavriKestruneState::moveCardToPile(int id, int list)
{
    // Only a card in play on the table can be played, onto the waste or a pile.
    CardInfo* card = findCard(id);
    if (!card || card->place != CardInfo::kPlaceTable || list < kWasteList || list > kPileCount)
        return;
    // The copy must be taken before the record is marked gone; otherwise it would inherit inPlay 0
    // and findCard would miss it.
    lang::ObjectRef<CardInfo> copy(card->clone());
    copy->faceUp = 1;
    card->place = CardInfo::kPlaceGone;
    card->inPlay = 0;

    bool sixth = isSixthLevel();
    // The canvas has awarded the waste top's power-up already; cards buried
    // under the new one lose theirs.
    if (!sixth && waste.count != 1) {
        for (int i = 0; i < waste.count; ++i)
            cardAt(waste, i)->powerUp = CardInfo::kNoPowerUp;
    }
    // Pile 2 gives kPlacePile1 + 1, the same numbering findCard expects for its lists.
    copy->place = sixth ? CardInfo::kPlacePile1 + list - 1 : CardInfo::kPlaceWaste;
    (list == kWasteList ? waste : pile(list)).addElement(copy.get());
}

void TavriKestruneState::dropStockTop()
{
    if (stock.count > 0)
        stock.removeElementAt(stock.count - 1);
}

// Lasts only until the next updateUncovered, which works out faceUp afresh.
void TavriKestruneState::revealAll()
{
    for (int i = 0; i < table.count; ++i) {
        CardInfo* card = cardAt(table, i);
        if (card->inPlay)
            card->faceUp = 1;
    }
}

// The table records of the played cards stay marked gone; to bring pile cards back to the table
// use returnReservePiles.
void TavriKestruneState::clearWasteAndPiles()
{
    waste.removeAllElements();
    for (Vector& list : piles)
        list.removeAllElements();
}

void TavriKestruneState::fillReservePiles()
{
    const int tableRecords = table.count;
    for (int number = 1; number <= kPileCount; ++number) {
        // With 30 table records, ids 27, 28 and 29 go to piles 1, 2 and 3. With only two, pile 1
        // would get id -1 and is skipped, while piles 2 and 3 get ids 0 and 1.
        int id = tableRecords - 1 - kPileCount + number;
        if (id >= 0)
            moveCardToPile(id, number);
    }
}

// Revives the original table record of each pile card and then drops the copies. A pile card whose
// id lies outside the table has no such record and is simply discarded.
void TavriKestruneState::returnReservePiles()
{
    for (Vector& list : piles) {
        for (int i = 0; i < list.count; ++i) {
            CardInfo* record = tableCardAt(cardAt(list, i)->id);
            if (!record)
                continue;
            record->place = CardInfo::kPlaceTable;
            record->inPlay = 1;
        }
        list.removeAllElements();
    }
}

// Keeps a single step of undo: the previous snapshot is released before the new one is stored.
// clone leaves undoSnapshot out, so snapshots do not chain.
bool TavriKestruneState::takeUndoSnapshot()
{
    lang::release(undoSnapshot);
    undoSnapshot = clone();
    return true;
}

void TavriKestruneState::clearUndo()
{
    lang::release(undoSnapshot);
    // The pointer has to be cleared, because the destructor and the next takeUndoSnapshot release
    // it again.
    undoSnapshot = nullptr;
}

// The constructor's reset fills in whatever is not copied here, so stage, noMoveCount and pileFits
// start afresh in the copy. A new field that undo must restore has to be added to this list.
TavriKestruneState* TavriKestruneState::clone()
{
    TavriKestruneState* copy = new TavriKestruneState(settings);
    copy->hardMode = hardMode;
    copy->bonusMeter = bonusMeter;
    copy->level = level;
    copy->cardHeight = cardHeight;
    copy->cardWidth = cardWidth;
    copy->deckSize = deckSize;
    copy->tableCardCount = tableCardCount;
    copy->stockCardCount = stockCardCount;
    copy->deckTier = deckTier;
    copy->revealCount = revealCount;
    copy->fanAwayCount = fanAwayCount;
    copy->stockRecycles = stockRecycles;
    copy->run = run;
    copy->score = score;
    cloneInto(table, copy->table);
    cloneInto(stock, copy->stock);
    // Only the lists the level plays on are copied: the three piles on sixth levels, the waste on
    // the others.
    if (isSixthLevel()) {
        for (int p = 0; p < kPileCount; ++p)
            cloneInto(piles[p], copy->piles[p]);
    } else {
        cloneInto(waste, copy->waste);
    }
    return copy;
}
