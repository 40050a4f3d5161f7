// The registry hive on SQLite. Two tables: keys by their folded full path,
// values by their key's folded path and their folded name. Names are kept in
// UTF-8 in the file (the undefined Windows-1252 bytes map to C1 controls, so
// every name round-trips); lookups compare the UTF-8 of the case-folded
// Windows-1252 names. One connection per process, guarded by one mutex, with
// its statements prepared once: a value read costs a few microseconds.
#include "host/Registry.h"

#include "host/CodePage.h"
#include "host/Display.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

// Another process (a second copy of the game) may hold the write lock. A
// write waits Registry::kBusyTimeoutMs for it, so that no write freezes the
// thread that makes it for more than a frame or so.
constexpr int kBusyTimeoutMs = Registry::kBusyTimeoutMs;
// The busy wait sleeps in steps this long, counting them.
constexpr int kBusyStepMs = 5;

bool isBusyCode(int code)
{
    int primary = code & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Why a write failed, in the player's terms where the cause is a common one.
std::string describeFailure(int code)
{
    switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "the settings file is in use by another program";
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return "the settings file cannot be written";
    case SQLITE_FULL:
        return "the disk is full";
    case SQLITE_IOERR:
        return "the settings file could not be written";
    default:
        return sqlite3_errstr(code);
    }
}

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS registry_keys("
    " path TEXT PRIMARY KEY,"   // folded full path, parts joined by "\"
    " parent TEXT NOT NULL,"    // folded full path of the parent ("" at the top)
    " name TEXT NOT NULL"       // the key's own name as first written
    ") WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS registry_keys_parent ON registry_keys(parent);"
    "CREATE TABLE IF NOT EXISTS registry_values("
    " key TEXT NOT NULL,"       // folded full path of the key
    " folded TEXT NOT NULL,"    // folded value name
    " name TEXT NOT NULL,"      // the value's name as first written
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL,"
    " PRIMARY KEY(key, folded)"
    ") WITHOUT ROWID;";

enum StatementId {
    kKeyExists,
    kInsertKey,
    kHasSubKeys,
    kDeleteKeyValues,
    kDeleteKey,
    kListSubKeys,
    kGetValue,
    kSetValue,
    kDeleteValue,
    kBegin,
    kCommit,
    kRollback,
    kStatementCount
};

constexpr const char* kStatementSql[kStatementCount] = {
    "SELECT 1 FROM registry_keys WHERE path = ?1",
    "INSERT OR IGNORE INTO registry_keys(path, parent, name) VALUES(?1, ?2, ?3)",
    "SELECT 1 FROM registry_keys WHERE parent = ?1 LIMIT 1",
    "DELETE FROM registry_values WHERE key = ?1",
    "DELETE FROM registry_keys WHERE path = ?1",
    "SELECT name FROM registry_keys WHERE parent = ?1 ORDER BY path",
    "SELECT type, data FROM registry_values WHERE key = ?1 AND folded = ?2",
    // The root key always exists; any other key must, or the write fails.
    "INSERT INTO registry_values(key, folded, name, type, data)"
    " SELECT ?1, ?2, ?3, ?4, ?5 WHERE ?1 = '' OR EXISTS(SELECT 1 FROM registry_keys WHERE path = ?1)"
    " ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data",
    "DELETE FROM registry_values WHERE key = ?1 AND folded = ?2",
    // Immediate: the write lock is taken at the start, so a transaction that
    // reads and then writes never meets a newer snapshot half-way.
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};

std::string foldName(const std::string& ansi)
{
    std::string folded(ansi);
    for (char& c : folded)
        c = static_cast<char>(CodePage::toLower(static_cast<unsigned char>(c)));
    return CodePage::toUtf8(folded);
}

// A key path split into its parts; empty parts are dropped.
std::vector<std::string> splitKeyPath(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string joinFolded(const std::vector<std::string>& parts, size_t count)
{
    std::string joined;
    for (size_t i = 0; i < count; ++i) {
        if (i)
            joined += '\\';
        joined += foldName(parts[i]);
    }
    return joined;
}

std::string foldKeyPath(const std::string& path)
{
    std::vector<std::string> parts = splitKeyPath(path);
    return joinFolded(parts, parts.size());
}

bool makeFolders(const std::string& folder)
{
    for (size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
        std::string prefix = folder.substr(0, slash);
        if (!prefix.empty() && mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

std::string defaultDatabasePath()
{
    std::string configFolder;
    const char* xdgConfig = std::getenv("XDG_CONFIG_HOME");
    if (xdgConfig && xdgConfig[0] == '/') {
        configFolder = xdgConfig;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !home[0]) {
            const passwd* entry = getpwuid(getuid());
            home = entry ? entry->pw_dir : "";
        }
        configFolder = std::string(home) + "/.config";
    }
    return configFolder + "/Quillmoor/registry.sqlite3";
}

} // namespace

struct Registry::Database {
    sqlite3* connection { nullptr };
    sqlite3_stmt* statements[kStatementCount] {};
    int transactionDepth { 0 };
    bool transactionFailed { false };
    // The result code of the last failed step.
    int lastCode { SQLITE_OK };
    // How long a step may wait for another process's lock now, and how many
    // steps of kBusyStepMs all the waits took.
    int busyLimitMs { kBusyTimeoutMs };
    size_t busyWaits { 0 };

    ~Database()
    {
        for (sqlite3_stmt* statement : statements)
            sqlite3_finalize(statement);
        sqlite3_close_v2(connection);
    }

    // A failed step inside a transaction dooms the whole transaction.
    void noteFailure()
    {
        if (transactionDepth > 0)
            transactionFailed = true;
    }
    bool usable() const { return transactionDepth == 0 || !transactionFailed; }
};

namespace {

// One use of a cached statement: bound, stepped, then reset for the next use.
class Query {
public:
    Query(sqlite3* connection, sqlite3_stmt*& cached, const char* sql)
    {
        if (!cached && sqlite3_prepare_v3(connection, sql, -1, SQLITE_PREPARE_PERSISTENT, &cached, nullptr) != SQLITE_OK) {
            sqlite3_finalize(cached);
            cached = nullptr;
        }
        m_statement = cached;
    }
    ~Query()
    {
        if (m_statement) {
            sqlite3_reset(m_statement);
            sqlite3_clear_bindings(m_statement);
        }
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    bool valid() const { return m_statement != nullptr; }

    void bindText(int index, const std::string& text)
    {
        sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void bindInt(int index, int value) { sqlite3_bind_int(m_statement, index, value); }
    bool bindBlob(int index, const void* data, size_t size)
    {
        if (size > static_cast<size_t>(INT32_MAX))
            return false;
        // A null pointer would bind SQL NULL; an empty value is a zero-length blob.
        if (size == 0)
            return sqlite3_bind_zeroblob(m_statement, index, 0) == SQLITE_OK;
        return sqlite3_bind_blob(m_statement, index, data, static_cast<int>(size), SQLITE_TRANSIENT) == SQLITE_OK;
    }

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return sqlite3_step(m_statement); }

    sqlite3_stmt* statement() const { return m_statement; }

private:
    sqlite3_stmt* m_statement { nullptr };
};

// Runs a statement that answers no rows; true when it completed.
bool run(Registry::Database&, Query& query);

} // namespace

Registry& Registry::current()
{
    static Registry hive;
    return hive;
}

Registry::Registry() = default;

Registry::~Registry()
{
    std::lock_guard guard(m_mutex);
    closeDatabase();
}

// Lands what was kept (waiting longer for the lock now), then closes.
void Registry::closeDatabase()
{
    if (m_database && !m_pending.empty())
        flushPending(kCloseBusyTimeoutMs);
    m_pending.clear();
    m_database.reset();
}

void Registry::useDatabase(std::optional<std::string> path)
{
    std::lock_guard guard(m_mutex);
    closeDatabase();
    m_overridePath = std::move(path);
    m_openFailed = false;
    m_lastError.clear();
}

void Registry::close()
{
    std::lock_guard guard(m_mutex);
    closeDatabase();
    m_openFailed = false;
}

std::string Registry::lastError()
{
    std::lock_guard guard(m_mutex);
    return m_lastError;
}

size_t Registry::pendingWrites()
{
    std::lock_guard guard(m_mutex);
    return m_pending.size();
}

std::string Registry::databasePath()
{
    std::lock_guard guard(m_mutex);
    return m_overridePath ? *m_overridePath : defaultDatabasePath();
}

namespace {

// Marks a database as this game's hive: set when the schema is made, checked
// before anything in a file is changed.
constexpr int kApplicationId = 0x544B5247; // "TKRG"
constexpr int kSchemaVersion = 1;

enum class FileVerdict {
    Ours,       // our hive (or an empty file): use it
    Foreign,    // a sound SQLite database of another program
    Damaged,    // not a database, or one that fails its check
    Unreadable, // cannot tell now (locked, an I/O error): leave it alone
};

// One value of a query that answers a single row; nothing on an error, with
// the error code in *code.
std::optional<std::string> queryText(sqlite3* connection, const char* sql, int* code)
{
    sqlite3_stmt* statement = nullptr;
    *code = sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr);
    if (*code != SQLITE_OK) {
        sqlite3_finalize(statement);
        return std::nullopt;
    }
    std::optional<std::string> answer;
    *code = sqlite3_step(statement);
    if (*code == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        answer = text ? reinterpret_cast<const char*>(text) : "";
        *code = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    return answer;
}

bool isDamageCode(int code)
{
    int primary = code & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Whether the file holds the two tables of our schema with their columns (a
// hive made before the application id was set has them and nothing marks it).
bool hasOurTables(sqlite3* connection)
{
    for (const char* probe : { "SELECT path, parent, name FROM registry_keys LIMIT 0",
             "SELECT key, folded, name, type, data FROM registry_values LIMIT 0" }) {
        sqlite3_stmt* statement = nullptr;
        bool prepared = sqlite3_prepare_v2(connection, probe, -1, &statement, nullptr) == SQLITE_OK;
        sqlite3_finalize(statement);
        if (!prepared)
            return false;
    }
    return true;
}

// Reads only: nothing in the file changes before it is known to be ours.
FileVerdict judgeFile(sqlite3* connection)
{
    int code = SQLITE_OK;
    std::optional<std::string> applicationId = queryText(connection, "PRAGMA application_id", &code);
    if (!applicationId)
        return isDamageCode(code) ? FileVerdict::Damaged : FileVerdict::Unreadable;
    std::optional<std::string> objects = queryText(connection, "SELECT count(*) FROM sqlite_master", &code);
    if (!objects)
        return isDamageCode(code) ? FileVerdict::Damaged : FileVerdict::Unreadable;
    int id = std::atoi(applicationId->c_str());
    bool empty = *objects == "0";
    if (id != kApplicationId && !(id == 0 && (empty || hasOurTables(connection))))
        return FileVerdict::Foreign;
    std::optional<std::string> check = queryText(connection, "PRAGMA quick_check", &code);
    if (!check)
        return isDamageCode(code) ? FileVerdict::Damaged : FileVerdict::Unreadable;
    return *check == "ok" ? FileVerdict::Ours : FileVerdict::Damaged;
}

// The first free name "path.why", "path.why-2", ... beside the file.
std::string asideName(const std::string& path, const char* why)
{
    std::string base = path + "." + why;
    std::string name = base;
    struct stat info;
    for (int n = 2; lstat(name.c_str(), &info) == 0; ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

// Moves the file (and its write-ahead log, which belongs to it) out of the
// way, keeping every byte; the shared-memory index is rebuilt from the log.
bool moveAside(const std::string& path, const std::string& aside)
{
    if (std::rename(path.c_str(), aside.c_str()) != 0)
        return false;
    std::rename((path + "-wal").c_str(), (aside + "-wal").c_str());
    std::rename((path + "-journal").c_str(), (aside + "-journal").c_str());
    std::remove((path + "-shm").c_str());
    return true;
}

// SQLite's busy handler: waits in steps for another process's lock, up to the
// database's present limit.
int waitWhileBusy(void* data, int calls)
{
    auto* database = static_cast<Registry::Database*>(data);
    if ((calls + 1) * kBusyStepMs > database->busyLimitMs)
        return 0;
    usleep(kBusyStepMs * 1000);
    ++database->busyWaits;
    return 1;
}

sqlite3* openConnection(const std::string& path, Registry::Database* database)
{
    sqlite3* connection = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &connection, flags, nullptr) != SQLITE_OK
        || sqlite3_busy_handler(connection, waitWhileBusy, database) != SQLITE_OK) {
        sqlite3_close_v2(connection);
        return nullptr;
    }
    return connection;
}

bool prepareHive(sqlite3* connection)
{
    bool ready = sqlite3_exec(connection, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_exec(connection, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_exec(connection, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ready)
        return false;
    // The mark is written once (a new file, or one made before it existed);
    // a file locked just now is marked at a later start.
    int code = SQLITE_OK;
    std::optional<std::string> id = queryText(connection, "PRAGMA application_id", &code);
    std::optional<std::string> version = queryText(connection, "PRAGMA user_version", &code);
    if (id != std::to_string(kApplicationId) || version != std::to_string(kSchemaVersion)) {
        std::string mark = "PRAGMA application_id=" + std::to_string(kApplicationId) + ";PRAGMA user_version="
            + std::to_string(kSchemaVersion);
        sqlite3_exec(connection, mark.c_str(), nullptr, nullptr, nullptr);
    }
    return true;
}

} // namespace

Registry::Database* Registry::database()
{
    if (m_database)
        return m_database->usable() ? m_database.get() : nullptr;
    if (m_openFailed)
        return nullptr;

    std::string path = m_overridePath ? *m_overridePath : defaultDatabasePath();
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0)
        makeFolders(path.substr(0, slash));

    auto database = std::make_unique<Database>();
    database->connection = openConnection(path, database.get());
    FileVerdict verdict = database->connection ? judgeFile(database->connection) : FileVerdict::Unreadable;
    if (verdict == FileVerdict::Foreign || verdict == FileVerdict::Damaged) {
        // Someone else's database, or a damaged one: keep its bytes under a
        // name that says why, start a fresh hive, and say so once.
        sqlite3_close_v2(database->connection);
        database->connection = nullptr;
        const char* why = verdict == FileVerdict::Foreign ? "foreign" : "damaged";
        std::string aside = asideName(path, why);
        if (moveAside(path, aside)) {
            std::string text = std::string(verdict == FileVerdict::Foreign ? "The settings file was not made by this game:"
                                                                             : "The settings file was damaged:")
                + "\n" + path + "\nIt was kept as\n" + aside + "\nand the game starts with fresh settings.";
            Display::messageBox("Settings", text.c_str());
            database->connection = openConnection(path, database.get());
            verdict = database->connection ? judgeFile(database->connection) : FileVerdict::Unreadable;
        }
    }
    if (verdict != FileVerdict::Ours || !prepareHive(database->connection)) {
        m_openFailed = true;
        return nullptr;
    }
    m_database = std::move(database);
    return m_database.get();
}

namespace {

bool run(Registry::Database& database, Query& query)
{
    if (!query.valid()) {
        database.noteFailure();
        return false;
    }
    int result = query.step();
    if (result != SQLITE_DONE && result != SQLITE_ROW) {
        database.lastCode = result;
        database.noteFailure();
        return false;
    }
    return true;
}

} // namespace

#define REGISTRY_QUERY(name, database, id) Query name((database)->connection, (database)->statements[id], kStatementSql[id])

bool Registry::keyExists(const std::string& path)
{
    std::lock_guard guard(m_mutex);
    Database* database = this->database();
    if (!database)
        return false;
    std::string folded = foldKeyPath(path);
    if (folded.empty() || pendingKey(folded))
        return true;
    REGISTRY_QUERY(query, database, kKeyExists);
    if (!query.valid())
        return false;
    query.bindText(1, folded);
    int result = query.step();
    if (result != SQLITE_ROW && result != SQLITE_DONE)
        database->noteFailure();
    return result == SQLITE_ROW;
}

bool Registry::createKey(const std::string& path)
{
    std::lock_guard guard(m_mutex);
    Database* database = this->database();
    if (!database)
        return false;
    if (keyExists(path))
        return true;
    PendingWrite write { PendingWrite::Kind::CreateKey, path, {}, 0, {} };
    if (database->transactionDepth == 0 && !flushPending())
        return keep(std::move(write));
    Outcome outcome = apply(write);
    if (outcome == Outcome::Busy)
        return keep(std::move(write));
    return outcome == Outcome::Done;
}

bool Registry::deleteKey(const std::string& path)
{
    std::lock_guard guard(m_mutex);
    std::string folded = foldKeyPath(path);
    if (folded.empty() || !keyExists(path))
        return false;

    bool deleted = false;
    bool committed = transact([&] {
        Database* database = this->database();
        if (!database)
            return;
        {
            REGISTRY_QUERY(query, database, kHasSubKeys);
            query.bindText(1, folded);
            if (!run(*database, query) || sqlite3_data_count(query.statement()) > 0)
                return;
        }
        {
            REGISTRY_QUERY(query, database, kDeleteKeyValues);
            query.bindText(1, folded);
            if (!run(*database, query))
                return;
        }
        REGISTRY_QUERY(query, database, kDeleteKey);
        query.bindText(1, folded);
        deleted = run(*database, query) && sqlite3_changes(database->connection) > 0;
    });
    return committed && deleted;
}

std::vector<std::string> Registry::listSubKeys(const std::string& path)
{
    std::lock_guard guard(m_mutex);
    std::vector<std::string> names;
    Database* database = this->database();
    if (!database)
        return names;
    REGISTRY_QUERY(query, database, kListSubKeys);
    if (!query.valid())
        return names;
    query.bindText(1, foldKeyPath(path));
    int result;
    while ((result = query.step()) == SQLITE_ROW) {
        const unsigned char* name = sqlite3_column_text(query.statement(), 0);
        int size = sqlite3_column_bytes(query.statement(), 0);
        names.push_back(CodePage::fromUtf8(std::string(reinterpret_cast<const char*>(name), static_cast<size_t>(size))));
    }
    if (result != SQLITE_DONE)
        database->noteFailure();
    return names;
}

std::optional<RegistryValue> Registry::getValue(const std::string& key, const std::string& name)
{
    std::lock_guard guard(m_mutex);
    Database* database = this->database();
    if (!database)
        return std::nullopt;
    if (const PendingWrite* kept = pendingValue(key, name)) {
        if (kept->kind == PendingWrite::Kind::DeleteValue)
            return std::nullopt;
        return RegistryValue { kept->type, kept->data };
    }
    REGISTRY_QUERY(query, database, kGetValue);
    if (!query.valid())
        return std::nullopt;
    query.bindText(1, foldKeyPath(key));
    query.bindText(2, foldName(name));
    int result = query.step();
    if (result != SQLITE_ROW) {
        if (result != SQLITE_DONE)
            database->noteFailure();
        return std::nullopt;
    }
    RegistryValue value;
    value.type = sqlite3_column_int(query.statement(), 0);
    const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(query.statement(), 1));
    int size = sqlite3_column_bytes(query.statement(), 1);
    if (bytes && size > 0)
        value.data.assign(bytes, bytes + size);
    return value;
}

bool Registry::setValue(const std::string& key, const std::string& name, int type, const void* data, size_t size)
{
    std::lock_guard guard(m_mutex);
    Database* database = this->database();
    if (!database || size > static_cast<size_t>(INT32_MAX))
        return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    PendingWrite write { PendingWrite::Kind::SetValue, key, name, type,
        size > 0 ? std::vector<unsigned char>(bytes, bytes + size) : std::vector<unsigned char>() };
    if (database->transactionDepth == 0 && !flushPending())
        return keep(std::move(write));
    Outcome outcome = apply(write);
    if (outcome == Outcome::Busy)
        return keep(std::move(write));
    return outcome == Outcome::Done;
}

bool Registry::deleteValue(const std::string& key, const std::string& name)
{
    std::lock_guard guard(m_mutex);
    Database* database = this->database();
    if (!database)
        return false;
    PendingWrite write { PendingWrite::Kind::DeleteValue, key, name, 0, {} };
    if (database->transactionDepth == 0 && !flushPending())
        return keep(std::move(write));
    bool deleted = false;
    Outcome outcome = apply(write, &deleted);
    if (outcome == Outcome::Busy)
        return keep(std::move(write));
    return outcome == Outcome::Done && deleted;
}

// One write made now. Busy only outside a transaction, when another process
// holds the lock.
Registry::Outcome Registry::apply(const PendingWrite& write, bool* deleted)
{
    Database* database = this->database();
    if (!database)
        return Outcome::Failed;
    database->lastCode = SQLITE_OK;
    bool done = false;
    switch (write.kind) {
    case PendingWrite::Kind::CreateKey: {
        std::vector<std::string> parts = splitKeyPath(write.key);
        done = transact([&] {
            std::string parent;
            for (size_t i = 0; i < parts.size(); ++i) {
                std::string folded = joinFolded(parts, i + 1);
                REGISTRY_QUERY(query, database, kInsertKey);
                query.bindText(1, folded);
                query.bindText(2, parent);
                query.bindText(3, CodePage::toUtf8(parts[i]));
                if (!run(*database, query))
                    return;
                parent = std::move(folded);
            }
        });
        break;
    }
    case PendingWrite::Kind::SetValue: {
        REGISTRY_QUERY(query, database, kSetValue);
        if (!query.valid())
            return Outcome::Failed;
        query.bindText(1, foldKeyPath(write.key));
        query.bindText(2, foldName(write.name));
        query.bindText(3, CodePage::toUtf8(write.name));
        query.bindInt(4, write.type);
        if (!query.bindBlob(5, write.data.data(), write.data.size()))
            return Outcome::Failed;
        done = run(*database, query) && sqlite3_changes(database->connection) > 0;
        break;
    }
    case PendingWrite::Kind::DeleteValue: {
        REGISTRY_QUERY(query, database, kDeleteValue);
        query.bindText(1, foldKeyPath(write.key));
        query.bindText(2, foldName(write.name));
        done = run(*database, query);
        if (deleted)
            *deleted = done && sqlite3_changes(database->connection) > 0;
        break;
    }
    }
    if (done)
        return Outcome::Done;
    if (database->lastCode != SQLITE_OK)
        m_lastError = describeFailure(database->lastCode);
    return isBusyCode(database->lastCode) && database->transactionDepth == 0 ? Outcome::Busy : Outcome::Failed;
}

// Keeps a write the lock refused, as far as it would have succeeded: a value
// needs its key, and deleting answers whether there was a value.
bool Registry::keep(PendingWrite write)
{
    if (write.kind == PendingWrite::Kind::SetValue && !keyExists(write.key))
        return false;
    if (write.kind == PendingWrite::Kind::DeleteValue && !getValue(write.key, write.name))
        return false;
    m_pending.push_back(std::move(write));
    return true;
}

bool Registry::flushPending(int waitMs)
{
    if (m_pending.empty() || m_flushing)
        return true;
    Database* database = this->database();
    if (!database)
        return false;
    m_flushing = true;
    // Kept writes are tried without waiting: the lock that kept the first one
    // has cost its wait already, so later writes do not add theirs.
    int limit = database->busyLimitMs;
    database->busyLimitMs = waitMs;
    size_t landed = 0;
    // A kept write that fails for another reason is dropped, as it would have
    // been when it was made.
    while (landed < m_pending.size() && apply(m_pending[landed]) != Outcome::Busy)
        ++landed;
    database->busyLimitMs = limit;
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(landed));
    m_flushing = false;
    return m_pending.empty();
}

size_t Registry::busyWaits()
{
    std::lock_guard guard(m_mutex);
    return m_database ? m_database->busyWaits : 0;
}

const Registry::PendingWrite* Registry::pendingValue(const std::string& key, const std::string& name) const
{
    if (m_pending.empty())
        return nullptr;
    std::string foldedKey = foldKeyPath(key);
    std::string foldedName = foldName(name);
    for (auto kept = m_pending.rbegin(); kept != m_pending.rend(); ++kept) {
        if (kept->kind != PendingWrite::Kind::CreateKey && foldKeyPath(kept->key) == foldedKey
            && foldName(kept->name) == foldedName)
            return &*kept;
    }
    return nullptr;
}

// Whether a kept createKey made the key (or one below it, with its parents).
bool Registry::pendingKey(const std::string& foldedPath) const
{
    for (const PendingWrite& kept : m_pending) {
        if (kept.kind != PendingWrite::Kind::CreateKey)
            continue;
        std::string made = foldKeyPath(kept.key);
        if (made == foldedPath || (made.size() > foldedPath.size() && made.compare(0, foldedPath.size(), foldedPath) == 0
                && made[foldedPath.size()] == '\\'))
            return true;
    }
    return false;
}

bool Registry::transact(const std::function<void()>& work)
{
    std::lock_guard guard(m_mutex);
    Database* database = this->database();
    if (!database)
        return false;
    if (database->transactionDepth > 0) {
        work();
        return !database->transactionFailed;
    }
    // Kept writes land first; while the file stays locked a transaction
    // fails rather than wait or overtake them.
    if (!flushPending()) {
        m_lastError = describeFailure(SQLITE_BUSY);
        return false;
    }

    {
        REGISTRY_QUERY(begin, database, kBegin);
        int result = begin.valid() ? begin.step() : SQLITE_ERROR;
        if (result != SQLITE_DONE) {
            database->lastCode = result;
            m_lastError = describeFailure(result);
            return false;
        }
    }
    database->transactionDepth = 1;
    database->transactionFailed = false;

    auto finish = [database](bool commit) {
        database->transactionDepth = 0;
        if (commit) {
            REGISTRY_QUERY(query, database, kCommit);
            int result = query.valid() ? query.step() : SQLITE_ERROR;
            if (result == SQLITE_DONE)
                return true;
            database->lastCode = result;
        }
        // A failed COMMIT leaves the transaction open; end it without its writes.
        if (!sqlite3_get_autocommit(database->connection)) {
            REGISTRY_QUERY(query, database, kRollback);
            if (query.valid())
                query.step();
        }
        return false;
    };

    try {
        work();
    } catch (...) {
        finish(false);
        throw;
    }
    bool committed = finish(!database->transactionFailed);
    if (!committed && database->lastCode != SQLITE_OK)
        m_lastError = describeFailure(database->lastCode);
    return committed;
}

#undef REGISTRY_QUERY

} // namespace host
