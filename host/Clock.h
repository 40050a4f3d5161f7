// Time for everything above: the 32-bit wrapping millisecond tick count the
// original platform gave, 64-bit monotonic milliseconds for pacing, and sleep.
// Code that depends on time takes a Clock so that tests can drive it by hand.
#pragma once

#include <atomic>
#include <cstdint>

namespace host {

class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds since an arbitrary start, wrapping at 2^32.
    virtual uint32_t tickCount() { return static_cast<uint32_t>(monotonicMs()); }
    virtual int64_t monotonicMs() = 0;
    virtual void sleepMs(int64_t ms) = 0;

    // The steady system clock, shared by the whole process.
    static Clock& system();
};

// A clock that moves only when told; sleeping advances it at once.
class ManualClock final : public Clock {
public:
    explicit ManualClock(int64_t startMs = 0)
        : m_now(startMs)
    {
    }

    int64_t monotonicMs() override { return m_now.load(); }
    void sleepMs(int64_t ms) override { advance(ms); }
    void advance(int64_t ms) { m_now.fetch_add(ms > 0 ? ms : 0); }
    void set(int64_t ms) { m_now.store(ms); }

private:
    std::atomic<int64_t> m_now;
};

} // namespace host
