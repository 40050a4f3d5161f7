// FancyContainer: the child list, dirty areas carried up in canvas
// coordinates and clipped to the container, painting clipped and offset,
// forwarding to children, the fade steps and the offscreen path.
#include "sprite/FancyContainer.h"

#include "lang/IntArray.h"
#include "lang/Synchronized.h"
#include "lang/Vector.h"
#include "platform/FancyHelper.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "platform/Region.h"
#include "sprite/AnimateSprite.h"
#include "sprite/DialogSprite.h"
#include "sprite/SpinnerSprite.h"
#include "support/ImageFixtures.h"
#include "support/SpriteFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using lang::Image;
using lang::Object;
using lang::ObjectRef;
using testsupport::flushDirty;

namespace {

// Both words are 0xAARRGGBB with full alpha. The two colours differ, so a single probed pixel
// tells which of two overlapping children was painted last.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

// The caller owns the reference that comes with the new sprite and wraps the pointer in an
// ObjectRef or releases it by hand. The picture's local reference ends with this function.
Sprite* solidSprite(int x, int y, int width, int height, uint32_t word)
{
    auto* sprite = new Sprite();
    ObjectRef<Image> picture(testsupport::solidImage(width, height, word));
    sprite->setImage(picture.get());
    sprite->setLocation(x, y);
    return sprite;
}

// A container at (x, y) of the given size, as a script line makes it, with
// its first dirty report already taken.
void place(FancyContainer& container, int x, int y, int width, int height)
{
    // These four numbers also suit a DialogSprite, which reads optional fifth and sixth numbers
    // for modal and visibility. With four it comes out visible and not modal.
    ObjectRef<lang::IntArray> numbers(new lang::IntArray(4));
    numbers->data[0] = x;
    numbers->data[1] = y;
    numbers->data[2] = width;
    numbers->data[3] = height;
    EXPECT_TRUE(container.setParams(nullptr, numbers.get()));
    // Without this flush the container's own first report would be mixed into the next one, and a
    // test expecting no report, such as adding a hidden child, would see one.
    flushDirty(container);
}

// Lists the children from bottom to top, the order in which they are painted. It holds plain
// pointers and takes no references, so reference counts checked next to it stay exact.
std::vector<Object*> childList(FancyContainer& container)
{
    std::vector<Object*> list;
    for (int i = 0; i < container.children->count; ++i)
        list.push_back(container.children->elementAt(i));
    return list;
}

// Paints without an update before it, so a caller with pending changes flushes them first. The 64
// x 64 target starts as all zero words, which is what the probes expect wherever nothing was
// painted.
ObjectRef<Image> paintOnBlank(Sprite& sprite)
{
    ObjectRef<Image> target(new Image(64, 64, 1, false));
    ObjectRef<lang::Graphics> g(target->getGraphics());
    sprite.paint(g.get());
    g->dispose();
    return target;
}

// Counts the image drops and reloads a container asks of it.
class CountingSprite : public Sprite {
public:
    // Neither override calls the base class, so no image is touched and the counters show just how
    // often the container passed the request on.
    void unloadImage() override { ++unloads; }
    void reloadImage() override { ++reloads; }
    int unloads { 0 };
    int reloads { 0 };
};

} // namespace

TEST(FancyContainer, AddMovesAnExistingChildToTheTop)
{
    FancyContainer container;
    ObjectRef<Sprite> a(solidSprite(0, 0, 2, 2, kRed));
    ObjectRef<Sprite> b(solidSprite(0, 0, 2, 2, kBlue));
    EXPECT_TRUE(container.add(a.get()));
    EXPECT_TRUE(container.add(b.get()));
    // One reference belongs to the ObjectRef here and one to the child list.
    EXPECT_EQ(a->referenceCount(), 2);
    // Adding a present child reorders the list, a b becoming b a, instead of entering it twice.
    // The count staying at 2 shows that the old entry's reference was given up when the new one
    // was taken.
    EXPECT_TRUE(container.add(a.get()));
    EXPECT_EQ(childList(container), (std::vector<Object*> { b.get(), a.get() }));
    EXPECT_EQ(a->referenceCount(), 2);

    EXPECT_FALSE(container.add(nullptr));
    EXPECT_FALSE(container.remove(nullptr));
    ObjectRef<Sprite> stranger(solidSprite(0, 0, 2, 2, kRed));
    // Removing a sprite that is not in the list still answers true; false is kept for a null
    // argument.
    EXPECT_TRUE(container.remove(stranger.get()));
    EXPECT_TRUE(container.remove(b.get()));
    EXPECT_EQ(childList(container), (std::vector<Object*> { a.get() }));
    EXPECT_EQ(b->referenceCount(), 1);
}

