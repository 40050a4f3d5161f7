// A game canvas for the canvas tests, loaded as the data load would leave
// it: every sprite of the roster made here (small blocks of one colour in
// places that do not overlap the card area), the data numbers, the shipped
// layouts, a fresh settings store, and the card sheet of opaque cards. It
// records the sounds it plays and drives frames, clicks and commands the way
// the render and input threads do.
#pragma once

#include "engine/User.h"
#include "game/TavriKestruneCanvas.h"
#include "lang/Synchronized.h"
#include "support/TempRegistry.h"

#include <functional>
#include <string>
#include <vector>

class CardInfo;

namespace testgame {

// The data numbers of the fixture's script.
constexpr int kCardWidth = 64;
constexpr int kCardHeight = 88;
constexpr int kPileRowY = 450;
constexpr int kStockX = 100;
constexpr int kMarkerX[4] = { 250, 350, 450, 550 };
constexpr int kPileTextX12 = 300;
constexpr int kPileTextX13 = 400;
constexpr int kPileTextX23 = 500;
constexpr int kThresholds[3] = { 60, 120, 180 };
// The meter's frame and fill are this tall.
constexpr int kMeterHeight = 220;

class RecordingCanvas : public TavriKestruneCanvas {
public:
    void playSound(int index) override;
    void loopSound(int index) override;

    std::vector<int> played;
    std::vector<int> looped;
};

class CanvasRig {
public:
    // The store is opened and the values given are written before the load;
    // the layouts come from dataDir/layouts (the shipped ones by default).
    explicit CanvasRig(const std::vector<std::pair<std::string, int>>& settings = {}, const char* dataDir = nullptr);
    ~CanvasRig();

    CanvasRig(const CanvasRig&) = delete;
    CanvasRig& operator=(const CanvasRig&) = delete;

    RecordingCanvas& canvas() { return *m_canvas.get(); }
    TavriKestruneState& state() { return *m_canvas->state; }
    User& user() { return *m_user.get(); }

    void frames(int count);
    void command(const char* name);
    // A mouse press at (x, y) through processEvent, as the input thread.
    void click(int x, int y);
    void key(int code);
    // The map's choice, then "bstartgame"; the deal runs to its end and a
    // tutorial that greets the level is closed.
    void startLevel(int level);
    void runDeal();
    // A table card in play, face up, that fits the waste or a pile; null
    // when there is none.
    CardInfo* playableTableCard();
    // Clicks the centre of the card's sprite.
    void clickCard(int id);
    void clickStockTop();
    // Frames run until the condition holds; -1 when it does not within
    // `limit` frames.
    int framesUntil(const std::function<bool()>& condition, int limit);

    Sprite* sprite(const char* name);

private:
    void buildRoster();
    Sprite* add(const char* name, Sprite* sprite);

    testsupport::TempRegistry m_registry;
    lang::ObjectRef<User> m_user;
    lang::ObjectRef<RecordingCanvas> m_canvas;
};

} // namespace testgame
