// LoaderFrame2 over the headless display: the display-mode choice from the
// stored values and the desktop depth, the sound start's retries, the loader
// thread's start of the canvas, and the orderly exit from a close request.
#include "engine/LoaderFrame2.h"

#include "engine/GameCanvas2.h"
#include "engine/User.h"
#include "host/Clock.h"
#include "host/Display.h"
#include "host/Screen.h"
#include "lang/Exception.h"
#include "lang/StringArray.h"
#include "lang/Synchronized.h"
#include "lang/Thread.h"
#include "platform/Cursor.h"
#include "support/ArchiveFixture.h"
#include "support/TempRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <vector>

using host::Display;
using lang::ObjectRef;
using lang::String;

namespace {

// A canvas whose init and data load answer what the test sets; init may
// wait on a gate.
class TestCanvas : public GameCanvas2 {
public:
    // Runs on the loader thread. The call is counted before the gate is waited on, so inits can
    // already be 1 while init is still held.
    bool init() override
    {
        ++inits;
        if (gate)
            gate->wait();
        // Thrown as a pointer to a new object, so a handler that takes lang::Exception by value or
        // reference would not match it.
        if (throwInInit)
            throw new lang::Exception("init failed");
        return initResult;
    }

    // With realLoad the base class reads the script named in the frame's init; otherwise no data
    // is touched and the test's answer is returned.
    bool loadData() override
    {
        ++loads;
        return realLoad ? GameCanvas2::loadData() : loadResult;
    }

    void onDeactivate() override { ++deactivations; }

    // The counters are atomic because the loader thread raises them while the test thread reads
    // them.
    std::atomic<int> inits { 0 };
    std::atomic<int> loads { 0 };
    std::atomic<int> deactivations { 0 };
    // The plain fields from here on are set before startLoader and left alone afterwards. A test
    // that changed one while the loader runs would race with init or loadData.
    bool initResult { true };
    bool loadResult { true };
    bool realLoad { false };
    bool throwInInit { false };
    std::shared_future<void>* gate { nullptr };
};

// The sound start as the frame sees it: each call takes the next answer.
struct SoundLog {
    std::vector<bool> answers;
    std::vector<bool> winmm;
    std::vector<int> mixBuffers;
};
// Global because the frame is given a plain function as its sound starter, which cannot reach the
// fixture. SetUp resets it, so nothing carries over between tests.
SoundLog soundLog;

// The number of calls logged so far picks the answer, so it is taken before the push. With answers
// false, true the first call fails and the second succeeds; calls past the end of the list fail.
bool fakeSoundStart(void*, int mixBuffer, bool useWinMM)
{
    size_t call = soundLog.winmm.size();
    soundLog.winmm.push_back(useWinMM);
    soundLog.mixBuffers.push_back(mixBuffer);
    return call < soundLog.answers.size() && soundLog.answers[call];
}

// Opens a User of its own, so the checks see what was stored and not what the frame's user holds
// in memory. Callers pass -1 as the default to recognise a value that was never stored.
int storedInt(const char* game, const char* name, int defaultValue)
{
    ObjectRef<User> user(new User());
    user->open(String(game));
    return user->getInt(String(name), defaultValue);
}

void storeInt(const char* game, const char* name, int value)
{
    ObjectRef<User> user(new User());
    user->open(String(game));
    user->setInt(String(name), value);
}

class LoaderFrame2Test : public ::testing::Test {
protected:
    // Pins the desktop depth, so the mode choice does not hang on the machine, and lets the first
    // sound start succeed unless a test sets other answers.
    void SetUp() override
    {
        ASSERT_TRUE(Display::init());
        host::Screen::overrideDepth(32);
        soundLog = {};
        soundLog.answers = { true };
    }

    void TearDown() override
    {
        // The windows have to go while the display is still up, because release destroys them
        // through it and pumps its events.
        release();
        Display::shutdown();
        host::Screen::overrideDepth(0);
    }

