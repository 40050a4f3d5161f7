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
#include "support/SpriteFixtures.h"

#include <gtest/gtest.h>

#include <vector>

using lang::Image;
using lang::Object;
using lang::ObjectRef;
using testsupport::flushDirty;

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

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
    ObjectRef<lang::IntArray> numbers(new lang::IntArray(4));
    numbers->data[0] = x;
    numbers->data[1] = y;
    numbers->data[2] = width;
    numbers->data[3] = height;
    EXPECT_TRUE(container.setParams(nullptr, numbers.get()));
    flushDirty(container);
}

std::vector<Object*> childList(FancyContainer& container)
{
    std::vector<Object*> list;
    for (int i = 0; i < container.children->count; ++i)
        list.push_back(container.children->elementAt(i));
    return list;
}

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
    EXPECT_EQ(a->referenceCount(), 2);
    EXPECT_TRUE(container.add(a.get()));
    EXPECT_EQ(childList(container), (std::vector<Object*> { b.get(), a.get() }));
    EXPECT_EQ(a->referenceCount(), 2);

    EXPECT_FALSE(container.add(nullptr));
    EXPECT_FALSE(container.remove(nullptr));
    ObjectRef<Sprite> stranger(solidSprite(0, 0, 2, 2, kRed));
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
    child->release();
    ObjectRef<Sprite> other(solidSprite(0, 0, 2, 2, kBlue));
    container.add(other.get());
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
        flushDirty(*child);
        container.add(child.get());
        auto added = flushDirty(container);
        EXPECT_EQ(added.reported, c.reported);
        if (c.reported) {
            EXPECT_EQ(added.area.x, 105);
            EXPECT_EQ(added.area.y, 56);
            EXPECT_EQ(added.area.width, 10);
            EXPECT_EQ(added.area.height, 10);
        }
        container.remove(child.get());
        auto removed = flushDirty(container);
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
        container.dirtyRegion->clear();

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
    for (const Case& c : cases) {
        FancyContainer container;
        place(container, 10, 10, 20, 20);
        container.paintOffscreen = c.offscreen;
        container.fillBackground = c.fill;
        container.backgroundColor = 0x00FF00;
        ObjectRef<Sprite> back(solidSprite(5, 5, 10, 10, kRed));
        ObjectRef<Sprite> front(solidSprite(10, 10, 4, 4, kBlue));
        container.add(back.get());
        container.add(front.get());
        flushDirty(container);
        ObjectRef<Image> target = paintOnBlank(container);
        const uint32_t outside = 0;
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
        container.getAlphaScale();
        container.effects->alphaScale = c.startAlpha;
        (c.in ? container.fadingIn : container.fadingOut) = true;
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
    EXPECT_EQ(container.fadeStep, 20);
    EXPECT_STREQ(container.getClassName(), "FancyContainer");
    EXPECT_TRUE(container.instanceOf("Sprite"));
    EXPECT_TRUE(container.instanceOf("SpriteBase"));
    EXPECT_FALSE(container.instanceOf("DialogSprite"));
}
