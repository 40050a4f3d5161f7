// The settings store: typed reads and their defaults, value paths, chunked
// blocks, removal, subkey listing, score tables and the credit counter.
#include "engine/User.h"
#include "host/Registry.h"
#include "lang/ByteArray.h"
#include "lang/StringArray.h"
#include "lang/Synchronized.h"
#include "support/TempRegistry.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string_view>

using host::Registry;
using lang::ByteArray;
using lang::ObjectRef;
using lang::String;

namespace {

// The key that User::open("TestGame") has to arrive at. The helpers below reach it through the
// registry directly, so they check what is stored without relying on User.
const std::string kStoreKey = "Software\\Quillmoor\\TestGame";

class UserTest : public ::testing::Test {
protected:
    UserTest() { user->open("TestGame"); }

    // Writes a value of any type straight into the store's key (or a subkey).
    static void store(const std::string& name, int type, std::string_view data, const std::string& subKey = "")
    {
        std::string key = subKey.empty() ? kStoreKey : kStoreKey + "\\" + subKey;
        // The key or subkey may not exist yet, so it is made before the value is set. A failed
        // assertion here ends only this helper, not the calling test.
        Registry::current().createKey(key);
        ASSERT_TRUE(Registry::current().setValue(key, name, type, data.data(), data.size()));
    }

    // Empty when the value does not exist. Tests that go on to read its type or data with an arrow
    // count on the value being there.
    static std::optional<host::RegistryValue> stored(const std::string& name, const std::string& subKey = "")
    {
        return Registry::current().getValue(subKey.empty() ? kStoreKey : kStoreKey + "\\" + subKey, name);
    }

    // The pattern i * 7 repeats every 256 bytes and would make all chunks of 4096 alike, so i /
    // 4096 shifts it by one per chunk. Byte 0 is 0 and byte 4096 is 1, which makes swapped or
    // repeated chunks show up.
    static ObjectRef<ByteArray> block(int length)
    {
        ObjectRef<ByteArray> bytes(new ByteArray());
        bytes->setLength(length);
        for (int i = 0; i < length; ++i)
            bytes->data[i] = static_cast<unsigned char>(i * 7 + i / 4096);
        return bytes;
    }

    // Copies by length and not up to a zero, so blocks with zero bytes inside are compared whole.
    static std::string text(const ByteArray& bytes)
    {
        return std::string(reinterpret_cast<const char*>(bytes.data), static_cast<size_t>(bytes.length));
    }

    // Declared before user and so destroyed after it: a User writes its credits when it goes, and
    // the registry has to be there until then.
    testsupport::TempRegistry temp;
    ObjectRef<User> user { new User() };
};

} // namespace

// A text counts up to the first character that does not fit, so "  -12x" gives -12 and "abc" gives
// 0, not the default. Numbers out of range stop at INT_MAX or INT_MIN. The default comes back for
// a missing or binary value, an integer of fewer than 4 bytes and a text of 20 characters, while
// 19 are still read.
TEST_F(UserTest, GetIntReadsNumbersTextsAndDefaults)
{
    struct Case {
        const char* label;
        int type;
        // The lengths are spelled out so that the zeros inside the data are stored too. Integers
        // have their lowest byte first: D6 FF FF FF is 0xFFFFFFD6, which is -42.
        std::string_view data;
        int expected; // with default 7
    } cases[] = {
        { "integer", Registry::kInteger, std::string_view("\xD6\xFF\xFF\xFF", 4), -42 },
        { "text 42", Registry::kString, std::string_view("42\0", 3), 42 },
        { "text abc", Registry::kString, std::string_view("abc\0", 4), 0 },
        { "signs and spaces", Registry::kString, std::string_view("  -12x\0", 7), -12 },
        { "plus", Registry::kString, std::string_view("+9\0", 3), 9 },
        { "empty text", Registry::kString, std::string_view("\0", 1), 0 },
        { "no terminator", Registry::kString, "15", 15 },
        { "past int max", Registry::kString, std::string_view("99999999999\0", 12), INT_MAX },
        { "past int min", Registry::kString, std::string_view("-99999999999\0", 13), INT_MIN },
        { "19 nines", Registry::kString, std::string_view("9999999999999999999\0", 20), INT_MAX },
        { "20 characters", Registry::kString, std::string_view("12345678901234567890\0", 21), 7 },
        { "binary", Registry::kBinary, std::string_view("\1\0\0\0", 4), 7 },
        { "short integer", Registry::kInteger, std::string_view("\1\0", 2), 7 },
    };
    for (const Case& c : cases) {
        store(c.label, c.type, c.data);
        EXPECT_EQ(user->getInt(c.label, 7), c.expected) << c.label;
    }
    EXPECT_EQ(user->getInt("missing", 7), 7);

    user->setInt("Written", -5);
    EXPECT_EQ(stored("written")->type, Registry::kInteger);
    // Value names match whatever their case: "Written" was stored, and both "written" and
    // "WRITTEN" find it.
    EXPECT_EQ(user->getInt("WRITTEN", 0), -5);
}

