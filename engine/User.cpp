// The settings store on the registry hive. Writes of several values that
// belong together (a chunked block, the score tables) run as one registry
// transaction, so a crash leaves the old values or the new ones, never a mix.
#include "engine/User.h"

#include "host/Registry.h"
#include "lang/ByteArray.h"
#include "lang/Enumeration.h"
#include "lang/Hashtable.h"
#include "lang/StringArray.h"
#include "lang/Synchronized.h"
#include "lang/Vector.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

using host::Registry;
using lang::ByteArray;
using lang::ObjectRef;
using lang::String;
using lang::Vector;

namespace {

// open appends the game name to this prefix to form the store key, and every value path is then
// resolved below that key.
constexpr const char* kStoreKeyPrefix = "Software\\Quillmoor\\";

constexpr const char* kScoreValue = "SCORE";
constexpr const char* kLevelValue = "LEVEL";
constexpr const char* kScoreNameValue = "SCORENAME";
constexpr const char* kScoreModeValue = "SCOREMODE";
constexpr const char* kScoreSettingValue = "SCORESETTING";
constexpr const char* kDefaultMode = "";

constexpr int kChunkSize = 4096;
constexpr int kScoreTableRoom = 10;
// A table keeps at most this many entries on disk (and refuses a score below all of them).
constexpr int kScoreTableLimit = 10;
// The balance that resetCredits sets and that getCreditsOrDefault gives in place of zero. It is
// separate from UserValues::kCreditsDefault, which open uses when no balance is stored.
constexpr int kStartingCredits = 500000;
// A text value is read into a 1024-byte buffer, an integer stored as text into 20 bytes.
constexpr size_t kMaxStringBytes = 1023;
constexpr size_t kMaxIntegerTextBytes = 20;
// Longer subkey names do not fit the listing's buffer.
constexpr size_t kMaxSubKeyNameLength = 1022;

std::string toStd(const String& text)
{
    return std::string(text.c_str(), static_cast<size_t>(text.length()));
}

// The leading decimal number of a text, as atoi reads it (white space, a
// sign, digits), but computed in 64 bits and clamped to the int range: a long
// digit string gives INT_MAX or INT_MIN instead of overflowing.
int parseClampedInt(const unsigned char* text, size_t size)
{
    size_t i = 0;
    while (i < size && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The limit is one above INT_MAX so that the size of INT_MIN still fits before the sign is
    // applied: "-2147483648" reaches 2147483648 and negates to INT_MIN exactly, while the same
    // digits without the sign are cut to INT_MAX below.
    constexpr int64_t kLimit = static_cast<int64_t>(INT_MAX) + 1;
    int64_t value = 0;
    for (; i < size && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kLimit)
            value = kLimit; // stays far from int64 overflow, whatever the length
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// Gives the length of the text before its first zero byte, or the full size when there is none, so
// stored text without a terminator is not read past its end. The empty case is kept away from
// memchr, as data() may then be null.
size_t lengthToZero(const std::vector<unsigned char>& data)
{
    const void* zero = data.empty() ? nullptr : std::memchr(data.data(), 0, data.size());
    return zero ? static_cast<size_t>(static_cast<const unsigned char*>(zero) - data.data()) : data.size();
}

// Loading, saving and deleting all build their value names here, so the three agree on where a
// slot lives. A backslash in the prefix makes resolve place the value in a subkey.
String slotName(const String& prefix, const char* value, int slot)
{
    return prefix + value + slot;
}

} // namespace

// The score comes before the level here, the reverse of addScore's parameters. Both are int, so
// swapped arguments would compile without complaint.
ScoreEntry::ScoreEntry(const String& name, int score, int level, int setting)
    : name(name)
    , score(score)
    , level(level)
    , setting(setting)
{
}

User::User()
    : m_scoreTables(new lang::Hashtable())
{
}

User::~User()
{
    // The balance lives in memory while the store is open and is written here. This must come
    // before m_key is reset, because setInt does nothing once resolve has no key.
    if (m_credits != 0)
        setInt(UserValues::kCredits, m_credits);
    m_key.reset();
    m_scoreTables->release();
}

// Accepts bytes 0x20 to 0x7E and 0xA0 upwards, within the length limit. A backslash is refused
// because it separates registry keys: a name such as "a\b" would open a key nested under "a".
bool User::isValidGameName(const String& gameName)
{
    int length = gameName.length();
    if (length < 1 || length > kMaxGameNameLength)
        return false;
    for (int i = 0; i < length; ++i) {
        auto c = static_cast<unsigned char>(gameName.c_str()[i]);
        bool printable = (c >= 0x20 && c < 0x7F) || c >= 0xA0;
        if (!printable || c == '\\')
            return false;
    }
    return true;
}

void User::open(const String& gameName)
{
    // Dropping the old key first means that a refused name or a failed createKey leaves no store
    // at all, rather than the previous game's. Reads then give their defaults and writes do
    // nothing.
    m_key.reset();
    if (isValidGameName(gameName)) {
        std::string storeKey = kStoreKeyPrefix + toStd(gameName);
        if (Registry::current().createKey(storeKey))
            m_key = storeKey;
    }
    // Both reads go through m_key, so they must follow its choice. They replace the balance and
    // the score tables held from an earlier open.
    m_credits = getInt(UserValues::kCredits, UserValues::kCreditsDefault);
    loadScores();
}

// Splits a path at its last backslash into a registry key and a value name. With store key K,
// "A\B\C" gives key K\A\B and name C, while "C" and "\C" both give K and C. The subkey is created
// if needed, even when the caller only reads. The result is empty when no store is open or the
// subkey cannot be made.
std::optional<User::Location> User::resolve(const String& path)
{
    if (!m_key)
        return std::nullopt;
    std::string text = toStd(path);
    size_t backslash = text.rfind('\\');
    if (backslash == std::string::npos)
        return Location { *m_key, text };
    std::string name = text.substr(backslash + 1);
    if (backslash == 0)
        return Location { *m_key, name };
    std::string key = *m_key + "\\" + text.substr(0, backslash);
    if (!Registry::current().createKey(key))
        return std::nullopt;
    return Location { key, name };
}

int User::getInt(const String& path, int defaultValue)
{
    std::optional<Location> location = resolve(path);
    if (!location)
        return defaultValue;
    std::optional<host::RegistryValue> value = Registry::current().getValue(location->key, location->name);
    if (!value)
        return defaultValue;
    const std::vector<unsigned char>& data = value->data;
    // Integers are stored as four bytes, lowest first, matching setInt: 2C 01 00 00 reads as 300.
    // A short text value is also accepted and parsed; another type or size gives the default.
    if (value->type == Registry::kInteger && data.size() == 4) {
        uint32_t bits = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24);
        return static_cast<int>(bits);
    }
    if (value->type == Registry::kString && data.size() <= kMaxIntegerTextBytes)
        return parseClampedInt(data.data(), lengthToZero(data));
    return defaultValue;
}

void User::setInt(const String& path, int value)
{
    std::optional<Location> location = resolve(path);
    if (!location)
        return;
    uint32_t bits = static_cast<uint32_t>(value);
    unsigned char bytes[4] = {
        static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
        static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)
    };
    Registry::current().setValue(location->key, location->name, Registry::kInteger, bytes, sizeof bytes);
}

