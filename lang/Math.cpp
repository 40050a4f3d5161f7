// Math: the random fraction shares the per-thread generator with Random's seeding.
#include "lang/Math.h"

#include "host/Clock.h"
#include "lang/Random.h"
#include "lang/RunTimeGenerator.h"

namespace lang {

namespace {

constexpr double kDrawRange = RunTimeGenerator::kMaxValue + 1.0;

thread_local bool t_seeded = false;

} // namespace

double Math::random()
{
    if (!t_seeded) {
        RunTimeGenerator::seed(Random::seedClock().tickCount());
        t_seeded = true;
    }
    return RunTimeGenerator::draw() / kDrawRange;
}

int Math::abs(int v)
{
    // Negated in unsigned arithmetic: -INT_MIN is not an int.
    return v < 0 ? static_cast<int>(0u - static_cast<unsigned>(v)) : v;
}

} // namespace lang