TEST(FancyContainer, MovingAChildWhoseOnlyReferenceIsTheList)
{
    FancyContainer container;
    Sprite* child = solidSprite(0, 0, 2, 2, kRed);
    container.add(child);
    // From here the list holds the one reference to the child, and the plain pointer stays valid
    // just as long as the list keeps it.
    child->release();
    ObjectRef<Sprite> other(solidSprite(0, 0, 2, 2, kBlue));
    container.add(other.get());
    // The move has to keep the child alive between leaving its old place and entering the new one.
    // If the list let go first, the count would fall from 1 to 0 and the sprite would be destroyed
    // before it was put back.
    EXPECT_TRUE(container.add(child));
    EXPECT_EQ(childList(container), (std::vector<Object*> { other.get(), child }));
}

TEST(FancyContainer, AddAndRemoveReportTheChildInCanvasCoordinates)
{
    struct Case {
        bool childVisible;
        bool reported;
    } cases[] = { { true, true }, { false, false } };
    for (const Case& c : cases) {
        FancyContainer container;
        place(container, 100, 50, 40, 40);
        ObjectRef<Sprite> child(solidSprite(5, 6, 10, 10, kRed));
        child->setVisible(c.childVisible);
        // Takes the child's own pending report first, so what the container reports next comes
        // from the add.
        flushDirty(*child);
        container.add(child.get());
        auto added = flushDirty(container);
        EXPECT_EQ(added.reported, c.reported);
        if (c.reported) {
            // The child's place is moved by the container's: 100 + 5 = 105 across and 50 + 6 = 56
            // down.
            EXPECT_EQ(added.area.x, 105);
            EXPECT_EQ(added.area.y, 56);
            EXPECT_EQ(added.area.width, 10);
            EXPECT_EQ(added.area.height, 10);
        }
        container.remove(child.get());
        auto removed = flushDirty(container);
        // A hidden child had nothing on the canvas, so taking it out uncovers nothing and reports
        // nothing.
        EXPECT_EQ(removed.reported, c.reported);
    }
}

TEST(FancyContainer, ChildDirtyAreasAreClippedAndMoved)
{
    struct Case {
        int childX, childY; // the child's place (10 x 10) before it moves one pixel right
        bool containerVisible;
        bool reported;
        lang::Rectangle area; // in canvas coordinates
    } cases[] = {
        { 5, 5, true, true, { 105, 55, 11, 10 } },
        // Only the part inside the container reaches the canvas.
        { 35, 35, true, true, { 135, 85, 5, 5 } },
        { 50, 50, true, false, {} },
        // A hidden container keeps the area for itself.
        { 5, 5, false, false, {} },
    };
    for (const Case& c : cases) {
        FancyContainer container;
        place(container, 100, 50, 40, 40);
        ObjectRef<Sprite> child(solidSprite(c.childX, c.childY, 10, 10, kRed));
        container.add(child.get());
        if (!c.containerVisible)
            container.setVisible(false);
        flushDirty(container);
        // The flush hands areas upward but leaves the container's own repaint region filled, since
        // painting is what empties it. Without this clear, the area from the add would still be
        // there for the last check.
        container.dirtyRegion->clear();

        // The dirty area joins the old and the new place. From x 5, columns 5 to 14 and 6 to 15
        // give a width of 11, at 100 + 5 = 105 on the canvas. From x 35 the same 11 columns are
        // cut at the container's edge, 40, leaving 5.
        child->translate(1, 0);
        auto report = flushDirty(container);
        EXPECT_EQ(report.reported, c.reported) << c.childX;
        EXPECT_EQ(report.regionTouched, c.reported) << c.childX;
        if (c.reported) {
            EXPECT_EQ(report.area.x, c.area.x) << c.childX;
            EXPECT_EQ(report.area.y, c.area.y);
            EXPECT_EQ(report.area.width, c.area.width);
            EXPECT_EQ(report.area.height, c.area.height);
        }
        // Inside the container the repaint area is kept in its coordinates.
        EXPECT_EQ(container.dirtyRegion->isEmpty(), c.childX >= 40) << c.childX;
    }
}

