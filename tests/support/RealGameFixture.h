// The real game, headless: the built archive on the resource chain, the
// shipped data script and layouts, the real canvas with every dialog, and a
// settings store the caller owns (in a temporary registry). Events go to the
// canvas as the input thread hands them over, frames are stepped as the
// render thread paces them, and buttons are clicked where they are drawn.
#pragma once

#include "engine/GameCanvas.h"
#include "engine/User.h"
#include "game/TavriKestruneCanvas.h"
#include "host/Clock.h"
#include "lang/Synchronized.h"

#include <functional>
#include <memory>
#include <string>

class CardInfo;
class RotateCardSprite;
class Sprite;

namespace testreal {

// Opens the built archive as the resource chain for the life of the object.
class GameArchive {
public:
    GameArchive();
    ~GameArchive();
    GameArchive(const GameArchive&) = delete;
    GameArchive& operator=(const GameArchive&) = delete;
};

class RealGame {
public:
    // Sets up the canvas on the store and loads the data as the loader
    // thread does; the main menu then shows. The seeds fix the deals. The
    // layouts come from dataDir/layouts (the shipped ones by default).
    RealGame(User* user, int stateSeed, int canvasSeed, const char* dataDir = nullptr);
    // Leaves as the window's destruction does (stop, then shutdown).
    ~RealGame();

    RealGame(const RealGame&) = delete;
    RealGame& operator=(const RealGame&) = delete;

    TavriKestruneCanvas& canvas() { return *m_canvas; }
    TavriKestruneState& state() { return *m_canvas->state; }
    bool loaded() const { return m_loaded; }

    // One turn of the render thread.
    void frame();
    void frames(int count);
    // Frames until the condition holds: the frames run, or -1 after limit.
    int framesUntil(const std::function<bool()>& condition, int limit);

    // Input as the window thread posts it and the input thread runs it.
    void press(int x, int y, int clicks = 1);
    void move(int x, int y);
    void key(int code);

    // A top-level sprite or, when none has the name, a child of a visible
    // dialog (searched from the top); with its dialog's offset.
    Sprite* find(const char* name, int* originX = nullptr, int* originY = nullptr);
    // Clicks the centre of the named button when it is shown and enabled;
    // false otherwise.
    bool clickButton(const char* name);
    bool buttonReady(const char* name);
    // A point inside the card where the canvas's top-down hit test finds
    // this card first; false when there is none.
    bool pointOnCard(int id, int* x, int* y);
    bool clickCard(int id);

    // From the main menu through the map, as a player would: the level's
    // volcano, its preview, "Start"; every level up to it opened in the
    // store first. False when a step finds no button to click.
    bool startLevel(int level);
    // Frames until the deal is over and, on a normal level, the first stock
    // card has been turned; false when that does not come.
    bool runDeal();

    // Leaves as the program does when its window closes: the threads stop,
    // then the canvas shuts down.
    void quit();

private:
    host::ManualClock m_clock { 100000 };
    lang::ObjectRef<TavriKestruneCanvas> m_canvas;
    std::unique_ptr<FramePacer> m_pacer;
    bool m_loaded { false };
    bool m_quit { false };
};

// The records of every list, enough to tell two games apart.
std::string cardsOf(TavriKestruneState& s);

} // namespace testreal
