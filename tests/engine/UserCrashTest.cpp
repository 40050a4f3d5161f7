// A chunked block survives its writer being killed: a child process rewrites
// the block in a loop and is killed with SIGKILL at a random moment after it
// has reported its first block written; after every kill the block reads
// back whole, the one reported or a later one, never a mix and never older.
#include "engine/User.h"
#include "host/Registry.h"
#include "lang/ByteArray.h"
#include "lang/Synchronized.h"
#include "support/TempRegistry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using lang::ByteArray;
using lang::ObjectRef;

namespace {

constexpr int kKills = 120;
constexpr int kLongestWaitMs = 30;
// A writer that is somehow never killed stops by itself; long enough that a
// busy machine never lets it end before its kill.
constexpr auto kWriterLifetime = std::chrono::seconds(120);
constexpr const char* kGame = "CrashTest";
constexpr const char* kBlockName = "save";

// Block number n: its number in the first four bytes, then bytes that depend
// on n and the position, with a length that moves between 1 and 6 chunks so
// that writes both grow and shrink the block.
std::string blockFor(uint32_t n)
{
    size_t length = 4096 * (n % 6) + 4 + (n * 977) % 4000;
    std::string block(length, '\0');
    std::memcpy(block.data(), &n, sizeof n);
    for (size_t i = sizeof n; i < length; ++i)
        block[i] = static_cast<char>((n * 131 + i * 7) & 0xFF);
    return block;
}

// Rewrites the block with ever higher numbers; once the first one is
// written its number goes down `report`, so the kill that follows always
// comes while the writer is at work, however slowly it was scheduled.
[[noreturn]] void runWriter(int report)
{
    ObjectRef<User> user(new User());
    user->open(kGame);
    ByteArray current;
    uint32_t n = 0;
    if (user->getBlob(kBlockName, current) && current.length >= 4)
        std::memcpy(&n, current.data, sizeof n);
    auto stopAt = std::chrono::steady_clock::now() + kWriterLifetime;
    bool reported = false;
    while (std::chrono::steady_clock::now() < stopAt) {
        std::string block = blockFor(++n);
        ByteArray bytes;
        bytes.setLength(static_cast<int>(block.size()));
        std::memcpy(bytes.data, block.data(), block.size());
        user->setBlob(kBlockName, bytes);
        if (!reported) {
            if (write(report, &n, sizeof n) != static_cast<ssize_t>(sizeof n))
                _exit(1);
            close(report);
            reported = true;
        }
    }
    _exit(0);
}

} // namespace

TEST(UserCrash, AKilledWriterLeavesTheOldBlockOrTheNewOneWhole)
{
    testsupport::TempRegistry temp;
    std::mt19937 random(20240607);
    std::uniform_int_distribution<int> waitMs(0, kLongestWaitMs);
    uint32_t lastSeen = 0;

    for (int kill = 0; kill < kKills; ++kill) {
        // The child opens a connection of its own; none may cross the fork.
        host::Registry::current().close();
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            close(report[0]);
            runWriter(report[1]);
        }
        close(report[1]);
        uint32_t written = 0;
        ssize_t got = read(report[0], &written, sizeof written);
        close(report[0]);
        if (got == static_cast<ssize_t>(sizeof written))
            std::this_thread::sleep_for(std::chrono::milliseconds(waitMs(random)));
        ::kill(writer, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        ASSERT_EQ(got, static_cast<ssize_t>(sizeof written)) << "the writer reported no block before kill " << kill;
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended before it was killed";

        ObjectRef<User> reader(new User());
        reader->open(kGame);
        ByteArray read;
        ASSERT_TRUE(reader->getBlob(kBlockName, read)) << "the block vanished after kill " << kill;
        ASSERT_GE(read.length, 4) << "kill " << kill;
        uint32_t n;
        std::memcpy(&n, read.data, sizeof n);
        std::string expected = blockFor(n);
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(read.data), static_cast<size_t>(read.length)), expected)
            << "block " << n << " read back mixed after kill " << kill;
        // A block the writer reported written is never lost, and nothing
        // older than what was read before comes back.
        ASSERT_GE(n, written) << "a written block was lost at kill " << kill;
        ASSERT_GT(n, lastSeen) << "an older block came back after kill " << kill;
        lastSeen = n;
    }
}
