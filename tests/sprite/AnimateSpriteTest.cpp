// AnimateSprite: glides, fades and frame animations step by step, their end
// notifications, pausing, the data-script numbers, clone, and drawing and
// hit-testing one cell of a grid image.
#include "sprite/AnimateSprite.h"

#include "lang/ImageArray.h"
#include "lang/IntArray.h"
#include "lang/String.h"
#include "lang/Synchronized.h"
#include "platform/Event.h"
#include "platform/FancyHelper.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "support/SpriteFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using lang::Image;
using lang::ObjectRef;
using lang::String;
using testsupport::flushDirty;
using testsupport::pixelAt;
using testsupport::RecordingListener;
using testsupport::solidImage;

namespace {

// Drives sprites one update at a time with flushDirty and compares position, cell, alpha, repaint
// report and listener events after each step. The frame number passed to an update sets the rhythm
// of delayed animations, so tests that pause or skip frames must keep that number in step with the
// updates. Many tests run a table of cases, each on fresh objects, with the expected value of
// every update written out. Ownership is checked through reference counts, and drawing through
// single pixels of a small canvas.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
// Pixels hold alpha in the top byte, so this is opaque black, while a pixel of 0 is fully
// transparent.
constexpr uint32_t kBlack = 0xFF000000u;

// A sprite on a one-row grid of `cells` 2 x 2 cells, with a listener.
struct Animated {
    // The closing flush uses up the repaint caused by the setup, so that a later report comes from
    // what the test itself did. It leaves frameNo at 0, which makes the first frame() number 1.
    explicit Animated(int cells = 1)
        : sprite(new AnimateSprite())
        , message(new String("Done"))
    {
        ObjectRef<Image> image(solidImage(2 * cells, 2, kRed));
        sprite->setFrameGrid(image.get(), cells, 1);
        sprite->setListener(&listener, message.get());
        flushDirty(*sprite);
    }

    // Runs one frame; the frame number counts up from 1.
    testsupport::DirtyReport frame() { return flushDirty(*sprite, ++frameNo); }

    // Members are destroyed in reverse order, so the fixture gives up its sprite before the
    // listener that the sprite points to goes away. Keep the listener declared first.
    RecordingListener listener;
    ObjectRef<AnimateSprite> sprite;
    ObjectRef<String> message;
    // Tests may move this forward without an update to stand for frames in which the sprite was
    // skipped.
    int frameNo { 0 };
};

// The caller owns the returned array and has to release it, here by putting it in an ObjectRef.
lang::IntArray* numbersOf(std::initializer_list<int> values)
{
    auto* numbers = new lang::IntArray(int(values.size()));
    std::copy(values.begin(), values.end(), numbers->data);
    return numbers;
}

} // namespace

