// Canvases on the headless display for the engine tests: a frame with a
// canvas child at its top-left corner, and plain sprites of one colour.
#pragma once

#include "host/Clock.h"
#include "lang/Synchronized.h"
#include "support/WindowFixtures.h"

#include <cstdint>
#include <vector>

class GameCanvas;
class Sprite;

namespace testcanvas {

constexpr uint32_t kOpaque = 0xFF000000;

// A shown 800 x 600 frame holding `canvas` as a shown child of width x
// height at (0, 0), painted once. The destructor stops the canvas and
// destroys the windows; the caller keeps its own reference to the canvas.
class CanvasWindow {
public:
    CanvasWindow(GameCanvas* canvas, int width, int height);
    ~CanvasWindow();

    CanvasWindow(const CanvasWindow&) = delete;
    CanvasWindow& operator=(const CanvasWindow&) = delete;

    // Handles everything queued, as the window thread's loop would.
    static void pump();
    // The presented pixel at (x, y) of the frame's picture.
    uint32_t presentedPixel(int x, int y);

    host::ManualClock clock { 100000 };
    std::vector<testwindows::Seen> log;
    testwindows::RecordingFrame* frame { nullptr };
    GameCanvas* canvas;
};

// A sprite showing a width x height block of one opaque colour at (x, y).
Sprite* makeBlockSprite(uint32_t rgb, int x, int y, int width, int height);

} // namespace testcanvas
