// The run-time library's simple linear-congruential generator, one state per
// thread: Random seeds itself through it and Math::random draws from it. It is
// our own code so that a seed gives the same draws on every machine.
#pragma once

#include <cstdint>

namespace lang {

class RunTimeGenerator {
public:
    static constexpr int kMaxValue = 32767;

    // Sets the calling thread's state; other threads are not affected.
    static void seed(uint32_t seed);
    // The next value of the calling thread, 0 to kMaxValue.
    static int draw();
};

} // namespace lang