    // A shown 800 x 600 frame with the test canvas as its child.
    void makeWindows()
    {
        frame = new LoaderFrame2();
        frame->clientWidth = 800;
        frame->clientHeight = 600;
        // Starter and clock are replaced before any sound start, so no test opens a real output,
        // and the retry pause shows as an advance of the manual clock.
        frame->soundStarter = &fakeSoundStart;
        frame->setClock(&clock);
        lang::Rectangle bounds(0, 0, 800, 600);
        ASSERT_TRUE(frame->create(nullptr, &bounds));
        canvas = new TestCanvas();
        ASSERT_TRUE(canvas->create(frame, &bounds));
        frame->setVisible(true);
        Display::pump(0);
    }

    // Destroys the windows (the exit steps run) and waits for the quit
    // request they end with.
    void release()
    {
        // After a close request has run to its end hwnd is already 0, and there is neither a
        // window to destroy nor a quit request to wait for.
        if (frame && frame->hwnd) {
            Display::destroyWindow(frame->hwnd);
            // The condition never holds, so this ends at the quit request or the deadline. Taking
            // the request here keeps it from ending the pumping of the next case's windows; it
            // also leaves quitSeen true.
            pumpUntil([] { return false; });
        }
        lang::release(canvas);
        if (frame)
            frame->release();
        // Cleared so that TearDown finds nothing left to destroy when the test has already called
        // release itself.
        canvas = nullptr;
        frame = nullptr;
    }

    // Runs the window thread's loop until `done` holds or the quit request
    // arrives (then quitSeen), for at most five seconds.
    bool pumpUntil(const std::function<bool()>& done)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done())
                return true;
            if (!Display::pump(10)) {
                // Set before done is asked once more, since some callers wait for quitSeen itself.
                quitSeen = true;
                return done();
            }
        }
        return done();
    }

    testsupport::TempRegistry registry;
    host::ManualClock clock { 1000 };
    LoaderFrame2* frame { nullptr };
    TestCanvas* canvas { nullptr };
    bool quitSeen { false };
};

// With nothing stored, only the 24-bit desktop starts in full screen. At 32 bits a stored 1 is
// followed, while at 8 bits a stored 0 is ignored. A stored normal exit of 0 marks a killed run:
// it forces a window and writes full screen back as 0.
TEST_F(LoaderFrame2Test, DisplayModeChoice)
{
    struct Case {
        const char* what;
        int depth;
        // An empty optional leaves the value unwritten, which is not the same case as a stored 0.
        std::optional<int> fullScreen; // stored before the start
        std::optional<int> normalExit;
        bool expectFullScreen;
        int expectStoredFullScreen; // -1: none stored
        // Expected to be 0 in each case, because init marks the run as not yet ended; only the
        // orderly exit writes 1.
        int expectNormalExit;
    };
    const std::vector<Case> cases = {
        { "first start at 24 bits", 24, {}, {}, true, -1, 0 },
        { "first start at 16 bits", 16, {}, {}, false, -1, 0 },
        { "first start at 32 bits", 32, {}, {}, false, -1, 0 },
        { "stored full screen at 32 bits", 32, 1, 1, true, 1, 0 },
        { "after a killed run", 24, 1, 0, false, 0, 0 },
        { "an odd depth ignores the stored value", 8, 0, 1, true, 0, 0 },
    };
    int caseNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own game name, ModeChoice0, ModeChoice1 and so on, so values stored
        // by one cannot steer the next.
        std::string game = "ModeChoice" + std::to_string(caseNumber++);
        if (c.fullScreen)
            storeInt(game.c_str(), UserValues::kFullScreen, *c.fullScreen);
        if (c.normalExit)
            storeInt(game.c_str(), UserValues::kNormalExit, *c.normalExit);
        host::Screen::overrideDepth(c.depth);
        makeWindows();
        frame->init(canvas, String("+datfile"), String(game.c_str()));
        EXPECT_EQ(frame->fullScreen.load(), c.expectFullScreen);
        EXPECT_EQ(storedInt(game.c_str(), UserValues::kFullScreen, -1), c.expectStoredFullScreen);
        EXPECT_EQ(storedInt(game.c_str(), UserValues::kNormalExit, -1), c.expectNormalExit);
        // The canvas was set up with the executable's folder and the script.
        EXPECT_STREQ(canvas->scriptName.c_str(), "+datfile");
        EXPECT_FALSE(canvas->dataDir.endsWith("/"));
        EXPECT_EQ(canvas->user, frame->user);
        EXPECT_EQ(frame->canvas, canvas);
        // makeWindows overwrites the frame and canvas pointers, so each round has to give up its
        // own windows first.
        release();
    }
}