TEST(FancyContainer, ChildrenArePaintedOffsetAndClipped)
{
    struct Case {
        bool offscreen;
        bool fill;
    } cases[] = { { false, false }, { true, false }, { false, true }, { true, true } };
    // The direct and the offscreen path must give the same pixels, with and without a background,
    // so one set of probes serves all four combinations.
    for (const Case& c : cases) {
        FancyContainer container;
        place(container, 10, 10, 20, 20);
        container.paintOffscreen = c.offscreen;
        container.fillBackground = c.fill;
        // The colour is given without alpha; the fill makes it opaque, which is why the empty
        // probes expect 0xFF00FF00.
        container.backgroundColor = 0x00FF00;
        ObjectRef<Sprite> back(solidSprite(5, 5, 10, 10, kRed));
        // On the canvas this child covers 20 to 23 both ways and the one behind it 15 to 24. So
        // (20, 20) is blue, while (24, 24), just past the front child's corner, is red again.
        ObjectRef<Sprite> front(solidSprite(10, 10, 4, 4, kBlue));
        container.add(back.get());
        container.add(front.get());
        flushDirty(container);
        ObjectRef<Image> target = paintOnBlank(container);
        const uint32_t outside = 0;
        // Without a fill the target's zero words must show through, so the offscreen image has to
        // stay transparent wherever no child painted.
        const uint32_t empty = c.fill ? 0xFF00FF00u : 0u;
        struct Probe {
            int x, y;
            uint32_t word;
        } probes[] = {
            { 15, 15, kRed }, // the back child's corner, moved by (10, 10)
            { 24, 24, kRed },
            { 20, 20, kBlue }, // the later child lies on top
            { 12, 12, empty },
            { 29, 29, empty },
            { 30, 30, outside }, // clipped to the container
            { 9, 9, outside },
        };
        for (const Probe& p : probes)
            EXPECT_EQ(testsupport::pixelAt(target.get(), p.x, p.y), p.word)
                << p.x << "," << p.y << " offscreen " << c.offscreen << " fill " << c.fill;
        // Painting uses up the repaint region on either path; left filled, it would ask for the
        // same area again.
        EXPECT_TRUE(container.dirtyRegion->isEmpty());
        EXPECT_EQ(container.image != nullptr, c.offscreen);
    }
}

TEST(FancyContainer, ForwardsScalesPauseAndImageLoading)
{
    FancyContainer container;
    ObjectRef<AnimateSprite> animated(new AnimateSprite());
    ObjectRef<CountingSprite> counting(new CountingSprite());
    container.add(animated.get());
    container.add(counting.get());

    container.setColorScale(64, 128, 100, 32);
    // The container hands the scales to its children and keeps none, so its own effects stay null
    // while each child gets an effects object.
    EXPECT_EQ(container.effects, nullptr);
    ASSERT_NE(animated->effects, nullptr);
    EXPECT_EQ(animated->effects->alphaScale, 64);
    EXPECT_EQ(animated->effects->greenScale, 100);
    ASSERT_NE(counting->effects, nullptr);
    EXPECT_EQ(counting->effects->blueScale, 32);

    container.pauseChildren(true);
    EXPECT_TRUE(animated->paused);
    container.pauseChildren(false);
    EXPECT_FALSE(animated->paused);

    container.unloadChildImages();
    container.reloadChildImages();
    // A second reload is passed on like the first: the container does not check whether the images
    // are loaded, so one unload and two reloads are counted as just that.
    container.reloadChildImages();
    EXPECT_EQ(counting->unloads, 1);
    EXPECT_EQ(counting->reloads, 2);
}

