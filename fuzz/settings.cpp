// Fuzzes the readers of settings values: the input is a set of values of any
// type and bytes, stored straight into a fresh hive in memory, then read back
// the ways the game reads them: typed values, chunked blocks joined, the saved
// game's chunks joined and loaded, and the main menu's first look at the
// saved game.
#include "engine/User.h"
#include "game/ClassRecords.h"
#include "game/TavriKestruneCanvas.h"
#include "game/TavriKestruneState.h"
#include "host/Registry.h"
#include "lang/ByteArray.h"
#include "lang/StringArray.h"
#include "lang/Synchronized.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr const char* kGame = "FuzzGame";
constexpr const char* kStoreKey = "Software\\Quillmoor\\FuzzGame";
// The subkeys a value may land in: the store's key, the saved game's, a
// chunked block's and one deeper.
const char* const kSubKeys[] = { "", "TavriKestrune", "block", "a\\b" };

// Reads a byte at a time from the input; past its end every read is 0.
class Input {
public:
    Input(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    bool atEnd() const { return m_position >= m_size; }
    uint8_t byte() { return atEnd() ? 0 : m_data[m_position++]; }
    std::string bytes(size_t count)
    {
        std::string out;
        while (count-- > 0 && !atEnd())
            out.push_back(static_cast<char>(byte()));
        return out;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position { 0 };
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    linkClassRecords();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    host::Registry& registry = host::Registry::current();
    registry.useDatabase(std::string(":memory:"));

    // Each value: subkey, name length, name, type, data length (two bytes), data.
    Input input(data, size);
    std::vector<std::string> names;
    while (!input.atEnd()) {
        std::string key = kStoreKey;
        if (const char* sub = kSubKeys[input.byte() % std::size(kSubKeys)]; *sub)
            key = key + "\\" + sub;
        std::string name = input.bytes(input.byte() % 24);
        int type = input.byte() % 8;
        size_t length = input.byte();
        length = length << 8 | input.byte();
        std::string bytes = input.bytes(length);
        registry.createKey(key);
        registry.setValue(key, name, type, bytes.data(), bytes.size());
        names.push_back(name);
    }

    lang::ObjectRef<User> user(new User());
    user->open(lang::String(kGame));
    for (const std::string& name : names) {
        lang::String path(name.c_str());
        user->getInt(path, 7);
        user->getString(path, lang::String("default"));
        lang::ByteArray bytes;
        user->getBinary(path, bytes);
    }
    lang::ByteArray block;
    user->getBlob(lang::String("block"), block);
    lang::StringArray subKeys;
    user->listSubKeys(subKeys);
    // The names belong to the caller.
    for (int i = 0; i < subKeys.length; ++i)
        lang::release(subKeys.items[i]);
    user->loadScores();

    lang::ObjectRef<TavriKestruneState> state(new TavriKestruneState(user.get()));
    state->loadGame();

    // The main menu's look at the saved game, through a canvas on this store.
    lang::ObjectRef<TavriKestruneCanvas> canvas(new TavriKestruneCanvas());
    canvas->setup(lang::String("/nonexistent"), user.get(), lang::String("+datfile"), 0);
    canvas->init();
    canvas->setMode(TavriKestruneCanvas::kModeMainMenu);
    canvas->shutdown();

    user.reset();
    return 0;
}
