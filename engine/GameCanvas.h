// The canvas window that runs everything the player sees and hears: a back
// image the sprites are drawn into, the dirty area that says what to redraw,
// a render thread paced at 40 ms with frame skipping, an input queue drained
// by its own thread, and a sound table addressed by index.
#pragma once

#include "lang/IntArray.h"
#include "lang/ObjectArray.h"
#include "lang/SpriteArray.h"
#include "lang/String.h"
#include "lang/StringArray.h"
#include "lang/Thread.h"
#include "lang/Vector.h"
#include "platform/Component.h"
#include "platform/Rectangle.h"
#include "platform/Region.h"

#include <atomic>
#include <cstdint>

namespace host {
class Clock;
}

namespace lang {
class AudioClip;
class Event;
class Graphics;
class Image;
}

class GameCanvas;
class User;

// Serves the canvas's input queue: takes one event at a time and hands it to
// the canvas's processEvent. Starts running when it is made.
class InputThread : public lang::Thread {
public:
    explicit InputThread(GameCanvas* canvas);

    void run() override;

    const char* getClassName() override { return "InputThread"; }
    bool instanceOf(const char* name) override
    {
        return lang::classNameIs(name, "InputThread") || Thread::instanceOf(name);
    }

    // Served without a reference: stop joins this thread before the canvas goes.
    GameCanvas* canvas;
    std::atomic<bool> stopRequested { false };
};

// The render loop's schedule: frame n is due frameInterval x n ms after t0.
// One turn runs the frame update, then paints unless the turn ended 40 ms or
// more late (never more than 2 turns in a row); a skipped turn more than
// 100 ms late forgets the lag instead of catching up. Tests drive turns
// directly with a manual clock.
class FramePacer {
public:
    static constexpr int64_t kSkipWhenLateMs = 40;
    static constexpr int64_t kRebaseWhenLateMs = 100;
    static constexpr int kMaxSkippedInARow = 2;

    FramePacer(host::Clock& clock, int frameInterval);

    // One turn under the canvas monitor; answers the milliseconds until the
    // turn was due to end (negative when late).
    int64_t runTurn(GameCanvas* canvas);

    host::Clock* clock;
    int frameInterval;
    int64_t t0;
    int64_t frames { 0 };
    int skipped { 0 };
};

// Runs the frame loop of the canvas. Starts running when it is made.
class RenderThread : public lang::Thread {
public:
    explicit RenderThread(GameCanvas* canvas);

    void run() override;

    const char* getClassName() override { return "RenderThread"; }
    bool instanceOf(const char* name) override
    {
        return lang::classNameIs(name, "RenderThread") || Thread::instanceOf(name);
    }

    GameCanvas* canvas;
    std::atomic<bool> stopRequested { false };
};

class GameCanvas : public lang::Component {
public:
    // The input thread's longest wait for an event before it looks at its
    // stop flag again.
    static constexpr int kInputWaitMs = 3000;
    static constexpr int kDefaultFrameInterval = 40;
    static constexpr int kEscapeKey = 27;

    GameCanvas();
    ~GameCanvas() override;

    GameCanvas(const GameCanvas&) = delete;
    GameCanvas& operator=(const GameCanvas&) = delete;

    LANG_CLASS(GameCanvas, Component)

    // Window side.
    void setSize(int width, int height) override;
    void update(lang::Graphics* g) override;
    void paint(lang::Graphics* g) override;
    bool mouseDown(lang::Event* e, int x, int y) override;
    bool mouseUp(lang::Event* e, int x, int y) override;
    bool mouseMove(lang::Event* e, int x, int y) override;
    bool mouseDrag(lang::Event* e, int x, int y) override;
    bool keyDown(lang::Event* e, int key) override;
    // Hands the painted area over under the drawing lock, so that the window
    // thread never copies pixels the render thread is writing.
    void endPaint(lang::PaintInfo& paint) override;