TEST(FancyContainer, FadeStepsTheAlphaScale)
{
    struct Case {
        bool in;
        int startAlpha;
        int frames;
        int alpha;
        bool fading;
        bool visible;
    } cases[] = {
        { true, 0, 1, 20, true, true },
        { true, 100, 1, 120, true, true },
        { true, 100, 2, 128, false, true },
        { false, 128, 1, 108, true, true },
        { false, 128, 6, 8, true, true },
        // The step that would reach 0 hides the container and keeps the
        // last alpha.
        { false, 128, 7, 8, false, false },
    };
    for (const Case& c : cases) {
        FancyContainer container;
        place(container, 0, 0, 10, 10);
        // Called for its side effect: it creates the effects object, which the next line uses
        // without a null check.
        container.getAlphaScale();
        container.effects->alphaScale = c.startAlpha;
        (c.in ? container.fadingIn : container.fadingOut) = true;
        // Each update moves the alpha by the fade step of 20. Fading in from 100 gives 120, then
        // 140, which is held at 128 and ends the fade. Fading out from 128 gives 8 after six
        // frames, and a seventh step would pass below 0.
        for (int frame = 0; frame < c.frames; ++frame)
            flushDirty(container, frame);
        EXPECT_EQ(container.effects->alphaScale, c.alpha) << c.in << " " << c.frames;
        EXPECT_EQ(c.in ? container.fadingIn : container.fadingOut, c.fading);
        EXPECT_EQ(container.isVisible(), c.visible);
    }
}

TEST(FancyContainer, ScriptNumbersAndNames)
{
    FancyContainer container;
    EXPECT_EQ(container.getWidth(), 1);
    EXPECT_EQ(container.getHeight(), 1);
    place(container, 3, 4, 50, 60);
    EXPECT_EQ(container.getX(), 3);
    EXPECT_EQ(container.getY(), 4);
    EXPECT_EQ(container.getWidth(), 50);
    EXPECT_EQ(container.getHeight(), 60);
    // The expected alphas of the fade test rest on this default step.
    EXPECT_EQ(container.fadeStep, 20);
    EXPECT_STREQ(container.getClassName(), "FancyContainer");
    EXPECT_TRUE(container.instanceOf("Sprite"));
    EXPECT_TRUE(container.instanceOf("SpriteBase"));
    EXPECT_FALSE(container.instanceOf("DialogSprite"));
}

// --- children at rest ---
//
// A container leaves a child out of its walk while the child's update would
// do nothing. Each case drives one sprite inside a hidden container nested
// in a hidden dialog, and an identical sprite updated directly every frame;
// whatever is done to the pair, the child must come out the same, frame by
// frame, as the one that never rested.

namespace {

// What the resting and the directly updated sprite are compared by after each frame. A field left
// out here is one in which the two could drift apart unnoticed.
struct AnimateState {
    int frame;
    int x;
    int y;
    int alpha;
    bool animating;
    bool drawnVisible;
    bool dirty;

    bool operator==(const AnimateState&) const = default;
};

AnimateState stateOf(AnimateSprite& s)
{
    // An alpha of -1 stands for a sprite with no effects object, so that it does not compare equal
    // to one whose effects hold the full scale of 128.
    return { s.getFrame(), s.getX(), s.getY(), s.effects ? s.effects->alphaScale : -1, s.isAnimating(),
        s.drawnVisible, s.dirty.load() };
}

// The 16 x 4 sheet is cut into four cells of 4 x 4. The start at x 3 matters to the glide test,
// which works out its steps from there. The caller owns the sprite.
AnimateSprite* gridSprite(Image* sheet)
{
    auto* sprite = new AnimateSprite();
    sprite->setFrameGrid(sheet, 4, 1);
    sprite->setLocation(3, 4);
    return sprite;
}

// Runs one update and throws the reported areas away, for tests that look at the sprite's state
// alone. It serves a whole container as well as a single sprite.
bool updateAlone(Sprite& sprite, int frame)
{
    lang::Rectangle dirty;
    lang::Region region;
    return sprite.update(frame, &dirty, &region);
}

} // namespace

