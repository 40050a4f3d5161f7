// The canvas skeleton: the render turn's pacing on a manual clock, the dirty
// area, the input queue and its thread, the paint path and the dirty-region
// painting on the headless display, the sound table and the table file.
#include "engine/GameCanvas.h"

#include "host/Clock.h"
#include "lang/Exception.h"
#include "lang/String.h"
#include "lang/Synchronized.h"
#include "platform/AudioClip.h"
#include "platform/Event.h"
#include "platform/Image.h"
#include "sprite/Sprite.h"
#include "support/CanvasFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using lang::Event;
using lang::ObjectRef;
using lang::Rectangle;
using lang::String;
using testcanvas::CanvasWindow;
using testcanvas::kOpaque;

namespace {

constexpr int kThrowingKey = 'x';

// Counts frame updates and renders, and records the events the input thread
// hands over; an event with kThrowingKey throws out of processEvent.
class ProbeCanvas : public GameCanvas {
public:
    // The count goes up before the base class runs, so a turn is counted as soon as it begins its
    // update, whatever the base does with it.
    void updateFrame() override
    {
        ++updates;
        GameCanvas::updateFrame();
    }

    void renderFrame() override
    {
        ++renders;
        GameCanvas::renderFrame();
    }

    // Runs in place of GameCanvas::processEvent, which is not called, so a test sees just what was
    // handed over and in what order. The key is recorded first and the throw comes last: an event
    // with kThrowingKey therefore still counts towards waitForKeys.
    bool processEvent() override
    {
        Event* e = currentEvent;
        {
            std::lock_guard guard(m_mutex);
            if (e)
                keys.push_back(e->key);
            else
                ++emptyTurns;
        }
        // Notified after the lock is released, so a woken waiter can take the mutex at once, and
        // before the throw, which would otherwise skip the wake-up.
        m_changed.notify_all();
        if (e && e->key == kThrowingKey)
            throw new lang::Exception("refused");
        return true;
    }

    // Waits until `count` events were processed; false after the time-out.
    bool waitForKeys(size_t count, std::chrono::milliseconds timeout)
    {
        // The predicate is also checked before the first wait, so events processed before this
        // call count and cannot be missed. On time-out the result is the predicate's last value.
        std::unique_lock guard(m_mutex);
        return m_changed.wait_for(guard, timeout, [&] { return keys.size() >= count; });
    }

    // Returns a copy made under the lock, so the caller can compare it while the input thread goes
    // on appending.
    std::vector<int> keysSeen()
    {
        std::lock_guard guard(m_mutex);
        return keys;
    }

    // Atomic because the render thread raises these counters while the test thread polls them
    // without a lock.
    std::atomic<int> updates { 0 };
    std::atomic<int> renders { 0 };

private:
    // Guards keys and emptyTurns, which the input thread writes; m_changed is waited on with this
    // same mutex.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int> keys;
    int emptyTurns { 0 };
};

// The callers put the result straight into an ObjectRef, which then holds the test's reference.
// The type stays KEY_PRESS even where the event is passed to mouseDown, since ProbeCanvas looks at
// the key alone.
Event* keyEvent(GameCanvas* canvas, int key)
{
    auto* e = new Event(canvas, canvas, Event::KEY_PRESS);
    e->key = key;
    return e;
}

// A clip that only counts what it is asked to do.
class CountingClip : public lang::AudioClip {
public:
    void play() override { ++plays; }
    void loop() override { ++loops; }
    void stop() override { ++stops; }

    // Plain ints are enough: the test that uses this clip never calls start(), so all calls come
    // from the test thread.
    int plays { 0 };
    int loops { 0 };
    int stops { 0 };
};

} // namespace