    virtual void onDeactivate();
    virtual void setAnimationsPaused(bool paused);
    virtual void setup(const lang::String& dataDir, User* user, const lang::String& scriptName, int option);
    virtual void renderFrame();
    virtual bool init();
    virtual void stop();
    virtual void shutdown();
    virtual void start();
    virtual void quit();
    virtual void requestQuit();
    virtual void leaveFullScreen();
    virtual void createBackBuffer(int width, int height);
    virtual void setSoundEnabled(bool enabled);
    virtual void playClip(lang::AudioClip* clip);
    virtual void playSound(int index);
    virtual void loopClip(lang::AudioClip* clip);
    virtual void loopSound(int index);
    virtual void stopClip(lang::AudioClip* clip);
    virtual void stopSound(int index);
    virtual void setSoundTable(lang::ObjectArray* table);
    virtual void updateFrame();
    virtual void invalidateRect(lang::Rectangle* r);
    // Null: the whole canvas.
    virtual void invalidate(lang::Rectangle* r);
    virtual lang::StringArray* getNames2();
    virtual lang::StringArray* getNames1();
    virtual bool processEvent();
    virtual void drawSprites();
    virtual void loadTables(const lang::String& dir);
    virtual void render();

    // Queues a mouse or key event for the input thread (which gets a
    // reference); dropped before start and after stop. Window thread.
    void postEvent(lang::Event* e);

    // The clock that paces the render thread; the system clock unless a test
    // gives another. Set before start.
    void setClock(host::Clock* clock);
    host::Clock& getClock() const { return *m_clock; }

    int loadTotal { 0 };
    int loadProgress { 0 };
    // Its own monitor guards it; the input thread waits on it.
    lang::Vector eventQueue { 10 };
    // Owned by the input thread while it processes one event; null between.
    lang::Event* currentEvent { nullptr };
    lang::Rectangle scratchRect;
    lang::Graphics* windowGraphics { nullptr };
    lang::Graphics* backGraphics { nullptr };
    int frameInterval { kDefaultFrameInterval };
    std::atomic<bool> frameSkip { true };
    std::atomic<bool> soundEnabled { true };
    std::atomic<bool> dirty { false };
    lang::Image* backBuffer { nullptr };
    lang::SpriteArray sprites;
    lang::Rectangle dirtyRect;
    // Its monitor is the drawing lock: it guards the dirty area, the back
    // image, the drawing surfaces and the window pixels they are copied to.
    lang::Region dirtyRegion;
    int frameCounter { 0 };
    InputThread* inputThread { nullptr };
    RenderThread* renderThread { nullptr };
    std::atomic<bool> started { false };
    std::atomic<bool> stopped { false };
    lang::ObjectArray sounds;
    lang::String dataDir;
    lang::String scriptName;
    int setupOption { 0 };
    User* user { nullptr };
    lang::IntArray ints;
    lang::StringArray names1;
    lang::StringArray names2;
    lang::StringArray strings;
    bool clearDirty { false };
    std::atomic<bool> dataLoaded { false };

protected:
    // Stops a canvas that is still running. The destructor of every class
    // down from GameCanvas that the threads reach calls it first, so that no
    // turn runs on a half-destroyed canvas.
    void stopThreads();
    // The clip in the sound table at index, or null (also for an index
    // outside the table).
    lang::AudioClip* soundAt(int index);
    // The two ends of a paint pass into the back image, both with the canvas
    // monitor and the drawing lock held. The start answers a drawing surface
    // (one reference for the caller) clipped to the dirty area and cleared
    // there when clearDirty is set, or null before there is a back image;
    // the end forgets the dirty area and disposes of the surface.
    lang::Graphics* beginDirtyPaint();
    void endDirtyPaint(lang::Graphics* g);
    // Folds a sprite's reported dirty rectangle into dirtyRect.
    void mergeDirtyRect(const lang::Rectangle& r);
    // Releases every item of a table the canvas holds references to and
    // leaves it empty.
    static void releaseItems(lang::ObjectArray& table);

private:
    host::Clock* m_clock;
};
