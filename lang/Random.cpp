// Random: seeding, the mixing rounds, batch generation and bounded draws.
// All arithmetic is on unsigned 32-bit words modulo 2^32.
#include "lang/Random.h"

#include "host/Clock.h"
#include "lang/RunTimeGenerator.h"
#include "lang/Synchronized.h"

#include <bit>

namespace lang {

namespace {

std::atomic<host::Clock*> s_seedClock { nullptr };

constexpr uint32_t kGoldenRatio = 0x9e3779b9;
constexpr int kInitialMixRounds = 4;
constexpr int kDiscardModulus = 10000;

uint32_t rotateRight(uint32_t word, int count)
{
    return std::rotr(word, count);
}

struct MixWords {
    uint32_t a, b, c, d, e, f, g, h;

    // The statement order matters, because every word changed here goes straight into later
    // statements. Running them in another order gives a different table for the same seed.
    void mix()
    {
        a ^= b << 11; d += a; b += c;
        b ^= rotateRight(c, 2); e += b; c += d;
        c ^= d << 8; f += c; d += e;
        d ^= rotateRight(e, 16); g += d; e += f;
        e ^= f << 10; h += e; f += g;
        f ^= rotateRight(g, 4); a += f; g += h;
        g ^= h << 8; b += g; h += a;
        h ^= rotateRight(a, 9); c += h; a += b;
    }

    void add(const uint32_t* words)
    {
        a += words[0]; b += words[1]; c += words[2]; d += words[3];
        e += words[4]; f += words[5]; g += words[6]; h += words[7];
    }

    void store(uint32_t* words) const
    {
        words[0] = a; words[1] = b; words[2] = c; words[3] = d;
        words[4] = e; words[5] = f; words[6] = g; words[7] = h;
    }
};

} // namespace

void Random::setSeedClock(host::Clock* clock)
{
    s_seedClock.store(clock);
}

host::Clock& Random::seedClock()
{
    host::Clock* clock = s_seedClock.load();
    return clock ? *clock : host::Clock::system();
}

Random::Random()
{
    setSeed(static_cast<int>(seedClock().tickCount()));
}

// Draws from the calling thread's run-time generator, which it reseeds, so later draws in that
// thread continue from here. The first draw sets how many are thrown away: 12345 discards 2345.
// The next 256 become the seed words.
void Random::setSeed(int seed)
{
    m_acc = m_last = m_counter = 0;

    RunTimeGenerator::seed(static_cast<uint32_t>(seed));
    int discard = RunTimeGenerator::draw() % kDiscardModulus;
    for (int i = 0; i < discard; ++i)
        RunTimeGenerator::draw();

    auto seedWords = std::make_unique<uint32_t[]>(kTableSize);
    for (int i = 0; i < kTableSize; ++i)
        seedWords[i] = static_cast<uint32_t>(RunTimeGenerator::draw());

    m_seedTime = seedClock().tickCount();

    m_memory = std::make_unique<uint32_t[]>(kTableSize); // all zero
    // The seed words only borrow the result table: init() mixes them into the memory before
    // generateBatch() overwrites them.
    m_results = std::move(seedWords);
    init();
}

void Random::init()
{
    MixWords words { kGoldenRatio, kGoldenRatio, kGoldenRatio, kGoldenRatio,
        kGoldenRatio, kGoldenRatio, kGoldenRatio, kGoldenRatio };
    for (int round = 0; round < kInitialMixRounds; ++round)
        words.mix();

    // Two passes: the seed words, then the memory the first pass made.
    for (const uint32_t* source : { m_results.get(), m_memory.get() }) {
        // Eight words go in and eight come out, so a pass takes 32 steps. The second pass can work
        // in place because each group is added before it is overwritten.
        for (int i = 0; i < kTableSize; i += 8) {
            words.add(source + i);
            words.mix();
            words.store(m_memory.get() + i);
        }
    }

    generateBatch();
    m_index.store(kTableSize);
}

void Random::generateBatch()
{
    uint32_t* memory = m_memory.get();
    ++m_counter;
    m_last += m_counter;
    for (int i = 0; i < kTableSize; ++i) {
        uint32_t x = memory[i];
        switch (i % 4) {
        case 0: m_acc ^= m_acc << 13; break;
        case 1: m_acc ^= rotateRight(m_acc, 6); break;
        case 2: m_acc ^= m_acc << 2; break;
        case 3: m_acc ^= rotateRight(m_acc, 16); break;
        }
        // The word half a table away, wrapping round: i = 0 reads 128 and i = 200 reads 72.
        m_acc += memory[(i + kTableSize / 2) % kTableSize];
        uint32_t y = memory[(x >> 2) % kTableSize] + m_acc + m_last;
        // Stored before the lookup below, which may land on this same slot and must then see the
        // new value.
        memory[i] = y;
        m_last = memory[(y >> 10) % kTableSize] + x;
        m_results[i] = m_last;
    }
}

uint32_t Random::nextWord()
{
    // The decrement claims a slot, so two threads on this path never get the same index from one
    // count-down. After init() the first claim is 256 - 1 = 255.
    int32_t index = m_index.fetch_sub(1) - 1;
    if (index >= 0)
        return m_results[index];

    Synchronized guard(this, true);
    // Another thread may have refilled the table while this one waited, so it claims again before
    // making a new batch.
    index = m_index.fetch_sub(1) - 1;
    if (index < 0) {
        generateBatch();
        index = kTableSize - 1;
        m_index.store(index);
    }
    return m_results[index];
}

int Random::nextInt(int n)
{
    if (n <= 0)
        return 0;
    // Draws just enough top bits to hold n and retries when the value exceeds it, which avoids the
    // bias of a remainder. For n = 5 that is 3 bits, and 6 and 7 are drawn again. As n has its top
    // bit set, over half of the values pass.
    int bits = std::bit_width(static_cast<uint32_t>(n));
    uint32_t mask = (uint32_t { 1 } << bits) - 1;
    for (;;) {
        uint32_t value = (((nextWord() >> (32 - bits)) & mask) + static_cast<uint32_t>(m_offset)) & mask;
        if (value <= static_cast<uint32_t>(n))
            return static_cast<int>(value);
    }
}

} // namespace lang