// Each turn checks the lateness that runTurn returns and whether a render took place. In the first
// case turn 2 is due at 1080 and ends at 1119, so it is 39 ms late and renders; turn 3 is due at
// 1120 and ends at 1160, so it is 40 ms late, a whole interval, and is skipped.
TEST(FramePacer, SkipsLateRendersAtMostTwiceInARowAndRebasesLongLags)
{
    struct Turn {
        int64_t endsAt; // the clock when the turn's frame update has run
        // What runTurn returns: the scheduled time less the clock, so a negative value means late.
        // After a skip more than 100 ms late the schedule restarts from the clock: a turn ending
        // at 1141 was due at 1040, and the next is due at 1181 instead of 1080.
        int64_t due;
        bool rendered;
    };
    struct Case {
        const char* name;
        bool frameSkip;
        std::vector<Turn> turns;
    };
    // The schedule starts at 1000: turn n is due at 1000 + 40 n.
    const Case cases[] = {
        { "on time and 39 ms late render, 40 ms late skips", true,
            { { 1040, 0, true }, { 1119, -39, true }, { 1160, -40, false }, { 1170, -10, true } } },
        { "after two skips the next turn renders however late", true,
            { { 1090, -50, false }, { 1140, -60, false }, { 1190, -70, true }, { 1205, -45, false } } },
        { "a skip 101 ms late re-bases: the next turn is due 40 ms later", true,
            { { 1141, -101, false }, { 1181, 0, true }, { 1221, 0, true } } },
        { "a skip 100 ms late keeps the schedule", true,
            { { 1140, -100, false }, { 1180, -100, false }, { 1220, -100, true } } },
        { "a rendered turn never re-bases", true,
            { { 1090, -50, false }, { 1130, -50, false }, { 1270, -150, true }, { 1310, -150, false },
                { 1350, 0, true } } },
        { "without frame skipping every turn renders", false,
            { { 1200, -160, true }, { 1300, -220, true }, { 1400, -280, true } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clock, canvas and pacer are new for each case, so neither the schedule nor the run of
        // skipped renders carries over.
        host::ManualClock clock(1000);
        ObjectRef<ProbeCanvas> canvas(new ProbeCanvas());
        canvas->frameSkip = c.frameSkip;
        // The expected values hold for an interval of 40 ms, which the canvas supplies here as its
        // default; another default would shift every due time in the table.
        FramePacer pacer(clock, canvas->frameInterval);
        int renders = 0;
        int turns = 0;
        for (const Turn& turn : c.turns) {
            // The clock is moved before the turn runs, so the update itself takes no time on it
            // and the pacer reads endsAt.
            clock.set(turn.endsAt);
            EXPECT_EQ(pacer.runTurn(canvas.get()), turn.due) << "turn ending at " << turn.endsAt;
            ++turns;
            // A running total, because the canvas's counter also adds up over the turns of a case.
            renders += turn.rendered ? 1 : 0;
            EXPECT_EQ(canvas->renders.load(), renders) << "turn ending at " << turn.endsAt;
            // The update count rises on skipped turns too: a skip drops the render but never the
            // update.
            EXPECT_EQ(canvas->updates.load(), turns);
        }
    }
}

TEST(GameCanvas, InvalidateKeepsTheDirtyBoxAndRegion)
{
    struct Step {
        // True passes a null rectangle to invalidate, which stands for the whole canvas; r is then
        // ignored.
        bool whole;
        Rectangle r;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool dirty;
        // The expected bounding box. For 10,10 5x5 and 50,20 10x10 it runs from 10,10 to 60,30,
        // giving 50 by 20.
        Rectangle box;
        std::vector<Rectangle> inside;
        // Areas that must miss the region even if they lie within the box, such as 30,15 5x5
        // between the two rectangles.
        std::vector<Rectangle> outside;
    };
    const Case cases[] = {
        { "a width of 0 changes nothing", { { false, { 5, 5, 0, 10 } } }, false, { 0, 0, 0, 0 }, {}, { { 0, 0, 200, 100 } } },
        { "two rectangles: their bounding box, but only their pixels",
            { { false, { 10, 10, 5, 5 } }, { false, { 50, 20, 10, 10 } } }, true, { 10, 10, 50, 20 },
            { { 10, 10, 1, 1 }, { 59, 29, 1, 1 } }, { { 30, 15, 5, 5 } } },
        { "the whole canvas replaces the region", { { false, { 500, 500, 5, 5 } }, { true, {} } }, true,
            { 0, 0, 200, 100 }, { { 0, 0, 1, 1 }, { 199, 99, 1, 1 } }, { { 500, 500, 5, 5 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectRef<ProbeCanvas> canvas(new ProbeCanvas());
        // There is no window here to give the canvas a size, so it is set directly; a null
        // rectangle then marks 0,0 200x100.
        canvas->clientSize.width = 200;
        canvas->clientSize.height = 100;
        for (const Step& step : c.steps) {
            Rectangle r(step.r);
            canvas->invalidate(step.whole ? nullptr : &r);
        }
        EXPECT_EQ(canvas->dirty.load(), c.dirty);
        EXPECT_EQ(canvas->dirtyRect.x, c.box.x);
        EXPECT_EQ(canvas->dirtyRect.y, c.box.y);
        EXPECT_EQ(canvas->dirtyRect.width, c.box.width);
        EXPECT_EQ(canvas->dirtyRect.height, c.box.height);
        for (const Rectangle& r : c.inside)
            EXPECT_TRUE(canvas->dirtyRegion.intersects(r));
        for (const Rectangle& r : c.outside)
            EXPECT_FALSE(canvas->dirtyRegion.intersects(r));
    }
}

TEST(GameCanvas, EventsAreDroppedBeforeStartAndAfterStop)
{
    ObjectRef<ProbeCanvas> canvas(new ProbeCanvas());
    ObjectRef<Event> e(keyEvent(canvas.get(), 'a'));
    EXPECT_FALSE(canvas->mouseDown(e.get(), 0, 0));
    EXPECT_FALSE(canvas->mouseMove(e.get(), 0, 0));
    canvas->postEvent(e.get());
    EXPECT_EQ(canvas->eventQueue.count, 0);
    // The one reference is the test's own ObjectRef, so a dropped event leaves no reference behind
    // in the queue.
    EXPECT_EQ(e->referenceCount(), 1);

    canvas->start();
    canvas->stop();
    // Stopping ends the threads but leaves started set. That is why mouseDown below returns true,
    // unlike before the start, although the event is still not queued.
    EXPECT_TRUE(canvas->started.load());
    EXPECT_EQ(canvas->inputThread, nullptr);
    EXPECT_EQ(canvas->renderThread, nullptr);
    canvas->postEvent(e.get());
    EXPECT_TRUE(canvas->mouseDown(e.get(), 0, 0));
    EXPECT_EQ(canvas->eventQueue.count, 0);
    EXPECT_EQ(e->referenceCount(), 1);
}

TEST(GameCanvas, TheInputThreadProcessesQueuedEventsInOrderAndOutlivesExceptions)
{
    ObjectRef<ProbeCanvas> canvas(new ProbeCanvas());
    canvas->start();
    ASSERT_NE(canvas->inputThread, nullptr);
    ASSERT_NE(canvas->renderThread, nullptr);

    // The thread is waiting: a posted event wakes it long before its wait
    // step of 3000 ms ends.
    auto began = std::chrono::steady_clock::now();
    // The throwing key sits in the middle: 'b' can only arrive if the input thread survived the
    // exception.
    for (int key : { int('a'), kThrowingKey, int('b') }) {
        // This reference ends with each pass of the loop, so the event has to be kept alive by the
        // queue until it is processed.
        ObjectRef<Event> e(keyEvent(canvas.get(), key));
        EXPECT_TRUE(canvas->mouseDown(e.get(), 0, 0));
    }
    // The limit is shorter than the 3000 ms wait step, so a thread that woke only when its step
    // ran out could fail here.
    ASSERT_TRUE(canvas->waitForKeys(3, std::chrono::milliseconds(2000)));
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(GameCanvas::kInputWaitMs));
    EXPECT_EQ(canvas->keysSeen(), (std::vector<int> { 'a', kThrowingKey, 'b' }));
    // The render thread runs its first frame within a frame or two; a loaded
    // machine may take longer, so wait for it rather than assume it.
    for (int i = 0; i < 200 && canvas->updates.load() == 0; ++i)
        lang::Thread::sleep(10);

    canvas->stop();
    EXPECT_EQ(canvas->inputThread, nullptr);
    EXPECT_EQ(canvas->currentEvent, nullptr);
    EXPECT_GT(canvas->updates.load(), 0);
    // Both threads have ended: nothing runs any more.
    int updates = canvas->updates.load();
    // Three frame intervals give a render thread that was still running time to raise the count.
    lang::Thread::sleep(3 * GameCanvas::kDefaultFrameInterval);
    EXPECT_EQ(canvas->updates.load(), updates);
}

TEST(GameCanvas, SoundOffStopsEveryClipAndRefusesPlayButNotStop)
{
    ObjectRef<ProbeCanvas> canvas(new ProbeCanvas());
    CountingClip* clips[2] = { new CountingClip(), new CountingClip() };
    // Slot 1 stays empty on purpose. The clips are stored without an addRef because, unlike the
    // sprites in other tests, no ObjectRef here holds a reference of its own.
    canvas->sounds.setLength(3);
    canvas->sounds.items[0] = clips[0];
    canvas->sounds.items[2] = clips[1];

    canvas->playSound(0);
    canvas->loopSound(2);
    canvas->playSound(1); // an empty slot
    canvas->playSound(3); // outside the table
    canvas->playSound(-1);
    canvas->stopSound(7);
    EXPECT_EQ(clips[0]->plays, 1);
    EXPECT_EQ(clips[1]->loops, 1);

    // Switching sound off stops both clips, including one that was merely played and not looped,
    // and passes over the empty slot.
    canvas->setSoundEnabled(false);
    EXPECT_EQ(clips[0]->stops, 1);
    EXPECT_EQ(clips[1]->stops, 1);
    canvas->playSound(0);
    canvas->loopClip(clips[1]);
    canvas->stopSound(0);
    EXPECT_EQ(clips[0]->plays, 1);
    EXPECT_EQ(clips[1]->loops, 1);
    // One stop came from setSoundEnabled and one from stopSound, which still reaches the clip
    // while sound is off.
    EXPECT_EQ(clips[0]->stops, 2);

    // The 'S' key toggles sound only once the canvas has started.
    ObjectRef<Event> e(keyEvent(canvas.get(), 'S'));
    EXPECT_FALSE(canvas->keyDown(e.get(), 'S'));
    // Set by hand so that no threads run; it is put back to false before the canvas goes away.
    canvas->started = true;
    EXPECT_FALSE(canvas->keyDown(e.get(), 'a'));
    EXPECT_TRUE(canvas->keyDown(e.get(), 's'));
    // Sound was off, so a single toggle turns it on. Had the 'S' before the start counted as well,
    // two toggles would have left it off.
    EXPECT_TRUE(canvas->soundEnabled.load());
    canvas->started = false;
}

TEST(GameCanvas, PaintFillsTheBackgroundBeforeStartThenCopiesTheBackImage)
{
    ObjectRef<ProbeCanvas> canvas(new ProbeCanvas());
    CanvasWindow window(canvas.get(), 200, 100);
    // A child takes its parent's background when it is made.
    canvas->setBackground(lang::Color(0, 0, 255));
    canvas->repaint();
    CanvasWindow::pump();
    ASSERT_NE(canvas->windowGraphics, nullptr);
    ASSERT_NE(canvas->backBuffer, nullptr);
    EXPECT_EQ(canvas->backBuffer->getWidth(), 200);
    // The blue background, as opaque 0xRRGGBB: nothing has been drawn into the window but the
    // fill.
    EXPECT_EQ(window.presentedPixel(20, 20), kOpaque | 0x0000FF);

    // Started (without threads, so nothing else draws): a paint copies the
    // back image and marks the exposed area dirty.
    canvas->started = true;
    // The rows are packed without padding, so the 200x100 image is one run of 20000 pixels.
    uint32_t* pixels = canvas->backBuffer->getPixels();
    for (int i = 0; i < 200 * 100; ++i)
        pixels[i] = kOpaque | 0x00FF00;
    canvas->repaint();
    CanvasWindow::pump();
    // Green rather than the blue background shows that the pixels came from the back image.
    EXPECT_EQ(window.presentedPixel(20, 20), kOpaque | 0x00FF00);
    EXPECT_TRUE(canvas->dirty.load());
    // The last pixel of the canvas, so the dirty area reaches the far corner.
    EXPECT_TRUE(canvas->dirtyRegion.intersects(Rectangle(199, 99, 1, 1)));

    // The same size keeps the image; another size makes a new one.
    lang::Image* before = canvas->backBuffer;
    canvas->createBackBuffer(200, 100);
    EXPECT_EQ(canvas->backBuffer, before);
    canvas->createBackBuffer(100, 50);
    EXPECT_NE(canvas->backBuffer, nullptr);
    // The width tells the new image from the old one; a pointer comparison would not, since a
    // freed address can be used again.
    EXPECT_EQ(canvas->backBuffer->getWidth(), 100);
    canvas->started = false;
}

TEST(GameCanvas, RenderingRepaintsAndShowsOnlyTheDirtyArea)
{
    ObjectRef<ProbeCanvas> canvas(new ProbeCanvas());
    CanvasWindow window(canvas.get(), 200, 100);
    canvas->setBackground(lang::Color(0, 0, 0));
    canvas->clearDirty = true;
    canvas->started = true;
    // The sprites array is the canvas's own: updated and drawn first.
    ObjectRef<Sprite> red(testcanvas::makeBlockSprite(0xFF0000, 10, 10, 20, 20));
    canvas->sprites.setLength(1);
    canvas->sprites.items[0] = red.get();
    // The array needs a reference of its own beside the one held by the ObjectRef.
    red->addRef();

    // The first frame has to cover the whole canvas, so that the black background is checked away
    // from the sprite too.
    canvas->invalidate(nullptr);
    canvas->updateFrame();
    canvas->renderFrame();
    // Rendering uses up the dirty area, so the next frame starts with nothing marked.
    EXPECT_FALSE(canvas->dirty.load());
    EXPECT_EQ(canvas->dirtyRect.width, 0);
    CanvasWindow::pump();
    EXPECT_EQ(window.presentedPixel(15, 15), kOpaque | 0xFF0000);
    EXPECT_EQ(window.presentedPixel(100, 50), kOpaque | 0x000000);

    // A mark in the back image outside the dirty area never reaches the
    // window; the moved sprite's old and new areas do.
    canvas->backBuffer->getPixels()[50 * 200 + 150] = kOpaque | 0x00FF00;
    // The sprite moves from x 10..29 to x 40..59 with y 10..29 unchanged, so the mark at 150,50
    // lies well outside both areas.
    red->setLocation(40, 10);
    canvas->updateFrame();
    EXPECT_TRUE(canvas->dirty.load());
    canvas->renderFrame();
    CanvasWindow::pump();
    // The place the sprite left is background again, which needs the old area cleared and shown as
    // well as the new one.
    EXPECT_EQ(window.presentedPixel(15, 15), kOpaque | 0x000000);
    EXPECT_EQ(window.presentedPixel(45, 15), kOpaque | 0xFF0000);
    EXPECT_EQ(window.presentedPixel(150, 50), kOpaque | 0x000000);
    EXPECT_EQ(canvas->frameCounter, 2);
    canvas->started = false;
}

TEST(GameCanvas, StartRunsBothThreadsThatPaintTheWindow)
{
    ObjectRef<ProbeCanvas> canvas(new ProbeCanvas());
    CanvasWindow window(canvas.get(), 200, 100);
    ObjectRef<Sprite> red(testcanvas::makeBlockSprite(0xFF0000, 10, 10, 20, 20));
    canvas->sprites.setLength(1);
    canvas->sprites.items[0] = red.get();
    red->addRef();
    canvas->start();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The window thread keeps pumping while the render thread works. The loop may also end on the
    // deadline, and the check on the render count after stop() then reports it.
    while (canvas->renders.load() < 3 && std::chrono::steady_clock::now() < deadline)
        CanvasWindow::pump();
    canvas->stop();
    CanvasWindow::pump();
    EXPECT_GE(canvas->renders.load(), 3);
    EXPECT_EQ(window.presentedPixel(15, 15), kOpaque | 0xFF0000);
    // Stopping gives up both graphics objects, so code that runs after stop() must expect null
    // here.
    EXPECT_EQ(canvas->windowGraphics, nullptr);
    EXPECT_EQ(canvas->backGraphics, nullptr);
}

// The window thread changes the canvas's size while the render thread reads
// it to mark the whole canvas dirty: both sides go through the drawing lock
// (ThreadSanitizer reports the race otherwise).
TEST(GameCanvas, SizeChangesAndTheRenderThreadsReadsShareTheDrawingLock)
{
    ObjectRef<ProbeCanvas> canvas(new ProbeCanvas());
    CanvasWindow window(canvas.get(), 200, 100);
    CanvasWindow::pump();
    std::atomic<bool> resizing { true };
    // Stands in for the render thread: a null rectangle makes invalidate read the canvas's size
    // each time round.
    std::thread renderer([&] {
        while (resizing.load())
            canvas->invalidate(nullptr);
    });
    for (int i = 0; i < 50; ++i) {
        // Odd passes ask for 150 and even ones for 200; the last pass is 49, so the final width is
        // 150.
        canvas->setSize(i % 2 ? 150 : 200, 100);
        CanvasWindow::pump();
    }
    // Cleared before the join, which would otherwise wait for ever on the loop.
    resizing = false;
    renderer.join();
    // The renderer's last call may have come before the last resize, so the area is marked once
    // more with the final size.
    canvas->invalidate(nullptr);
    lang::Synchronized guard(&canvas->dirtyRegion, true);
    EXPECT_EQ(canvas->dirtyRect.width, 150);
    EXPECT_EQ(canvas->dirtyRect.height, 100);
}

TEST(GameCanvas, QuitGoesToTheParentFrame)
{
    ObjectRef<ProbeCanvas> canvas(new ProbeCanvas());
    CanvasWindow window(canvas.get(), 200, 100);
    canvas->quit();
    canvas->requestQuit();
    // One for quit() and one for requestQuit().
    EXPECT_EQ(window.frame->quits, 2);
}

// Each list is a count followed by that many entries. In the first case "2" takes alpha and the
// quoted "two words" as one entry, "1" takes beta, the text from the semicolon to the line end is
// skipped, "3" takes 7, -2 and 9, and the last "1" takes 5.
TEST(GameCanvas, LoadTablesReadsFourCountedLists)
{
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> names1;
        std::vector<std::string> names2;
        std::vector<int> ints;
        // A number read into this list becomes text with a point after it: 5 is stored as "5.".
        std::vector<std::string> strings;
    };
    const Case cases[] = {
        { "four lists", "2 alpha \"two words\" 1 beta ; a comment\n 3 7 -2 9 1 5", { "alpha", "two words" }, { "beta" },
            { 7, -2, 9 }, { "5." } },
        { "a count that is not a number reads as 0", "x 1 gamma 1 2 0", {}, { "gamma" }, { 2 }, {} },
        { "a count beyond the input stops at its end", "2000000000 a b", { "a", "b" }, {}, {}, {} },
    };
    std::string dir = ::testing::TempDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The inner scope closes the stream, so the text is on disk before loadTables opens
            // the file.
            std::ofstream file(dir + "/tables.txt", std::ios::binary);
            file << c.text;
        }
        ObjectRef<ProbeCanvas> canvas(new ProbeCanvas());
        canvas->setup(String(dir.c_str()), nullptr, String("tables.txt"), -1);
        // Set beforehand so that the check below shows loadTables clearing it, not a value that
        // was false all along.
        canvas->dataLoaded = true;
        canvas->loadTables(String(dir.c_str()));
        EXPECT_FALSE(canvas->dataLoaded.load());
        auto texts = [](lang::StringArray& table) {
            std::vector<std::string> out;
            for (int i = 0; i < table.length; ++i)
                out.push_back(static_cast<String*>(table.items[i])->c_str());
            return out;
        };
        EXPECT_EQ(texts(canvas->names1), c.names1);
        EXPECT_EQ(texts(canvas->names2), c.names2);
        EXPECT_EQ(std::vector<int>(canvas->ints.data, canvas->ints.data + canvas->ints.length), c.ints);
        EXPECT_EQ(texts(canvas->strings), c.strings);
    }
    std::remove((dir + "/tables.txt").c_str());

    // A missing file is reported and leaves the tables as they were.
    ObjectRef<ProbeCanvas> canvas(new ProbeCanvas());
    canvas->setup(String(dir.c_str()), nullptr, String("missing-tables.txt"), -1);
    ::testing::internal::CaptureStderr();
    canvas->loadTables(String(dir.c_str()));
    std::string reported = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(reported.find("Quillmoor Error: Error Opening"), std::string::npos) << reported;
    // The canvas is new, so unchanged tables are empty ones.
    EXPECT_EQ(canvas->names1.length, 0);
}
