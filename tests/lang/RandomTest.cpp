// Random, the per-thread run-time generator and Math. The expected sequences
// were worked out apart from this code, by a small model of the generator
// written from its description (seeding, the rotating ISAAC rounds, the batch
// handed out from its last word down, the rejection in nextInt).
#include "host/Clock.h"
#include "lang/Math.h"
#include "lang/Random.h"
#include "lang/RunTimeGenerator.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <thread>
#include <vector>

using namespace lang;

namespace {

struct SeedCase {
    int seed;
    uint32_t firstWords[4];
    // Words 255 to 258: the last of the first batch, then the first three of
    // the second, whose refill comes between them.
    uint32_t refillWords[4];
    int draws6[12];
    int draws4[12];
    int draws1[12];
    int drawsMax[3];
};

const SeedCase kSeedCases[] = {
    { 1, { 0x5fb2d504, 0x43c41b41, 0x6456df26, 0x8a56c9e8 }, { 0x608cebd5, 0xa3f6f5f1, 0x62105663, 0x7d8b262a },
        { 2, 2, 3, 4, 1, 0, 1, 4, 4, 0, 5, 6 }, { 2, 2, 3, 4, 1, 0, 1, 4, 4, 0, 0, 2 },
        { 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 1, 0 }, { 802777730, 568462752, 841707411 } },
    { 12345, { 0x6c380825, 0xa877594a, 0x7d25ba6a, 0x834c5bf9 }, { 0x39b094fc, 0x6d9e4703, 0x13d4619e, 0x720d2093 },
        { 3, 5, 3, 4, 2, 6, 6, 6, 5, 5, 0, 5 }, { 3, 3, 4, 2, 0, 2, 2, 0, 2, 1, 2, 3 },
        { 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 0 }, { 907805714, 1413196965, 1049812277 } },
    // A negative seed is taken as its 32-bit pattern.
    { -7, { 0x6b6e3988, 0x26613ca5, 0xd23ad012, 0x1a0a6f62 }, { 0xcde9463a, 0x22846eeb, 0x2a78e33d, 0x93abb5d8 },
        { 3, 1, 6, 0, 4, 2, 3, 0, 0, 4, 1, 1 }, { 3, 1, 0, 4, 2, 3, 0, 0, 4, 1, 1, 3 },
        { 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0 }, { 901192900, 321953362, 1763534857 } },
};

// A fresh generator seeded by hand (the constructor's tick-count seed is
// replaced at once).
Random* seeded(int seed)
{
    auto* random = new Random;
    random->setSeed(seed);
    return random;
}

} // namespace

TEST(RunTimeGenerator, SeedOneGivesTheKnownFirstDraws)
{
    RunTimeGenerator::seed(1);
    EXPECT_EQ(RunTimeGenerator::draw(), 41);
    EXPECT_EQ(RunTimeGenerator::draw(), 18467);
    EXPECT_EQ(RunTimeGenerator::draw(), 6334);
}

TEST(RunTimeGenerator, StateIsPerThread)
{
    RunTimeGenerator::seed(1);
    std::thread other([] {
        RunTimeGenerator::seed(99);
        RunTimeGenerator::draw();
    });
    other.join();
    EXPECT_EQ(RunTimeGenerator::draw(), 41);
}

TEST(Random, RawWordsMatchTheModelAcrossTheRefill)
{
    for (const SeedCase& c : kSeedCases) {
        SCOPED_TRACE(c.seed);
        Random* random = seeded(c.seed);
        std::vector<uint32_t> words;
        for (int i = 0; i < 258; ++i)
            words.push_back(random->nextWord());
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(words[i], c.firstWords[i]) << "word " << i;
            EXPECT_EQ(words[254 + i], c.refillWords[i]) << "word " << 254 + i;
        }
        random->release();
    }
}