// The type plays no part here: an integer whose four bytes spell ABC and a zero reads as "ABC".
// Only the size decides, with 1023 bytes still read and 1024 giving the default.
TEST_F(UserTest, GetStringReadsUpToTheFirstZeroOfShortValues)
{
    struct Case {
        const char* label;
        int type;
        std::string data;
        // Null means that the whole data is expected back, which spares writing out the 1023
        // characters.
        const char* expected; // with default "dflt"
    } cases[] = {
        { "text", Registry::kString, std::string("hello\0", 6), "hello" },
        { "binary with zero", Registry::kBinary, std::string("ab\0cd", 5), "ab" },
        { "binary without zero", Registry::kBinary, "xyz", "xyz" },
        { "integer", Registry::kInteger, std::string("ABC\0", 4), "ABC" },
        { "1023 bytes", Registry::kBinary, std::string(1023, 'q'), nullptr },
        { "1024 bytes", Registry::kBinary, std::string(1024, 'q'), "dflt" },
    };
    for (const Case& c : cases) {
        store(c.label, c.type, c.data);
        std::string expected = c.expected ? c.expected : c.data;
        EXPECT_EQ(user->getString(c.label, "dflt").c_str(), expected) << c.label;
    }
    EXPECT_STREQ(user->getString("missing", "dflt").c_str(), "dflt");

    user->setString("empty", "");
    EXPECT_EQ(stored("empty")->type, Registry::kString);
    // The closing zero is stored with the text, so an empty string is a value of one byte and not
    // a missing one.
    EXPECT_EQ(stored("empty")->data, std::vector<unsigned char> { 0 });
    user->setString("name", "Tavri \xE9");
    EXPECT_STREQ(user->getString("NAME", "").c_str(), "Tavri \xE9");
}

TEST_F(UserTest, ValuePathsOpenOrCreateTheirSubkey)
{
    EXPECT_STREQ(user->getString("a\\b\\c", "dflt").c_str(), "dflt");
    // Even a read that finds nothing creates the keys on its path. The last part names a value, so
    // no key c may appear below them.
    EXPECT_TRUE(Registry::current().keyExists(kStoreKey + "\\a\\b"));
    EXPECT_TRUE(Registry::current().listSubKeys(kStoreKey + "\\a\\b").empty());
    EXPECT_FALSE(stored("c", "a\\b"));

    user->setInt("a\\b\\v", 3);
    EXPECT_TRUE(stored("v", "a\\b"));
    // Case is ignored along the whole path, in the subkeys as well as in the value name.
    EXPECT_EQ(user->getInt("A\\B\\V", 0), 3);

    // A path that starts with its only backslash names a value of the store's key.
    user->setInt("\\top", 4);
    EXPECT_TRUE(stored("top"));
    EXPECT_EQ(user->getInt("top", 0), 4);
}

TEST_F(UserTest, BinaryValuesKeepTheirBytesAndAnEmptyOneExists)
{
    ObjectRef<ByteArray> written = block(300);
    user->setBinary("bytes", *written);
    ByteArray read;
    ASSERT_TRUE(user->getBinary("bytes", read));
    EXPECT_EQ(text(read), text(*written));

    ByteArray empty;
    user->setBinary("empty", empty);
    ASSERT_TRUE(user->getBinary("empty", read));
    // The read succeeds and shrinks the array from 300 bytes to 0, so an empty value can be told
    // from a missing one by the result alone.
    EXPECT_EQ(read.length, 0);

    // Gives the array a length that a failed read would disturb if it touched its output.
    read.setLength(2);
    EXPECT_FALSE(user->getBinary("missing", read));
    EXPECT_EQ(read.length, 2);
}

