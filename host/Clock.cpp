/*
 * Provides the process-wide clock on std::chrono's steady clock, whose readings do not jump when
 * the system time is changed; sleeps of zero or less return at once.
 */
#include "host/Clock.h"

#include <chrono>
#include <thread>

namespace host {

namespace {

class SteadyClock final : public Clock {
public:
    int64_t monotonicMs() override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }

    void sleepMs(int64_t ms) override
    {
        if (ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};

} // namespace

Clock& Clock::system()
{
    static SteadyClock clock;
    return clock;
}

} // namespace host