String User::getString(const String& path, const String& defaultValue)
{
    std::optional<Location> location = resolve(path);
    if (!location)
        return String(defaultValue);
    std::optional<host::RegistryValue> value = Registry::current().getValue(location->key, location->name);
    // The limit counts the terminator that setString stores, so the longest text that comes back
    // is 1022 bytes. The value's type is not checked.
    if (!value || value->data.size() > kMaxStringBytes)
        return String(defaultValue);
    return String(value->data.data(), 0, static_cast<int>(lengthToZero(value->data)));
}

void User::setString(const String& path, const String& text)
{
    std::optional<Location> location = resolve(path);
    if (!location)
        return;
    // The extra byte stores the terminating zero along with the text.
    Registry::current().setValue(location->key, location->name, Registry::kString, text.c_str(),
        static_cast<size_t>(text.length()) + 1);
}

// Tries the path as a value first and only then as a subkey, so when both bear the same name one
// call removes just the value.
void User::remove(const String& path)
{
    std::optional<Location> location = resolve(path);
    if (!location)
        return;
    Registry& registry = Registry::current();
    if (registry.deleteValue(location->key, location->name))
        return;
    // An empty name would name the key itself.
    if (!location->name.empty())
        registry.deleteKey(location->key + "\\" + location->name);
}