TEST_F(UserTest, ChunkedBlocksSplitIntoValuesOf4096Bytes)
{
    struct Case {
        int length;
        // Full chunks of 4096 and then the rest: 10000 is 4096 + 4096 + 1808. An exact multiple
        // has no empty chunk after it.
        std::vector<int> chunkSizes;
    } cases[] = {
        { 10000, { 4096, 4096, 1808 } },
        { 4096, { 4096 } },
        { 4097, { 4096, 1 } },
        { 1, { 1 } },
        { 6 * 4096, { 4096, 4096, 4096, 4096, 4096, 4096 } },
    };
    for (const Case& c : cases) {
        std::string name = "block" + std::to_string(c.length);
        ObjectRef<ByteArray> written = block(c.length);
        user->setBlob(name.c_str(), *written);
        int k = 0;
        for (int size : c.chunkSizes) {
            // The chunks are binary values named "0", "1" and so on, in a subkey that carries the
            // block's name.
            std::optional<host::RegistryValue> chunk = stored(std::to_string(k++), name);
            ASSERT_TRUE(chunk) << name;
            EXPECT_EQ(chunk->type, Registry::kBinary);
            EXPECT_EQ(static_cast<int>(chunk->data.size()), size) << name;
        }
        // After the loop k is the number of expected chunks, so this looks for one too many, such
        // as a chunk "1" for a block of 4096 bytes.
        EXPECT_FALSE(stored(std::to_string(k), name)) << name;
        ByteArray read;
        ASSERT_TRUE(user->getBlob(name.c_str(), read)) << name;
        EXPECT_EQ(text(read), text(*written)) << name;
    }
}

TEST_F(UserTest, AShorterBlockDropsTheOldChunksPastItsEnd)
{
    // 10000 bytes fill chunks 0, 1 and 2, while the 5000 that follow need only 0 and 1. If chunk 2
    // stayed behind, old bytes could be read as the tail of the new block.
    user->setBlob("save", *block(10000));
    ObjectRef<ByteArray> shorter = block(5000);
    (*shorter).data[0] = 99;
    user->setBlob("save", *shorter);
    EXPECT_FALSE(stored("2", "save"));
    ByteArray read;
    ASSERT_TRUE(user->getBlob("save", read));
    EXPECT_EQ(text(read), text(*shorter));

    // An empty block has no chunk at all, so it reads as missing and out stays.
    ByteArray empty;
    user->setBlob("save", empty);
    EXPECT_FALSE(stored("0", "save"));
    EXPECT_FALSE(user->getBlob("save", read));
    EXPECT_EQ(text(read), text(*shorter));
    EXPECT_FALSE(user->getBlob("never", read));
}

TEST_F(UserTest, RemoveDeletesAValueElseAChildlessSubkey)
{
    user->setInt("v", 1);
    user->setInt("keyOnly\\x", 1);
    user->setInt("parent\\child\\x", 1);
    user->setInt("both", 1);
    user->setInt("both\\x", 1);

    user->remove("V");
    EXPECT_FALSE(stored("v"));
    // No value has this name, so the subkey is deleted, along with the value x inside it.
    user->remove("keyonly");
    EXPECT_FALSE(Registry::current().keyExists(kStoreKey + "\\keyOnly"));
    // The subkey has a child, so it is left alone together with everything below it.
    user->remove("parent");
    EXPECT_TRUE(Registry::current().keyExists(kStoreKey + "\\parent\\child"));
    // A value of the name goes first; the subkey of the same name stays.
    user->remove("both");
    EXPECT_FALSE(stored("both"));
    EXPECT_TRUE(stored("x", "both"));
    user->remove("parent\\child\\x");
    EXPECT_FALSE(stored("x", "parent\\child"));
    user->remove("");
    EXPECT_TRUE(Registry::current().keyExists(kStoreKey));
}

TEST_F(UserTest, ListSubKeysNamesEverySubkeyOfTheStore)
{
    user->setInt("b\\v", 1);
    user->setInt("Alpha\\v", 1);
    user->setInt("c\\d\\v", 1);
    lang::StringArray names;
    user->listSubKeys(names);
    std::vector<std::string> found;
    for (int i = 0; i < names.length; ++i) {
        found.push_back(static_cast<String*>(names.items[i])->c_str());
        // The list hands over a reference with each name, so the caller has to release them one by
        // one.
        names.items[i]->release();
    }
    // Only direct subkeys are named, so "c\\d" contributes just "c". The names come back sorted
    // although they were written in another order.
    EXPECT_EQ(found, (std::vector<std::string> { "Alpha", "b", "c" }));
}