TEST_F(LoaderFrame2Test, SoundStartRetries)
{
    struct Case {
        const char* what;
        std::vector<bool> answers;
        bool expected;
        std::vector<bool> winmm;
        // Milliseconds by which the manual clock moves. The pause comes once, between the first
        // and second try; the third follows at once, so three failures still take 3000 and not
        // 6000.
        int64_t slept;
    };
    const std::vector<Case> cases = {
        { "first try", { true }, true, { false }, 0 },
        { "second try after the pause", { false, true }, true, { false, false }, 3000 },
        { "third try on the other output", { false, false, true }, true, { false, false, true }, 3000 },
        { "all three fail", { false, false, false }, false, { false, false, true }, 3000 },
    };
    makeWindows();
    frame->init(canvas, String("+datfile"), String("SoundStart"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        soundLog = {};
        soundLog.answers = c.answers;
        int64_t before = clock.monotonicMs();
        EXPECT_EQ(frame->initSound(), c.expected);
        EXPECT_EQ(soundLog.winmm, c.winmm);
        EXPECT_EQ(clock.monotonicMs() - before, c.slept);
    }

    // The stored buffer size and output choice reach every try.
    storeInt("SoundStart", UserValues::kMixBuffer, 80);
    // Both values are stored after init has run, so initSound has to read them when it is called
    // and cannot rely on what init saw.
    storeInt("SoundStart", UserValues::kUseWinMM, 1);
    soundLog = {};
    soundLog.answers = { true };
    EXPECT_TRUE(frame->initSound());
    EXPECT_EQ(soundLog.winmm, std::vector<bool> { true });
    EXPECT_EQ(soundLog.mixBuffers, std::vector<int> { 80 });
}

TEST_F(LoaderFrame2Test, StartLoadsTheDataStartsTheCanvasThenExitsInOrder)
{
    tools::ArchiveWriter writer;
    // The plus in the script name "+datfile" stands for this archive item. Its two strings and one
    // number are what the length checks below count.
    writer.addItem("datfile", "<strings> hello world <data> 5");
    testsupport::ArchiveFixture archive(writer);
    makeWindows();
    canvas->realLoad = true;
    frame->init(canvas, String("+datfile"), String("StartAndExit"));
    frame->startLoader();
    ASSERT_TRUE(pumpUntil([&] { return canvas->started.load() && Display::isWindowVisible(canvas->hwnd); }));
    EXPECT_TRUE(canvas->dataLoaded.load());
    EXPECT_EQ(canvas->strings.length, 2);
    EXPECT_EQ(canvas->ints.length, 1);
    EXPECT_EQ(canvas->cursor.load(), lang::Cursor::arrowCursor);
    EXPECT_FALSE(frame->loadPending.load());
    // While the program runs the stored value stays 0, so a killed run leaves it that way for the
    // next start to find.
    EXPECT_EQ(storedInt("StartAndExit", UserValues::kNormalExit, -1), 0);

    // A second start is refused while the load is not pending.
    frame->startLoader();
    EXPECT_EQ(soundLog.winmm.size(), 1u);

    // The close box: quit, the destroy request, the exit steps, the quit request.
    Display::injectWindowEvent(frame->hwnd, host::WindowEvent::Close);
    EXPECT_TRUE(pumpUntil([&] { return quitSeen; }));
    EXPECT_TRUE(frame->closing.load());
    // The window is gone before the quit request is seen, so release in TearDown skips its destroy
    // step.
    EXPECT_EQ(frame->hwnd, 0u);
    EXPECT_TRUE(canvas->stopped.load());
    EXPECT_EQ(canvas->inputThread, nullptr);
    EXPECT_EQ(canvas->renderThread, nullptr);
    EXPECT_EQ(frame->loaderThread, nullptr);
    EXPECT_TRUE(frame->loadPending.load());
    EXPECT_EQ(storedInt("StartAndExit", UserValues::kNormalExit, -1), 1);
}

TEST_F(LoaderFrame2Test, LoaderOutcomes)
{
    struct Case {
        const char* what;
        bool initResult;
        bool loadResult;
        bool throwInInit;
        bool started; // else the frame closes itself
        int loads;
    };
    const std::vector<Case> cases = {
        { "a failed init closes the program", false, true, false, false, 0 },
        { "a failed load closes the program", true, false, false, false, 1 },
        { "an exception from init is dropped and the canvas starts", true, true, true, true, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The release that ended the previous case left this true, and the wait for quitSeen below
        // would then succeed at once.
        quitSeen = false;
        makeWindows();
        canvas->initResult = c.initResult;
        canvas->loadResult = c.loadResult;
        canvas->throwInInit = c.throwInInit;
        frame->init(canvas, String("+datfile"), String("Outcomes"));
        frame->startLoader();
        if (c.started) {
            EXPECT_TRUE(pumpUntil([&] { return canvas->started.load(); }));
        } else {
            EXPECT_TRUE(pumpUntil([&] { return quitSeen; }));
            EXPECT_FALSE(canvas->started.load());
            // A loader that fails closes the frame through the orderly exit, so the next start
            // does not take it for a killed run.
            EXPECT_EQ(storedInt("Outcomes", UserValues::kNormalExit, -1), 1);
        }
        EXPECT_EQ(canvas->loads.load(), c.loads);
        release();
    }
}

TEST_F(LoaderFrame2Test, StopDuringTheLoadKeepsTheCanvasStopped)
{
    std::promise<void> open;
    std::shared_future<void> gate = open.get_future().share();
    makeWindows();
    // Only the address is handed over, so the future has to outlive the loader's wait; the join
    // below sees to that.
    canvas->gate = &gate;
    frame->init(canvas, String("+datfile"), String("StopDuringLoad"));
    frame->startLoader();
    frame->stopCanvas();
    // The gate opens only after stopCanvas, so init cannot return before the stop, whichever
    // thread runs first.
    open.set_value();
    frame->loaderThread->join(0);
    // The stop does not cut the load short: loadData still runs once, and only the start of the
    // canvas is held back.
    EXPECT_EQ(canvas->loads.load(), 1);
    EXPECT_FALSE(canvas->started.load());
}

TEST_F(LoaderFrame2Test, FullScreenTransitions)
{
    makeWindows();
    frame->init(canvas, String("+datfile"), String("Transitions"));
    ASSERT_FALSE(frame->fullScreen.load());
    // Escape does nothing in a window.
    EXPECT_FALSE(frame->keyDown(nullptr, LoaderFrame2::kEscapeKey));

    frame->setFullScreen(true, false);
    ASSERT_TRUE(frame->fullScreen.load());
    // keyDown answers whether it used the key. In full screen only Escape of these two is used,
    // and it returns the frame to a window.
    EXPECT_FALSE(frame->keyDown(nullptr, 'a'));
    EXPECT_TRUE(frame->keyDown(nullptr, LoaderFrame2::kEscapeKey));
    EXPECT_FALSE(frame->fullScreen.load());

    // Switching away from full screen minimises; restoring returns to it.
    frame->setFullScreen(true, false);
    frame->windowActivated(false);
    EXPECT_FALSE(frame->fullScreen.load());
    // This flag is what tells a later restore to go back to full screen; the restore clears it
    // again.
    EXPECT_TRUE(frame->minimisedFromFullScreen);
    EXPECT_TRUE(Display::isMinimized(frame->hwnd));
    EXPECT_GE(canvas->deactivations.load(), 1);
    Display::injectWindowEvent(frame->hwnd, host::WindowEvent::Restored);
    EXPECT_TRUE(pumpUntil([&] { return frame->fullScreen.load(); }));
    EXPECT_FALSE(frame->minimisedFromFullScreen);

    // A close request before any canvas is held leaves the window open.
    auto* bare = new LoaderFrame2();
    // This frame was neither created nor given a canvas through init, so the request must leave
    // closing false.
    bare->windowClosing();
    EXPECT_FALSE(bare->closing.load());
    bare->release();
}

} // namespace
