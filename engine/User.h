// The per-user settings store: every setting, record and saved game lives in
// one key of the current user's registry hive ("Software\Quillmoor\" + the
// game name), read and written through this class.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"

#include <optional>
#include <string>

namespace lang {
class ByteArray;
class Hashtable;
class StringArray;
class Vector;
}

// One row of a score table. Keeps Object's class name.
class ScoreEntry : public lang::Object {
public:
    ScoreEntry(const lang::String& name, int score, int level, int setting);

    lang::String name;
    int score;
    int level;
    int setting; // a free integer the caller stores with the score
};

// The engine's own values and the defaults their readers use.
namespace UserValues {
constexpr const char* kFullScreen = "FULLSCREEN";
constexpr const char* kNormalExit = "NORMALEXIT";
constexpr int kNormalExitDefault = 1;
constexpr const char* kMixBuffer = "MIXBUFFER";
constexpr int kMixBufferDefault = -1;
constexpr const char* kUseWinMM = "USEWINMM";
constexpr int kUseWinMMDefault = 0;
constexpr const char* kCredits = "CREDITS";
constexpr int kCreditsDefault = 0;
}

// A value path a\b\v names the value v of the subkey a\b of the store's key,
// opened (or created) for the one access; a path without a backslash names a
// value of the store's key. Values that do not exist read as the caller's
// default; before `open`, or when the hive cannot be used, reads give their
// defaults and writes are lost. Nothing reports an error.
class User : public lang::Object {
public:
    // Closed, with empty score tables and prefix.
    User();
    // Writes "CREDITS" when the counter is not 0 and closes the key.
    ~User() override;

    User(const User&) = delete;
    User& operator=(const User&) = delete;

    // The longest game name a store key is built from.
    static constexpr int kMaxGameNameLength = 64;
    // Whether a game name can name the store's key: 1 to kMaxGameNameLength
    // printable characters and no backslash (which would name another key).
    static bool isValidGameName(const lang::String& gameName);

    // Opens (or creates) the store's key for the game, reads the credit
    // counter and the score tables. A name that isValidGameName refuses
    // opens nothing: the store stays closed.
    virtual void open(const lang::String& gameName);

    // A stored integer gives its number, a text of up to 19 characters its
    // leading decimal number (0 when there are no digits); anything else
    // gives the default.
    virtual int getInt(const lang::String& path, int defaultValue);
    virtual void setInt(const lang::String& path, int value);
    // The bytes up to the first zero byte of a value of up to 1023 bytes;
    // anything else gives a copy of the default.
    virtual lang::String getString(const lang::String& path, const lang::String& defaultValue);
    virtual void setString(const lang::String& path, const lang::String& text);
    // Deletes the value; when there is none of that name, deletes the subkey
    // of that name instead, provided it has no subkeys of its own.
    virtual void remove(const lang::String& path);
    virtual void setBinary(const lang::String& path, const lang::ByteArray& data);
    // Writes the block as chunks of 4096 bytes, the values 0, 1, 2, ... of
    // the subkey `name`, in one transaction that also drops the chunks of an
    // earlier, longer block. At least `leastChunks` chunks are written, the
    // ones past the data's end empty (a format with a fixed number of chunks).
    // True when the whole block was stored.
    virtual bool setBlob(const lang::String& name, const lang::ByteArray& data, int leastChunks = 0);
    // Why the store's last write failed, for the one write the player is told
    // about (the saved game); the empty text when nothing says.
    lang::String lastWriteError() const;
    // The value's bytes into out; false (out untouched) when it is missing.
    virtual bool getBinary(const lang::String& path, lang::ByteArray& out);
    // The chunks 0, 1, 2, ... up to the first missing one, joined into out;
    // false (out untouched) when chunk 0 is missing.
    virtual bool getBlob(const lang::String& name, lang::ByteArray& out);
    // out becomes one new String (the caller releases it) per subkey of the
    // store's key.
    virtual void listSubKeys(lang::StringArray& out);

    // Rebuilds the score tables from the stored score values.
    virtual void loadScores();
    // The prefix of the score value names; it always ends with a backslash,
    // so the score values live in a subkey.
    virtual void setPrefix(const lang::String& prefix);
    // Inserts the score into the mode's table, kept descending, and saves the
    // tables; the entry's index, or -1 when a full table has no room for it.
    virtual int addScore(const lang::String& name, const lang::String& mode, int level, int score, int setting);
    virtual int addDefaultScore(const lang::String& name, int level, int score, int setting);
    virtual lang::String getScoreName(const lang::String& mode, int i);
    virtual lang::String getDefaultScoreName(int i);
    virtual int getScoreLevel(const lang::String& mode, int i);
    virtual int getDefaultScoreLevel(int i);
    virtual int getScore(const lang::String& mode, int i);
    virtual int getDefaultScore(int i);
    // Drops one mode's table, rewriting the stored tables.
    virtual void clearScores(const lang::String& mode);
    // Deletes every stored score value and empties every table.
    virtual void clearAllScores();
    virtual int getScoreSetting(const lang::String& mode, int i);

    virtual int getCredits();
    // The counter, set to 500000 first when it is 0.
    virtual int getCreditsOrDefault();
    virtual int addCredits(int n);
    virtual int subtractCredits(int n);
    virtual void resetCredits();
    virtual int answerZero();

    LANG_CLASS(User, Object)

private:
    // Where a value path points: the full path of its key and the value's name.
    struct Location {
        std::string key;
        std::string name;
    };

    std::optional<Location> resolve(const lang::String& path);
    ScoreEntry* scoreEntry(const lang::String& mode, int i);
    lang::Vector* scoreTable(const lang::String& mode, bool create);
    void saveScores();
    void deleteScoreSlots();

    std::optional<std::string> m_key; // full path of the open store key; none before open
    lang::Hashtable* m_scoreTables;   // mode -> Vector of ScoreEntry
    lang::String m_valuePrefix;
    int m_scoreSlots { 0 };
    int m_credits { 0 };
};
