// The per-thread generator: s = s * 214013 + 2531011, yielding bits 16 to 30.
#include "lang/RunTimeGenerator.h"

namespace lang {

namespace {

constexpr uint32_t kMultiplier = 214013;
constexpr uint32_t kIncrement = 2531011;

// An unseeded thread starts from 1, as the run-time library does.
thread_local uint32_t t_state = 1;

} // namespace

void RunTimeGenerator::seed(uint32_t seed)
{
    t_state = seed;
}

int RunTimeGenerator::draw()
{
    t_state = t_state * kMultiplier + kIncrement;
    return static_cast<int>((t_state >> 16) & kMaxValue);
}

} // namespace lang