TEST(FancyContainer, ChildrenAtRestGetWhatAnUpdateEveryFrameGives)
{
    using Action = std::function<void(AnimateSprite&)>;
    struct Case {
        const char* name;
        Action setUp;
        // Pairs of a frame number and the action done just before that frame's update. An action
        // gets its sprite as an argument, so the same one can be applied to both sprites of the
        // pair.
        std::vector<std::pair<int, Action>> actions;
    };
    const Case cases[] = {
        { "a looping animation started and stopped while resting", nullptr,
            { { 6, [](AnimateSprite& s) { s.setAnimation(1, true); } },
                { 20, [](AnimateSprite& s) { s.setAnimation(0, true); } },
                { 31, [](AnimateSprite& s) { s.setAnimation(-1, true); } } } },
        // A paused sprite counts its frames, which shift the animation's
        // phase once it runs again.
        { "paused and resumed while animating",
            [](AnimateSprite& s) {
                s.setFrameDelay(3, 0);
                s.setAnimation(1, true);
            },
            { { 5, [](AnimateSprite& s) { s.setPaused(true); } },
                { 12, [](AnimateSprite& s) { s.setPaused(false); } } } },
        { "paused while resting, then animated",
            [](AnimateSprite& s) { s.setFrameDelay(4, 0); },
            { { 3, [](AnimateSprite& s) { s.setPaused(true); } }, { 9, [](AnimateSprite& s) { s.setPaused(false); } },
                { 14, [](AnimateSprite& s) { s.setAnimation(1, true); } } } },
        { "a glide and a fade",
            nullptr,
            { { 4, [](AnimateSprite& s) { s.moveTo(30, 12, 5); } },
                { 15, [](AnimateSprite& s) { s.fadeTo(20, 4); } },
                { 25, [](AnimateSprite& s) { s.setColorScale(64, 128, 128, 128); } } } },
        { "a one-shot animation", nullptr, { { 7, [](AnimateSprite& s) { s.setAnimation(1, false); } } } },
        { "hidden and shown again", nullptr,
            { { 3, [](AnimateSprite& s) { s.setVisible(false); } }, { 8, [](AnimateSprite& s) { s.setVisible(true); } },
                { 9, [](AnimateSprite& s) { s.setFrame(2); } } } },
        { "moved", nullptr,
            { { 5, [](AnimateSprite& s) { s.setLocation(9, 9); } }, { 10, [](AnimateSprite& s) { s.translate(-2, 1); } } } },
    };
    ObjectRef<Image> sheet(testsupport::solidImage(16, 4, kRed));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectRef<DialogSprite> dialog(new DialogSprite());
        place(*dialog, 10, 10, 100, 100);
        dialog->setVisible(false);
        ObjectRef<FancyContainer> inner(new FancyContainer(80, 80));
        inner->setVisible(false);
        dialog->add(inner.get());
        ObjectRef<AnimateSprite> child(gridSprite(sheet.get()));
        // A twin of the child with the same sheet, cell grid and place. It belongs to no
        // container, so nothing can leave it out of an update.
        ObjectRef<AnimateSprite> alone(gridSprite(sheet.get()));
        // Siblings at rest around it.
        ObjectRef<Sprite> before(solidSprite(0, 0, 2, 2, kBlue));
        ObjectRef<Sprite> after(solidSprite(4, 4, 2, 2, kBlue));
        inner->add(before.get());
        inner->add(child.get());
        inner->add(after.get());
        // Several cases pass nullptr, which makes an empty std::function; calling that would
        // throw.
        if (c.setUp) {
            c.setUp(*child);
            c.setUp(*alone);
        }
        // The latest action comes at frame 31, so there are frames left in which its effect can
        // run and the child can come to rest again.
        for (int frame = 1; frame <= 40; ++frame) {
            for (const auto& [when, action] : c.actions) {
                if (when == frame) {
                    action(*child);
                    action(*alone);
                }
            }
            lang::Rectangle dirty;
            lang::Region region;
            dialog->update(frame, &dirty, &region);
            updateAlone(*alone, frame);
            // Stops at the first frame that differs, since later differences would just follow
            // from it.
            ASSERT_EQ(stateOf(*child), stateOf(*alone)) << "frame " << frame;
        }
    }
}