// addScore answers the position the entry took, counted from 0, or -1 when it found no place.
// Equal scores keep the order in which they came.
TEST_F(UserTest, ScoresStayDescendingWithTenKept)
{
    EXPECT_EQ(user->addScore("first", "easy", 1, 500, 0), 0);
    EXPECT_EQ(user->addScore("tie", "easy", 2, 500, 0), 1);     // behind an equal score
    EXPECT_EQ(user->addScore("top", "easy", 3, 900, 5), 0);
    // The scores 100 down to 94 land on places 3 to 9 and fill the table to ten.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(user->addScore("low", "easy", 4, 100 - i, 0), 3 + i);
    EXPECT_EQ(user->addScore("too low", "easy", 5, 1, 0), -1);  // an eleventh below all ten
    EXPECT_STREQ(user->getScoreName("easy", 10).c_str(), "");

    // An insertion into a full table keeps eleven in memory; only ten are saved.
    EXPECT_EQ(user->addScore("better", "easy", 6, 600, 0), 1);
    // Place 10 now holds the last "low" entry with 94, pushed down by the 600.
    EXPECT_STREQ(user->getScoreName("easy", 10).c_str(), "low");
    // Reading the store again replaces the table in memory. The saved ten end with 95, so the 94
    // at place 10 is gone.
    user->loadScores();
    EXPECT_EQ(user->getScore("easy", 9), 95);
    EXPECT_EQ(user->getScore("easy", 10), -1);

    struct Row {
        int index;
        const char* name;
        int score;
        int level;
        int setting;
    } rows[] = { { 0, "top", 900, 3, 5 }, { 1, "better", 600, 6, 0 }, { 2, "first", 500, 1, 0 }, { 3, "tie", 500, 2, 0 } };
    // Name, level and setting have to move along with their score through the insertions and the
    // reload.
    for (const Row& row : rows) {
        EXPECT_STREQ(user->getScoreName("easy", row.index).c_str(), row.name) << row.index;
        EXPECT_EQ(user->getScore("easy", row.index), row.score) << row.index;
        EXPECT_EQ(user->getScoreLevel("easy", row.index), row.level) << row.index;
        EXPECT_EQ(user->getScoreSetting("easy", row.index), row.setting) << row.index;
    }
}

TEST_F(UserTest, ScoreLookupsOutsideATableGiveTheirDefaults)
{
    user->addDefaultScore("me", 4, 70, 2);
    struct Case {
        const char* mode;
        int index;
    } cases[] = { { "none", 0 }, { "", 1 }, { "", -1 } };
    for (const Case& c : cases) {
        EXPECT_STREQ(user->getScoreName(c.mode, c.index).c_str(), "") << c.mode << c.index;
        // A missing score is -1, while level and setting fall back to 0, so a score of 0 can still
        // be told from no entry.
        EXPECT_EQ(user->getScore(c.mode, c.index), -1);
        EXPECT_EQ(user->getScoreLevel(c.mode, c.index), 0);
        EXPECT_EQ(user->getScoreSetting(c.mode, c.index), 0);
    }
    EXPECT_STREQ(user->getDefaultScoreName(0).c_str(), "me");
    EXPECT_EQ(user->getDefaultScore(0), 70);
    EXPECT_EQ(user->getDefaultScoreLevel(0), 4);
    EXPECT_EQ(user->getScoreSetting("", 0), 2);
}

// One row of slot numbers runs through all modes, and the parts of an entry share its number:
// SCOREMODE0, SCORENAME0, SCORE0, LEVEL0 and SCORESETTING0 belong together. Two modes with one
// entry each therefore use slots 0 and 1.
TEST_F(UserTest, ScoreValuesUseNumberedSlotsAcrossModes)
{
    user->addScore("a", "easy", 1, 10, 7);
    user->addScore("b", "hard", 2, 20, 8);
    // Each mode's entries take consecutive slots; which mode comes first is the table's order.
    int easySlot = user->getString("SCOREMODE0", "").equals("easy") ? 0 : 1;
    std::string slot = std::to_string(easySlot);
    EXPECT_STREQ(user->getString(("SCORENAME" + slot).c_str(), "").c_str(), "a");
    EXPECT_EQ(user->getInt(("SCORE" + slot).c_str(), 0), 10);
    EXPECT_EQ(user->getInt(("LEVEL" + slot).c_str(), 0), 1);
    EXPECT_EQ(user->getInt(("SCORESETTING" + slot).c_str(), 0), 7);
    EXPECT_EQ(stored("SCORE" + slot)->type, Registry::kInteger);

    // A new store sees both tables.
    ObjectRef<User> again(new User());
    // Opening is enough to load the tables. The first User is still alive here, so addScore must
    // have saved at once and not on destruction.
    again->open("TestGame");
    EXPECT_EQ(again->getScore("easy", 0), 10);
    EXPECT_EQ(again->getScore("hard", 0), 20);
}

