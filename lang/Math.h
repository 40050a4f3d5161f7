// Two static helpers: a quick random fraction from the thread's run-time
// generator, and an integer absolute value.
#pragma once

namespace lang {

class Math {
public:
    // A value in [0, 1) in steps of 1/32768. The first call in each thread
    // seeds that thread's generator from the tick count.
    static double random();
    // v, or -v when v is negative (the most negative int stays as it is).
    static int abs(int v);
};

} // namespace lang
