// The saved game: the record's bytes, its split into 4096-byte values, round
// trips for normal and sixth levels, the long records of the last levels, and
// the refusal of every damaged record with the state left as it was.
#include "engine/User.h"
#include "game/CardInfo.h"
#include "game/LayoutInfo.h"
#include "game/LayoutManager.h"
#include "game/TavriKestruneState.h"
#include "host/Registry.h"
#include "lang/ByteArray.h"
#include "lang/ByteArrayInputStream.h"
#include "lang/ByteArrayOutputStream.h"
#include "lang/Synchronized.h"
#include "support/GameStateFixtures.h"
#include "support/TempRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using lang::ByteArray;
using lang::ObjectRef;
using lang::String;
using testsupport::addCard;
using Bytes = std::vector<unsigned char>;

namespace {

// Checks the saved game down to single bytes by saving states, patching the stored record and
// loading it into other states. The record is spread over numbered registry values, which
// writeChunks() writes and readChunks() joins again. The states of the fixture share one user, so
// what one of them saves another can load. The offsets follow from the layout: a lead byte, 21
// numbers, the table count at 85, the table's records, and then the other lists, each behind a
// count of its own.
constexpr int kTableStart = 89; // the first table record
// A card takes 17 numbers, two flag bytes and eight corner numbers: 68 + 2 + 32 = 102 bytes.
constexpr int kRecord = TavriKestruneState::kCardRecordBytes;

int intAt(const Bytes& bytes, size_t offset)
{
    // The low byte comes first. Each byte is widened to unsigned before its shift, so a high byte
    // of 0x80 or more does not run into the sign bit of an int; FE FF FF FF gives -2.
    return static_cast<int>(static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8
        | static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

void putInt(Bytes& bytes, size_t offset, int value)
{
    // The shifts work on unsigned bits, so a negative value is written byte by byte like any
    // other; -1 becomes four bytes of FF.
    auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[offset + static_cast<size_t>(i)] = static_cast<unsigned char>(bits >> (8 * i));
}

String chunkPath(int k)
{
    // The value number follows the saved game's name and a backslash, so the first value's path
    // ends in 0.
    String path(TavriKestruneState::kSavedGameName);
    path.append("\\");
    path.append(k);
    return path;
}

// Gives each test a user and an empty state to work with. The registry is declared before the user
// and the user before the state, so each is built after what it depends on and destroyed before
// it.
class SavedGameTest : public ::testing::Test {
protected:
    SavedGameTest() { user->open("TestGame"); }

    // The new state has the fixture's user, so it finds whatever another state of the same test
    // has saved.
    ObjectRef<TavriKestruneState> newState() { return ObjectRef<TavriKestruneState>(new TavriKestruneState(user.get())); }

    // A normal level with a field of every kind set to a value of its own: a
    // table card, a gone table card, a stock card and the gone card's copy on
    // the waste.
    ObjectRef<TavriKestruneState> knownState()
    {
        ObjectRef<TavriKestruneState> state = newState();
        TavriKestruneState& s = *state;
        s.hardMode = 1;
        s.level = 5;
        s.deckTier = 1;
        s.stage = 2;
        s.stockRecycles = 3;
        s.revealCount = 4;
        s.fanAwayCount = 5;
        s.bonusMeter = 6;
        s.reservedA = 7;
        s.tableCardCount = 8;
        s.stockCardCount = 9;
        s.noMoveCount = 10;
        s.reservedB = 11;
        s.cardWidth = 64;
        s.cardHeight = 88;
        s.score = 123456;
        s.deckSize = 52;
        s.run = 17;
        s.backDesign = 4;
        // Value 30 goes with suit 2 and rank 5. The loader compares the three and refuses a card
        // where they disagree.
        CardInfo* card = addCard(s.table, 0, 30, CardInfo::kPlaceTable);
        card->x = -2;
        card->y = 300;
        card->initialX = 301;
        card->initialY = 302;
        card->slot = 303;
        card->reserved = 304;
        card->width = 64;
        card->height = 88;
        card->angle = -15;
        card->powerUp = 2;
        card->dealtPowerUp = 3;
        card->dealtAngle = -16;
        card->faceUp = 7; // any non-zero face-up flag is written as 1
        card->topLeft = corner(1, 2);
        card->topRight = corner(3, 4);
        card->bottomLeft = corner(5, 6);
        card->bottomRight = corner(-7, 8);
        // This card and its copy on the waste share id 1. The loader accepts such a pair, but
        // refuses one id on two cards still in use or on two gone ones.
        addCard(s.table, 1, 1, CardInfo::kPlaceGone, false)->inPlay = 0;
        addCard(s.stock, 2, 2, CardInfo::kPlaceStock, false);
        addCard(s.waste, 1, 1, CardInfo::kPlaceWaste);
        return state;
    }

    static lang::Point corner(int x, int y)
    {
        lang::Point point;
        point.x = x;
        point.y = y;
        return point;
    }

    // The record's bytes as stored, every value joined.
    Bytes stored()
    {
        // Any state on the same user can read the record, whichever one saved it. The bytes are
        // copied out because the joined array ends with this function.
        ByteArray joined;
        EXPECT_TRUE(state->readChunks(TavriKestruneState::kSavedGameName, joined));
        return Bytes(joined.data, joined.data + joined.length);
    }

    // The length of each stored value, 0, 1, 2, ... up to the first missing.
    std::vector<int> chunkLengths()
    {
        std::vector<int> lengths;
        ByteArray chunk;
        // Counting stops at the first gap, so a value left behind after a missing one would not
        // show up here.
        for (int k = 0; user->getBinary(chunkPath(k), chunk); ++k)
            lengths.push_back(chunk.length);
        return lengths;
    }

    void store(const Bytes& record)
    {
        ByteArray data;
        data.setLength(static_cast<int>(record.size()));
        // An empty vector may hand out a null pointer, which memcpy must not be given even for
        // zero bytes.
        if (!record.empty())
            std::memcpy(data.data, record.data(), record.size());
        state->writeChunks(TavriKestruneState::kSavedGameName, data);
    }

    testsupport::TempRegistry temp;
    ObjectRef<User> user { new User() };
    ObjectRef<TavriKestruneState> state { new TavriKestruneState(user.get()) };
};

TEST_F(SavedGameTest, RecordBytes)
{
    ObjectRef<TavriKestruneState> known = knownState();
    EXPECT_TRUE(known->saveGame());
    Bytes record = stored();
    // Two table cards, one stock card and one waste card make four records. The other 97 bytes are
    // the lead byte, 21 numbers and three list counts: 1 + 84 + 12.
    ASSERT_EQ(record.size(), 97u + 102u * 4);
    EXPECT_EQ(record[0], 59);

    struct Field {
        size_t offset;
        int value;
        const char* name;
    };
    // noMoveCount and reservedB are written twice, at 45 and 49 and again at 73 and 77. The stock
    // count comes after two table records, at 89 + 204 = 293, and the waste count one count and
    // one record later, at 93 + 306 = 399.
    const Field header[] = {
        { 1, 1, "hardMode" }, { 5, 5, "level" }, { 9, 1, "deckTier" }, { 13, 2, "stage" },
        { 17, 3, "stockRecycles" }, { 21, 4, "revealCount" }, { 25, 5, "fanAwayCount" }, { 29, 6, "bonusMeter" },
        { 33, 7, "reservedA" }, { 37, 8, "tableCardCount" }, { 41, 9, "stockCardCount" }, { 45, 10, "noMoveCount" },
        { 49, 11, "reservedB" }, { 53, 64, "cardWidth" }, { 57, 88, "cardHeight" }, { 61, 123456, "score" },
        { 65, 52, "deckSize" }, { 69, 17, "run" }, { 73, 10, "noMoveCount again" }, { 77, 11, "reservedB again" },
        { 81, 4, "backDesign" }, { 85, 2, "table count" }, { 89 + 2 * 102, 1, "stock count" },
        { 93 + 3 * 102, 1, "waste count" },
    };
    for (const Field& f : header)
        EXPECT_EQ(intAt(record, f.offset), f.value) << f.name;

    // Offsets count from the start of the card's record. The two flags are single bytes at 68 and
    // 69, so the corners begin at 70 and not at a multiple of four.
    const Field card[] = {
        { 0, -2, "x" }, { 4, 300, "y" }, { 8, 301, "initialX" }, { 12, 302, "initialY" }, { 16, 303, "slot" },
        { 20, 304, "reserved" }, { 24, 64, "width" }, { 28, 88, "height" }, { 32, -15, "angle" }, { 36, 0, "id" },
        { 40, 2, "suit" }, { 44, 5, "rank" }, { 48, 30, "value" }, { 52, 2, "powerUp" }, { 56, 3, "dealtPowerUp" },
        { 60, -16, "dealtAngle" }, { 64, 10, "place" }, { 70, 1, "topLeft x" }, { 74, 2, "topLeft y" },
        { 78, 3, "topRight x" }, { 82, 4, "topRight y" }, { 86, 5, "bottomLeft x" }, { 90, 6, "bottomLeft y" },
        { 94, -7, "bottomRight x" }, { 98, 8, "bottomRight y" },
    };
    for (const Field& f : card)
        EXPECT_EQ(intAt(record, kTableStart + f.offset), f.value) << f.name;
    EXPECT_EQ(record[kTableStart + 68], 1) << "faceUp";
    EXPECT_EQ(record[kTableStart + 69], 1) << "inPlay";
    // The gone record follows with its flags; the stock's card, then the waste's.
    EXPECT_EQ(intAt(record, kTableStart + kRecord + 64), -1);
    EXPECT_EQ(record[kTableStart + kRecord + 68], 0);
    EXPECT_EQ(record[kTableStart + kRecord + 69], 0);
    // The stock's record starts right behind its count, at 297, and the waste's at 403. Within a
    // record the id is at 36 and the place at 64.
    EXPECT_EQ(intAt(record, 93 + 2 * 102 + 36), 2);
    EXPECT_EQ(intAt(record, 97 + 3 * 102 + 36), 1);
    EXPECT_EQ(intAt(record, 97 + 3 * 102 + 64), 12);
}

TEST_F(SavedGameTest, SixthLevelRecordCarriesThePilesOnly)
{
    TavriKestruneState& s = *state;
    s.level = 12;
    s.deckSize = 52;
    addCard(s.table, 0, 0, CardInfo::kPlaceGone)->inPlay = 0;
    addCard(s.table, 1, 1, CardInfo::kPlaceTable);
    addCard(s.table, 2, 2, CardInfo::kPlaceTable);
    addCard(s.piles[0], 0, 0, 13);
    addCard(s.piles[2], 3, 3, 15);
    addCard(s.piles[2], 4, 4, 15);
    addCard(s.stock, 5, 5, CardInfo::kPlaceStock); // not part of a sixth level's record
    s.saveGame();
    Bytes record = stored();
    // A sixth level writes four counts, for the table and three piles, so the fixed part is 1 + 84
    // + 16 = 101 bytes. The six records are three table cards and three pile cards.
    ASSERT_EQ(record.size(), 101u + 102u * 6);
    EXPECT_EQ(intAt(record, 85), 3);
    EXPECT_EQ(intAt(record, 89 + 3 * 102), 1);
    // An empty pile still writes its count, which pushes the count of the next pile on by 4 bytes.
    EXPECT_EQ(intAt(record, 93 + 4 * 102), 0);
    EXPECT_EQ(intAt(record, 97 + 4 * 102), 2);

    ObjectRef<TavriKestruneState> loaded = newState();
    ASSERT_TRUE(loaded->loadGame());
    EXPECT_EQ(loaded->stock.count, 0);
    EXPECT_EQ(loaded->waste.count, 0);
    EXPECT_EQ(loaded->piles[0].count, 1);
    EXPECT_EQ(loaded->piles[1].count, 0);
    EXPECT_EQ(loaded->piles[2].count, 2);
}

// The record fills 4096-byte values; values 0 to 5 are always written, more
// only for a record that needs them.
TEST_F(SavedGameTest, ChunkSplit)
{
    struct Case {
        int table;
        int stock;
        int waste;
        std::vector<int> lengths;
    };
    // A record has 97 bytes and 102 more for each card: 53 cards give 5503 = 4096 + 1407, and 241
    // cards give 24679 = 6 * 4096 + 103. The order of the cases matters, since the last one needs
    // the seventh value that the case before it leaves in the store.
    const Case cases[] = {
        { 0, 0, 0, { 97, 0, 0, 0, 0, 0 } },
        { 28, 20, 5, { 4096, 1407, 0, 0, 0, 0 } },
        { 40, 0, 0, { 4096, 81, 0, 0, 0, 0 } },
        { 100, 62, 63, { 4096, 4096, 4096, 4096, 4096, 2567 } },  // 23047 bytes: 225 records
        { 100, 62, 79, { 4096, 4096, 4096, 4096, 4096, 4096, 103 } }, // past six values
        { 0, 0, 0, { 97, 0, 0, 0, 0, 0 } },                       // and back: the extra value goes
    };
    for (const Case& c : cases) {
        state.reset(new TavriKestruneState(user.get()));
        state->level = 73;
        state->deckSize = 54;
        state->deckTier = 3;
        // Three decks of 54 allow ids 0 to 161. The stock starts at 100 to stay clear of the
        // table's ids, while the waste may use them again because those table cards are gone.
        for (int i = 0; i < c.table; ++i)
            addCard(state->table, i, i % 54, CardInfo::kPlaceGone)->inPlay = 0;
        for (int i = 0; i < c.stock; ++i)
            addCard(state->stock, 100 + i, (100 + i) % 54, CardInfo::kPlaceStock);
        for (int i = 0; i < c.waste; ++i)
            addCard(state->waste, i, i % 54, CardInfo::kPlaceWaste);
        state->saveGame();
        EXPECT_EQ(chunkLengths(), c.lengths) << c.table + c.stock + c.waste << " records";
        ObjectRef<TavriKestruneState> loaded = newState();
        ASSERT_TRUE(loaded->loadGame()) << c.table + c.stock + c.waste << " records";
        EXPECT_EQ(testsupport::describe(*loaded), testsupport::describe(*state));
    }
}

// Games dealt from the shipped layouts and played a while come back whole;
// the last level's record outgrows six values.
TEST_F(SavedGameTest, RoundTripsOfDealtGames)
{
    LayoutManager manager;
    manager.setup(String(TK_SOURCE_DIR "/data"), 64, 88);
    ASSERT_EQ(manager.count, 78);
    struct Case {
        int level;
        int plays;
        int values;
    };
    // Eight values mean more than 7 * 4096 = 28672 bytes, which takes at least 281 cards. A played
    // card counts twice, as its gone record stays in the table and a copy joins the list it went
    // to.
    const Case cases[] = { { 3, 5, 6 }, { 6, 20, 6 }, { 36, 50, 6 }, { 73, 40, 6 }, { 78, 150, 8 } };
    for (const Case& c : cases) {
        // Layouts are numbered from 0 and levels from 1.
        ObjectRef<LayoutInfo> layout(manager.loadLayout(c.level - 1));
        ASSERT_TRUE(layout);
        state.reset(new TavriKestruneState(user.get()));
        TavriKestruneState& s = *state;
        // A seed fixed by the level deals the same cards on each run, so a failure can be
        // repeated.
        s.random.setSeed(c.level);
        s.level = c.level;
        s.hardMode = c.level % 2;
        s.deckTier = c.level <= 30 ? 1 : (c.level <= 72 ? 2 : 3);
        s.stage = (c.level - 1) / 6 + 1;
        s.backDesign = 3;
        s.score = 4321;
        s.noMoveCount = 2;
        s.setCardSize(64, 88);
        s.updateDeckSize();
        // The stock receives what the layout leaves of all the decks. A sixth level is dealt
        // without one.
        int stockCount = s.isSixthLevel() ? 0 : s.deckSize * s.deckTier - layout->cardCount;
        s.deal(layout.get(), stockCount);
        s.shuffle();
        s.updateUncovered();
        // Play table cards in order (rules aside: only the lists matter here).
        int played = 0;
        // The position in the table is passed as the card's id. On a sixth level the plays are
        // spread over lists 1 to 3, so card 5 goes to 1 + 5 % 3 = 3. The loop also ends when the
        // table runs out before the plays do.
        for (int i = s.table.count - 1; i >= 0 && played < c.plays; --i, ++played)
            s.moveCardToPile(i, s.isSixthLevel() ? 1 + i % 3 : 0);
        if (!s.isSixthLevel()) {
            s.drawFromStock();
            s.drawFromStock();
        }
        s.updateUncovered();
        s.saveGame();
        EXPECT_EQ(static_cast<int>(chunkLengths().size()), c.values) << c.level;
        ObjectRef<TavriKestruneState> loaded = newState();
        ASSERT_TRUE(loaded->loadGame()) << c.level;
        EXPECT_EQ(testsupport::describe(*loaded), testsupport::describe(s)) << c.level;
        // The loaded state plays on: it knows its own cards.
        EXPECT_EQ(loaded->countTableCardsLeft(), s.countTableCardsLeft());
        EXPECT_EQ(loaded->hasMoves(), s.hasMoves());
    }
}

TEST_F(SavedGameTest, TheLoaderKeepsTheSecondCopies)
{
    knownState()->saveGame();
    Bytes record = stored();
    // A save writes both copies alike, so only a patched record can tell which pair the loader
    // keeps: 1 and 2 stand in the first, 30 and 40 in the second.
    putInt(record, 45, 1);
    putInt(record, 49, 2);
    putInt(record, 73, 30);
    putInt(record, 77, 40);
    store(record);
    ASSERT_TRUE(state->loadGame());
    EXPECT_EQ(state->noMoveCount, 30);
    EXPECT_EQ(state->reservedB, 40);
}

// A load appends to the lists and leaves what the record does not carry.
TEST_F(SavedGameTest, LoadLeavesWhatTheRecordDoesNotCarry)
{
    knownState()->saveGame();
    LayoutManager manager;
    state->layoutManager = &manager;
    // The manager, this entry and the snapshot are set before the load, so a loader that reset
    // them would be noticed.
    state->pileFits[1] = 1;
    state->takeUndoSnapshot();
    TavriKestruneState* snapshot = state->undoSnapshot;
    ASSERT_TRUE(state->loadGame());
    EXPECT_EQ(state->undoSnapshot, snapshot);
    EXPECT_EQ(state->layoutManager, &manager);
    EXPECT_EQ(state->pileFits[1], 1);
    ObjectRef<TavriKestruneState> known = knownState();
    // The known state holds a face-up flag of 7, which comes back from the record as 1, so the
    // expected card is changed to match.
    known->tableCardAt(0)->faceUp = 1;
    EXPECT_EQ(testsupport::describe(*state), testsupport::describe(*known));
    // A saved game stays after its load.
    ObjectRef<TavriKestruneState> again = newState();
    EXPECT_TRUE(again->loadGame());
}

// Every damaged record is refused and the state stays as it was.
TEST_F(SavedGameTest, DamagedRecordsAreRefused)
{
    knownState()->saveGame();
    const Bytes good = stored();
    // The good record holds two table cards, one stock card and one waste card. This puts the
    // stock's record at 297 and the waste's at 403, each 4 bytes behind its count.
    const size_t stockRecord = 93 + 2 * 102;
    const size_t wasteRecord = 97 + 3 * 102;
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    };
    // The good record has one deck of 52, so 51 is the highest id and the highest value it may
    // hold and 52 is the first to be refused. A table count of 3 would put the third card at 293,
    // on top of the stock count. Level 6 calls for three piles where the record has a stock and a
    // waste.
    const Case cases[] = {
        { "empty", [](Bytes& b) { b.clear(); } },
        { "lead byte", [](Bytes& b) { b[0] = 58; } },
        { "cut in the header", [](Bytes& b) { b.resize(50); } },
        { "cut before the table count", [](Bytes& b) { b.resize(85); } },
        { "cut in a card", [&](Bytes& b) { b.resize(good.size() - 10); } },
        { "cut before the waste count", [&](Bytes& b) { b.resize(wasteRecord - 4); } },
        { "a byte past the end", [](Bytes& b) { b.push_back(0); } },
        { "table count too big", [](Bytes& b) { putInt(b, 85, 3); } },
        { "table count huge", [](Bytes& b) { putInt(b, 85, 0x7fffffff); } },
        { "table count negative", [](Bytes& b) { putInt(b, 85, -1); } },
        { "waste count too big", [&](Bytes& b) { putInt(b, wasteRecord - 4, 2); } },
        { "level 0", [](Bytes& b) { putInt(b, 5, 0); } },
        { "level 79", [](Bytes& b) { putInt(b, 5, 79); } },
        { "level negative", [](Bytes& b) { putInt(b, 5, -6); } },
        { "a sixth level's lists", [](Bytes& b) { putInt(b, 5, 6); } },
        { "hard mode 2", [](Bytes& b) { putInt(b, 1, 2); } },
        { "hard mode -1", [](Bytes& b) { putInt(b, 1, -1); } },
        { "deck size 53", [](Bytes& b) { putInt(b, 65, 53); } },
        { "deck size huge", [](Bytes& b) { putInt(b, 65, 1 << 30); } },
        { "deck tier 0", [](Bytes& b) { putInt(b, 9, 0); } },
        { "deck tier 4", [](Bytes& b) { putInt(b, 9, 4); } },
        { "id repeated", [&](Bytes& b) { putInt(b, stockRecord + 36, 0); } },
        { "id past the deck", [&](Bytes& b) { putInt(b, stockRecord + 36, 52); } },
        { "id negative", [](Bytes& b) { putInt(b, kTableStart + 36, -1); } },
        { "gone id repeated", [](Bytes& b) { putInt(b, kTableStart + 36, 1); putInt(b, kTableStart + 64, -1); } },
        { "value 54", [](Bytes& b) { putInt(b, kTableStart + 48, 54); } },
        { "value past the deck", [](Bytes& b) { putInt(b, kTableStart + 48, 52); } },
        { "value negative", [](Bytes& b) { putInt(b, kTableStart + 48, -1); } },
        { "rank not the value's", [](Bytes& b) { putInt(b, kTableStart + 44, 6); } },
        { "suit not the value's", [](Bytes& b) { putInt(b, kTableStart + 40, 1); } },
        { "table card placed in the stock", [](Bytes& b) { putInt(b, kTableStart + 64, 11); } },
        { "stock card placed on the waste", [&](Bytes& b) { putInt(b, stockRecord + 64, 12); } },
        { "gone card in the stock", [&](Bytes& b) { putInt(b, stockRecord + 64, -1); } },
        { "waste card placed on a pile", [&](Bytes& b) { putInt(b, wasteRecord + 64, 13); } },
        { "too long", [](Bytes& b) { b.resize(TavriKestruneState::kMaxRecordBytes + 1); } },
    };
    for (const Case& c : cases) {
        state.reset(new TavriKestruneState(user.get()));
        // The state starts with contents unlike the saved ones, so a loader that changed anything
        // before it refused would alter the description.
        state->level = 9;
        state->score = 55;
        addCard(state->table, 0, 4, CardInfo::kPlaceTable);
        const std::string before = testsupport::describe(*state);
        Bytes record = good;
        c.damage(record);
        store(record);
        EXPECT_FALSE(state->loadGame()) << c.name;
        EXPECT_EQ(testsupport::describe(*state), before) << c.name;
        // The same bytes are refused when handed over directly, without the stored values in
        // between.
        EXPECT_FALSE(state->loadRecord(record.data(), static_cast<int>(record.size()))) << c.name;
    }
    // The undamaged record loads.
    store(good);
    // This shows that the refusals above come from the damage and not from the way store() writes
    // a record.
    EXPECT_TRUE(state->loadGame());
}

TEST_F(SavedGameTest, MissingValuesAreRefused)
{
    struct Case {
        const char* name;
        int missing;
    };
    for (Case c : { Case { "value 0", 0 }, Case { "value 3", 3 }, Case { "value 5", 5 } }) {
        // Saving in each round puts back the value that the round before removed. The record's 505
        // bytes all fit into value 0, so values 3 and 5 are empty, and yet the load fails when
        // either is missing.
        knownState()->saveGame();
        user->remove(chunkPath(c.missing));
        ObjectRef<TavriKestruneState> loaded = newState();
        EXPECT_FALSE(loaded->loadGame()) << c.name;
        EXPECT_EQ(loaded->table.count, 0) << c.name;
        ByteArray out;
        EXPECT_FALSE(loaded->readChunks(TavriKestruneState::kSavedGameName, out)) << c.name;
    }
    // Nothing saved yet, or the empty record that clearing the statistics writes.
    host::Registry::current().deleteKey("Software\\Quillmoor\\TestGame\\TavriKestrune");
    EXPECT_FALSE(state->loadGame());
    ByteArray empty;
    state->writeChunks(TavriKestruneState::kSavedGameName, empty);
    // A record of no bytes still writes six values, so the store is complete and the load has to
    // refuse the empty record itself.
    EXPECT_EQ(chunkLengths(), (std::vector<int> { 0, 0, 0, 0, 0, 0 }));
    EXPECT_FALSE(state->loadGame());
}

// A store written value by value as six chunks (an older save) reads the
// same; values past five join on while they exist.
TEST_F(SavedGameTest, ReadChunksJoinsTheValues)
{
    // Values 1, 3 and 4 are empty: they add nothing but do not end the reading. The values need
    // not be 4096 bytes long to be joined.
    const std::vector<std::string> parts = { "ab", "", "cde", "", "", "f", "gh" };
    for (size_t k = 0; k < parts.size(); ++k) {
        ByteArray chunk;
        chunk.setLength(static_cast<int>(parts[k].size()));
        std::memcpy(chunk.data, parts[k].data(), parts[k].size());
        user->setBinary(chunkPath(static_cast<int>(k)), chunk);
    }
    ByteArray out;
    ASSERT_TRUE(state->readChunks(TavriKestruneState::kSavedGameName, out));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data), static_cast<size_t>(out.length)), "abcdefgh");
}