TEST(FancyContainer, AChildAtRestIsLeftOutUntilItIsChanged)
{
    struct CountingUpdates : Sprite {
        bool update(int frame, lang::Rectangle* dirtyOut, lang::Region* dirtyRegion) override
        {
            ++updates;
            // The base update still runs, so the child settles and comes to rest like a plain
            // Sprite; the override adds nothing but the count.
            return Sprite::update(frame, dirtyOut, dirtyRegion);
        }
        int updates { 0 };
    };
    FancyContainer outer(100, 100);
    ObjectRef<FancyContainer> inner(new FancyContainer(50, 50));
    outer.add(inner.get());
    ObjectRef<CountingUpdates> child(new CountingUpdates());
    child->setLocation(1, 1);
    inner->add(child.get());
    ObjectRef<CountingUpdates> second(new CountingUpdates());
    inner->add(second.get());

    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i)
            updateAlone(outer, i);
    };
    frames(3);
    // The first of the three frames updates the new child and the other two leave it out.
    EXPECT_EQ(child->updates, 1);
    EXPECT_EQ(second->updates, 1);

    using Change = std::function<void()>;
    // The changes run in this order on one child and build on each other: the second hides it, and
    // the third shows it again. Each must also get through two containers, as the frames are
    // driven from the outer one.
    const std::pair<const char*, Change> changes[] = {
        { "a reported area", [&] { child->invalidateRect(lang::Rectangle(1, 1, 4, 4)); } },
        { "hidden", [&] { child->setVisible(false); } },
        { "shown with no size", [&] {
             // With a width of -1 there is no area to report, so being shown must by itself bring
             // the child back into the walk.
             child->width = -1;
             child->setVisible(true);
         } },
        { "a new picture", [&] { child->setImage(nullptr); } },
        { "a picture read back", [&] { child->reloadImage(); } },
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        const int before = child->updates;
        change();
        frames(3);
        // One more update in three frames: the change wakes the child for the next frame, and it
        // rests again for the two after that.
        EXPECT_EQ(child->updates, before + 1);
        EXPECT_EQ(child->drawnVisible, child->visible);
        EXPECT_FALSE(child->dirty.load());
    }
    // Waking one child leaves its sibling at rest through all the changes above.
    EXPECT_EQ(second->updates, 1);

    // Taken out and put back on top, it is walked to again.
    inner->add(second.get());
    frames(2);
    EXPECT_EQ(second->updates, 2);
    // Once let go, its changes reach no container.
    inner->remove(child.get());
    const int updates = child->updates;
    child->invalidateRect(lang::Rectangle(1, 1, 4, 4));
    frames(2);
    EXPECT_EQ(child->updates, updates);
    // The cleared owner is what cuts the link: a change to the removed child has no container left
    // to wake.
    EXPECT_EQ(child->owner, nullptr);
}

TEST(FancyContainer, AChildChangedDuringTheWalkIsUpdatedWhenTheWalkReachesIt)
{
    // A one-shot animation's end makes the listener start glides on the
    // child before it (already passed this frame) and the one after it.
    struct Starter : lang::Component {
        // Called from inside the ending sprite's update, so both glides start while the container
        // is in the middle of its walk.
        bool handleEvent(lang::Event*) override
        {
            earlier->moveTo(20, 0, 2);
            later->moveTo(20, 0, 2);
            return true;
        }
        AnimateSprite* earlier { nullptr };
        AnimateSprite* later { nullptr };
    };
    ObjectRef<Image> sheet(testsupport::solidImage(16, 4, kRed));
    FancyContainer container(100, 100);
    container.setVisible(false);
    ObjectRef<AnimateSprite> earlier(gridSprite(sheet.get()));
    ObjectRef<AnimateSprite> ending(gridSprite(sheet.get()));
    ObjectRef<AnimateSprite> later(gridSprite(sheet.get()));
    Starter starter;
    starter.earlier = earlier.get();
    starter.later = later.get();
    ending->setListener(&starter, nullptr);
    container.add(earlier.get());
    container.add(ending.get());
    container.add(later.get());
    // Three frames bring the children to rest, so the glides started later have to wake them. The
    // earlier child still being at x 3 confirms that nothing has moved yet.
    for (int frame = 1; frame <= 3; ++frame)
        updateAlone(container, frame);
    ASSERT_EQ(earlier->getX(), 3);

    // Frames 0..3, once: the end is reported in the frame the last cell
    // shows.
    ending->setAnimation(1, false);
    // The limit of 20 frames keeps a one-shot animation that does not end from hanging the test;
    // the assertion after the loop then fails instead.
    int frame = 4;
    while (ending->isAnimating() && frame < 20)
        updateAlone(container, frame++);
    ASSERT_FALSE(ending->isAnimating());
    // In the frame of the end: the later child took its first step, the
    // earlier one takes it in the next frame.
    EXPECT_EQ(later->getX(), 11);
    EXPECT_EQ(earlier->getX(), 3);
    updateAlone(container, frame);
    EXPECT_EQ(earlier->getX(), 11);
    EXPECT_EQ(later->getX(), 20);
}

