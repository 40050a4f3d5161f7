// What the desktop's pixel format tells the layers above: the colour depth,
// counted as bytes per pixel x 8 the way the original platform reported it.
#pragma once

namespace host {

class Screen {
public:
    // The depth assumed when there is no display to ask.
    static constexpr int kDefaultDepth = 32;

    // Bytes per pixel x 8 of the desktop's format; kDefaultDepth when the
    // video subsystem cannot start or has no display.
    static int depth();
    // For tests: answer this depth instead of the desktop's (0 asks the
    // desktop again).
    static void overrideDepth(int depth);
};

} // namespace host