void User::setBinary(const String& path, const ByteArray& data)
{
    std::optional<Location> location = resolve(path);
    if (!location)
        return;
    Registry::current().setValue(location->key, location->name, Registry::kBinary, data.data,
        static_cast<size_t>(data.length > 0 ? data.length : 0));
}

// Stores a block as values named "0", "1", "2" and so on in a subkey called name, which getBlob
// joins again in that order. It returns true only if the subkey was resolved, each chunk was
// accepted and the transaction committed.
bool User::setBlob(const String& name, const ByteArray& data, int leastChunks)
{
    Registry& registry = Registry::current();
    bool written = false;
    bool committed = registry.transact([&] {
        // Only the key part of this result is used. The "\0" here is a backslash and the digit
        // zero, there to make resolve treat name as the subkey.
        std::optional<Location> chunks = resolve(name + "\\0");
        if (!chunks)
            return;
        written = true;
        int length = data.length > 0 ? data.length : 0;
        // Rounds up: 10000 bytes give (10000 + 4095) / 4096 = 3 chunks, of 4096, 4096 and 1808
        // bytes. Empty data gives 0, so without a leastChunks of 1 or more nothing is written and
        // getBlob later reports no block.
        int chunkCount = (length + kChunkSize - 1) / kChunkSize;
        if (chunkCount < leastChunks)
            chunkCount = leastChunks;
        for (int k = 0; k < chunkCount; ++k) {
            // Chunks added only to reach leastChunks start and end at length and so are empty.
            // With 10000 bytes and leastChunks 4, chunk 3 has start 10000 and end 10000. The end
            // is compared by subtraction so that start + kChunkSize is computed only when it fits
            // in the data.
            int start = k * kChunkSize < length ? k * kChunkSize : length;
            int end = length - start < kChunkSize ? length : start + kChunkSize;
            if (!registry.setValue(chunks->key, std::to_string(k), Registry::kBinary, data.data + start,
                    static_cast<size_t>(end - start)))
                written = false;
        }
        // A longer block written before left chunks past the new end; a read
        // would append them to this one.
        for (int k = chunkCount; registry.deleteValue(chunks->key, std::to_string(k)); ++k) {
        }
    });
    return committed && written;
}

// The error text is held by the registry object, not by this store, so read it straight after the
// write that failed.
String User::lastWriteError() const
{
    return String(Registry::current().lastError().c_str());
}

bool User::getBinary(const String& path, ByteArray& out)
{
    std::optional<Location> location = resolve(path);
    if (!location)
        return false;
    std::optional<host::RegistryValue> value = Registry::current().getValue(location->key, location->name);
    if (!value || value->data.size() > static_cast<size_t>(INT_MAX))
        return false;
    // The output is resized only once the value is known to exist and fit, so a false return
    // leaves the caller's array as it was.
    out.setLength(static_cast<int>(value->data.size()));
    if (!value->data.empty())
        std::memcpy(out.data, value->data.data(), value->data.size());
    return true;
}

bool User::getBlob(const String& name, ByteArray& out)
{
    Registry& registry = Registry::current();
    std::vector<unsigned char> block;
    bool found = false;
    // One transaction: a writer in another process cannot slip in between
    // two chunks.
    registry.transact([&] {
        std::optional<Location> chunks = resolve(name + "\\0");
        if (!chunks)
            return;
        // The first missing number ends the block, so chunks must be numbered without gaps. An
        // empty chunk still counts as found, which lets an empty block be told from an absent one.
        for (int k = 0;; ++k) {
            std::optional<host::RegistryValue> chunk = registry.getValue(chunks->key, std::to_string(k));
            if (!chunk)
                break;
            if (block.size() + chunk->data.size() > static_cast<size_t>(INT_MAX))
                return;
            block.insert(block.end(), chunk->data.begin(), chunk->data.end());
            found = true;
        }
    });
    if (!found || block.size() > static_cast<size_t>(INT_MAX))
        return false;
    out.setLength(static_cast<int>(block.size()));
    if (!block.empty())
        std::memcpy(out.data, block.data(), block.size());
    return true;
}

