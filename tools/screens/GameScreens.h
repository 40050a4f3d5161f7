// The real game's screens rendered without a display: the built archive and
// layouts of a runnable folder, the real canvas on the headless display, a
// settings store of its own, and a command sequence that brings up each
// screen. The screenshot tool writes them as PNG files; the data tests check
// their pixels.
#pragma once

#include "platform/Frame.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Sprite;
class TavriKestruneCanvas;

namespace screens {

// The 800 x 600 top-level frame a headless canvas lives in: it never closes,
// quits or loses the focus on its own.
class HeadlessFrame : public lang::Frame {
public:
    HeadlessFrame()
    {
        clientWidth = 800;
        clientHeight = 600;
    }
    void quit() override { }
    void windowDestroyed() override { }
    void windowClosing() override { }
    void windowActivated(bool) override { }
};

enum class Screen { Splash, MainMenu, Options, Statistics, Map, EarlyMap, Level, SixthLevel, WinSign };

struct ScreenInfo {
    Screen screen;
    const char* name;
};

// Every screen the rig can show, with a file name for each.
const std::vector<ScreenInfo>& allScreens();

// An 800 x 600 picture, 0xAARRGGBB words, rows top-down.
struct Picture {
    int width { 0 };
    int height { 0 };
    std::vector<uint32_t> pixels;

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

// Where a sprite lies on the screen and what it shows; empty when the sprite
// is missing or hidden.
struct Placement {
    bool shown { false };
    int x { 0 };
    int y { 0 };
    int width { 0 };
    int height { 0 };
};

class GameScreens {
public:
    // runFolder holds TavriKestrune.bin and layouts/. The headless display
    // must be available (SDL's dummy video driver). Throws on failure.
    explicit GameScreens(const std::string& runFolder);
    ~GameScreens();

    GameScreens(const GameScreens&) = delete;
    GameScreens& operator=(const GameScreens&) = delete;

    // Brings up the screen from a fresh start of the game and renders it.
    // The records are those of a player who has opened every stage and
    // earned the longest ranking title.
    Picture show(Screen screen);
    // Renders the screen shown as it stands now (after a test changed a
    // sprite, say).
    Picture render();

    // The canvas showing the last screen.
    TavriKestruneCanvas& canvas();
    // A sprite of the display list, or of a dialog: "dialog/child".
    Sprite* sprite(const std::string& path);
    // Where a sprite is on the screen (children are placed in their
    // dialog's coordinates).
    Placement placement(const std::string& path);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Writes the picture as a PNG file; false on failure.
bool writePng(const Picture& picture, const std::string& path);

} // namespace screens
