// The game's 800 x 600 main window: a splash with the logo and a pulsing
// "loading" picture while the start-up runs, the window title, the game
// canvas as a child covering the client area, and activation passed on to
// the game.
#pragma once

#include "engine/LoaderFrame2.h"

namespace lang {
class Image;
}

class MyFrame : public LoaderFrame2 {
public:
    static constexpr int kClientWidth = 800;
    static constexpr int kClientHeight = 600;
    static constexpr uint32_t kBackground = 0xFF50504C;
    static constexpr int kSplashTickMs = 60;
    static constexpr int kSplashMs = 5000;
    static constexpr int kLoadingX = 238;
    static constexpr int kLoadingY = 370;

    MyFrame();
    ~MyFrame() override;

    const char* getClassName() override { return "MyFrame"; }
    bool instanceOf(const char* name) override { return lang::classNameIs(name, "MyFrame") || LoaderFrame2::instanceOf(name); }

    // Window thread: the window, the splash and the canvas; runs the splash.
    // False when the program was asked to quit during the splash.
    bool create(lang::Component* parent, lang::Rectangle* bounds) override;
    void update(lang::Graphics* g) override;
    void eraseBackground(lang::Graphics* g) override;
    void windowActivated(bool active) override;
    void onLoaded() override;

    // One tick of the splash timer: the pulse moves on and the splash repaints.
    void splashTick();
    // The pulsing picture's alpha scale at a tick: 0 to 128, once round every 24 ticks.
    static int loadingAlpha(int ticks);
    // The first of "loading.gif", "loading.png", "loading.jpg" that loads,
    // else the archive item "+logo" (kept even when it does not load).
    static lang::Image* loadLogo();

    lang::Image* logo { nullptr };
    lang::Image* splashBuffer { nullptr };
    lang::Image* loadingImage { nullptr };
    int splashTicks { 0 };
    int logoY { 0 };

private:
    // Pumps the window thread's messages for the splash time; false when
    // the quit request arrived.
    bool runSplash();
};