void User::listSubKeys(lang::StringArray& out)
{
    std::vector<std::string> names;
    if (m_key)
        names = Registry::current().listSubKeys(*m_key);
    std::erase_if(names, [](const std::string& name) { return name.size() > kMaxSubKeyNameLength; });
    out.setLength(static_cast<int>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        out.items[i] = new String(names[i].c_str());
}

// Finds the table for a mode, or makes one when create is set; otherwise a missing mode gives
// null. The returned pointer is borrowed: m_scoreTables keeps the table alive, so do not release
// it or use it after the mode is removed.
lang::Vector* User::scoreTable(const String& mode, bool create)
{
    String key(mode);
    auto* table = static_cast<Vector*>(m_scoreTables->get(&key));
    if (table || !create)
        return table;
    ObjectRef<Vector> created(new Vector(kScoreTableRoom));
    m_scoreTables->put(mode, created.get());
    return created.get();
}

ScoreEntry* User::scoreEntry(const String& mode, int i)
{
    Vector* table = scoreTable(mode, false);
    if (!table || i < 0 || i >= table->count)
        return nullptr;
    return static_cast<ScoreEntry*>(table->elementAt(i));
}

// Rebuilds the tables from numbered slots, each holding one entry and its mode. Entries are
// appended in slot order without sorting, so the ranking relies on saveScores having written each
// table from the top down.
void User::loadScores()
{
    m_scoreTables->clear();
    int slot = 0;
    for (;; ++slot) {
        int score = getInt(slotName(m_valuePrefix, kScoreValue, slot), -1);
        // A score of -1 means the slot is absent and ends the scan, so slots must run from 0
        // without gaps.
        if (score == -1)
            break;
        String name = getString(slotName(m_valuePrefix, kScoreNameValue, slot), kDefaultMode);
        String mode = getString(slotName(m_valuePrefix, kScoreModeValue, slot), kDefaultMode);
        int setting = getInt(slotName(m_valuePrefix, kScoreSettingValue, slot), 0);
        int level = getInt(slotName(m_valuePrefix, kLevelValue, slot), 0);
        ObjectRef<ScoreEntry> entry(new ScoreEntry(name, score, level, setting));
        scoreTable(mode, true)->addElement(entry.get());
    }
    // The number of slots in use, which deleteScoreSlots later needs as its bound.
    m_scoreSlots = slot;
}

void User::saveScores()
{
    Registry::current().transact([&] {
        int slot = 0;
        ObjectRef<lang::Enumeration> modes(m_scoreTables->keys());
        while (modes->hasMoreElements()) {
            auto* mode = static_cast<String*>(modes->nextElement());
            auto* table = static_cast<Vector*>(m_scoreTables->get(mode));
            // The slot number runs on across the tables: modes with 10 and 3 entries take slots 0
            // to 9 and 10 to 12, leaving m_scoreSlots at 13. Slots above the new end are not
            // deleted here, so a caller that shrinks the tables must call deleteScoreSlots first.
            for (int i = 0; table && i < table->count && i < kScoreTableLimit; ++i, ++slot) {
                auto* entry = static_cast<ScoreEntry*>(table->elementAt(i));
                setString(slotName(m_valuePrefix, kScoreNameValue, slot), entry->name);
                setString(slotName(m_valuePrefix, kScoreModeValue, slot), *mode);
                setInt(slotName(m_valuePrefix, kScoreValue, slot), entry->score);
                setInt(slotName(m_valuePrefix, kLevelValue, slot), entry->level);
                setInt(slotName(m_valuePrefix, kScoreSettingValue, slot), entry->setting);
            }
        }
        m_scoreSlots = slot;
    });
}

void User::setPrefix(const String& prefix)
{
    // The added backslash makes the prefix a subkey for the score values. This does not reload the
    // tables or recount m_scoreSlots, which still describe what was loaded or saved before.
    m_valuePrefix = prefix;
    if (!m_valuePrefix.endsWith("\\"))
        m_valuePrefix.append('\\');
}

int User::addScore(const String& name, const String& mode, int level, int score, int setting)
{
    Vector* table = scoreTable(mode, true);
    int index = 0;
    // Tables run from highest to lowest, and an equal score goes after those already there: adding
    // 300 to 500, 300, 100 gives index 2.
    while (index < table->count && static_cast<ScoreEntry*>(table->elementAt(index))->score >= score)
        ++index;
    // Refuses a score that would land at the end of a full table. A better one is inserted and
    // pushes the tenth entry to index 10, which saveScores does not write.
    if (index == table->count && table->count >= kScoreTableLimit)
        return -1;
    ObjectRef<ScoreEntry> entry(new ScoreEntry(name, score, level, setting));
    table->insertElementAt(entry.get(), index);
    saveScores();
    return index;
}

int User::addDefaultScore(const String& name, int level, int score, int setting)
{
    return addScore(name, kDefaultMode, level, score, setting);
}

String User::getScoreName(const String& mode, int i)
{
    ScoreEntry* entry = scoreEntry(mode, i);
    return entry ? String(entry->name) : String(kDefaultMode);
}

String User::getDefaultScoreName(int i)
{
    return getScoreName(kDefaultMode, i);
}

int User::getScoreLevel(const String& mode, int i)
{
    ScoreEntry* entry = scoreEntry(mode, i);
    return entry ? entry->level : 0;
}

int User::getDefaultScoreLevel(int i)
{
    return getScoreLevel(kDefaultMode, i);
}

// Returns -1 for a missing entry, while the level and setting getters return 0, so this is the
// getter that can show where a table ends.
int User::getScore(const String& mode, int i)
{
    ScoreEntry* entry = scoreEntry(mode, i);
    return entry ? entry->score : -1;
}

int User::getDefaultScore(int i)
{
    return getScore(kDefaultMode, i);
}

int User::getScoreSetting(const String& mode, int i)
{
    ScoreEntry* entry = scoreEntry(mode, i);
    return entry ? entry->setting : 0;
}

// Removes all five values of every slot below m_scoreSlots. It must run before saveScores, which
// replaces that count with the new, possibly smaller one.
void User::deleteScoreSlots()
{
    Registry& registry = Registry::current();
    const char* values[] = { kScoreNameValue, kScoreValue, kLevelValue, kScoreModeValue, kScoreSettingValue };
    for (int slot = 0; slot < m_scoreSlots; ++slot) {
        for (const char* value : values) {
            std::optional<Location> location = resolve(slotName(m_valuePrefix, value, slot));
            if (location)
                registry.deleteValue(location->key, location->name);
        }
    }
}

void User::clearScores(const String& mode)
{
    if (!scoreTable(mode, false))
        return;
    String key(mode);
    // The table leaves memory first, so that saveScores writes only the remaining modes and
    // numbers them again from 0. Deleting the old slots and writing the new ones share one
    // transaction, so the scores of other modes are not lost in between.
    m_scoreTables->remove(&key);
    Registry::current().transact([&] {
        deleteScoreSlots();
        saveScores();
    });
}

void User::clearAllScores()
{
    Registry::current().transact([&] { deleteScoreSlots(); });
    m_scoreTables->clear();
    // The count is cleared only after deleteScoreSlots has used it.
    m_scoreSlots = 0;
}

int User::getCredits()
{
    return m_credits;
}

// Unlike getCredits, this changes the state: a balance of exactly 0 is refilled and kept, so later
// calls and the destructor's write see the new amount. A negative balance is returned as it is.
int User::getCreditsOrDefault()
{
    if (m_credits == 0)
        m_credits = kStartingCredits;
    return m_credits;
}

// The counter wraps as a 32-bit register would, rather than overflowing.
int User::addCredits(int n)
{
    m_credits = static_cast<int>(static_cast<uint32_t>(m_credits) + static_cast<uint32_t>(n));
    return m_credits;
}

// There is no floor at zero: taking 150 from 100 leaves -50. As with addCredits, only memory
// changes; the store is written when the object is destroyed.
int User::subtractCredits(int n)
{
    m_credits = static_cast<int>(static_cast<uint32_t>(m_credits) - static_cast<uint32_t>(n));
    return m_credits;
}

void User::resetCredits()
{
    m_credits = kStartingCredits;
}

int User::answerZero()
{
    return 0;
}