// Each update moves by the remaining distance divided by the remaining steps, in whole numbers.
// From 0 to 10 in 4 steps that is 10/4 = 2, 8/3 = 2, 6/2 = 3 and 3/1 = 3, giving 2, 4, 7, 10. The
// last division is by 1, so rounding never leaves the sprite short of its target. Going from 20 to
// 17, the first step is -3/4 = 0, and the sprite stays at 20 for one update.
TEST(AnimateSpriteTest, GlideDividesTheRemainingDistanceAndNotifiesOnArrival)
{
    struct Case {
        const char* name;
        int fromX, fromY, toX, toY, steps;
        std::vector<std::pair<int, int>> visits;
    };
    const Case cases[] = {
        { "four steps", 0, 0, 10, 3, 4, { { 2, 0 }, { 4, 1 }, { 7, 2 }, { 10, 3 } } },
        { "leftward and upward steps truncate toward zero", 20, 20, 10, 17, 4,
            { { 18, 20 }, { 16, 19 }, { 13, 18 }, { 10, 17 } } },
        { "one step snaps", 5, 5, 40, 8, 1, { { 40, 8 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animated a;
        a.sprite->setLocation(c.fromX, c.fromY);
        // Clears the repaint of the placement, so the first report in the loop belongs to the
        // glide.
        flushDirty(*a.sprite);
        a.sprite->moveTo(c.toX, c.toY, c.steps);
        EXPECT_TRUE(a.sprite->isAnimating());
        for (size_t i = 0; i < c.visits.size(); ++i) {
            // getNextX and getNextY must foretell the coming update without moving the sprite, so
            // they are read before frame().
            EXPECT_EQ(a.sprite->getNextX(), c.visits[i].first);
            EXPECT_EQ(a.sprite->getNextY(), c.visits[i].second);
            int fromX = a.sprite->getX();
            int fromY = a.sprite->getY();
            testsupport::DirtyReport report = a.frame();
            EXPECT_EQ(a.sprite->getX(), c.visits[i].first) << "step " << i;
            EXPECT_EQ(a.sprite->getY(), c.visits[i].second) << "step " << i;
            // The flush covers the area before and after the step.
            EXPECT_TRUE(report.reported);
            EXPECT_TRUE(report.area.contains(fromX, fromY));
            // The cell is 2 x 2, so adding 1 to both coordinates tests its bottom-right pixel at
            // the new place.
            EXPECT_TRUE(report.area.contains(c.visits[i].first + 1, c.visits[i].second + 1));
            // The one notification comes in the update that arrives.
            EXPECT_EQ(a.listener.events.size(), i + 1 == c.visits.size() ? 1u : 0u);
        }
        EXPECT_FALSE(a.sprite->isAnimating());
        EXPECT_EQ(a.sprite->getMoveSteps(), 0);
        ASSERT_EQ(a.listener.events.size(), 1u);
        EXPECT_EQ(a.listener.events[0].id, lang::Event::ACTION_EVENT);
        EXPECT_EQ(a.listener.events[0].sender, a.sprite.get());
        EXPECT_EQ(a.listener.events[0].command, "Done");
        // An idle sprite reports nothing more.
        EXPECT_FALSE(a.frame().reported);
        EXPECT_EQ(a.listener.events.size(), 1u);
    }
}

// A glide with a count of 0 has a target but no steps to get there. The sprite stays at 4,
// repaints in every update because 4 is not 30, and sends a single event over the three updates.
TEST(AnimateSpriteTest, MoveWithoutStepsStaysAndRepaintsUntilTheTargetIsReached)
{
    Animated a;
    a.sprite->setLocation(4, 4);
    flushDirty(*a.sprite);
    a.sprite->moveTo(30, 30, 0);
    EXPECT_EQ(a.sprite->getNextX(), 4);
    for (int i = 0; i < 3; ++i) {
        testsupport::DirtyReport report = a.frame();
        EXPECT_EQ(a.sprite->getX(), 4);
        EXPECT_TRUE(report.reported) << "the position differs from the target";
    }
    EXPECT_EQ(a.listener.events.size(), 1u);
    // A plain move makes the position the target again: the sprite goes idle.
    a.sprite->setLocation(5, 5);
    EXPECT_EQ(a.sprite->getTargetX(), 5);
    // This update still reports the move to (5, 5); only the one after it can show that the sprite
    // is idle.
    a.frame();
    EXPECT_FALSE(a.frame().reported);
}

// One update adds the step to the cell, then handles the ends of the range. Looping wraps by the
// length of the range: with cells 2 to 5 and a step of 3, cell 5 leads to 8, and 8 - 4 = 4.
// Ping-pong stays on the end cell for one more update while it turns round, hence 3, 3 and 0, 0.
// An animation that runs once is held at the end.
TEST(AnimateSpriteTest, FrameAnimations)
{
    struct Case {
        const char* name;
        int cells, first, last, start, step;
        bool loop, pingPong;
        int frameDelay;
        std::vector<int> shown; // the cell after each update
        // The event comes in the update that would pass the end, not in the one that first shows
        // the end cell. With a step of 2 over cells 0 to 4, cell 4 appears in update 2, and update
        // 3 would reach 6, so it stays at 4 and notifies.
        int notifiedAt; // 1-based update of the notification; 0 none
    };
    const Case cases[] = {
        { "ping-pong shows each end twice", 4, 0, 3, 0, 1, true, true, 0, { 1, 2, 3, 3, 2, 1, 0, 0, 1 }, 0 },
        { "ping-pong does not end when not looping", 4, 0, 3, 0, 1, false, true, 0, { 1, 2, 3, 3, 2 }, 0 },
        { "looping wraps inside the range", 6, 2, 5, 2, 3, true, false, 0, { 5, 4, 3, 2, 5 }, 0 },
        { "looping backwards", 4, 0, 3, 0, -1, true, false, 0, { 3, 2, 1, 0, 3 }, 0 },
        { "once stops on the last cell reached", 5, 0, 4, 0, 2, false, false, 0, { 2, 4, 4, 4 }, 3 },
        { "once backwards stops on the first cell", 4, 0, 3, 2, -1, false, false, 0, { 1, 0, 0 }, 3 },
        { "a delay advances on multiples of it", 4, 0, 3, 0, 1, true, false, 2, { 0, 1, 1, 2, 2, 3, 3, 0 }, 0 },
        { "a range limited to the grid", 3, 0, 9, 0, 1, true, false, 0, { 1, 2, 0 }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animated a(c.cells);
        a.sprite->setFrameRange(c.first, c.last);
        a.sprite->setFrame(c.start);
        // With a delay of 2 the cell advances in frames 2, 4, 6 and 8, so frame 1 still shows cell
        // 0.
        a.sprite->setFrameDelay(c.frameDelay, 0);
        a.sprite->setPingPong(c.pingPong);
        a.sprite->setAnimation(c.step, c.loop);
        for (size_t i = 0; i < c.shown.size(); ++i) {
            a.frame();
            EXPECT_EQ(a.sprite->getFrame(), c.shown[i]) << "update " << i + 1;
            // The event count must be 1 from the notifying update onwards, which also catches a
            // second event in later updates.
            size_t expectedEvents = c.notifiedAt != 0 && int(i) + 1 >= c.notifiedAt ? 1 : 0;
            EXPECT_EQ(a.listener.events.size(), expectedEvents) << "update " << i + 1;
        }
    }
}

// A looping animation has no end of its own, so the single event belongs to the glide, which
// arrives in the second update.
TEST(AnimateSpriteTest, GlideWhileLoopingReportsTheEndOfTheGlide)
{
    Animated a(2);
    a.sprite->setAnimation(1, true);
    a.sprite->moveTo(6, 0, 2);
    a.frame();
    EXPECT_TRUE(a.listener.events.empty());
    a.frame();
    EXPECT_EQ(a.listener.events.size(), 1u);
    a.frame();
    EXPECT_EQ(a.listener.events.size(), 1u) << "the loop goes on without more notices";
}

// A fade divides what is left by the steps that are left, like a glide. From 128 to 255 in 2 steps
// the first change is 127/2 = 63, giving 191, and the second is the remaining 64.
TEST(AnimateSpriteTest, Fades)
{
    struct Case {
        const char* name;
        bool withEffects;
        int target, steps;
        // The -1 entries are not compared; they only set how many updates the case without effects
        // runs.
        std::vector<int> alphas; // the effects' alpha scale after each update
        int notifiedAt;
    };
    const Case cases[] = {
        { "four steps", true, 0, 4, { 96, 64, 32, 0 }, 4 },
        { "up again", true, 255, 2, { 191, 255 }, 2 },
        { "a count of 0 sets the alpha in the next update", true, 0, 0, { 0 }, 1 },
        { "without effects the count runs down", false, 0, 3, { -1, -1, -1 }, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animated a;
        if (c.withEffects) {
            // This call is also setup: it is what gives the sprite its effects. Without it the
            // pointer stays null, as the last case expects, and the alpha check below would read
            // through null.
            EXPECT_EQ(a.sprite->getAlphaScale(), 128);
        }
        a.sprite->fadeTo(c.target, c.steps);
        EXPECT_EQ(a.sprite->getTargetAlpha(), c.target);
        for (size_t i = 0; i < c.alphas.size(); ++i) {
            testsupport::DirtyReport report = a.frame();
            EXPECT_TRUE(report.reported);
            if (c.withEffects) {
                EXPECT_EQ(a.sprite->effects->alphaScale, c.alphas[i]) << "update " << i + 1;
            } else {
                EXPECT_EQ(a.sprite->effects, nullptr);
            }
            EXPECT_EQ(a.listener.events.size(), int(i) + 1 >= c.notifiedAt ? 1u : 0u) << "update " << i + 1;
        }
    }
}

TEST(AnimateSpriteTest, FadeKeepsItsCountForMinusOne)
{
    Animated a;
    a.sprite->setColorScale(128, 128, 128, 128);
    a.sprite->fadeTo(0, 4);
    a.frame();
    // One of the 4 steps has been used, and a count of -1 changes the target while keeping the 3
    // that are left.
    a.sprite->fadeTo(64, -1);
    EXPECT_EQ(a.sprite->fadeSteps, 3);
    // setColorScale makes its alpha the target: nothing is left to fade.
    a.sprite->setColorScale(40, 128, 128, 128);
    EXPECT_EQ(a.sprite->getTargetAlpha(), 40);
}

// Paused frames are counted in pauseOffset and taken off later frame numbers, so a delayed
// animation goes on from the same point in its rhythm. After pausing in frames 3 to 5, frame 7
// counts as 4, a multiple of the delay 2, and the cell advances. The glide makes no steps in the
// pause either: it stands at 4 and needs two more updates of 2 to reach 8.
TEST(AnimateSpriteTest, PauseHoldsEverythingAndKeepsThePhase)
{
    Animated a(4);
    a.sprite->setFrameDelay(2, 0);
    a.sprite->setAnimation(1, true);
    a.sprite->moveTo(8, 0, 4);
    a.frame(); // frame 1: no advance, glide step
    a.frame(); // frame 2: advance
    EXPECT_EQ(a.sprite->getFrame(), 1);
    EXPECT_EQ(a.sprite->getX(), 4);
    a.sprite->setPaused(true);
    for (int i = 0; i < 3; ++i)
        a.frame();
    EXPECT_EQ(a.sprite->pauseOffset, 3);
    EXPECT_EQ(a.sprite->getFrame(), 1);
    EXPECT_EQ(a.sprite->getX(), 4);
    EXPECT_TRUE(a.listener.events.empty());
    a.sprite->setPaused(false);
    a.frame(); // frame 6 - 3 = 3: no advance
    EXPECT_EQ(a.sprite->getFrame(), 1);
    a.frame(); // 4: advance
    EXPECT_EQ(a.sprite->getFrame(), 2);
    EXPECT_EQ(a.sprite->getX(), 8);
    EXPECT_EQ(a.listener.events.size(), 1u);
}

TEST(AnimateSpriteTest, ListenerMayDropTheSprite)
{
    struct Dropper : RecordingListener {
        bool handleEvent(lang::Event* event) override
        {
            // The event is recorded first, because the release below can destroy the sprite that
            // the event names as its sender.
            RecordingListener::handleEvent(event);
            // The canvas lets go of a sprite whose flight has ended.
            lang::release(held);
            held = nullptr;
            return true;
        }
        // Owns the reference made by new; clearing it keeps the handler from releasing the sprite
        // twice.
        AnimateSprite* held { nullptr };
    };
    Dropper listener;
    // A plain pointer on purpose: an ObjectRef would hold on to the sprite, and it would not be
    // destroyed during its own update. After flushDirty this pointer must not be used.
    auto* sprite = new AnimateSprite();
    ObjectRef<String> message(new String("CardArrivedOnPile"));
    sprite->setListener(&listener, message.get());
    EXPECT_EQ(message->referenceCount(), 2);
    listener.held = sprite;
    sprite->moveTo(3, 3, 1);
    flushDirty(*sprite);
    EXPECT_EQ(listener.held, nullptr);
    ASSERT_EQ(listener.events.size(), 1u);
    EXPECT_EQ(listener.events[0].command, "CardArrivedOnPile");
    // Back to the test's own reference, which shows that the sprite is gone and has let go of its
    // message.
    EXPECT_EQ(message->referenceCount(), 1);
}

// A glide must also finish when there is nobody to notify: the update that arrives still clears
// the animating state.
TEST(AnimateSpriteTest, WithoutAListenerTheEndIsOnlyCleared)
{
    ObjectRef<AnimateSprite> sprite(new AnimateSprite());
    sprite->moveTo(1, 1, 1);
    flushDirty(*sprite);
    EXPECT_FALSE(sprite->isAnimating());
    EXPECT_EQ(sprite->getX(), 1);
}

// The numbers are x, y, columns, rows and first cell, and a full set of eight adds the animation,
// with the delay sixth and the step last. The cell size is the image divided by the grid: 12 x 6
// over 3 columns and 2 rows gives 4 x 3. A first cell past the end becomes the last one, so 40
// becomes 5, while -1 hides the sprite and leaves cell 0 chosen.
TEST(AnimateSpriteTest, SetParams)
{
    struct Case {
        const char* name;
        std::initializer_list<int> numbers;
        int cols, rows, width, height;
        int frame;
        bool visible;
        int frameDelay, step;
        bool pingPong, looping;
    };
    // The image is 12 x 6.
    const Case cases[] = {
        { "four numbers", { 1, 2, 3, 2 }, 3, 2, 4, 3, 0, true, 0, 0, false, true },
        { "cols and rows of 0 are one cell", { 1, 2, 0, 0 }, 1, 1, 12, 6, 0, true, 0, 0, false, true },
        { "fewer than four numbers read as 0", { 1 }, 1, 1, 12, 6, 0, true, 0, 0, false, true },
        { "a first cell", { 1, 2, 3, 2, 4 }, 3, 2, 4, 3, 4, true, 0, 0, false, true },
        { "a first cell beyond the grid", { 1, 2, 3, 2, 40 }, 3, 2, 4, 3, 5, true, 0, 0, false, true },
        { "-1 hides the sprite", { 1, 2, 3, 2, -1 }, 3, 2, 4, 3, 0, false, 0, 0, false, true },
        { "seven numbers use only the first cell", { 1, 2, 3, 2, 1, 5, 1 }, 3, 2, 4, 3, 1, true, 0, 0, false,
            true },
        { "eight numbers start a looping animation", { 1, 2, 3, 2, 1, 5, 1, -2 }, 3, 2, 4, 3, 1, true, 5, -2,
            true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectRef<Image> image(solidImage(12, 6, kRed));
        ObjectRef<lang::ImageArray> images(new lang::ImageArray());
        images->setLength(1);
        images->set(0, image.get());
        ObjectRef<lang::IntArray> numbers(numbersOf(c.numbers));
        ObjectRef<AnimateSprite> sprite(new AnimateSprite());
        EXPECT_TRUE(sprite->setParams(images.get(), numbers.get()));
        EXPECT_EQ(sprite->getX(), 1);
        EXPECT_EQ(sprite->getTargetX(), 1);
        EXPECT_EQ(sprite->cols, c.cols);
        EXPECT_EQ(sprite->rows, c.rows);
        EXPECT_EQ(sprite->frameCount, c.cols * c.rows);
        EXPECT_EQ(sprite->firstFrame, 0);
        EXPECT_EQ(sprite->lastFrame, c.cols * c.rows - 1);
        EXPECT_EQ(sprite->getWidth(), c.width);
        EXPECT_EQ(sprite->getHeight(), c.height);
        EXPECT_EQ(sprite->getFrame(), c.frame);
        EXPECT_EQ(sprite->isVisible(), c.visible);
        EXPECT_EQ(sprite->frameDelay, c.frameDelay);
        EXPECT_EQ(sprite->step, c.step);
        EXPECT_EQ(sprite->pingPong, c.pingPong);
        EXPECT_EQ(sprite->looping, c.looping);
        // Even the case with a running animation is not animating in this sense, since a loop has
        // no end to wait for.
        EXPECT_FALSE(sprite->isAnimating());
    }
}

TEST(AnimateSpriteTest, SettersAndLimits)
{
    Animated a(4);
    a.sprite->setFrame(9);
    EXPECT_EQ(a.sprite->getFrame(), 3) << "lowered to the last cell";
    EXPECT_TRUE(flushDirty(*a.sprite).reported);
    a.sprite->setFrame(3);
    EXPECT_FALSE(flushDirty(*a.sprite).reported) << "the same cell repaints nothing";

    // Both ends are brought into the grid's cells 0 to 3, so a range of -4 to 8 covers the whole
    // grid.
    a.sprite->setFrameRange(-4, 8);
    EXPECT_EQ(a.sprite->firstFrame, 0);
    EXPECT_EQ(a.sprite->lastFrame, 3);
    a.sprite->setFrameRange(1, 2);
    EXPECT_EQ(a.sprite->firstFrame, 1);
    EXPECT_EQ(a.sprite->lastFrame, 2);

    a.sprite->setAnimation(1, false);
    EXPECT_TRUE(a.sprite->isAnimating());
    a.sprite->setPingPong(true);
    // isAnimating tells whether something is still going to end, not whether the picture changes.
    EXPECT_FALSE(a.sprite->isAnimating());
    a.sprite->setAnimation(1, false);
    EXPECT_FALSE(a.sprite->isAnimating()) << "ping-pong never ends by itself";

    a.sprite->translate(3, 4);
    EXPECT_EQ(a.sprite->getTargetX(), 3);
    EXPECT_EQ(a.sprite->getTargetY(), 4);
    // The location is absolute, unlike translate, so the target is (7, 8) and not (10, 12). Both
    // keep the target equal to the position, which prevents the endless repaints of a sprite away
    // from its target.
    a.sprite->setLocationQuiet(7, 8);
    EXPECT_EQ(a.sprite->getTargetX(), 7);
    EXPECT_EQ(a.sprite->getTargetY(), 8);

    // setImage keeps the grid but makes the cell the whole image.
    ObjectRef<Image> whole(solidImage(20, 4, kRed));
    a.sprite->setImage(whole.get());
    EXPECT_EQ(a.sprite->cols, 4);
    EXPECT_EQ(a.sprite->getWidth(), 20);

    EXPECT_STREQ(a.sprite->getClassName(), "AnimateSprite");
    for (const char* name : { "AnimateSprite", "Sprite", "SpriteBase", "Object" })
        EXPECT_TRUE(a.sprite->instanceOf(name)) << name;
}

// The clone takes over the cell, step, loop setting and glide, but its fade count is 0 and
// ping-pong is off. Starting at cell 2, a bouncing clone would show 3, 3, 2; a looping one shows
// 3, 0, 1 instead.
TEST(AnimateSpriteTest, CloneCopiesTheAnimationButNotFadeOrPingPong)
{
    struct Case {
        const char* name;
        bool loop;
        std::vector<int> shown; // the clone's cells
    };
    const Case cases[] = {
        { "looping wraps instead of bouncing", true, { 3, 0, 1 } },
        { "not looping stops at the end", false, { 3, 3, 3 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animated a(4);
        a.sprite->setPingPong(true);
        a.sprite->setAnimation(1, c.loop);
        a.sprite->setFrame(2);
        a.sprite->setColorScale(128, 128, 128, 128);
        a.sprite->fadeTo(0, 5);
        a.sprite->moveTo(1, 1, 3);
        ObjectRef<AnimateSprite> copy(static_cast<AnimateSprite*>(a.sprite->clone()));
        EXPECT_STREQ(copy->getClassName(), "AnimateSprite");
        EXPECT_EQ(copy->getFrame(), 2);
        EXPECT_EQ(copy->getMoveSteps(), 3);
        EXPECT_EQ(copy->getTargetX(), 1);
        EXPECT_EQ(copy->fadeSteps, 0);
        EXPECT_FALSE(copy->pingPong);
        // The target alpha is copied even though the fade count is not.
        EXPECT_EQ(copy->getTargetAlpha(), 0);
        EXPECT_EQ(copy->listener, &a.listener);
        EXPECT_EQ(copy->message, a.message.get());
        // The three references are the fixture's, the original's and the clone's.
        EXPECT_EQ(a.message->referenceCount(), 3);
        // Ends the copied glide by making the present place the target, so that the updates below
        // exercise the cells alone.
        copy->moveTo(copy->getX(), copy->getY(), 0);
        for (size_t i = 0; i < c.shown.size(); ++i) {
            flushDirty(*copy, int(i) + 1);
            EXPECT_EQ(copy->getFrame(), c.shown[i]) << "update " << i + 1;
        }
    }
}

// Cells are numbered along each row, then down, so cell 2 is the left one of the second row. Hit
// tests take canvas coordinates: with the sprite at (10, 10), the point (11, 10) is pixel (1, 0)
// of the current cell, and x 9 and 12 lie just outside it.
TEST(AnimateSpriteTest, PaintAndHitTestUseTheCurrentCell)
{
    // Two rows of two 2 x 2 cells: cell 0 red, 1 green, 2 transparent, 3 red
    // but for its top-left pixel.
    ObjectRef<Image> grid(solidImage(4, 4, kRed));
    uint32_t* pixels = grid->getPixels();
    for (int y = 0; y < 2; ++y)
        for (int x = 2; x < 4; ++x)
            pixels[y * 4 + x] = kGreen;
    for (int y = 2; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            pixels[y * 4 + x] = 0;
    // Row 2, column 2 of the 4 pixel wide image: the top-left pixel of cell 3.
    pixels[2 * 4 + 2] = 0;
    grid->setTransparent(true);

    struct Case {
        int frame;
        uint32_t drawn; // the canvas at the cell box's top-right pixel (11, 10)
        bool opaqueTopLeft;
        bool opaqueTopRight;
    };
    const Case cases[] = {
        { 0, kRed, true, true },
        { 1, kGreen, true, true },
        { 2, kBlack, false, false },
        { 3, kRed, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        ObjectRef<AnimateSprite> sprite(new AnimateSprite());
        sprite->setFrameGrid(grid.get(), 2, 2);
        sprite->setLocation(10, 10);
        sprite->setFrame(c.frame);
        ObjectRef<Image> canvas(solidImage(20, 20, kBlack));
        ObjectRef<lang::Graphics> g(canvas->getGraphics());
        sprite->paint(g.get());
        // The top-right pixel is used because it is red in cell 3, whose top-left one is
        // transparent. Cell 2 draws nothing, so the canvas stays black there.
        EXPECT_EQ(pixelAt(canvas.get(), 11, 10), c.drawn);
        // Nothing outside the cell box is touched.
        for (auto [x, y] : { std::pair { 9, 10 }, { 12, 10 }, { 10, 12 }, { 12, 12 }, { 8, 8 } })
            EXPECT_EQ(pixelAt(canvas.get(), x, y), kBlack) << x << "," << y;
        EXPECT_EQ(sprite->isOpaqueAt(10, 10), c.opaqueTopLeft);
        EXPECT_EQ(sprite->isOpaqueAt(11, 10), c.opaqueTopRight);
        EXPECT_FALSE(sprite->isOpaqueAt(12, 10));
        EXPECT_FALSE(sprite->isOpaqueAt(9, 10));
    }
}

TEST(AnimateSpriteTest, PaintAppliesEffectsAndTheClip)
{
    ObjectRef<Image> grid(solidImage(4, 2, kRed));
    ObjectRef<AnimateSprite> sprite(new AnimateSprite());
    sprite->setFrameGrid(grid.get(), 2, 1);
    // An alpha scale of 128 leaves the picture as it is, so 64 is half: red over black gives 255 *
    // 64 / 128, about 127.
    sprite->setColorScale(64, 128, 128, 128);
    // One pixel wide, so the first column of the 2 pixel wide cell is drawn and the second is cut
    // off.
    lang::Rectangle clip(0, 0, 1, 20);
    sprite->setClip(&clip);
    ObjectRef<Image> canvas(solidImage(4, 4, kBlack));
    ObjectRef<lang::Graphics> g(canvas->getGraphics());
    sprite->paint(g.get());
    uint32_t blended = pixelAt(canvas.get(), 0, 0);
    EXPECT_NEAR(double((blended >> 16) & 0xFF), 127.0, 1.0);
    EXPECT_EQ(pixelAt(canvas.get(), 1, 0), kBlack) << "cut by the clip";
    // The Graphics is shared by whatever paints next, so paint has to put its alpha scale back to
    // 128.
    EXPECT_EQ(g->getFancyHelper()->alphaScale, 128);
}

TEST(AnimateSpriteTest, AHeldCycleRestsAndTakesUpTheCellItWouldHaveReached)
{
    // Each cycle runs beside a twin updated every frame; the held one skips
    // `skipped` frames (resting), is then released or woken by an update,
    // and must stand where the twin stands from then on.
    struct Cycle {
        const char* name;
        int cells;
        int delay;
        int extraDelay;
        int step;
        bool pingPong;
        // A pause before the hold shifts the rhythm by pauseOffset, which the replay of the
        // skipped frames must take into account.
        int pausedFrames;
    };
    const Cycle cycles[] = {
        { "every frame, 28 cells", 28, 1, 0, 1, false, 0 },
        { "every frame, no delay", 28, 0, 0, 1, false, 0 },
        { "delay 2 + 1, step 3, after a pause", 7, 2, 1, 3, false, 5 },
        { "backwards", 5, 1, 0, -2, false, 2 },
        { "ping-pong", 6, 3, 0, 2, true, 1 },
        { "ping-pong over 4 cells every third frame", 4, 3, 0, 1, true, 0 },
        { "ping-pong, step wider than the range", 4, 1, 0, 9, true, 0 },
    };
    // The values lie around one full round of 28 cells (27, 28, 29) and just past two (57), where
    // a replay that is off by one would show, plus a long rest.
    const int skips[] = { 0, 1, 5, 27, 28, 29, 57, 1000 };
    for (const Cycle& c : cycles) {
        for (const int skipped : skips) {
            for (const bool byRelease : { true, false }) {
                const std::string label = std::string(c.name) + ", skipped " + std::to_string(skipped)
                    + (byRelease ? ", released" : ", woken");
                Animated twin(c.cells);
                Animated held(c.cells);
                for (Animated* a : { &twin, &held }) {
                    a->sprite->setFrameDelay(c.delay, c.extraDelay);
                    a->sprite->setPingPong(c.pingPong);
                    a->sprite->setAnimation(c.step, true);
                    a->sprite->setPaused(c.pausedFrames > 0);
                    for (int i = 0; i < c.pausedFrames; ++i)
                        a->frame();
                    a->sprite->setPaused(false);
                    // Three running frames let the hold begin partway through the cycle and not at
                    // its start.
                    for (int i = 0; i < 3; ++i)
                        a->frame();
                }
                // The hold alone does not put the sprite to rest; the next update does, which is
                // why one frame follows before isAtRest is checked.
                held.sprite->holdCycle();
                twin.frame();
                held.frame();
                EXPECT_TRUE(held.sprite->isAtRest()) << label;
                EXPECT_FALSE(twin.sprite->isAtRest()) << label;
                for (int i = 0; i < skipped; ++i)
                    twin.frame();
                // Only the number moves on. The jump in frame numbers is how the held sprite
                // learns how long it rested.
                held.frameNo += skipped;
                if (byRelease) {
                    // Takes the number of the update about to come, and frame() counts up before
                    // it flushes, hence the 1 added. The cell is then the one reached by the frame
                    // before it.
                    held.sprite->releaseCycle(held.frameNo + 1);
                    EXPECT_FALSE(held.sprite->isAtRest()) << label;
                }
                for (int i = 0; i < 30; ++i) {
                    // A sprite that is merely woken still shows its old cell until its update, so
                    // this check holds only after a release.
                    if (byRelease) {
                        // The cell is right before the update too, for a
                        // holder that reads it first.
                        ASSERT_EQ(held.sprite->getFrame(), twin.sprite->getFrame()) << label << ", frame " << i;
                    }
                    twin.frame();
                    held.frame();
                    ASSERT_EQ(held.sprite->getFrame(), twin.sprite->getFrame()) << label << ", frame " << i;
                    // In a ping-pong the same cell is met on the way up and on the way down, so
                    // the step has to agree as well as the cell.
                    ASSERT_EQ(held.sprite->step, twin.sprite->step) << label << ", frame " << i;
                    if (!byRelease)
                        held.frameNo += 3; // rests again: three frames skipped between updates
                    // The twin runs the three frames that the held sprite skips, so both stand at
                    // the same frame number when the next pass starts.
                    for (int k = 0; !byRelease && k < 3; ++k)
                        twin.frame();
                }
            }
        }
    }
}

TEST(AnimateSpriteTest, AHeldCycleThatCanLeaveItsRangeKeepsBeingUpdated)
{
    // A looping step wider than the range walks out of it: it is not
    // replayed, so it never rests.
    Animated a(3);
    a.sprite->setFrameDelay(1, 0);
    // Wrapping adds the length of the range once: from cell 0, 0 - 5 + 3 = -2, which is still
    // outside cells 0 to 2.
    a.sprite->setAnimation(-5, true);
    a.sprite->holdCycle();
    a.frame();
    EXPECT_FALSE(a.sprite->isAtRest());
    // A glide beside the cycle keeps it awake too.
    Animated b(4);
    b.sprite->setAnimation(1, true);
    // Four of the five glide steps are left after the first update, and a resting sprite would not
    // make them.
    b.sprite->moveTo(10, 0, 5);
    b.sprite->holdCycle();
    b.frame();
    EXPECT_FALSE(b.sprite->isAtRest());
}