TEST(SavedGameCards, WriteAndReadOneRecord)
{
    ObjectRef<CardInfo> card(new CardInfo(12, -34, 64, 88, 45, 51));
    // An id of 77 passes here although a single deck of 52 could not hold it. Reading one card
    // does not involve the deck; ids are checked against it when a whole record is loaded.
    card->id = 77;
    card->rank = 13;
    card->suit = 3;
    card->place = 14;
    card->faceUp = 1;
    card->inPlay = 9; // the in-play byte goes through unchanged
    card->powerUp = 3;
    card->computeCorners();
    ObjectRef<lang::ByteArrayOutputStream> out(new lang::ByteArrayOutputStream(0));
    TavriKestruneState::writeCard(*out, card.get());
    ASSERT_EQ(out->count, TavriKestruneState::kCardRecordBytes);

    ObjectRef<lang::ByteArrayInputStream> in(new lang::ByteArrayInputStream(out->buffer.data, out->count));
    ObjectRef<CardInfo> read(TavriKestruneState::readCard(*in));
    ASSERT_TRUE(read);
    // The caller has the only reference to the card that readCard() returns and must be the one to
    // release it.
    EXPECT_EQ(read->referenceCount(), 1);
    EXPECT_EQ(testsupport::describe(*read), testsupport::describe(*card));

    // Fewer bytes than a record: no record is made from them.
    ObjectRef<lang::ByteArrayInputStream> shortIn(new lang::ByteArrayInputStream(out->buffer.data, out->count - 1));
    // With 101 of the 102 bytes the last corner number is incomplete, and the result is null
    // instead of a partly filled card.
    EXPECT_EQ(TavriKestruneState::readCard(*shortIn), nullptr);
}

// Without a settings store nothing is stored and nothing loads.
TEST(SavedGameCards, NoSettingsStore)
{
    ObjectRef<TavriKestruneState> state(new TavriKestruneState(nullptr));
    state->level = 2;
    // Saving reports success even without a user to store through, so a true result does not prove
    // that a record exists.
    EXPECT_TRUE(state->saveGame());
    EXPECT_FALSE(state->loadGame());
}

} // namespace