TEST_F(UserTest, LoadScoresStopsAtTheFirstMissingSlot)
{
    store("SCORE0", Registry::kInteger, std::string_view("\x05\0\0\0", 4));
    store("SCORENAME0", Registry::kString, std::string_view("x\0", 2));
    // Slot 1 is left out on purpose. Reading stops there, so this 6 never enters the table.
    store("SCORE2", Registry::kInteger, std::string_view("\x06\0\0\0", 4));
    // The fixture opened the store before these values were written, so they have to be loaded by
    // hand.
    user->loadScores();
    EXPECT_EQ(user->getDefaultScore(0), 5);
    EXPECT_STREQ(user->getDefaultScoreName(0).c_str(), "x");
    EXPECT_EQ(user->getDefaultScore(1), -1);
    // Only the one slot found is rewritten by the next save.
    user->addDefaultScore("y", 0, 1, 0);
    // The table now holds 5 and 1, which take slots 0 and 1, so the stray value in slot 2 stays as
    // it was.
    EXPECT_EQ(user->getInt("SCORE2", 0), 6);
}

TEST_F(UserTest, ClearingScoresRewritesOrDeletesTheSlots)
{
    user->addScore("a", "easy", 1, 10, 0);
    user->addScore("b", "hard", 2, 20, 0);
    user->clearScores("easy");
    EXPECT_EQ(user->getScore("easy", 0), -1);
    // The save numbers the remaining entries from 0 again, so "hard" is in slot 0 whichever slot
    // it had before, and slot 1 is deleted.
    EXPECT_STREQ(user->getString("SCOREMODE0", "").c_str(), "hard");
    EXPECT_FALSE(stored("SCORE1"));
    user->clearScores("missing");
    EXPECT_EQ(user->getScore("hard", 0), 20);

    user->clearAllScores();
    EXPECT_EQ(user->getScore("hard", 0), -1);
    EXPECT_FALSE(stored("SCORE0"));
    EXPECT_FALSE(stored("SCORENAME0"));
    // Reloading shows that the scores are gone from the store as well as from memory.
    user->loadScores();
    EXPECT_EQ(user->getScore("hard", 0), -1);
}

TEST_F(UserTest, APrefixMovesTheScoreValuesIntoASubkey)
{
    user->setPrefix("tables");
    user->addDefaultScore("me", 1, 42, 0);
    EXPECT_TRUE(stored("SCORE0", "tables"));
    EXPECT_FALSE(stored("SCORE0"));
    // A backslash at the end of the prefix makes no difference: the score saved under "tables" is
    // found again.
    user->setPrefix("tables\\");
    user->loadScores();
    EXPECT_EQ(user->getDefaultScore(0), 42);
}

TEST_F(UserTest, CreditsAreReadAtOpenAndWrittenBackWhenNotZero)
{
    EXPECT_EQ(user->getCredits(), 0);
    // The plain counter of a new store is 0, while this call answers the starting amount of
    // 500000. The sums below build on it: 500000 + 25 is 500025, and less 50 is 499975.
    EXPECT_EQ(user->getCreditsOrDefault(), 500000);
    EXPECT_EQ(user->addCredits(25), 500025);
    EXPECT_EQ(user->subtractCredits(50), 499975);
    // Dropping the last reference destroys the User, and that writes the counter. The value is
    // then read through the registry, as there is no User left to ask.
    user.reset();
    EXPECT_EQ(Registry::current().getValue(kStoreKey, "CREDITS")->type, Registry::kInteger);

    user.reset(new User());
    user->open("TestGame");
    EXPECT_EQ(user->getCredits(), 499975);
    user->resetCredits();
    EXPECT_EQ(user->getCredits(), 500000);
    EXPECT_EQ(user->answerZero(), 0);

    // A counter of 0 is not written: a fresh store stays empty.
    ObjectRef<User> other(new User());
    other->open("Other");
    other.reset();
    EXPECT_FALSE(Registry::current().getValue("Software\\Quillmoor\\Other", "CREDITS"));
}

