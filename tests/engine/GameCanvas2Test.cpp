// The display list and its names, the named timers (counted in frame
// updates, newest first, replaced and cancelled by name without regard to
// case), the routing of clicks, hovers, keys and action events into
// commands, and the painter over the display list.
#include "engine/GameCanvas2.h"

#include "game/ClassRecords.h"

#include "lang/Hashtable.h"
#include "lang/IntArray.h"
#include "lang/String.h"
#include "lang/Synchronized.h"
#include "lang/Vector.h"
#include "platform/Cursor.h"
#include "platform/Event.h"
#include "platform/FancyHelper.h"
#include "platform/Image.h"
#include "platform/Region.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/DialogSprite.h"
#include "sprite/RectSprite.h"
#include "sprite/Sprite.h"
#include "support/ArchiveFixture.h"
#include "support/CanvasFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using lang::Event;
using lang::Object;
using lang::ObjectRef;
using lang::String;
using testcanvas::kOpaque;

namespace {

// Records every command with the frame it came in and its sender, runs an
// optional reaction, then routes it as the base does.
class ProbeCanvas : public GameCanvas2 {
public:
    // One command as the probe received it. The defaulted comparison takes the sender by identity,
    // not by content, and the pointer is not counted as a reference, so compare it only while the
    // test still holds the object.
    struct Heard {
        int frame;
        std::string command;
        Object* sender;
        bool operator==(const Heard&) const = default;
    };

    // The command is recorded before the reaction runs, so a reaction that looks at heard already
    // finds the current command in it. The base routing comes last, so whatever the reaction
    // scheduled or changed is in place when the dialogs are offered the command.
    void handleCommand(Object* sender, const String& command) override
    {
        // frameCounter is the number of updates finished before the running one: a command sent
        // during the very first updateFrame is recorded with frame 0.
        heard.push_back({ frameCounter, command.c_str(), sender });
        if (react)
            react(command.c_str());
        GameCanvas2::handleCommand(sender, command);
    }

    // The display list and name table the data load would install.
    void installDisplayList()
    {
        // Needed by tests that add sprites without running a data load. The timer tests leave it
        // out, so updateFrame and handleCommand must both cope with a canvas that has no display
        // list.
        displayList = new lang::Vector();
        spriteNames = new lang::Hashtable();
    }

    // Runs the updates on the calling thread, with no render thread started, so the frame in which
    // a timer fires is exact and repeatable.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            updateFrame();
    }

    // Hands one event to processEvent as the input thread does.
    void dispatch(Event* e)
    {
        // processEvent takes no argument and finds its event in this field. It is cleared
        // afterwards so that no later call meets an event the test has already released.
        currentEvent = e;
        processEvent();
        currentEvent = nullptr;
    }

    // Drops frame and sender, for tests in which the order and the text of the commands are what
    // counts.
    std::vector<std::string> commands() const
    {
        std::vector<std::string> out;
        for (const Heard& h : heard)
            out.push_back(h.command);
        return out;
    }

    // Grows over the whole life of the canvas. Tests that check one step at a time clear it before
    // the step.
    std::vector<Heard> heard;
    // Runs inside handleCommand, so it may schedule, cancel or move sprites in the middle of the
    // canvas's timer pass or sprite walk. An empty function means no reaction.
    std::function<void(const std::string&)> react;
};

// A sprite that records its timer commands.
class TimedSprite : public Sprite {
public:
    // Records and does not call the base. A command seen here came through the timer's target and
    // not through the canvas's handleCommand, which is how the timer test tells the two routes
    // apart.
    void onTimedEvent(Object* arg, const String& command) override
    {
        got.push_back(command.c_str());
        lastArg = arg;
    }
    std::vector<std::string> got;
    // Compared by identity and not counted as a reference, so that the test can check that the
    // canvas gave up its own hold on the argument.
    Object* lastArg { nullptr };
};

// A dialog that records the commands offered to it and answers `answer`,
// and takes keys with `keyAnswer`.
class RecordingDialog : public DialogSprite {
public:
    // Replaces the dialog's own handling. A nonzero answer ends the offering, so dialogs further
    // down the list do not hear the command; 0 passes it on to the next visible one.
    int handleCommand(const String& command) override
    {
        offered.push_back(command.c_str());
        return answer;
    }
    // The canvas turns a taken key into a command whose text is the dialog's clickedName, hence
    // the name set here. It is set even when keyAnswer is 0, so a command sent in spite of a
    // refused key would show up as a second "typed".
    int keyDown(Event*) override
    {
        clickedName = "typed";
        return keyAnswer;
    }
    std::vector<std::string> offered;
    int answer { 0 };
    int keyAnswer { 1 };
};

// Returns a new picture whose one reference belongs to the caller. Each pixel is filled with the
// same opaque grey.
lang::Image* solidImage(int width, int height)
{
    auto* image = new lang::Image(width, height, 1, false);
    for (int i = 0; i < width * height; ++i)
        image->getPixels()[i] = kOpaque | 0x808080;
    return image;
}

// An enabled, shown 20 x 20 button at (x, y).
ButtonSprite* makeButton(const char* name, int x, int y)
{
    // The caller owns the returned reference and wraps it in an ObjectRef. The display list and
    // the name table add their own when the button is added, which is why the click test counts
    // three.
    auto* button = new ButtonSprite();
    // Our reference to the picture ends when this function returns, so the button has to take its
    // own in setFrameGrid.
    ObjectRef<lang::Image> image(solidImage(20, 20));
    button->setFrameGrid(image.get(), 1, 1);
    button->setLocation(x, y);
    button->setStateFrames(0, 0, 0, ButtonSprite::kHidden, ButtonSprite::kHidden);
    button->setState(ButtonSprite::kNormal);
    button->name = name;
    // The returned rectangle is not used; the call is made for its effect on the button before a
    // test aims a pointer at it.
    button->getBounds();
    return button;
}

// The type parameter lets a test build a RecordingDialog in the same way as a plain one. The
// caller owns the returned reference.
template<typename Dialog = DialogSprite>
Dialog* makeDialog(int x, int y, int width, int height, bool modal, bool visible = true)
{
    auto* dialog = new Dialog();
    // The six numbers go in the order x, y, width, height, modal, visible, with the two flags as 0
    // or 1. The array is released on return, after setParams has read it.
    ObjectRef<lang::IntArray> numbers(new lang::IntArray(6));
    int values[6] = { x, y, width, height, modal ? 1 : 0, visible ? 1 : 0 };
    for (int i = 0; i < 6; ++i)
        numbers->data[i] = values[i];
    dialog->setParams(nullptr, numbers.get());
    dialog->getBounds();
    return dialog;
}

