// The system's pseudo-random generator: ISAAC with every right shift turned
// into a right rotation, seeded through the thread's run-time generator, so a
// seed gives the same sequence on every machine.
#pragma once

#include "lang/Object.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace host {
class Clock;
}

namespace lang {

class Random : public Object {
public:
    static constexpr int kTableSize = 256;

    // Seeded from the current tick count.
    Random();

    // The clock whose tick count seeds a generator made without a seed (and
    // the per-thread fraction of Math::random); null is the system clock. A
    // rig that steps the game by hand sets its own, so that a run does not
    // depend on when it ran or how busy the machine was.
    static void setSeedClock(host::Clock* clock);
    static host::Clock& seedClock();

    void setSeed(int seed);
    // A value from 0 to n, both included; 0 when n <= 0.
    int nextInt(int n);
    // The next raw 32-bit word; the words of each batch come from the last
    // result down to the first.
    uint32_t nextWord();

    LANG_CLASS(Random, Object)

private:
    void init();
    void generateBatch();

    int32_t m_offset { 0 };
    uint32_t m_seedTime { 0 };
    // Fast path without the monitor; only the refill locks, and re-checks.
    std::atomic<int32_t> m_index { 0 };
    std::unique_ptr<uint32_t[]> m_results;
    std::unique_ptr<uint32_t[]> m_memory;
    uint32_t m_acc { 0 };
    uint32_t m_last { 0 };
    uint32_t m_counter { 0 };
};

} // namespace lang