TEST(Random, NextIntDrawsMatchTheModel)
{
    struct Bound {
        int n;
        const int* expected(const SeedCase& c) const
        {
            switch (n) {
            case 6: return c.draws6;
            case 4: return c.draws4;
            case 1: return c.draws1;
            default: return c.drawsMax;
            }
        }
        int count() const { return n == INT_MAX ? 3 : 12; }
    };
    const Bound bounds[] = { { 6 }, { 4 }, { 1 }, { INT_MAX } };
    for (const SeedCase& c : kSeedCases) {
        for (const Bound& bound : bounds) {
            SCOPED_TRACE(testing::Message() << "seed " << c.seed << " n " << bound.n);
            Random* random = seeded(c.seed);
            for (int i = 0; i < bound.count(); ++i)
                EXPECT_EQ(random->nextInt(bound.n), bound.expected(c)[i]) << "draw " << i;
            random->release();
        }
    }
}

TEST(Random, ReseedingRestartsTheSequence)
{
    Random* first = seeded(4242);
    Random* second = seeded(4242);
    std::vector<uint32_t> drawn;
    for (int i = 0; i < 600; ++i) {
        drawn.push_back(first->nextWord());
        EXPECT_EQ(second->nextWord(), drawn.back()) << i;
    }
    first->setSeed(4242);
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(first->nextWord(), drawn[i]) << i;
    first->release();
    second->release();
}

TEST(Random, NextIntStaysWithinZeroToN)
{
    Random* random = seeded(7);
    EXPECT_EQ(random->nextInt(0), 0);
    EXPECT_EQ(random->nextInt(-5), 0);
    struct Case {
        int n;
    };
    for (Case c : { Case { 1 }, Case { 6 }, Case { 51 }, Case { 100 } }) {
        std::vector<int> seen(c.n + 1, 0);
        for (int i = 0; i < 4000; ++i) {
            int value = random->nextInt(c.n);
            ASSERT_GE(value, 0);
            ASSERT_LE(value, c.n);
            ++seen[value];
        }
        for (int value = 0; value <= c.n; ++value)
            EXPECT_GT(seen[value], 0) << "n " << c.n << " never gave " << value;
    }
    random->release();
}

TEST(Random, ClassName)
{
    Random random;
    EXPECT_STREQ(random.getClassName(), "Random");
    EXPECT_TRUE(random.instanceOf("Random"));
    EXPECT_TRUE(random.instanceOf("Object"));
}

TEST(Math, RandomSharesTheThreadGenerator)
{
    // In a fresh thread, the first call seeds from the tick count; seeding
    // afterwards by hand (as Random does) steers the next fractions.
    std::thread worker([] {
        Math::random();
        RunTimeGenerator::seed(1);
        EXPECT_DOUBLE_EQ(Math::random(), 41 / 32768.0);
        EXPECT_DOUBLE_EQ(Math::random(), 18467 / 32768.0);
    });
    worker.join();
}

TEST(Math, RandomIsBelowOne)
{
    for (int i = 0; i < 70000; ++i) {
        double value = Math::random();
        ASSERT_GE(value, 0.0);
        ASSERT_LT(value, 1.0);
    }
}

TEST(Math, Abs)
{
    struct Case {
        int value;
        int expected;
    };
    const Case cases[] = { { -7, 7 }, { 7, 7 }, { 0, 0 }, { INT_MAX, INT_MAX }, { -INT_MAX, INT_MAX },
        { INT_MIN, INT_MIN } };
    for (const Case& c : cases)
        EXPECT_EQ(Math::abs(c.value), c.expected) << c.value;
}

// A generator made without a seed takes the seed clock's tick: with a clock
// of its own, a rig gets the same sequence whenever it runs.
TEST(Random, UnseededGeneratorsFollowTheSeedClock)
{
    host::ManualClock clock(5000);
    Random::setSeedClock(&clock);
    Random first;
    Random second;
    Random seeded;
    seeded.setSeed(5000);
    clock.advance(40);
    Random later;
    Random::setSeedClock(nullptr);
    for (int i = 0; i < 300; ++i) {
        uint32_t word = seeded.nextWord();
        EXPECT_EQ(first.nextWord(), word) << "draw " << i;
        EXPECT_EQ(second.nextWord(), word) << "draw " << i;
    }
    Random again;
    again.setSeed(5040);
    EXPECT_EQ(later.nextWord(), again.nextWord());
    EXPECT_EQ(&Random::seedClock(), &host::Clock::system());
}
