// The application shell's top-level window: it owns the settings store and
// one canvas, picks windowed or full-screen display from the settings at
// start, starts the sound kit, loads the game's data on a loader thread of its
// own (its run), and runs the orderly exit.
#pragma once

#include "lang/Runnable.h"
#include "lang/String.h"
#include "platform/Frame.h"

#include <atomic>

namespace host {
class Clock;
}

namespace lang {
class Event;
class Thread;
}

class GameCanvas;
class User;

class LoaderFrame2 : public lang::Frame, public lang::Runnable {
public:
    // The pause before the second try of the sound start.
    static constexpr int kSoundRetryDelayMs = 3000;
    static constexpr int kEscapeKey = 27;

    // How the sound kit is started: AudioClip::initSound unless a test
    // gives another.
    using SoundStarter = bool (*)(void* window, int mixBuffer, bool useWinMM);

    LoaderFrame2();
    // Releases the loader thread object, the settings store (closing its
    // key) and the canvas.
    ~LoaderFrame2() override;

    LoaderFrame2(const LoaderFrame2&) = delete;
    LoaderFrame2& operator=(const LoaderFrame2&) = delete;

    LANG_RUNNABLE_FORWARDS(Frame)
    const char* getClassName() override { return "LoaderFrame2"; }
    bool instanceOf(const char* name) override
    {
        return lang::classNameIs(name, "LoaderFrame2") || Frame::instanceOf(name) || Runnable::instanceOf(name);
    }

    // Window thread, once, after the frame and canvas windows exist: the
    // settings store, the display mode, the canvas's setup.
    virtual void init(GameCanvas* canvas, const lang::String& scriptName, const lang::String& gameName);
    virtual void setCanvas(GameCanvas* canvas);
    virtual void onCanvasChanged();
    virtual bool initSound();
    // Window thread: starts the sound kit, then the loader thread.
    virtual void startLoader();
    virtual void loadNow();
    virtual void stopCanvas();
    // Shows the canvas window.
    virtual void onLoaded();

    // The loader thread's body.
    void run() override;

    bool keyDown(lang::Event* e, int key) override;
    void followFullScreen(bool on) override;
    bool handleEvent(lang::Event* e) override;
    void windowPosChanged() override;
    void quit() override;
    void windowDestroyed() override;
    void windowClosing() override;
    void windowActivated(bool active) override;

    // The clock the sound retry sleeps on; the system clock unless a test
    // gives another.
    void setClock(host::Clock* clock);

    // Owned; null while no loader thread was made.
    lang::Thread* loaderThread { nullptr };
    // Counted.
    GameCanvas* canvas { nullptr };
    // Read by the loader thread, set by the window thread.
    std::atomic<bool> loadPending { true };
    bool minimisedFromFullScreen { false };
    std::atomic<bool> closing { false };
    // Owned.
    User* user { nullptr };
    // Without a trailing separator.
    lang::String exeDir;

    SoundStarter soundStarter;

private:
    host::Clock* m_clock;
};