// The canvas is given for both object arguments, as for an event that it raised itself. The event
// holds a reference to its sender, so callers keep it in an ObjectRef to let the canvas go again.
Event* mouseEvent(Object* canvas, int id, int x, int y)
{
    auto* e = new Event(canvas, canvas, id);
    e->x = x;
    e->y = y;
    return e;
}

} // namespace

// Each row gets a fresh canvas, makes its schedule calls before the first update, runs the given
// number of frames and then compares commands, frames and senders with the expected list.
TEST(GameCanvas2Timers, FireByFramesNewestFirstAndOneShotsGo)
{
    // One call of schedule. The flags are bits joined with |, and a plain 0 gives a one-shot timer
    // counted in frames.
    struct Schedule {
        int delay;
        const char* name;
        int flags;
    };
    struct Case {
        const char* name;
        std::vector<Schedule> schedules;
        int frames;
        std::vector<ProbeCanvas::Heard> expected; // sender always null here
        // Timers still held after the last frame: 0 once the one-shots have fired, 1 for the
        // repeating one, which stays.
        int left;
    };
    const int seconds = GameCanvas2::kScheduleSeconds;
    const int replace = GameCanvas2::kScheduleReplace;
    const int repeating = GameCanvas2::kScheduleRepeating;
    const int cancel = GameCanvas2::kScheduleCancel;
    // A delay of n fires in the nth update, whose counter is n - 1: 3 fires at frame 2, and 0 and
    // 1 both fire at frame 0. In the cancel row "A" with delay 3 is the newer of the two and goes,
    // so "a" with delay 2 still fires at frame 1. The tick row runs counters 0 to 59, which hold
    // the multiples 0, 25 and 50.
    const Case cases[] = {
        { "a delay of 3 fires in the third update and is gone", { { 3, "three", 0 } }, 5, { { 2, "three", nullptr } }, 0 },
        { "a delay of 0 fires in the next update", { { 0, "now", 0 } }, 2, { { 0, "now", nullptr } }, 0 },
        { "one second, repeating, fires whenever the frame counter is a multiple of 25",
            { { 1, "tick", seconds | replace | repeating } }, 60,
            { { 0, "tick", nullptr }, { 25, "tick", nullptr }, { 50, "tick", nullptr } }, 1 },
        { "timers due in one update fire newest first", { { 1, "older", 0 }, { 1, "newer", 0 } }, 1,
            { { 0, "newer", nullptr }, { 0, "older", nullptr } }, 0 },
        { "without the replace bit one name makes two timers", { { 1, "twice", 0 }, { 2, "TWICE", 0 } }, 3,
            { { 0, "twice", nullptr }, { 1, "TWICE", nullptr } }, 0 },
        { "replace reuses the newest of the name, whatever its case, with the new delay",
            { { 1, "late", 0 }, { 4, "LATE", replace } }, 6, { { 3, "LATE", nullptr } }, 0 },
        { "cancel removes the newest of several and nothing else",
            { { 2, "a", 0 }, { 3, "A", 0 }, { 0, "a", cancel | repeating } }, 4, { { 1, "a", nullptr } }, 0 },
        { "a cancel without a match does nothing", { { 1, "kept", 0 }, { 0, "other", cancel } }, 1,
            { { 0, "kept", nullptr } }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectRef<ProbeCanvas> canvas(new ProbeCanvas());
        for (const Schedule& s : c.schedules)
            canvas->schedule(s.delay, String(s.name), s.flags, nullptr, nullptr);
        // One call runs the whole count, so timers that fire in different updates end up in one
        // list in firing order.
        canvas->frames(c.frames);
        EXPECT_EQ(canvas->heard, c.expected);
        EXPECT_EQ(canvas->timers.count, c.left);
    }
}

// Traces the restart: after 3 updates the counter is 3, and a new delay of 5 covers the updates
// with counters 3 to 7, so the command comes at frame 7. Had the old count gone on, it would have
// come at frame 4.
TEST(GameCanvas2Timers, ReplaceKeepsThePlaceAndRestartsTheCount)
{
    ObjectRef<ProbeCanvas> canvas(new ProbeCanvas());
    ObjectRef<Object> first(new Object());
    ObjectRef<Object> second(new Object());
    canvas->schedule(5, String("slow"), 0, first.get(), nullptr);
    // A newer timer, there to show that the replaced one keeps index 0 and does not move behind
    // it. Its delay of 9 is due at counter 8, one update after the test ends, so it adds nothing
    // to heard.
    canvas->schedule(9, String("other"), 0, nullptr, nullptr);
    canvas->frames(3);
    canvas->schedule(5, String("SLOW"), GameCanvas2::kScheduleReplace, second.get(), nullptr);
    // Still two: the replace matched "slow" without regard to case and added no third timer.
    ASSERT_EQ(canvas->timers.count, 2);
    auto* kept = static_cast<ScheduledCommand*>(canvas->timers.elementAt(0));
    EXPECT_TRUE(kept->name.equals("SLOW"));
    EXPECT_EQ(kept->arg, second.get());
    // The replaced arg is no longer held.
    EXPECT_EQ(first->referenceCount(), 1);
    canvas->frames(5);
    ASSERT_EQ(canvas->heard.size(), 1u);
    // Without a target the timer's argument is handed to handleCommand as the sender, so the new
    // argument shows up here.
    EXPECT_EQ(canvas->heard[0], (ProbeCanvas::Heard { 7, "SLOW", second.get() }));
}

// Covers changes to the timer list made by a command while the pass over that list is still
// running. Both rows end with an empty list, so a timer left behind also fails the test.
TEST(GameCanvas2Timers, CommandsMayReArmCancelAndAddDuringThePass)
{
    struct Case {
        const char* name;
        std::vector<const char*> initial; // each with a delay of 1, oldest first
        // Gets the canvas as an argument because the table is built before any canvas exists.
        std::function<void(ProbeCanvas*, const std::string&)> react;
        int frames;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { "a one-shot that re-arms itself fires again after the new delay", { "again" },
            [](ProbeCanvas* canvas, const std::string& command) {
                // heard already holds the running command, so the timer re-arms after the first
                // and the second firing but not after the third, which gives three commands. A
                // pass that dropped the fired timer without regard to the re-arm would stop at
                // one.
                if (command == "again" && canvas->heard.size() < 3)
                    canvas->schedule(2, String("again"), GameCanvas2::kScheduleReplace, nullptr, nullptr);
            },
            7, { "again", "again", "again" } },
        { "a cancelled timer of the pass is skipped; a new one waits for the next update",
            { "oldest", "victim", "newest" },
            [](ProbeCanvas* canvas, const std::string& command) {
                if (command == "newest") {
                    // Newest first means that "victim" is due next in this same pass when it is
                    // cancelled. The pass must skip it and still reach "oldest".
                    canvas->schedule(0, String("victim"), GameCanvas2::kScheduleCancel, nullptr, nullptr);
                    // Though its delay is 0, a timer added during the pass is not part of it: it
                    // comes after "oldest", in the following update.
                    canvas->schedule(0, String("added"), 0, nullptr, nullptr);
                }
            },
            3, { "newest", "oldest", "added" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectRef<ProbeCanvas> canvas(new ProbeCanvas());
        // The lambda refers to the loop's canvas variable instead of holding a reference, so the
        // canvas does not keep itself alive through its own member.
        canvas->react = [&](const std::string& command) { c.react(canvas.get(), command); };
        for (const char* name : c.initial)
            canvas->schedule(1, String(name), 0, nullptr, nullptr);
        canvas->frames(c.frames);
        EXPECT_EQ(canvas->commands(), c.expected);
        EXPECT_EQ(canvas->timers.count, 0);
        // Cleared while the canvas variable that the lambda refers to still exists.
        canvas->react = nullptr;
    }
}

// A target that is a sprite gets onTimedEvent in place of the canvas's handleCommand. A target of
// another class gets nothing, and its command does not fall back to the canvas either, yet its
// timer is used up all the same.
TEST(GameCanvas2Timers, ATargetGetsItsTimedEventAndAnyOtherTargetNothing)
{
    ObjectRef<ProbeCanvas> canvas(new ProbeCanvas());
    ObjectRef<TimedSprite> sprite(new TimedSprite());
    ObjectRef<Object> notASprite(new Object());
    ObjectRef<Object> arg(new Object());
    canvas->schedule(1, String("toSprite"), 0, arg.get(), sprite.get());
    canvas->schedule(1, String("toNothing"), 0, nullptr, notASprite.get());
    canvas->frames(2);
    EXPECT_TRUE(canvas->heard.empty());
    EXPECT_EQ(sprite->got, (std::vector<std::string> { "toSprite" }));
    EXPECT_EQ(sprite->lastArg, arg.get());
    EXPECT_EQ(canvas->timers.count, 0);
    // Back to the test's own reference: a fired timer gives up its target and its argument, even
    // when the target could not take the command.
    EXPECT_EQ(notASprite->referenceCount(), 1);
    EXPECT_EQ(arg->referenceCount(), 1);
}

// Index 0 of the display list is the back and the last index is the top. One canvas is carried
// through the whole test, so each step starts from the order that the step before it left.
TEST(GameCanvas2DisplayList, AddMovesAndNamesRemoveWaitsForTheFrame)
{
    ObjectRef<ProbeCanvas> canvas(new ProbeCanvas());
    canvas->installDisplayList();
    ObjectRef<Sprite> a(new Sprite());
    ObjectRef<Sprite> b(new Sprite());
    ObjectRef<Sprite> c(new Sprite());
    // Reads the list from back to front as plain pointers, for comparison by identity.
    auto order = [&] {
        std::vector<Sprite*> out;
        for (int i = 0; i < canvas->displayList->count; ++i)
            out.push_back(static_cast<Sprite*>(canvas->displayList->elementAt(i)));
        return out;
    };

    // An index of -1 appends, and one past the end, such as 99, is taken as the end. So a, then a
    // b, then c put in at 0, gives c a b.
    canvas->addSprite("a", a.get(), -1);
    canvas->addSprite("b", b.get(), 99);
    canvas->addSprite("c", c.get(), 0);
    EXPECT_EQ(order(), (std::vector<Sprite*> { c.get(), a.get(), b.get() }));
    EXPECT_EQ(canvas->getSprite("a"), a.get());
    // Sprite names are matched with regard to case, unlike timer names.
    EXPECT_EQ(canvas->getSprite("A"), nullptr);
    EXPECT_EQ(canvas->indexOfSprite(b.get()), 2);
    EXPECT_EQ(canvas->indexOfSprite(nullptr), -1);
    EXPECT_EQ(canvas->spriteAt(3), nullptr);
    EXPECT_EQ(canvas->spriteAt(-1), nullptr);
    // spriteAt hands out a reference that the caller must release, so it goes into an ObjectRef.
    // The result of getSprite is borrowed and is compared directly.
    ObjectRef<Sprite> atTop(canvas->spriteAt(2));
    EXPECT_EQ(atTop.get(), b.get());

    // Without a name the sprite comes to the top and is no longer found.
    canvas->addSprite(nullptr, c.get(), -1);
    // The sprite was moved and not listed a second time: c a b becomes a b c.
    EXPECT_EQ(order(), (std::vector<Sprite*> { a.get(), b.get(), c.get() }));
    EXPECT_EQ(canvas->getSprite("c"), nullptr);
    EXPECT_TRUE(c->name.isEmpty());

    // A name another sprite had now finds the new one.
    canvas->addSprite("a", c.get(), 1);
    EXPECT_EQ(canvas->getSprite("a"), c.get());
    EXPECT_EQ(order(), (std::vector<Sprite*> { a.get(), c.get(), b.get() }));

    // Removed: hidden and nameless at once, off the list after the next frame.
    canvas->removeSprite(b.get());
    // Removal has two steps. The sprite is hidden and its name freed at once, but it keeps its
    // place in the list until the next updateFrame works off pendingRemovals, so indexes do not
    // shift in between.
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(canvas->getSprite("b"), nullptr);
    EXPECT_EQ(canvas->indexOfSprite(b.get()), 2);
    canvas->updateFrame();
    EXPECT_EQ(canvas->indexOfSprite(b.get()), -1);
    EXPECT_EQ(canvas->pendingRemovals.count, 0);

    // Added again before the frame: it stays, at the back, under its new name.
    canvas->removeSprite(c.get());
    // Adding a sprite again must also take it off the pending removals; otherwise the next frame
    // would drop a sprite that has just been put back.
    canvas->addSprite("x", c.get(), 0);
    canvas->updateFrame();
    EXPECT_EQ(order(), (std::vector<Sprite*> { c.get(), a.get() }));
    EXPECT_EQ(canvas->getSprite("x"), c.get());
    // A null sprite is accepted and changes nothing.
    canvas->removeSprite(nullptr);
}

TEST(GameCanvas2DisplayList, SpritesAtRestGetWhatAnUpdateEveryFrameGives)
{
    // The frame update leaves out the sprites at rest. Whatever is done to
    // the list and its sprites, each must come out as its twin updated
    // directly every frame.
    ObjectRef<ProbeCanvas> canvas(new ProbeCanvas());
    canvas->installDisplayList();
    ObjectRef<lang::Image> sheet(new lang::Image(16, 4, 1, false));
    auto animated = [&] {
        auto* sprite = new AnimateSprite();
        sprite->setFrameGrid(sheet.get(), 4, 1);
        sprite->setLocation(3, 4);
        return sprite;
    };
    // listed[i] is on the canvas and alone[i] is its twin outside it. Both are built alike and get
    // the same actions in the same frames, so a difference can only come from what the canvas does
    // or leaves out.
    std::vector<ObjectRef<AnimateSprite>> listed;
    std::vector<ObjectRef<AnimateSprite>> alone;
    for (int i = 0; i < 4; ++i) {
        listed.emplace_back(animated());
        alone.emplace_back(animated());
        canvas->addSprite(("s" + std::to_string(i)).c_str(), listed.back().get(), -1);
    }
    // Goes straight into the list without addSprite, so every index shifts by one without the
    // canvas being told.
    ObjectRef<Sprite> stranger(new Sprite());
    using Action = std::function<void(AnimateSprite&, bool)>;
    // Each action gets the sprite and whether it is the listed one.
    const std::vector<std::tuple<int, int, Action>> actions = {
        { 4, 1, [](AnimateSprite& s, bool) { s.setAnimation(1, true); } },
        { 9, 1, [](AnimateSprite& s, bool) { s.setAnimation(0, true); } },
        { 10, 2, [](AnimateSprite& s, bool) { s.moveTo(40, 20, 4); } },
        { 12, 0, [](AnimateSprite& s, bool) { s.setPaused(true); } },
        // The list changes under the resting sprites: moved by the canvas,
        // and a sprite put in at the front behind the canvas's back.
        { 14, 3,
            [&](AnimateSprite& s, bool isListed) {
                // The twin is on no list, so there is nothing to move. Since the move changes only
                // the place in the list, the two must still agree in the compared state.
                if (isListed)
                    canvas->addSprite("s3", &s, 0);
            } },
        { 15, 3, [](AnimateSprite& s, bool) { s.setFrameDelay(2, 0); } },
        { 16, 3, [](AnimateSprite& s, bool) { s.setAnimation(1, true); } },
        { 18, 0,
            [&](AnimateSprite&, bool isListed) {
                if (isListed)
                    canvas->displayList->insertElementAt(stranger.get(), 0);
            } },
        { 19, 0, [](AnimateSprite& s, bool) { s.setPaused(false); } },
        { 20, 0, [](AnimateSprite& s, bool) { s.setAnimation(1, true); } },
        { 22, 2, [](AnimateSprite& s, bool) { s.setVisible(false); } },
        { 25, 2, [](AnimateSprite& s, bool) { s.fadeTo(30, 3); } },
        { 30, 1, [](AnimateSprite& s, bool) { s.translate(5, 5); } },
    };
    // In each round the actions come first, then the canvas's update, then the twins' update with
    // the same frame number, so both sides see a change in the same frame.
    for (int frame = 0; frame < 40; ++frame) {
        for (const auto& [when, which, action] : actions) {
            if (when == frame) {
                action(*listed[size_t(which)], true);
                action(*alone[size_t(which)], false);
            }
        }
        // The twins are given frame by hand. If the canvas's counter ran apart from it, animations
        // timed by the frame number would differ for a reason that has nothing to do with rest.
        ASSERT_EQ(canvas->frameCounter, frame);
        canvas->updateFrame();
        for (auto& twin : alone) {
            // Fresh outputs for each twin. What they collect is thrown away, since the test
            // compares the state of the sprites and not the areas reported.
            lang::Rectangle dirty;
            lang::Region region;
            twin->update(frame, &dirty, &region);
        }
        for (size_t i = 0; i < listed.size(); ++i) {
            SCOPED_TRACE("sprite " + std::to_string(i) + ", frame " + std::to_string(frame));
            AnimateSprite& a = *listed[i];
            AnimateSprite& b = *alone[i];
            ASSERT_EQ(a.getFrame(), b.getFrame());
            ASSERT_EQ(a.getX(), b.getX());
            ASSERT_EQ(a.getY(), b.getY());
            ASSERT_EQ(a.pauseOffset, b.pauseOffset);
            ASSERT_EQ(a.drawnVisible, b.drawnVisible);
            // A sprite may have no effects object. The -1 avoids reading through null and also
            // lets an object present on one side only show as a difference.
            ASSERT_EQ(a.effects ? a.effects->alphaScale : -1, b.effects ? b.effects->alphaScale : -1);
            // A sprite skipped too early would keep its dirty flag set while its twin's had been
            // cleared.
            ASSERT_EQ(a.dirty.load(), b.dirty.load());
        }
    }
    // Taken off the list, a sprite hears nothing more from the canvas.
    canvas->removeSprite(listed[1].get());
    canvas->updateFrame();
    // The owner is the way back from a sprite to the canvas; after the removal has been worked off
    // it must be cleared.
    EXPECT_EQ(listed[1]->owner, nullptr);
}

// The walk goes from index 0 upwards, so the middle sprite's command runs when index 0 is already
// done and index 2 is still to come.
TEST(GameCanvas2DisplayList, ASpriteChangedDuringTheFrameUpdateIsUpdatedWhenTheWalkReachesIt)
{
    // A one-shot animation's end runs a command that starts glides on the
    // sprite before it (already passed this frame) and the one after it.
    ObjectRef<ProbeCanvas> canvas(new ProbeCanvas());
    canvas->installDisplayList();
    ObjectRef<lang::Image> sheet(new lang::Image(16, 4, 1, false));
    std::vector<ObjectRef<AnimateSprite>> sprites;
    for (int i = 0; i < 3; ++i) {
        sprites.emplace_back(new AnimateSprite());
        sprites.back()->setFrameGrid(sheet.get(), 4, 1);
        sprites.back()->setLocation(3, 4);
        canvas->addSprite(nullptr, sprites.back().get(), -1);
    }
    AnimateSprite& earlier = *sprites[0];
    AnimateSprite& ending = *sprites[1];
    AnimateSprite& later = *sprites[2];
    ObjectRef<String> message(new String("ended"));
    ending.setListener(canvas.get(), message.get());
    canvas->react = [&](const std::string& command) {
        if (command == "ended") {
            // A glide from x = 3 to 20 in two updates covers 17, so it stands at 11 after the
            // first and at 20 after the second.
            earlier.moveTo(20, 0, 2);
            later.moveTo(20, 0, 2);
        }
    };
    // Some quiet updates first, so that the glides start on sprites that have had nothing to do
    // for a while.
    canvas->frames(3);
    ending.setAnimation(1, false);
    // The loop ends right after the update in which the animation ended. The limit of 20 makes an
    // animation that never ends fail at the command check instead of hanging the test.
    while (ending.isAnimating() && canvas->frameCounter < 20)
        canvas->frames(1);
    ASSERT_EQ(canvas->commands(), (std::vector<std::string> { "ended" }));
    // The later sprite was reached after the command and took its first step in the same update.
    // The earlier one still stands at 3 and takes that step in the next.
    EXPECT_EQ(later.getX(), 11);
    EXPECT_EQ(earlier.getX(), 3);
    canvas->frames(1);
    EXPECT_EQ(earlier.getX(), 11);
    EXPECT_EQ(later.getX(), 20);
}

// The table holds one sprite for each name, so the second add takes the entry over while a still
// carries the text "x". Clearing an entry by a's name alone, without checking whom it finds, would
// make b unreachable.
TEST(GameCanvas2DisplayList, ANameStaysWithTheSpriteItNowFinds)
{
    // Both sprites carry the name "x"; only b is found by it. Whatever
    // happens to a leaves b's entry alone.
    struct Case {
        const char* what;
        std::function<void(ProbeCanvas&, Sprite*)> changeA;
    };
    const Case cases[] = {
        { "a removed", [](ProbeCanvas& canvas, Sprite* a) { canvas.removeSprite(a); } },
        { "a moved without a name", [](ProbeCanvas& canvas, Sprite* a) { canvas.addSprite(nullptr, a, -1); } },
        { "a renamed", [](ProbeCanvas& canvas, Sprite* a) { canvas.addSprite("y", a, 0); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectRef<ProbeCanvas> canvas(new ProbeCanvas());
        canvas->installDisplayList();
        ObjectRef<Sprite> a(new Sprite());
        ObjectRef<Sprite> b(new Sprite());
        canvas->addSprite("x", a.get(), -1);
        canvas->addSprite("x", b.get(), -1);
        c.changeA(*canvas, a.get());
        // Removal is finished in the frame update, so the entry is checked after that second step
        // too, where it could also be lost.
        canvas->updateFrame();
        EXPECT_EQ(canvas->getSprite("x"), b.get());
    }
}

// Two removals before one frame must not count twice. If the later add cancelled one pending entry
// and left another, the update would still take the sprite off the list.
TEST(GameCanvas2DisplayList, ASpriteRemovedTwiceThenAddedAgainStays)
{
    ObjectRef<ProbeCanvas> canvas(new ProbeCanvas());
    canvas->installDisplayList();
    ObjectRef<Sprite> s(new Sprite());
    canvas->addSprite("s", s.get(), -1);
    canvas->removeSprite(s.get());
    canvas->removeSprite(s.get());
    canvas->addSprite("s", s.get(), -1);
    canvas->updateFrame();
    EXPECT_EQ(canvas->indexOfSprite(s.get()), 0);
    EXPECT_EQ(canvas->getSprite("s"), s.get());
    // Nothing is left waiting, so no later frame can remove the sprite either.
    EXPECT_EQ(canvas->pendingRemovals.count, 0);
    // Removed twice and left so, it goes once.
    canvas->removeSprite(s.get());
    canvas->removeSprite(s.get());
    canvas->updateFrame();
    EXPECT_EQ(canvas->indexOfSprite(s.get()), -1);
    EXPECT_EQ(canvas->pendingRemovals.count, 0);
}

TEST(GameCanvas2Routing, ClicksBecomeCommands)
{
    ObjectRef<ProbeCanvas> canvas(new ProbeCanvas());
    canvas->installDisplayList();
    ObjectRef<ButtonSprite> play(makeButton("bplay", 10, 10));
    ObjectRef<ButtonSprite> disabled(makeButton("bnothing", 40, 10));
    // Set before the button is added, and its bounds are asked for again after the change of
    // state.
    disabled->setState(ButtonSprite::kDisabled);
    disabled->getBounds();
    canvas->addSprite("bplay", play.get(), -1);
    canvas->addSprite("bnothing", disabled.get(), -1);
    // The dialog covers 100 to 200 on both axes. Its button lies at 10, 10 counted from the
    // dialog's corner, so on the canvas it covers 110 to 130 and a click at 115, 115 hits it.
    ObjectRef<DialogSprite> box(makeDialog(100, 100, 100, 100, false));
    ObjectRef<ButtonSprite> ok(makeButton("bok", 10, 10));
    box->add(ok.get());
    canvas->addSprite("box", box.get(), -1);
    // Starts hidden; the loop shows it for the last row. It lies far from the clicks, so that row
    // tests being modal and not being hit.
    ObjectRef<DialogSprite> modal(makeDialog(300, 300, 50, 50, true, false));
    canvas->addSprite("modal", modal.get(), -1);

    // An empty list of commands and a list holding one empty text are different results: in the
    // first nothing was hit, while in the second a dialog took the click although no button of it
    // was under the pointer.
    struct Case {
        const char* name;
        bool modalShown;
        int x, y;
        std::vector<std::string> commands;
        Object* sender;
    };
    const Case cases[] = {
        { "an enabled button gives its name", false, 15, 15, { "bplay" }, play.get() },
        { "a click that hits nothing gives no command", false, 5, 80, {}, nullptr },
        { "a disabled button gives no command", false, 45, 15, {}, nullptr },
        { "a button inside a dialog gives the dialog's clicked name", false, 115, 115, { "bok" }, box.get() },
        { "a dialog on no button swallows the click", false, 150, 180, { "" }, box.get() },
        { "a shown modal dialog swallows a click outside itself", true, 15, 15, { "" }, modal.get() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modal->setVisible(c.modalShown);
        canvas->heard.clear();
        ObjectRef<Event> e(mouseEvent(canvas.get(), Event::MOUSE_DOWN, c.x, c.y));
        canvas->dispatch(e.get());
        EXPECT_EQ(canvas->commands(), c.commands);
        // Guards the read of the first entry. Rows without a command leave their null sender
        // unchecked.
        if (!canvas->heard.empty()) {
            EXPECT_EQ(canvas->heard[0].sender, c.sender);
        }
        // A release never produces a command.
        ObjectRef<Event> up(mouseEvent(canvas.get(), Event::MOUSE_UP, c.x, c.y));
        canvas->dispatch(up.get());
        EXPECT_EQ(canvas->commands(), c.commands);
    }
    // Ours, the display list's and the name table's: no sender is kept.
    EXPECT_EQ(play->referenceCount(), 3);
    EXPECT_EQ(box->referenceCount(), 3);
}

// The steps build on each other: a cursor command is sent when the pointer goes on or off a
// reachable button, so what a step expects depends on where the step before it left the pointer.
// Do not reorder them.
TEST(GameCanvas2Routing, HoverChangesTheCursorOnlyWhenItMust)
{
    ObjectRef<ProbeCanvas> canvas(new ProbeCanvas());
    canvas->installDisplayList();
    ObjectRef<ButtonSprite> button(makeButton("bgo", 10, 10));
    ObjectRef<ButtonSprite> behind(makeButton("bbehind", 110, 110));
    canvas->addSprite("bgo", button.get(), -1);
    canvas->addSprite("bbehind", behind.get(), -1);
    // Added after the second button, so it lies above it. It covers 100 to 150 and the button 110
    // to 130, so the pointer at 115, 115 is over both.
    ObjectRef<DialogSprite> cover(makeDialog(100, 100, 50, 50, false));
    canvas->addSprite("cover", cover.get(), -1);

    struct Step {
        int x, y;
        std::vector<std::string> commands;
    };
    const Step steps[] = {
        { 5, 5, {} },
        { 15, 15, { "handCursor" } },
        { 20, 20, {} },
        { 50, 50, { "normalCursor" } },
        { 60, 60, {} },
        { 115, 115, {} }, // the button lies behind a shown dialog
        { 15, 15, { "handCursor" } },
        { 115, 115, { "normalCursor" } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "pointer at " << step.x << ", " << step.y);
        canvas->heard.clear();
        ObjectRef<Event> e(mouseEvent(canvas.get(), Event::MOUSE_MOVE, step.x, step.y));
        canvas->dispatch(e.get());
        EXPECT_EQ(canvas->commands(), step.commands);
    }
    // The button behind the dialog still follows the pointer's hover.
    EXPECT_EQ(behind->state, ButtonSprite::kHover);
    EXPECT_EQ(canvas->cursor.load(), lang::Cursor::arrowCursor);
}

// The two cursor commands are used up by the canvas and not offered to dialogs. Other commands go
// to the visible dialogs from the top down until one answers with something other than 0.
TEST(GameCanvas2Routing, CommandsGoToCursorOrVisibleDialogsTopFirst)
{
    ObjectRef<ProbeCanvas> canvas(new ProbeCanvas());
    canvas->installDisplayList();
    ObjectRef<RecordingDialog> bottom(makeDialog<RecordingDialog>(0, 0, 10, 10, false));
    // Lies between the other two, so a walk that ignored visibility would offer it the commands
    // that go on to the bottom dialog.
    ObjectRef<RecordingDialog> hidden(makeDialog<RecordingDialog>(0, 0, 10, 10, false, false));
    ObjectRef<RecordingDialog> top(makeDialog<RecordingDialog>(0, 0, 10, 10, false));
    canvas->addSprite("bottom", bottom.get(), -1);
    canvas->addSprite("hidden", hidden.get(), -1);
    canvas->addSprite("top", top.get(), -1);

    struct Case {
        const char* command;
        int topAnswer;
        std::vector<std::string> top;
        std::vector<std::string> bottom;
        // The cursor after the command. It carries over from row to row, so the rows after
        // "normalCursor" expect the arrow because nothing changed it.
        lang::Cursor* cursor;
    };
    // "HandCursor" differs from the cursor command in case alone and is therefore an ordinary
    // command for the dialogs. The empty text reaches no dialog. Answers 1 and 3 both stop the
    // offering: any nonzero value tried here counts as taken.
    const Case cases[] = {
        { "handCursor", 0, {}, {}, lang::Cursor::handCursor },
        { "normalCursor", 0, {}, {}, lang::Cursor::arrowCursor },
        { "HandCursor", 0, { "HandCursor" }, { "HandCursor" }, lang::Cursor::arrowCursor },
        { "", 0, {}, {}, lang::Cursor::arrowCursor },
        { "bstart", 1, { "bstart" }, {}, lang::Cursor::arrowCursor },
        { "bstart", 3, { "bstart" }, {}, lang::Cursor::arrowCursor },
        { "bmore", 0, { "bmore" }, { "bmore" }, lang::Cursor::arrowCursor },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        top->offered.clear();
        bottom->offered.clear();
        top->answer = c.topAnswer;
        canvas->handleCommand(nullptr, String(c.command));
        EXPECT_EQ(top->offered, c.top);
        EXPECT_EQ(bottom->offered, c.bottom);
        EXPECT_TRUE(hidden->offered.empty());
        EXPECT_EQ(canvas->cursor.load(), c.cursor);
    }
}

TEST(GameCanvas2Routing, KeysActionEventsAndAnimationEnds)
{
    ObjectRef<ProbeCanvas> canvas(new ProbeCanvas());
    canvas->installDisplayList();
    ObjectRef<RecordingDialog> typing(makeDialog<RecordingDialog>(0, 0, 10, 10, false));
    canvas->addSprite("typing", typing.get(), -1);

    ObjectRef<Event> key(new Event(canvas.get(), canvas.get(), Event::KEY_PRESS));
    key->key = 'a';
    canvas->dispatch(key.get());
    // The same key event is sent a second time, now refused by the dialog. Neither it nor the
    // release may give a command, so exactly one "typed" is expected.
    typing->keyAnswer = 0;
    canvas->dispatch(key.get());
    ObjectRef<Event> release(new Event(canvas.get(), canvas.get(), Event::KEY_RELEASE));
    canvas->dispatch(release.get());
    EXPECT_EQ(canvas->commands(), (std::vector<std::string> { "typed" }));
    EXPECT_EQ(canvas->heard[0].sender, typing.get());

    // An action event whose target is a String: through the queue or directly.
    ObjectRef<Object> sender(new Object());
    ObjectRef<String> message(new String("CardArrivedOnPile"));
    // Here the third argument is the target, and its text becomes the command. The first argument
    // is passed on as the sender.
    ObjectRef<Event> action(new Event(sender.get(), Event::ACTION_EVENT, message.get()));
    canvas->heard.clear();
    canvas->dispatch(action.get());
    EXPECT_TRUE(canvas->handleEvent(action.get()));
    // A target that is not a String carries no command. handleEvent still reports the event as
    // handled, and heard stays at the two entries from before.
    ObjectRef<Object> notText(new Object());
    ObjectRef<Event> notTextEvent(new Event(sender.get(), Event::ACTION_EVENT, notText.get()));
    canvas->dispatch(notTextEvent.get());
    EXPECT_TRUE(canvas->handleEvent(notTextEvent.get()));
    EXPECT_EQ(canvas->commands(), (std::vector<std::string> { "CardArrivedOnPile", "CardArrivedOnPile" }));
    EXPECT_EQ(canvas->heard[0].sender, sender.get());
    EXPECT_EQ(sender->referenceCount(), 3); // ours and the two events'

    // Keys are queued once started; Escape is left to the frame.
    EXPECT_FALSE(canvas->keyDown(key.get(), 'a'));
    // Set by hand instead of calling start, so no input thread runs that could empty the queue
    // before it is counted.
    canvas->started = true;
    EXPECT_FALSE(canvas->keyDown(key.get(), GameCanvas::kEscapeKey));
    EXPECT_TRUE(canvas->keyDown(key.get(), 'a'));
    EXPECT_TRUE(canvas->keyUp(release.get(), 'a'));
    // One press and one release. The key sent before the canvas was started and the Escape key
    // were both refused and not queued.
    EXPECT_EQ(canvas->eventQueue.count, 2);
    // The queued events hold the canvas; stopping drops them.
    canvas->stop();
    EXPECT_EQ(canvas->eventQueue.count, 0);
}

// Drives one update and one paint by hand on the test's thread, then reads the pixels that reached
// the window.
TEST(GameCanvas2Painting, DrawsVisibleSpritesOfTheDisplayListBackToFront)
{
    ObjectRef<ProbeCanvas> canvas(new ProbeCanvas());
    canvas->installDisplayList();
    testcanvas::CanvasWindow window(canvas.get(), 200, 100);
    // The flag alone is set; no thread is started, so nothing paints between the steps of the
    // test.
    canvas->started = true;
    ObjectRef<Sprite> red(testcanvas::makeBlockSprite(0xFF0000, 10, 10, 30, 30));
    // Red covers 10 to 40 and green 20 to 50, so 25, 25 lies in both and must show green, the
    // later one in the list. At 15, 15 only red is present.
    ObjectRef<Sprite> green(testcanvas::makeBlockSprite(0x00FF00, 20, 20, 30, 30));
    ObjectRef<Sprite> blue(testcanvas::makeBlockSprite(0x0000FF, 60, 10, 10, 10));
    canvas->addSprite("red", red.get(), -1);
    canvas->addSprite("green", green.get(), -1);
    canvas->addSprite("blue", blue.get(), -1);
    blue->setVisible(false);

    canvas->updateFrame();
    ASSERT_TRUE(canvas->dirty.load());
    canvas->renderFrame();
    // The window has to work through its messages before the presented pixels can be read.
    testcanvas::CanvasWindow::pump();
    EXPECT_EQ(window.presentedPixel(15, 15), kOpaque | 0xFF0000);
    EXPECT_EQ(window.presentedPixel(25, 25), kOpaque | 0x00FF00);
    EXPECT_NE(window.presentedPixel(65, 15), kOpaque | 0x0000FF);

    // A change wholly outside the canvas does not make it dirty.
    ObjectRef<Sprite> away(testcanvas::makeBlockSprite(0xFFFFFF, 500, 10, 10, 10));
    lang::Rectangle made;
    lang::Region madeRegion;
    // This update takes up the sprite's first appearance in rectangles of our own, so what the
    // canvas meets later is just the move from 500 to 600, beyond its width of 200 at both ends.
    away->update(0, &made, &madeRegion);
    away->setLocation(600, 10);
    canvas->addSprite("away", away.get(), -1);
    canvas->updateFrame();
    EXPECT_FALSE(canvas->dirty.load());
    canvas->started = false;
}

// A sprite that, once asked, holds the render thread inside one frame update
// for a while, so that whatever the test does meanwhile meets a running turn.
class LingeringSprite : public Sprite {
public:
    // The flag entered is raised before the sleep, so a test that sees it knows that the render
    // thread is inside this call. The exchange makes the sprite linger once; later updates run at
    // full speed. While linger is off, entered is not touched.
    bool update(int frame, lang::Rectangle* dirtyOut, lang::Region* dirtyRegion) override
    {
        if (linger.load() && !entered.exchange(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return Sprite::update(frame, dirtyOut, dirtyRegion);
    }
    // Asked every frame, so that the turn it lingers in comes whenever the
    // test starts it rather than only before the sprite first rests.
    bool isAtRest() override { return false; }
    // Both flags are atomic because the test's thread and the render thread share them: the test
    // sets linger and waits for entered.
    std::atomic<bool> linger { false };
    std::atomic<bool> entered { false };
};

TEST(GameCanvas2Lifetime, ReleasingARunningCanvasStopsItsThreadsBeforeItsDisplayListGoes)
{
    // A plain pointer, because the test gives up the last reference itself at a chosen moment.
    auto* canvas = new GameCanvas2();
    canvas->displayList = new lang::Vector();
    canvas->spriteNames = new lang::Hashtable();
    ObjectRef<LingeringSprite> sprite(new LingeringSprite());
    canvas->addSprite("s", sprite.get(), -1);
    canvas->start();
    sprite->linger = true;
    // The time limit turns a render thread that never reaches the sprite into a failed check
    // instead of an endless wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!sprite->entered.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(sprite->entered.load());
    // Released without stop while the render thread is inside the frame
    // update: the destructor must end that turn before the list goes.
    ASSERT_EQ(canvas->referenceCount(), 1);
    canvas->release();
    // Only the test's reference is left, so the display list and the name table have both given up
    // theirs.
    EXPECT_EQ(sprite->referenceCount(), 1);
}

// At x = 10 the right edge is 10 + 2147483647 = 2147483657, past the largest 32-bit int. Wrapped
// round it would be -2147483639, left of the canvas, and the change would be dropped as lying
// outside.
TEST(GameCanvas2Painting, AChangeOfASpriteAsWideAsAnyNumberMarksTheCanvasDirty)
{
    // Edges of script numbers are taken in 64 bits: x + width neither
    // overflows nor wraps round to a rectangle left of the canvas.
    struct Case {
        const char* what;
        std::function<void(RectSprite&)> change;
    };
    const Case cases[] = {
        { "shown at x = 10", [](RectSprite& s) { s.setLocationQuiet(10, 10); s.setVisible(true); } },
        { "moved from x = 0 to 10", [](RectSprite& s) { s.setVisible(true); s.update(0, nullptr, nullptr); s.setLocation(10, 10); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectRef<ProbeCanvas> canvas(new ProbeCanvas());
        canvas->installDisplayList();
        // No window is made here, so the size against which changes are tested for lying inside
        // the canvas is set by hand.
        canvas->clientSize.width = 200;
        canvas->clientSize.height = 100;
        ObjectRef<RectSprite> wide(new RectSprite());
        ObjectRef<lang::IntArray> line(new lang::IntArray(6));
        // In order: x, y, width, height, colour and a last 0 that leaves the sprite hidden, which
        // is why both changes call setVisible. The colour needs the cast because its top bit is
        // set.
        const int numbers[] = { 0, 0, 2147483647, 10, int(0xFF00FF00u), 0 };
        std::copy(std::begin(numbers), std::end(numbers), line->data);
        wide->setParams(nullptr, line.get());
        canvas->addSprite("wide", wide.get(), -1);
        c.change(*wide);
        canvas->updateFrame();
        EXPECT_TRUE(canvas->dirty.load());
        // The flag alone would not do: the rectangle must also have kept a positive width.
        EXPECT_GT(canvas->dirtyRect.width, 0);
    }
}

// stop is called over and over while loadData runs on another thread, so it may come before,
// during or after the moment when the sound table is handed over.
TEST(GameCanvas2Data, AStopDuringTheLoadMeetsTheSoundTableWholeOrEmpty)
{
    // The window thread stops the canvas at exit while the loader thread may
    // still be loading; the sound table is handed over under the canvas
    // monitor that stop walks it under.
    linkClassRecords();
    testsupport::TempFolder folder;
    // Only the script is written. The three sounds exist just as names in it, and the table still
    // gets an entry for each.
    folder.write("main.txt", "<sounds> one.wav *two.ogg three.wav <strings> a b <sprites> s Sprite \"\" 1 2 <end>");
    // Where the two threads meet differs from run to run; repeating the race on a fresh canvas
    // gives it more chances to hit the handover.
    for (int round = 0; round < 20; ++round) {
        ObjectRef<ProbeCanvas> canvas(new ProbeCanvas());
        canvas->setup(String(folder.path().c_str()), nullptr, String("main.txt"), -1);
        std::atomic<bool> loaded { false };
        std::thread loader([&] {
            canvas->loadData();
            loaded.store(true);
        });
        while (!loaded.load())
            canvas->stop();
        // The thread refers to the canvas and to the flag of this round, so it must have ended
        // before they go out of scope.
        loader.join();
        canvas->stop();
        // Stopping does not empty the table: after many stops all three entries are still there.
        EXPECT_EQ(canvas->sounds.length, 3);
    }
}

TEST(GameCanvas2Data, LoadDataInstallsTheScriptsTablesAndDisplayList)
{
    // Comes before the load, since the script names the sprite class as text and the class has to
    // be found by that name.
    linkClassRecords();
    testsupport::TempFolder folder;
    folder.write("main.txt",
        "<strings> hello \"two words\" <data> 3 4 <sprites> first Sprite \"\" 10 20 \"\" Sprite \"\" 1 2 <end>");
    ObjectRef<ProbeCanvas> canvas(new ProbeCanvas());
    canvas->clientSize.width = 200;
    canvas->clientSize.height = 100;
    canvas->setup(String(folder.path().c_str()), nullptr, String("main.txt"), -1);
    ASSERT_TRUE(canvas->loadData());
    ASSERT_NE(canvas->displayList, nullptr);
    EXPECT_EQ(canvas->displayList->count, 2);
    EXPECT_EQ(canvas->loadTotal, 2);
    Sprite* first = canvas->getSprite("first");
    // Asserted and not just expected, since the lines below read through the pointer.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getX(), 10);
    // The display list keeps the order of the script. The second sprite has an empty name but is
    // counted in the list all the same.
    EXPECT_EQ(canvas->indexOfSprite(first), 0);
    ASSERT_EQ(canvas->strings.length, 2);
    // Quotes keep the two words together as one entry; split at the space, the table would have
    // three.
    EXPECT_STREQ(static_cast<String*>(canvas->strings.items[1])->c_str(), "two words");
    // The loader is gone: the canvas holds the only reference to its strings.
    EXPECT_EQ(canvas->strings.items[0]->referenceCount(), 1);
    // The table is a plain pointer with a length, so it is copied into a vector to compare length
    // and values in one step.
    EXPECT_EQ(std::vector<int>(canvas->ints.data, canvas->ints.data + canvas->ints.length), (std::vector<int> { 3, 4 }));
    EXPECT_TRUE(canvas->dataLoaded.load());
    // A finished load marks the canvas dirty, so the first paint after it has something to do.
    EXPECT_TRUE(canvas->dirty.load());

    // A script that cannot be read leaves the canvas without a display list.
    ObjectRef<ProbeCanvas> failing(new ProbeCanvas());
    // The same folder with a file name that was not written, on a fresh canvas, so nothing from
    // the good load can hide the failure.
    failing->setup(String(folder.path().c_str()), nullptr, String("missing.txt"), -1);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(failing->loadData());
    ::testing::internal::GetCapturedStderr();
    // Callers can tell a failed load by three signs that agree: loadData returns false, the list
    // stays null and dataLoaded stays false.
    EXPECT_EQ(failing->displayList, nullptr);
    EXPECT_FALSE(failing->dataLoaded.load());
}
