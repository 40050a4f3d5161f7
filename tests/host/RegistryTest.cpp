// The registry hive on SQLite: case-insensitive keys and names, typed values,
// key creation and deletion, transactions, an unusable file, thread safety.
#include "host/Registry.h"
#include "support/TempRegistry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

using host::Registry;
using host::RegistryValue;
using testsupport::TempRegistry;

namespace {

// Drives the process-wide Registry against a database file that TempRegistry sets up for each
// test. Most tests write and read back through the registry's own calls; where it matters what
// reached the disk, a second SQLite connection asks the file directly. Closing the registry is not
// final: the next call opens the file again, which the tests use to check persistence and to plant
// a prepared file first. The later tests add threads and a rival connection that holds the write
// lock.
std::vector<unsigned char> bytes(std::string_view text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

// Writes through the current registry and passes on its answer, which is false when the key does
// not exist. The length comes from the view, so data may hold zero bytes.
bool put(const std::string& key, const std::string& name, int type, std::string_view data)
{
    return Registry::current().setValue(key, name, type, data.data(), data.size());
}

// Asks the database file itself, through a connection of the test's own.
std::string queryFile(const std::string& path, const char* sql)
{
    sqlite3* connection = nullptr;
    std::string answer;
    // Read-only, so that asking can neither create the file nor change it.
    if (sqlite3_open_v2(path.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        // Only the first column of the first row is used. No row leaves the answer empty, and the
        // tests below read "" as "not on disk".
        if (sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            answer = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        // The statement must go before the connection, since sqlite3_close refuses while one is
        // still open. Finalizing a null statement does nothing.
        sqlite3_finalize(statement);
    }
    sqlite3_close(connection);
    return answer;
}

} // namespace

TEST(Registry, KeysAndValueNamesCompareWithWindows1252Folding)
{
    TempRegistry temp;
    Registry& registry = Registry::current();
    struct Case {
        const char* written;
        const char* read;
        bool same;
    } cases[] = {
        { "Volume", "VOLUME", true },
        { "\xC9t\xE9", "\xE9T\xC9", true },   // E acute in both cases
        { "\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF", true }, // S caron, OE, Z caron, Y diaeresis
        { "\xD7", "\xF7", false },           // multiplication and division signs are no pair
        { "abc", "abd", false },
        { "", "", true },                     // the default value of a key
    };
    // The signs 0xD7 and 0xF7 lie 0x20 apart just like real letter pairs such as 0xC9 and 0xE9, so
    // folding by offset alone would wrongly join them. It would also miss 0x9F and 0xFF. In the
    // last row the key is "Software\", which names Software itself.
    for (const Case& c : cases) {
        std::string key = std::string("Software\\") + c.written;
        ASSERT_TRUE(registry.createKey(key)) << c.written;
        EXPECT_EQ(registry.keyExists(std::string("SOFTWARE\\") + c.read), c.same) << c.written;
        ASSERT_TRUE(put(key, c.written, Registry::kString, "x")) << c.written;
        EXPECT_EQ(registry.getValue(key, c.read).has_value(), c.same) << c.written;
    }
}

TEST(Registry, TypedValuesRoundTripAndAnEmptyBinaryIsNotMissing)
{
    TempRegistry temp;
    Registry& registry = Registry::current();
    ASSERT_TRUE(registry.createKey("k"));
    // The views carry explicit lengths because the data holds zero bytes; built from a plain C
    // string, "number" would end after its first byte.
    struct Case {
        const char* name;
        int type;
        std::string_view data;
    } cases[] = {
        { "number", Registry::kInteger, std::string_view("\x2A\0\0\0", 4) },
        { "text", Registry::kString, std::string_view("hello\0", 6) },
        { "bytes", Registry::kBinary, std::string_view("\0\1\2\xFF", 4) },
        { "empty", Registry::kBinary, "" },
    };
    for (const Case& c : cases)
        ASSERT_TRUE(put("k", c.name, c.type, c.data)) << c.name;
    for (const Case& c : cases) {
        std::optional<RegistryValue> value = registry.getValue("k", c.name);
        ASSERT_TRUE(value) << c.name;
        EXPECT_EQ(value->type, c.type) << c.name;
        EXPECT_EQ(value->data, bytes(c.data)) << c.name;
    }
    EXPECT_FALSE(registry.getValue("k", "missing"));

    // A rewrite replaces type and bytes; the empty value is stored as a blob, not NULL.
    ASSERT_TRUE(put("k", "NUMBER", Registry::kString, std::string_view("7\0", 2)));
    EXPECT_EQ(registry.getValue("k", "number")->type, Registry::kString);
    // typeof tells a blob of length zero from NULL, which reading the column as text would not.
    EXPECT_EQ(queryFile(temp.databasePath(), "SELECT typeof(data) FROM registry_values WHERE folded = 'empty'"), "blob");

    EXPECT_TRUE(registry.deleteValue("k", "Bytes"));
    // The first delete removed the row although the case differed, so the second finds nothing and
    // says so.
    EXPECT_FALSE(registry.deleteValue("k", "bytes"));
    EXPECT_FALSE(registry.getValue("k", "bytes"));
}

TEST(Registry, WritesNeedAnExistingKeyAndTheRootAlwaysExists)
{
    TempRegistry temp;
    Registry& registry = Registry::current();
    EXPECT_FALSE(put("no\\such\\key", "v", Registry::kBinary, "x"));
    // The refused write must not leave part of the path behind as a side effect.
    EXPECT_FALSE(registry.keyExists("no"));
    EXPECT_TRUE(registry.keyExists(""));
    EXPECT_TRUE(put("", "top", Registry::kBinary, "x"));
    // A lone separator has no name on either side, so it means the root, the same key as "".
    EXPECT_TRUE(registry.getValue("\\", "top"));
}

TEST(Registry, KeysAreCreatedWithTheirParentsListedAndDeleted)
{
    TempRegistry temp;
    Registry& registry = Registry::current();
    ASSERT_TRUE(registry.createKey("Software\\Quillmoor\\Game\\b"));
    ASSERT_TRUE(registry.createKey("software\\quillmoor\\game\\A\\deep"));
    // Doubled and trailing separators are dropped, so this makes "c" beside "b" and no key with an
    // empty name.
    ASSERT_TRUE(registry.createKey("Software\\\\Quillmoor\\Game\\c\\"));
    EXPECT_TRUE(registry.keyExists("Software\\Quillmoor"));
    // The keys were made in the order b, A, c and come back sorted, each with the spelling it was
    // created with. "deep" is absent because only direct children are listed.
    EXPECT_EQ(registry.listSubKeys("SOFTWARE\\QUILLMOOR\\GAME"), (std::vector<std::string> { "A", "b", "c" }));
    EXPECT_EQ(registry.listSubKeys("Software\\Quillmoor\\Game\\b"), std::vector<std::string> {});

    ASSERT_TRUE(put("Software\\Quillmoor\\Game\\b", "v", Registry::kBinary, "x"));
    EXPECT_TRUE(registry.deleteKey("Software\\Quillmoor\\Game\\B"));
    EXPECT_FALSE(registry.keyExists("Software\\Quillmoor\\Game\\b"));
    // A key made again under the same name starts without the old values.
    ASSERT_TRUE(registry.createKey("Software\\Quillmoor\\Game\\b"));
    EXPECT_FALSE(registry.getValue("Software\\Quillmoor\\Game\\b", "v"));

    // Deletion does not reach down the tree: a key with subkeys is refused and stays whole, so
    // callers must delete from the leaves up.
    EXPECT_FALSE(registry.deleteKey("Software\\Quillmoor\\Game\\A")); // has a subkey
    EXPECT_TRUE(registry.keyExists("Software\\Quillmoor\\Game\\A\\deep"));
    EXPECT_FALSE(registry.deleteKey("Software\\Quillmoor\\Game\\missing"));
    EXPECT_FALSE(registry.deleteKey(""));
}

TEST(Registry, TransactionsCommitWholeOrNotAtAll)
{
    TempRegistry temp;
    Registry& registry = Registry::current();
    ASSERT_TRUE(registry.createKey("k"));

    // A transact inside another belongs to the outer one. SQLite refuses a second BEGIN on the
    // same connection, so the inner call cannot simply start its own.
    EXPECT_TRUE(registry.transact([&] {
        put("k", "a", Registry::kBinary, "1");
        registry.transact([&] { put("k", "b", Registry::kBinary, "2"); });
    }));
    EXPECT_TRUE(registry.getValue("k", "a"));
    EXPECT_TRUE(registry.getValue("k", "b"));

    // A local type, so that no other exception can satisfy the check.
    struct Abort {};
    // The exception must reach the caller after the rollback has undone both steps: the new value
    // "c" is gone and the deleted "a" is back.
    EXPECT_THROW(registry.transact([&] {
        put("k", "c", Registry::kBinary, "3");
        registry.deleteValue("k", "a");
        throw Abort {};
    }),
        Abort);
    EXPECT_FALSE(registry.getValue("k", "c"));
    EXPECT_TRUE(registry.getValue("k", "a"));
    // The registry is usable again after the rollback.
    EXPECT_TRUE(put("k", "d", Registry::kBinary, "4"));
}

TEST(Registry, TheFileUsesWalAndSurvivesReopening)
{
    TempRegistry temp;
    Registry& registry = Registry::current();
    ASSERT_TRUE(registry.createKey("k"));
    ASSERT_TRUE(put("k", "v", Registry::kBinary, "kept"));
    // WAL mode is recorded in the file itself, which is why a separate connection can see it.
    EXPECT_EQ(queryFile(temp.databasePath(), "PRAGMA journal_mode"), "wal");
    registry.close();
    // No call reopens the file explicitly; this read does it, and folds the names as before.
    EXPECT_EQ(registry.getValue("K", "V")->data, bytes("kept"));
}

TEST(Registry, AnUnusableFileActsAsAMissingKey)
{
    TempRegistry temp;
    std::string blocker = temp.folder() + "/file";
    std::ofstream(blocker) << "x";
    Registry& registry = Registry::current();
    // A regular file stands where a folder is needed, so the path cannot be made whatever rights
    // the user has.
    registry.useDatabase(blocker + "/registry.sqlite3"); // its folder cannot be made
    EXPECT_FALSE(registry.createKey("k"));
    // Even the root, which exists in every usable hive, is reported missing here.
    EXPECT_FALSE(registry.keyExists(""));
    EXPECT_FALSE(put("", "v", Registry::kBinary, "x"));
    EXPECT_FALSE(registry.getValue("", "v"));
    EXPECT_TRUE(registry.listSubKeys("").empty());
    // The body does nothing, so the failure can only come from the hive itself.
    EXPECT_FALSE(registry.transact([] {}));
}

namespace {

// Runs SQL on a database file through a connection of the test's own.
void execFile(const std::string& path, const char* sql)
{
    sqlite3* connection = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &connection), SQLITE_OK);
    // sqlite3_exec runs all statements in the string one after another, so a whole schema with its
    // rows fits in one call.
    ASSERT_EQ(sqlite3_exec(connection, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(connection);
    sqlite3_close(connection);
}

std::string fileBytes(const std::string& path)
{
    // Reads raw bytes without skipping white space, so two results can be compared byte for byte.
    // A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Our schema as the hive made it before it marked its files.
constexpr const char* kUnmarkedHive =
    "CREATE TABLE registry_keys(path TEXT PRIMARY KEY, parent TEXT NOT NULL, name TEXT NOT NULL) WITHOUT ROWID;"
    "CREATE INDEX registry_keys_parent ON registry_keys(parent);"
    "CREATE TABLE registry_values(key TEXT NOT NULL, folded TEXT NOT NULL, name TEXT NOT NULL,"
    " type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(key, folded)) WITHOUT ROWID;"
    "INSERT INTO registry_keys VALUES('progress', '', 'Progress');"
    "INSERT INTO registry_values VALUES('progress', 'level', 'Level', 3, x'2A');";

} // namespace

// Before anything in the file changes, the hive checks that it is its own and
// sound. A hive of today's code without the mark is used and marked; another
// program's database or a damaged file is kept, byte for byte, under a name
// that says why, and a fresh hive starts, with one message.
TEST(Registry, AFileThatIsNotOursOrIsDamagedIsMovedAside)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
        const char* aside; // the suffix the file is kept under; null: used in place
    };
    const std::vector<Case> cases = {
        { "no file yet", [](const std::string&) {}, nullptr },
        { "an unmarked hive of our own", [](const std::string& path) { execFile(path, kUnmarkedHive); }, nullptr },
        { "another program's database",
            [](const std::string& path) { execFile(path, "CREATE TABLE songs(title TEXT); INSERT INTO songs VALUES('x');"); },
            ".foreign" },
        { "a database with another application id",
            [](const std::string& path) { execFile(path, (std::string(kUnmarkedHive) + "PRAGMA application_id=7;").c_str()); },
            ".foreign" },
        { "not a database", [](const std::string& path) { std::ofstream(path) << std::string(4096, 'x'); }, ".damaged" },
        { "a hive with a damaged page",
            [](const std::string& path) {
                // 2000 rows of 100 characters make about 200 KB, which spreads the table over many
                // pages and leaves room to damage one far from the start.
                execFile(path, (std::string(kUnmarkedHive)
                    + "CREATE TABLE filler(t TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                      " INSERT INTO filler SELECT printf('%0100d', i) FROM n;").c_str());
                std::string bytes = fileBytes(path);
                ASSERT_GT(bytes.size(), 8 * 4096u);
                // Overwrites bytes 20580 to 24575, the sixth page of 4096 bytes without its first
                // 100. The file header and the schema on the first page stay intact, so the file
                // still opens as a database and the damage shows only when its pages are checked.
                std::fill(bytes.begin() + 5 * 4096 + 100, bytes.begin() + 6 * 4096, '\x5a');
                std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
            },
            ".damaged" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempRegistry temp;
        std::string path = temp.databasePath();
        Registry& registry = Registry::current();
        // The file must be put in place while the hive is closed; with the old connection open,
        // the check made on opening would not run on it.
        registry.close();
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        c.make(path);
        std::string before = std::filesystem::exists(path) ? fileBytes(path) : "";

        testing::internal::CaptureStderr();
        // This first call opens the file, so the check, the move and the marking all happen here,
        // and inside the stderr capture.
        ASSERT_TRUE(registry.createKey("fresh"));
        ASSERT_TRUE(put("fresh", "v", Registry::kBinary, "x"));
        // One more call after the file is settled, so that a message repeated on later use would
        // be counted.
        registry.keyExists("fresh");
        std::string messages = testing::internal::GetCapturedStderr();

        int boxes = 0;
        // Counts messages by their prefix, continuing one character after each hit.
        for (size_t at = messages.find("Settings: "); at != std::string::npos; at = messages.find("Settings: ", at + 1))
            ++boxes;
        // queryFile returns the number as decimal text, so the expected mark is turned into
        // decimal too.
        EXPECT_EQ(queryFile(path, "PRAGMA application_id"), std::to_string(0x544B5247));
        EXPECT_EQ(queryFile(path, "PRAGMA journal_mode"), "wal");
        if (c.aside) {
            EXPECT_EQ(boxes, 1) << messages;
            EXPECT_EQ(fileBytes(path + c.aside), before);
            EXPECT_NE(messages.find(path + c.aside), std::string::npos) << messages;
            // Both the marked-as-other and the damaged files held a "progress" key; its absence
            // shows that the new hive took nothing over from them.
            EXPECT_FALSE(registry.keyExists("progress"));
        } else {
            EXPECT_EQ(boxes, 0) << messages;
            EXPECT_FALSE(std::filesystem::exists(path + ".foreign"));
            EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
            // Skipped for the case without a file, which has no old data. The prepared row holds
            // x'2A', the single byte "*", and must still be readable after the marking.
            if (!before.empty())
                EXPECT_EQ(registry.getValue("Progress", "LEVEL")->data, bytes("*"));
        }
        registry.close();
    }
}

TEST(Registry, TheFileLivesInTheUsersConfigFolderAndIsMadeWithIt)
{
    TempRegistry temp;
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because a later setenv may invalidate the pointer from getenv. The
    // optional keeps an unset variable apart from an empty one, so that each can be put back as it
    // was.
    std::optional<std::string> xdg = savedXdg ? std::optional<std::string>(savedXdg) : std::nullopt;
    std::optional<std::string> home = std::getenv("HOME") ? std::optional<std::string>(std::getenv("HOME")) : std::nullopt;
    Registry& registry = Registry::current();

    setenv("XDG_CONFIG_HOME", (temp.folder() + "/config").c_str(), 1);
    // No path means the default one, worked out from the environment.
    registry.useDatabase(std::nullopt);
    EXPECT_EQ(registry.databasePath(), temp.folder() + "/config/Quillmoor/registry.sqlite3");
    ASSERT_TRUE(registry.createKey("k"));
    EXPECT_TRUE(std::filesystem::exists(temp.folder() + "/config/Quillmoor/registry.sqlite3"));

    // An empty XDG_CONFIG_HOME counts as unset, so the path falls back to .config under HOME. The
    // changed answer below comes without another useDatabase, so the default path follows the
    // environment at the time of the call.
    setenv("XDG_CONFIG_HOME", "", 1);
    setenv("HOME", temp.folder().c_str(), 1);
    EXPECT_EQ(registry.databasePath(), temp.folder() + "/.config/Quillmoor/registry.sqlite3");
    registry.close();

    if (xdg)
        setenv("XDG_CONFIG_HOME", xdg->c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    if (home)
        setenv("HOME", home->c_str(), 1);
    // Goes back to the file of this test's own folder, so that nothing later in the process uses
    // the default path.
    registry.useDatabase(temp.databasePath());
}

TEST(Registry, ThreadsShareTheHiveSafely)
{
    TempRegistry temp;
    Registry& registry = Registry::current();
    constexpr int kThreads = 4;
    constexpr int kValuesEach = 100;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop changes t while threads are
        // starting. The registry can be a reference, since all threads are joined before the test
        // ends.
        threads.emplace_back([&registry, t] {
            // All keys share the parent "thread", so the threads also compete to create that one.
            std::string key = "thread\\" + std::to_string(t);
            registry.createKey(key);
            for (int i = 0; i < kValuesEach; ++i) {
                std::string name = std::to_string(i);
                // setValue runs inside transact on the same thread, so whatever guards the hive
                // must let its holder enter again.
                registry.transact([&] { registry.setValue(key, name, Registry::kBinary, name.data(), name.size()); });
                registry.getValue(key, name);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // The values are checked here, after the join, so a write lost to another thread shows up as
    // one of the 400 missing.
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kValuesEach; ++i) {
            std::optional<RegistryValue> value = registry.getValue("thread\\" + std::to_string(t), std::to_string(i));
            ASSERT_TRUE(value);
            EXPECT_EQ(value->data, bytes(std::to_string(i)));
        }
    }
}

// Another process holding the file's write lock never makes a write wait it
// out: a single write is kept (reads see it at once) and lands before the next
// write once the lock is gone, or when the hive closes; a transaction (a
// saved game) fails at once and says why.
TEST(Registry, WritesToALockedFileAreKeptAndLandLater)
{
    TempRegistry temp;
    Registry& registry = Registry::current();
    const std::string path = temp.databasePath();
    ASSERT_TRUE(registry.createKey("k"));
    ASSERT_TRUE(put("k", "old", Registry::kBinary, "1"));
    // Gives the stored bytes as hex, or "" when the file has no such value. It bypasses the
    // registry, so kept writes do not show in it.
    auto onDisk = [&](const char* name) {
        return queryFile(path, (std::string("SELECT hex(data) FROM registry_values WHERE folded = '") + name + "'").c_str());
    };

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once without writing anything. In WAL mode readers
    // carry on, so onDisk still works while the lock is held.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    size_t waitsBefore = registry.busyWaits();
    EXPECT_TRUE(put("k", "v", Registry::kBinary, "new"));
    EXPECT_TRUE(registry.createKey("k\\sub"));
    // The key exists only among the kept writes so far, and both this read and the write below it
    // must find it there.
    EXPECT_TRUE(registry.keyExists("K\\SUB"));
    EXPECT_TRUE(put("k\\sub", "w", Registry::kBinary, "deep"));
    EXPECT_TRUE(registry.deleteValue("k", "old"));
    EXPECT_FALSE(registry.deleteValue("k", "never"));
    EXPECT_FALSE(put("missing", "v", Registry::kBinary, "x")); // no such key, kept or stored
    EXPECT_EQ(registry.getValue("K", "V")->data, bytes("new"));
    EXPECT_EQ(registry.getValue("k\\sub", "w")->data, bytes("deep"));
    EXPECT_FALSE(registry.getValue("k", "old"));
    // The four are the value "v", the key "sub", the value "w" and the deletion of "old". The two
    // refused calls above add nothing.
    EXPECT_EQ(registry.pendingWrites(), 4u);
    EXPECT_EQ(onDisk("v"), "");
    // Hex for "1": the deletion is visible through the registry but has not reached the file.
    EXPECT_EQ(onDisk("old"), "31");

    EXPECT_FALSE(registry.transact([&] { put("k", "t", Registry::kBinary, "x"); }));
    EXPECT_EQ(registry.lastError(), "the settings file is in use by another program");
    // The value from the failed transaction must not be kept for later, or half a saved game could
    // land after the caller was told it failed.
    EXPECT_FALSE(registry.getValue("k", "t"));
    // Only the first write waited for the lock; the many after it (a level's
    // records and statistics) were kept at once.
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(put("k", "burst", Registry::kBinary, std::to_string(i)));
    EXPECT_GT(registry.busyWaits(), waitsBefore);
    // The bound covers everything since waitsBefore. If each of the twenty writes waited out the
    // timeout again, the count would grow with their number.
    EXPECT_LE(registry.busyWaits() - waitsBefore, static_cast<size_t>(Registry::kBusyTimeoutMs / 5));
    EXPECT_EQ(registry.getValue("k", "burst")->data, bytes("19"));

    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    // With the lock gone, this write first lands the kept ones in order and then itself, so
    // nothing is pending afterwards.
    EXPECT_TRUE(put("k", "after", Registry::kBinary, "z"));
    EXPECT_EQ(registry.pendingWrites(), 0u);
    // Hex for "19", the last of the twenty writes to the same value.
    EXPECT_EQ(onDisk("burst"), "3139");
    EXPECT_EQ(onDisk("v"), "6E6577");
    EXPECT_EQ(onDisk("w"), "64656570");
    // Empty because the kept deletion has now been carried out on the file.
    EXPECT_EQ(onDisk("old"), "");
    EXPECT_EQ(onDisk("after"), "7A");

    // Closing lands what is still kept.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_TRUE(put("k", "last", Registry::kBinary, "q"));
    EXPECT_EQ(registry.pendingWrites(), 1u);
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // The lock was released just before, and no other write follows, so only the close can bring
    // "last" to the disk; 71 is hex for "q".
    registry.close();
    EXPECT_EQ(onDisk("last"), "71");
}