TEST(FancyContainer, ASpinnerRestingWithoutPixelsTurnsOnceItsSharedPictureIsDecoded)
{
    fixtures::PngFixture fixture;
    fixture.width = 4;
    fixture.height = 4;
    fixture.samples = fixtures::solidRgb(4, 4, 9, 9, 9);
    const fixtures::Bytes png = fixtures::encodePng(fixture);
    // Decoded from memory, the picture has no file to be read back from, so the test keeps the
    // bytes to decode it again after the flush.
    ObjectRef<Image> picture(new Image(png.data(), int(png.size())));
    ASSERT_TRUE(picture->isLoaded());
    auto spinnerOn = [&]() {
        auto* spinner = new SpinnerSprite();
        spinner->setImage(picture.get());
        spinner->setOrbit(40, 40, 10, 0, 0);
        return spinner;
    };
    FancyContainer container(100, 100);
    container.setVisible(false);
    ObjectRef<SpinnerSprite> child(spinnerOn());
    ObjectRef<SpinnerSprite> alone(spinnerOn());
    container.add(child.get());
    // Drops the pixels for both spinners at once, as they share this picture. The later decode is
    // called on the picture and not on a sprite, so no setter of the child announces it.
    picture->flush();
    int restingX = 0;
    for (int frame = 1; frame <= 12; ++frame) {
        // Another sprite's picture read back: the shared one has pixels again.
        if (frame == 6)
            picture->decode(png.data(), int(png.size()));
        updateAlone(container, frame);
        updateAlone(*alone, frame);
        // Covers both halves: up to frame 5 neither spinner turns, and from frame 6 the resting
        // one must start in the same frame as its twin.
        ASSERT_EQ(child->getX(), alone->getX()) << "frame " << frame;
        ASSERT_EQ(child->getY(), alone->getY()) << "frame " << frame;
        if (frame == 5)
            restingX = alone->getX();
    }
    // Equal positions would also result if neither spinner ever turned, so these two checks make
    // sure that the twin really moved.
    EXPECT_NE(alone->getY(), 0);
    EXPECT_NE(alone->getX(), restingX);
}

TEST(FancyContainer, APictureDecodedByAnUpdateReachesTheRestingChildrenAfterIt)
{
    // A one-shot animation's end reads the shared picture back; the spinner
    // after it in the walk, resting without pixels, turns in that frame.
    fixtures::PngFixture fixture;
    fixture.width = 4;
    fixture.height = 4;
    fixture.samples = fixtures::solidRgb(4, 4, 9, 9, 9);
    const fixtures::Bytes png = fixtures::encodePng(fixture);
    ObjectRef<Image> picture(new Image(png.data(), int(png.size())));
    struct Decoder : lang::Component {
        bool handleEvent(lang::Event*) override
        {
            // Runs within the ending sprite's update, so the pixels come back when the container's
            // walk has begun but has not yet reached the spinner.
            target->decode(bytes->data(), int(bytes->size()));
            return true;
        }
        Image* target { nullptr };
        const fixtures::Bytes* bytes { nullptr };
    } decoder;
    decoder.target = picture.get();
    decoder.bytes = &png;
    ObjectRef<Image> sheet(testsupport::solidImage(16, 4, kRed));
    ObjectRef<AnimateSprite> ending(gridSprite(sheet.get()));
    ending->setListener(&decoder, nullptr);
    auto spinnerOn = [&]() {
        auto* spinner = new SpinnerSprite();
        spinner->setImage(picture.get());
        spinner->setOrbit(40, 40, 10, 0, 0);
        return spinner;
    };
    ObjectRef<SpinnerSprite> child(spinnerOn());
    ObjectRef<SpinnerSprite> alone(spinnerOn());
    FancyContainer container(100, 100);
    container.setVisible(false);
    // The order matters: with the spinner first, the walk would already have passed it when the
    // picture is decoded, and it would turn one frame behind its twin.
    container.add(ending.get());
    container.add(child.get());
    picture->flush();
    for (int frame = 1; frame <= 3; ++frame)
        updateAlone(container, frame);
    ending->setAnimation(1, false);
    bool turned = false;
    for (int frame = 4; frame <= 20; ++frame) {
        updateAlone(container, frame);
        // The twin is updated after the container, because the decode happens inside the
        // container's update. The other way round, the twin would first see the pixels a frame
        // late.
        updateAlone(*alone, frame);
        ASSERT_EQ(child->getX(), alone->getX()) << "frame " << frame;
        ASSERT_EQ(child->getY(), alone->getY()) << "frame " << frame;
        // Remembers any frame in which the twin had left y 0, wherever its orbit stands when the
        // loop ends. Without this, a decoder that was not called would leave both spinners still
        // and the test would pass.
        turned = turned || alone->getY() != 0;
    }
    EXPECT_TRUE(turned);
}
