// The settings store's hot paths: the ranking reads 312 level records at
// once, one dialog reads a value every frame, and a saved game is a block of
// six chunks written in one transaction. Runs on a database in a temporary
// folder, never the user's own.
#include "engine/User.h"
#include "host/Registry.h"
#include "lang/ByteArray.h"
#include "lang/Synchronized.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using lang::ObjectRef;
using lang::String;

namespace {

constexpr int kLevels = 78;
constexpr const char* kRecordPrefixes[] = { "TavriEW", "TavriEL", "TavriHW", "TavriHL" }; // 4 x 78 = 312
// 24476 bytes: five full chunks of 4096 and a last one of 3996, so the block also covers a partly
// filled chunk.
constexpr int kSixChunks = 6 * 4096 - 100;

// A store on a fresh database, holding the 312 level records.
class BenchStore {
public:
    BenchStore()
    {
        // mkdtemp replaces the six X characters in place, so the path has to sit in a writable
        // string of its own.
        std::string folderTemplate = (std::filesystem::temp_directory_path() / "tk-bench-XXXXXX").string();
        if (mkdtemp(folderTemplate.data()))
            m_folder = folderTemplate;
        host::Registry::current().useDatabase(m_folder + "/registry.sqlite3");
        user->open("Bench");
        for (const char* prefix : kRecordPrefixes) {
            for (int level = 1; level <= kLevels; ++level) {
                // Names run prefix by prefix, TavriEW1 to TavriEW78 and then TavriEL1 onwards;
                // each record's value is its level number.
                recordNames.push_back(String(prefix) + level);
                user->setInt(recordNames.back(), level);
            }
        }
    }
    ~BenchStore()
    {
        // The order matters: the user goes first, then the registry leaves the database, and only
        // then is the folder holding that file deleted.
        user.reset();
        host::Registry::current().useDatabase(std::nullopt);
        // With an error code, remove_all reports a file system failure here instead of throwing
        // out of the destructor.
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }

    ObjectRef<User> user { new User() };
    std::vector<String> recordNames;

private:
    std::string m_folder;
};

void BM_Read312Records(benchmark::State& state)
{
    // Building the store writes all 312 records; it stays outside the loop so that only the reads
    // are timed.
    BenchStore store;
    for (auto _ : state) {
        // Each pass should sum to 4 x (1 + ... + 78) = 12324; using the total keeps the reads from
        // being optimised away.
        int total = 0;
        for (const String& name : store.recordNames)
            total += store.user->getInt(name, 0);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(store.recordNames.size()));
}
BENCHMARK(BM_Read312Records)->Unit(benchmark::kMicrosecond);

void BM_ReadOneValueInASubkey(benchmark::State& state)
{
    BenchStore store;
    store.user->setInt("options\\music", 200);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.user->getInt("options\\music", 0));
}
BENCHMARK(BM_ReadOneValueInASubkey)->Unit(benchmark::kMicrosecond);

void BM_WriteSixChunkBlock(benchmark::State& state)
{
    BenchStore store;
    lang::ByteArray block;
    block.setLength(kSixChunks);
    for (int i = 0; i < block.length; ++i)
        block.data[i] = static_cast<unsigned char>(i);
    for (auto _ : state) {
        // Changes one byte so that no write repeats the block before it; the unsigned byte wraps
        // from 255 to 0.
        block.data[0]++;
        store.user->setBlob("TavriKestrune", block);
    }
    state.SetBytesProcessed(state.iterations() * kSixChunks);
}
BENCHMARK(BM_WriteSixChunkBlock)->Unit(benchmark::kMicrosecond);

void BM_ReadSixChunkBlock(benchmark::State& state)
{
    BenchStore store;
    lang::ByteArray block;
    block.setLength(kSixChunks);
    store.user->setBlob("TavriKestrune", block);
    for (auto _ : state) {
        // A new array for each pass, so the time includes filling an empty one.
        lang::ByteArray read;
        benchmark::DoNotOptimize(store.user->getBlob("TavriKestrune", read));
    }
}
BENCHMARK(BM_ReadSixChunkBlock)->Unit(benchmark::kMicrosecond);

} // namespace
