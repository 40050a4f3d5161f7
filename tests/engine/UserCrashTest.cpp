// A chunked block survives its writer being killed: a child process rewrites
// the block in a loop and is killed with SIGKILL at random moments; after
// every kill the block reads back whole, the old one or the new one.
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
// A writer that is somehow never killed stops by itself.
constexpr auto kWriterLifetime = std::chrono::seconds(10);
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

[[noreturn]] void runWriter()
{
    ObjectRef<User> user(new User());
    user->open(kGame);
    ByteArray current;
    uint32_t n = 0;
    if (user->getBlob(kBlockName, current) && current.length >= 4)
        std::memcpy(&n, current.data, sizeof n);
    auto stopAt = std::chrono::steady_clock::now() + kWriterLifetime;
    while (std::chrono::steady_clock::now() < stopAt) {
        std::string block = blockFor(++n);
        ByteArray bytes;
        bytes.setLength(static_cast<int>(block.size()));
        std::memcpy(bytes.data, block.data(), block.size());
        user->setBlob(kBlockName, bytes);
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
    int changes = 0;

    for (int kill = 0; kill < kKills; ++kill) {
        // The child opens a connection of its own; none may cross the fork.
        host::Registry::current().close();
        pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0)
            runWriter();
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs(random)));
        ::kill(writer, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended before it was killed";

        ObjectRef<User> reader(new User());
        reader->open(kGame);
        ByteArray read;
        if (!reader->getBlob(kBlockName, read)) {
            ASSERT_EQ(lastSeen, 0u) << "the block vanished after kill " << kill;
            continue;
        }
        ASSERT_GE(read.length, 4) << "kill " << kill;
        uint32_t n;
        std::memcpy(&n, read.data, sizeof n);
        std::string expected = blockFor(n);
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(read.data), static_cast<size_t>(read.length)), expected)
            << "block " << n << " read back mixed after kill " << kill;
        ASSERT_GE(n, lastSeen) << "an older block came back after kill " << kill;
        if (n != lastSeen)
            ++changes;
        lastSeen = n;
    }
    // The writers did get to write between the kills.
    EXPECT_GT(changes, kKills / 4);
}
