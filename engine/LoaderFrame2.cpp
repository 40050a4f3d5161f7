// LoaderFrame2: display-mode choice, sound start with its retries, the loader
// thread, and the exit path. No operation here waits for the window thread:
// work another thread asks of it (close, destroy, full screen) is posted.
#include "engine/LoaderFrame2.h"

#include "engine/GameCanvas2.h"
#include "engine/User.h"
#include "host/Clock.h"
#include "host/Display.h"
#include "host/Files.h"
#include "host/Screen.h"
#include "lang/Exception.h"
#include "lang/Thread.h"
#include "platform/AudioClip.h"
#include "platform/Cursor.h"
#include "platform/Event.h"

using lang::String;

namespace {

// Depths at which the stored full-screen choice is read; at any other depth
// the game asks for full screen.
bool depthHasChoice(int depth)
{
    return depth == 15 || depth == 16 || depth == 24 || depth == 32;
}

void releaseThread(lang::Thread*& thread)
{
    if (thread)
        thread->release();
    thread = nullptr;
}

String executableFolder()
{
    std::string folder = host::Files::executableDir();
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return String(folder.c_str());
}

} // namespace

LoaderFrame2::LoaderFrame2()
    : soundStarter(&lang::AudioClip::initSound)
    , m_clock(&host::Clock::system())
{
    clientWidth = 640;
    clientHeight = 480;
    fullScreen.store(false);
    windowedAllowed = true;
    resizable = false;
    screenPopup = false;
}

LoaderFrame2::~LoaderFrame2()
{
    releaseThread(loaderThread);
    lang::release(user);
    user = nullptr;
    lang::release(canvas);
    canvas = nullptr;
}

void LoaderFrame2::setClock(host::Clock* clock)
{
    m_clock = clock ? clock : &host::Clock::system();
}

void LoaderFrame2::init(GameCanvas* newCanvas, const String& scriptName, const String& gameName)
{
    if (exeDir.isEmpty())
        exeDir = executableFolder();

    if (!user)
        user = new User();
    user->open(gameName);

    int depth = host::Screen::depth();
    int wantFullScreen = 1;
    if (depthHasChoice(depth))
        wantFullScreen = user->getInt(UserValues::kFullScreen, depth == 24 ? 1 : 0);
    int normalExit = user->getInt(UserValues::kNormalExit, UserValues::kNormalExitDefault);

    if (normalExit == 0) {
        // The last run never reached quit: stay windowed from now on.
        user->setInt(UserValues::kFullScreen, 0);
    } else {
        user->setInt(UserValues::kNormalExit, 0);
        if (wantFullScreen == 1)
            setFullScreen(true, false);
    }

    if (newCanvas)
        newCanvas->setup(exeDir, user, scriptName, -1);
    setCanvas(newCanvas);
}

void LoaderFrame2::setCanvas(GameCanvas* newCanvas)
{
    if (canvas) {
        canvas->stop();
        canvas->shutdown();
        canvas->release();
        canvas = nullptr;
        releaseThread(loaderThread);
        loadPending.store(true);
    }
    if (newCanvas)
        newCanvas->addRef();
    canvas = newCanvas;
    onCanvasChanged();
}

void LoaderFrame2::onCanvasChanged()
{
}

bool LoaderFrame2::initSound()
{
    int mixBuffer = user ? user->getInt(UserValues::kMixBuffer, UserValues::kMixBufferDefault)
                         : UserValues::kMixBufferDefault;
    bool useWinMM = (user ? user->getInt(UserValues::kUseWinMM, UserValues::kUseWinMMDefault)
                          : UserValues::kUseWinMMDefault)
        != 0;
    void* window = reinterpret_cast<void*>(static_cast<uintptr_t>(hwnd));
    if (soundStarter(window, mixBuffer, useWinMM))
        return true;
    m_clock->sleepMs(kSoundRetryDelayMs);
    if (soundStarter(window, mixBuffer, useWinMM))
        return true;
    // The last try asks for the other output.
    return soundStarter(window, mixBuffer, true);
}

void LoaderFrame2::startLoader()
{
    if (!loadPending.load())
        return;
    initSound();
    releaseThread(loaderThread);
    loadPending.store(false);
    loaderThread = new lang::Thread(static_cast<lang::Runnable*>(this));
    loaderThread->start();
}

void LoaderFrame2::loadNow()
{
    initSound();
    loadPending.store(false);
    run();
}

void LoaderFrame2::stopCanvas()
{
    if (canvas)
        canvas->stop();
    loadPending.store(true);
}

void LoaderFrame2::onLoaded()
{
    if (canvas)
        canvas->setVisible(true);
}

void LoaderFrame2::run()
{
    if (!canvas || closing.load())
        return;
    if (!canvas->dataLoaded.load()) {
        try {
            bool loaded = canvas->init();
            // A canvas without a data script has nothing more to load.
            if (loaded && canvas->instanceOf("GameCanvas2"))
                loaded = static_cast<GameCanvas2*>(canvas)->loadData();
            if (!loaded) {
                // The exit then runs as for the close box.
                if (hwnd)
                    host::Display::postMessage(hwnd, host::Message::kClose, 0, 0);
                return;
            }
        } catch (lang::Exception* e) {
            e->release();
        }
    }
    // A stopCanvas since the start (the exit) leaves the canvas stopped.
    if (loadPending.load())
        return;
    canvas->setCursor(lang::Cursor::arrowCursor);
    canvas->start();
    onLoaded();
}

bool LoaderFrame2::keyDown(lang::Event*, int key)
{
    if (fullScreen.load() && key == kEscapeKey) {
        setFullScreen(false, false);
        // The player left full screen: the next start is windowed too.
        if (user && !fullScreen.load())
            user->setInt(UserValues::kFullScreen, 0);
        return true;
    }
    return false;
}

void LoaderFrame2::followFullScreen(bool on)
{
    Frame::followFullScreen(on);
    // The state the window manager gave is the one the next start takes.
    if (user)
        user->setInt(UserValues::kFullScreen, fullScreen.load() ? 1 : 0);
}

bool LoaderFrame2::handleEvent(lang::Event*)
{
    return true;
}

void LoaderFrame2::windowPosChanged()
{
    if (hwnd && host::Display::isMinimized(hwnd)) {
        if (canvas)
            canvas->onDeactivate();
        return;
    }
    if (minimisedFromFullScreen) {
        setFullScreen(true, false);
        minimisedFromFullScreen = false;
    }
}

void LoaderFrame2::quit()
{
    if (fullScreen.load())
        setFullScreen(false, true);
    closing.store(true);
    if (user)
        user->setInt(UserValues::kNormalExit, 1);
    close();
}

void LoaderFrame2::windowDestroyed()
{
    // Sets loadPending before the join, so a load that ends now does not
    // start the canvas.
    stopCanvas();
    if (loaderThread) {
        loaderThread->join(0);
        loaderThread->release();
        loaderThread = nullptr;
    }
    if (canvas)
        canvas->shutdown();
    lang::AudioClip::closeSound();
    host::Display::postQuit();
}

void LoaderFrame2::windowClosing()
{
    if (canvas)
        canvas->quit();
}

void LoaderFrame2::windowActivated(bool active)
{
    if (fullScreen.load() && !active) {
        setFullScreen(false, true);
        if (hwnd)
            host::Display::minimizeWindow(hwnd);
        minimisedFromFullScreen = true;
    }
    restoreFocus(active);
}