TEST_F(UserTest, TheEnginesValuesReadTheirDefaultsOnAFreshStore)
{
    // Without a stored value the last run counts as ended normally, so a first start is not taken
    // for one after a kill.
    EXPECT_EQ(user->getInt(UserValues::kNormalExit, UserValues::kNormalExitDefault), 1);
    EXPECT_EQ(user->getInt(UserValues::kMixBuffer, UserValues::kMixBufferDefault), -1);
    EXPECT_EQ(user->getInt(UserValues::kUseWinMM, UserValues::kUseWinMMDefault), 0);
    EXPECT_STREQ(user->getString("cardback", "+cardback").c_str(), "+cardback");
    user->setInt(UserValues::kNormalExit, 0);
    EXPECT_EQ(user->getInt("normalexit", UserValues::kNormalExitDefault), 0);
}

TEST_F(UserTest, AClosedOrUnusableStoreReadsDefaultsAndWritesNothing)
{
    ObjectRef<User> closed(new User());
    // The store was never opened, so this write goes nowhere, and the read after it gets the
    // default 7 and not the 1.
    closed->setInt("v", 1);
    EXPECT_EQ(closed->getInt("v", 7), 7);
    EXPECT_STREQ(closed->getString("v", "d").c_str(), "d");
    ByteArray read;
    EXPECT_FALSE(closed->getBinary("v", read));
    EXPECT_FALSE(closed->getBlob("v", read));
    // The score tables work without a store: the entry takes place 0 although nothing can be
    // saved.
    EXPECT_EQ(closed->addDefaultScore("x", 1, 1, 1), 0); // kept in memory only
    EXPECT_FALSE(stored("v"));

    std::string blocker = temp.folder() + "/file";
    std::ofstream(blocker) << "x";
    // The path treats an ordinary file as a folder, so the database cannot be created and opening
    // the store has to fail.
    Registry::current().useDatabase(blocker + "/registry.sqlite3");
    ObjectRef<User> unusable(new User());
    unusable->open("TestGame");
    unusable->setBlob("b", *block(5000));
    EXPECT_FALSE(unusable->getBlob("b", read));
    EXPECT_EQ(unusable->getInt("v", 7), 7);
    lang::StringArray names;
    unusable->listSubKeys(names);
    EXPECT_EQ(names.length, 0);
    // Sets the counter to 500000, so the User will try to write it when destroyed, which has to
    // pass quietly without a usable store.
    unusable->resetCredits();
}

// The game name from the archive names the store's key: a damaged one (empty,
// too long, with control bytes or a backslash that names another key) opens
// no key at all rather than some other key.
TEST_F(UserTest, OnlyAValidGameNameOpensAKey)
{
    // The length limit is tested on both sides: kMaxGameNameLength characters are accepted and one
    // more is refused. Bytes above 0x7F such as E9 are allowed, while 0x7F itself counts as a
    // control byte.
    struct Case {
        std::string name;
        bool valid;
    } cases[] = {
        { "TestGame", true },
        { "Tavri Kestrune", true },
        { std::string(User::kMaxGameNameLength, 'g'), true },
        { "Caf\xe9", true },
        { "", false },
        { std::string(User::kMaxGameNameLength + 1, 'g'), false },
        { "Test\x01Game", false },
        { "Test\x7fGame", false },
        { "TestGame\\Other", false },
        { "..\\..\\Other", false },
        { "Test\nGame", false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(User::isValidGameName(lang::String(c.name.c_str())), c.valid) << c.name;
        ObjectRef<User> opened(new User());
        opened->open(lang::String(c.name.c_str()));
        // Shows whether a key was opened: the 5 comes back only if the write found one, otherwise
        // the read gives its default 7.
        opened->setInt("probe", 5);
        EXPECT_EQ(opened->getInt("probe", 7), c.valid ? 5 : 7) << c.name;
    }
    // These are keys that the names with backslashes would lead to if they were joined to the path
    // unchecked.
    EXPECT_FALSE(Registry::current().keyExists("Software\\Quillmoor\\TestGame\\Other"));
    EXPECT_FALSE(Registry::current().keyExists("Other"));
}
