// The current user's registry hive, kept in one SQLite database file: keys by
// full path, typed values, names compared without regard to case.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace host {

// A value as the registry stores it: its type and its bytes. A zero-length
// binary value is a value like any other, distinct from a missing one.
struct RegistryValue {
    int type { 0 };
    std::vector<unsigned char> data;
};

// Key paths are full paths from the hive's root, their parts joined by "\"
// (empty parts are skipped, so "a\\b\" names a\b); "" is the root, which
// always exists. Key paths and value names are Windows-1252 text, compared
// with Windows-1252 case folding. Every operation is safe to call from any
// thread; when the database cannot be opened, reads find nothing and writes
// fail, as if the key were missing.
class Registry {
public:
    // The registry's value types, numbered as the Windows registry numbers them.
    static constexpr int kString = 1;  // text with its terminating zero byte
    static constexpr int kBinary = 3;  // raw bytes
    static constexpr int kInteger = 4; // 4 bytes, little-endian

    // The process's hive: ${XDG_CONFIG_HOME:-$HOME/.config}/Quillmoor/registry.sqlite3,
    // opened (and created with its folder) on first use.
    static Registry& current();

    // For tests: close the database and use the file at `path` from the next
    // access on (nothing: the default file again).
    void useDatabase(std::optional<std::string> path);
    // Closes the database; the next access opens it again. A process that
    // forks closes it first, so that the child opens a connection of its own.
    void close();
    // The file the hive lives in (or will live in).
    std::string databasePath();

    bool keyExists(const std::string& path);
    // Opens the key, creating it and any missing parent keys; false only when
    // the database is unusable.
    bool createKey(const std::string& path);
    // Deletes a key and its values; fails when it has subkeys, does not exist
    // or is the root.
    bool deleteKey(const std::string& path);
    // The names of the key's subkeys, sorted without regard to case.
    std::vector<std::string> listSubKeys(const std::string& path);

    std::optional<RegistryValue> getValue(const std::string& key, const std::string& name);
    // Writes the value; fails when the key does not exist.
    bool setValue(const std::string& key, const std::string& name, int type, const void* data, size_t size);
    // True when a value was deleted.
    bool deleteValue(const std::string& key, const std::string& name);

    // Runs `work` as one transaction holding the registry: every write it
    // makes lands, or (after a failure, or a crash) none does. Nested calls
    // join the outer transaction. False when the transaction failed; a file
    // that another process keeps locked fails it at once instead of waiting.
    bool transact(const std::function<void()>& work);

    // Why the last write or transaction failed, in the player's terms ("the
    // settings file is in use by another program", "the disk is full", ...),
    // or "".
    std::string lastError();

    // A single write (createKey, setValue, deleteValue outside a transaction)
    // that finds the file locked by another process waits at most this long,
    // then is kept and answered as done: reads see it at once, and it lands
    // before the next write, or when the hive closes. While writes are kept,
    // later ones are kept without waiting again.
    static constexpr int kBusyTimeoutMs = 50;
    // Closing waits this long for the lock to land what was kept.
    static constexpr int kCloseBusyTimeoutMs = 1000;
    // Writes kept for later, for tests.
    size_t pendingWrites();
    // For tests: how many 5 ms steps the writes have waited for a lock, all
    // together, since the file was opened.
    size_t busyWaits();

    Registry();
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // The open connection and its prepared statements (opaque outside the source).
    struct Database;

private:
    // A single write kept because the file was locked.
    struct PendingWrite {
        enum class Kind { CreateKey, SetValue, DeleteValue } kind;
        std::string key;
        std::string name;
        int type { 0 };
        std::vector<unsigned char> data;
    };
    enum class Outcome { Done, Busy, Failed };

    // The open database, opening it first when needed; null when unusable.
    // Called with m_mutex held.
    Database* database();
    Outcome apply(const PendingWrite& write, bool* deleted = nullptr);
    // Lands the kept writes in order, waiting at most waitMs for a lock; true
    // when none is left.
    bool flushPending(int waitMs = 0);
    bool keep(PendingWrite write);
    const PendingWrite* pendingValue(const std::string& key, const std::string& name) const;
    bool pendingKey(const std::string& path) const;
    void closeDatabase();

    std::vector<PendingWrite> m_pending;
    bool m_flushing { false };
    std::string m_lastError;

    std::recursive_mutex m_mutex;
    std::unique_ptr<Database> m_database;
    std::optional<std::string> m_overridePath;
    bool m_openFailed { false };
};

} // namespace host
