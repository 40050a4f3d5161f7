// The main frame: splash, title, canvas and the start of the loader.
#include "game/MyFrame.h"

#include "game/TavriKestruneCanvas.h"
#include "host/Clock.h"
#include "host/Display.h"
#include "lang/Synchronized.h"
#include "platform/Color.h"
#include "platform/FancyHelper.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "platform/Rectangle.h"

#include <algorithm>
#include <cmath>

using namespace lang;

namespace {

// Builds the main window and shows a timed splash before the loader starts. create() makes the
// pictures and the canvas, then runSplash() pumps messages while splashTick() advances a counter
// that update() turns into the strength of the pulse. A quit request during the splash leaves the
// loader unstarted. Painting and onLoaded() take the same lock, because onLoaded() frees pictures
// that update() draws.
constexpr double kPi = 3.14159265358979;

bool hasPixels(Image* image)
{
    return image && image->getPixels() != nullptr;
}

} // namespace

MyFrame::MyFrame()
{
    clientWidth = kClientWidth;
    clientHeight = kClientHeight;
}

MyFrame::~MyFrame()
{
    lang::release(logo);
    lang::release(splashBuffer);
    lang::release(loadingImage);
}

// A candidate without pixels is released before the next is tried. The result is never null, so
// create() can ask for its height, but it may still lack pixels.
Image* MyFrame::loadLogo()
{
    for (const char* name : { "loading.gif", "loading.png", "loading.jpg" }) {
        auto* image = new Image(String(name));
        if (hasPixels(image))
            return image;
        image->release();
    }
    return new Image(String("+logo"));
}

bool MyFrame::create(Component* parent, Rectangle* bounds)
{
    Frame::create(parent, bounds);
    setBackground(Color(kBackground));

    logo = loadLogo();
    logoY = (clientHeight - logo->getHeight()) / 2;
    loadingImage = new Image(String("+loading"));
    splashBuffer = new Image(clientWidth, clientHeight, 1, false);

    String title = String::loadText(String("IDS_GAMETITLE"));
    host::Display::setTitle(getTopLevelWindow(), title.c_str());
    ObjectRef<Image> icon(new Image(String("+icon")));
    setIcon(icon.get());

    ObjectRef<TavriKestruneCanvas> gameCanvas(new TavriKestruneCanvas);
    Rectangle canvasBounds(0, 0, clientWidth, clientHeight);
    gameCanvas->create(this, &canvasBounds);
    init(gameCanvas.get(), String("+datfile"), String::loadText(String("GAMENAME")));

    // The window must be visible before the splash, which runs inside this call and repaints it.
    setVisible(true);
    bool quitSeen = !runSplash();
    if (!quitSeen) {
        startLoader();
        gameCanvas->requestFocus();
    }
    return !quitSeen;
}

bool MyFrame::runSplash()
{
    // Without a drawable logo the splash is skipped and start-up goes straight on.
    if (!hasPixels(logo))
        return true;
    host::Clock& clock = host::Clock::system();
    int64_t start = clock.monotonicMs();
    int64_t nextTick = start + kSplashTickMs;
    while (true) {
        int64_t now = clock.monotonicMs();
        if (now - start >= kSplashMs)
            return true;
        // Waits for the nearer of the next tick and the end: after the 83rd tick, due at 4980 ms,
        // at most 20 ms remain. An overdue tick gives a negative wait, which is raised to 0.
        int64_t wait = std::min(nextTick, start + kSplashMs) - now;
        if (!host::Display::pump(static_cast<int>(std::max<int64_t>(wait, 0))))
            return false;
        if (clock.monotonicMs() >= nextTick) {
            splashTick();
            // Counting from the due time rather than from now lets late ticks catch up, one per
            // pass.
            nextTick += kSplashTickMs;
        }
    }
}

void MyFrame::splashTick()
{
    splashTicks += 1;
    repaint();
}

int MyFrame::loadingAlpha(int ticks)
{
    // Halving the angle keeps the sine from going negative within a round: tick 6 gives 45 degrees
    // and 90, tick 12 gives 128, tick 24 wraps to 0.
    double angle = ((ticks * 15) % 360) * kPi / 360;
    int alpha = static_cast<int>(std::sin(angle) * 128);
    return std::clamp(alpha, 0, 128);
}

void MyFrame::update(Graphics* g)
{
    Synchronized guard(static_cast<Frame*>(this), true);
    // True once onLoaded() has dropped the buffer; the splash then draws nothing more.
    if (!splashBuffer)
        return;
    ObjectRef<Graphics> surface(splashBuffer->getGraphics());
    if (surface) {
        surface->setColor(Color(kBackground));
        surface->fillRect(0, 0, clientWidth, clientHeight);
        if (logo)
            surface->drawImage(logo, (clientWidth - logo->getWidth()) / 2, logoY);
        FancyHelper* helper = surface->getFancyHelper();
        if (hasPixels(loadingImage) && helper) {
            helper->alphaScale = loadingAlpha(splashTicks);
            surface->drawImage(loadingImage, kLoadingX, kLoadingY);
            helper->reset();
        }
        surface->dispose();
    }
    g->drawImage(splashBuffer, 0, 0);
}

// The splash paints every pixel itself; erasing first would only flicker.
void MyFrame::eraseBackground(Graphics*)
{
}

void MyFrame::windowActivated(bool active)
{
    if (canvas) {
        if (!active)
            canvas->onDeactivate();
        else if (canvas->instanceOf("TavriKestruneCanvas"))
            static_cast<TavriKestruneCanvas*>(canvas)->onActivate();
    }
    LoaderFrame2::windowActivated(active);
}

void MyFrame::onLoaded()
{
    LoaderFrame2::onLoaded();
    Synchronized guard(static_cast<Frame*>(this), true);
    lang::release(logo);
    // Cleared so that the destructor does not release the same picture again.
    logo = nullptr;
    lang::release(splashBuffer);
    splashBuffer = nullptr;
}
