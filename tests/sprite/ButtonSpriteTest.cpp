// ButtonSprite and RectButtonSprite: script parameters, the states and the
// cells they show, enabling, selection, hover over opaque pixels against
// clicks on the cell, hiding, unloading and cloning; the hot area of an
// invisible button that never asks for a repaint.
#include "sprite/ButtonSprite.h"
#include "sprite/RectButtonSprite.h"

#include "lang/ImageArray.h"
#include "lang/IntArray.h"
#include "lang/Synchronized.h"
#include "platform/Image.h"
#include "support/SpriteFixtures.h"

#include <gtest/gtest.h>

#include <functional>

using lang::Image;
using lang::ObjectRef;
using testsupport::flushDirty;

namespace {

// Side of one cell in pixels. The grid picture is two cells each way, so it is 8 x 8, and a button
// at (10, 20) covers x 10 to 13 and y 20 to 23.
constexpr int kCell = 4;
// The three states use three different cells, so a mix-up between states shows in getFrame. Cell 3
// is left over for the tests that give the selected states a picture.
constexpr int kHoverCell = 1;
constexpr int kNormalCell = 0;
constexpr int kDisabledCell = 2;

// Returns a new array sized from the list, so the copy fills it exactly. The callers here put the
// result straight into an ObjectRef, which then holds it.
lang::IntArray* numbersOf(std::initializer_list<int> values)
{
    auto* numbers = new lang::IntArray(int(values.size()));
    std::copy(values.begin(), values.end(), numbers->data);
    return numbers;
}

// Wraps a single picture in the array form setParams takes. setLength has to come first, since it
// makes the slot that the next line fills.
lang::ImageArray* imagesOf(Image* image)
{
    auto* images = new lang::ImageArray();
    images->setLength(1);
    images->items[0] = image;
    return images;
}

// A 2 x 2 grid of 4 x 4 cells, opaque except pixel (1, 1) of every cell.
Image* makeGrid()
{
    auto* grid = testsupport::solidImage(2 * kCell, 2 * kCell, 0xFFFF0000u);
    // The index is row times the 8-pixel image width plus column. For the cell in row 1, column 1
    // that is (4 + 1) * 8 + 4 + 1 = 45, which is pixel (5, 5) of the image.
    for (int cellRow = 0; cellRow < 2; ++cellRow)
        for (int cellColumn = 0; cellColumn < 2; ++cellColumn)
            grid->getPixels()[(cellRow * kCell + 1) * 2 * kCell + cellColumn * kCell + 1] = 0;
    return grid;
}

// A button at (10, 20) made from a script line: hover 1, normal 0, disabled 2.
struct ButtonFixture {
    // Declared before the button, so it is destroyed after it: the picture outlives the sprite
    // that shows it.
    ObjectRef<Image> grid { makeGrid() };
    ObjectRef<ButtonSprite> button { new ButtonSprite() };

    // The numbers are x, y, the two grid counts, the cells for hover, normal and disabled, and an
    // optional initial state. The default ends in 1, so a plain fixture starts normal and visible.
    explicit ButtonFixture(std::initializer_list<int> numbers = { 10, 20, 2, 2, kHoverCell, kNormalCell, kDisabledCell, 1 })
    {
        // Both arrays are locals and their references end with the constructor. What a test reads
        // later is therefore what setParams left in the button.
        ObjectRef<lang::ImageArray> images(imagesOf(grid.get()));
        ObjectRef<lang::IntArray> line(numbersOf(numbers));
        button->setParams(images.get(), line.get());
        button->getBounds();
    }
};

} // namespace

TEST(ButtonSpriteTest, NewButtonIsHiddenAndDisabled)
{
    ObjectRef<ButtonSprite> button(new ButtonSprite());
    EXPECT_EQ(button->state, ButtonSprite::kDisabled);
    EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(button->drawnVisible);
    // Indexed by state number: disabled, normal, hover, selected, selected with hover. The first
    // three start on cell 0; -1 means the state has no cell and hides the button.
    const int expected[] = { 0, 0, 0, -1, -1 };
    for (int s = 0; s < ButtonSprite::kStateCount; ++s)
        EXPECT_EQ(button->stateFrames[s], expected[s]);
}

TEST(ButtonSpriteTest, SetParams)
{
    struct Case {
        const char* what;
        // An initializer_list only points at its numbers. Aggregate initialisation of the table
        // keeps them alive as long as the table; giving Case a constructor that takes the list
        // would leave it dangling.
        std::initializer_list<int> numbers;
        int state;
        bool visible;
        int frame;
    };
    // The eighth number counts by its presence as well as its value. Without it the state is 0 and
    // the button stays hidden; with an explicit 0 the state is the same, but the button is visible
    // on cell 2. A rejected 9 or -1 ends like a missing number. The hidden cases expect frame 0
    // because no state cell was selected.
    const Case cases[] = {
        { "seven numbers: hidden until a state is set", { 10, 20, 2, 2, 1, 0, 2 }, 0, false, 0 },
        { "initial state normal", { 10, 20, 2, 2, 1, 0, 2, 1 }, 1, true, kNormalCell },
        { "initial state disabled", { 10, 20, 2, 2, 1, 0, 2, 0 }, 0, true, kDisabledCell },
        { "initial state selected hides", { 10, 20, 2, 2, 1, 0, 2, 3 }, 3, false, 0 },
        { "a state outside the five is ignored", { 10, 20, 2, 2, 1, 0, 2, 9 }, 0, false, 0 },
        { "a negative state is ignored", { 10, 20, 2, 2, 1, 0, 2, -1 }, 0, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ButtonFixture fixture(c.numbers);
        ButtonSprite& button = *fixture.button;
        EXPECT_EQ(button.getX(), 10);
        EXPECT_EQ(button.getY(), 20);
        EXPECT_EQ(button.getWidth(), kCell);
        EXPECT_EQ(button.getHeight(), kCell);
        // Two by two cells of the 8 x 8 picture: four frames, each 8 / 2 = 4 pixels wide and high.
        EXPECT_EQ(button.frameCount, 4);
        EXPECT_EQ(button.stateFrames[ButtonSprite::kHover], kHoverCell);
        EXPECT_EQ(button.stateFrames[ButtonSprite::kNormal], kNormalCell);
        EXPECT_EQ(button.stateFrames[ButtonSprite::kDisabled], kDisabledCell);
        // The line carries no cell for the selected state, so it keeps the hidden mark, which is
        // why an initial state of 3 gives an invisible button.
        EXPECT_EQ(button.stateFrames[ButtonSprite::kSelected], ButtonSprite::kHidden);
        EXPECT_EQ(button.state, c.state);
        EXPECT_EQ(button.isVisible(), c.visible);
        EXPECT_EQ(button.getFrame(), c.frame);
    }
}

TEST(ButtonSpriteTest, GridCountsOfZeroCountAsOne)
{
    // With both counts taken as 1, the whole 8 x 8 picture is the single cell: width 8 and one
    // frame. The state cells are all 0, the one index that exists then.
    ButtonFixture fixture({ 0, 0, 0, 0, 0, 0, 0, 1 });
    EXPECT_EQ(fixture.button->getWidth(), 2 * kCell);
    EXPECT_EQ(fixture.button->frameCount, 1);
}

TEST(ButtonSpriteTest, StateChanges)
{
    struct Case {
        const char* what;
        // std::function lets lambdas of different types share one column of the table. They
        // capture nothing, so a case acts on the button it is handed and on nothing else.
        std::function<void(ButtonSprite&)> act;
        int state;
        bool visible;
    };
    // The arguments of setStateFrames run hover, normal, disabled, selected, selected with hover.
    // Enabling moves only a disabled button to normal and leaves 3 and 4 alone. Hiding drops the
    // state to 0, and showing again does not bring the old one back. Unloading takes off just the
    // hover part: 2 becomes 1 and 4 becomes 3.
    const Case cases[] = {
        { "selected without a frame hides", [](ButtonSprite& b) { b.setState(3); }, 3, false },
        { "and shows again when normal", [](ButtonSprite& b) { b.setState(3); b.setState(1); }, 1, true },
        { "selected with a frame shows it", [](ButtonSprite& b) { b.setStateFrames(1, 0, 2, 3, 3); b.setState(3); }, 3,
            true },
        { "disable", [](ButtonSprite& b) { b.setEnabled(false); }, 0, true },
        { "enable a disabled button", [](ButtonSprite& b) { b.setEnabled(false); b.setEnabled(true); }, 1, true },
        { "enable keeps a selection", [](ButtonSprite& b) { b.setState(3); b.setEnabled(true); }, 3, false },
        { "enable keeps a hovered selection",
            [](ButtonSprite& b) { b.setStateFrames(1, 0, 2, 3, 3); b.setState(4); b.setEnabled(true); }, 4, true },
        { "hiding a hovered button disables it", [](ButtonSprite& b) { b.setState(2); b.setVisible(false); }, 0, false },
        { "showing leaves the state", [](ButtonSprite& b) { b.setVisible(false); b.setVisible(true); }, 0, true },
        { "unload leaves hover", [](ButtonSprite& b) { b.setState(2); b.unloadImage(); }, 1, true },
        { "unload leaves selected hover",
            [](ButtonSprite& b) { b.setStateFrames(1, 0, 2, 3, 3); b.setState(4); b.unloadImage(); }, 3, true },
        { "unload keeps other states", [](ButtonSprite& b) { b.setState(0); b.unloadImage(); }, 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture for every case, so each one starts normal and visible with no cell for the
        // selected states, whatever the case before it did.
        ButtonFixture fixture;
        c.act(*fixture.button);
        EXPECT_EQ(fixture.button->state, c.state);
        EXPECT_EQ(fixture.button->isVisible(), c.visible);
        // Selection follows from the state number alone: a selected button without a cell is
        // invisible and still counts as selected.
        EXPECT_EQ(fixture.button->isSelected(), c.state == 3 || c.state == 4);
    }
}

TEST(ButtonSpriteTest, StatesShowTheirCells)
{
    ButtonFixture fixture;
    ButtonSprite& button = *fixture.button;
    button.setStateFrames(kHoverCell, kNormalCell, kDisabledCell, 3, 3);
    // Listed by state number, while setStateFrames takes the hover cell first. State 0 therefore
    // expects cell 2, state 1 cell 0 and state 2 cell 1.
    const int cells[] = { kDisabledCell, kNormalCell, kHoverCell, 3, 3 };
    for (int s = 0; s < ButtonSprite::kStateCount; ++s) {
        button.setState(s);
        EXPECT_EQ(button.getFrame(), cells[s]) << "state " << s;
    }
}

TEST(ButtonSpriteTest, UnloadKeepsThePixels)
{
    ButtonFixture fixture;
    // The picture is held by the fixture as well as shown by the button, so unloading the button
    // must not discard pixels that others may still use.
    fixture.button->unloadImage();
    EXPECT_TRUE(fixture.grid->isLoaded());
}

TEST(ButtonSpriteTest, HoverFollowsOpaquePixelsClicksTheCell)
{
    struct Case {
        const char* what;
        int startState;
        bool withSelectedHover;
        int x;
        int y;
        bool hover;
        int state;
        bool hit;
    };
    // The transparent pixel of the first cell lies at (10 + 1, 20 + 1) = (11, 21): no hover there,
    // yet a click still hits. x = 14 is the first column past the cell. A selected button without
    // a hover cell reports hover but stays in state 3.
    const Case cases[] = {
        { "over an opaque pixel", 1, false, 10, 20, true, 2, true },
        { "over the transparent pixel", 2, false, 11, 21, false, 1, true },
        { "outside the cell", 2, false, 14, 20, false, 1, false },
        { "disabled", 0, false, 10, 20, false, 0, false },
        { "selected, no hover frame", 3, false, 10, 20, true, 3, true },
        { "selected, with a hover frame", 3, true, 10, 20, true, 4, true },
        { "selected hover leaves", 4, true, 11, 21, false, 3, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ButtonFixture fixture;
        ButtonSprite& button = *fixture.button;
        // The cells go in before the state is set, so that a start in state 4 already has a cell
        // to show.
        if (c.withSelectedHover)
            button.setStateFrames(kHoverCell, kNormalCell, kDisabledCell, 3, 3);
        button.setState(c.startState);
        // A hidden (selected, no frame) button is still tested on its cell.
        button.getBounds();
        EXPECT_EQ(button.updateHover(c.x, c.y), c.hover);
        EXPECT_EQ(button.state, c.state);
        button.getBounds();
        // Tested after updateHover, so the hit is judged in the new state. A disabled button takes
        // no hit even over an opaque pixel.
        EXPECT_EQ(button.isHit(c.x, c.y), c.hit);
    }
}

// Cut by its clip, a button is neither drawn nor clicked outside it: there
// the pointer gives no hover, over the opaque cell as it is.
TEST(ButtonSpriteTest, HoverStaysInsideTheClipAsClicksDo)
{
    struct Case {
        const char* what;
        int x;
        int y;
        bool hover;
    };
    // The clip covers x 0 to 12 and y 0 to 22, which cuts the last column and the last row off the
    // button. The four points avoid the transparent pixel at (11, 21), so the clip alone decides
    // the result.
    const Case cases[] = {
        { "inside the clip", 11, 22, true },
        { "the clip's last column", 12, 20, true },
        { "right of the clip", 13, 20, false },
        { "below the clip", 10, 23, false },
    };
    ButtonFixture fixture;
    ButtonSprite& button = *fixture.button;
    lang::Rectangle clip(0, 0, 13, 23);
    button.setClip(&clip);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The button is shared by the cases and put back to hover for each. An outside point must
        // then actively take the hover away, not merely fail to give it.
        button.setState(ButtonSprite::kHover);
        EXPECT_EQ(button.updateHover(c.x, c.y), c.hover);
        EXPECT_EQ(button.state, c.hover ? ButtonSprite::kHover : ButtonSprite::kNormal);
        button.getBounds();
        EXPECT_EQ(button.isHit(c.x, c.y), c.hover);
    }
}

TEST(ButtonSpriteTest, CloneCopiesStatesAndFrames)
{
    ButtonFixture fixture;
    ButtonSprite& button = *fixture.button;
    button.setStateFrames(1, 0, 2, 3, -1);
    button.setState(3);
    ObjectRef<Sprite> copy(button.clone());
    // clone returns a Sprite, so the class is checked before the static_cast; the ASSERT leaves
    // the test if the cast would be wrong.
    ASSERT_TRUE(copy->instanceOf("ButtonSprite"));
    auto& cloned = static_cast<ButtonSprite&>(*copy);
    EXPECT_EQ(cloned.state, 3);
    EXPECT_EQ(cloned.getFrame(), 3);
    EXPECT_EQ(cloned.stateFrames[ButtonSprite::kSelected], 3);
    EXPECT_EQ(cloned.stateFrames[ButtonSprite::kSelectedHover], -1);
    // The same pointer, not an equal picture: a clone shares its image with the original.
    EXPECT_EQ(cloned.image, fixture.grid.get());
    EXPECT_EQ(cloned.getX(), 10);
    EXPECT_TRUE(cloned.isVisible());
}

TEST(RectButtonSpriteTest, SetParams)
{
    struct Case {
        const char* what;
        std::initializer_list<int> numbers;
        bool accepted;
        lang::Rectangle area;
        int state;
        bool visible;
    };
    // The numbers are x, y, width and height, then an optional state. A refused line leaves the
    // area empty and the button hidden and disabled. As with ButtonSprite, giving no state leaves
    // the button hidden.
    const Case cases[] = {
        { "three numbers are refused", { 1, 2, 3 }, false, {}, 0, false },
        { "the hot area", { 5, 6, 30, 40 }, true, { 5, 6, 30, 40 }, 0, false },
        { "and a state", { 5, 6, 30, 40, 1 }, true, { 5, 6, 30, 40 }, 1, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectRef<RectButtonSprite> button(new RectButtonSprite());
        ObjectRef<lang::IntArray> numbers(numbersOf(c.numbers));
        EXPECT_EQ(button->setParams(nullptr, numbers.get()), c.accepted);
        // equals takes a pointer to a non-const rectangle, hence the cast on the const table
        // entry.
        EXPECT_TRUE(button->area.equals(const_cast<lang::Rectangle*>(&c.area)));
        EXPECT_EQ(button->state, c.state);
        EXPECT_EQ(button->isVisible(), c.visible);
        // The sprite's own position is not set.
        EXPECT_EQ(button->x, 0);
    }
}

TEST(RectButtonSpriteTest, HotAreaTestsAndMoves)
{
    ObjectRef<RectButtonSprite> button(new RectButtonSprite());
    ObjectRef<lang::IntArray> numbers(numbersOf({ 5, 6, 30, 40, 1 }));
    button->setParams(nullptr, numbers.get());
    struct Case {
        int x;
        int y;
        bool inside;
    };
    // The far edges are exclusive: 5 + 30 = 35 and 6 + 40 = 46 are outside, 34 and 45 are the last
    // column and row inside.
    const Case cases[] = { { 5, 6, true }, { 34, 45, true }, { 35, 6, false }, { 5, 46, false }, { 4, 6, false } };
    // With no picture there are no transparent pixels, so the three tests must agree at every
    // point. isHit can be true here because the line set state 1.
    for (const Case& c : cases) {
        EXPECT_EQ(button->contains(c.x, c.y), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(button->isOpaqueAt(c.x, c.y), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(button->isHit(c.x, c.y), c.inside) << c.x << "," << c.y;
    }
    EXPECT_TRUE(button->updateHover(10, 10));
    EXPECT_EQ(button->state, ButtonSprite::kHover);
    EXPECT_FALSE(button->updateHover(100, 10));
    EXPECT_EQ(button->state, ButtonSprite::kNormal);

    // The setters work on the hot area: it now covers x 100 to 106 and y 200 to 207, which makes
    // 107 the first column outside.
    button->setLocation(100, 200);
    button->setSize(7, 8);
    const lang::Rectangle* bounds = button->getBounds();
    EXPECT_EQ(bounds->x, 100);
    EXPECT_EQ(bounds->y, 200);
    EXPECT_EQ(button->getWidth(), 7);
    EXPECT_EQ(button->getHeight(), 8);
    EXPECT_TRUE(button->contains(106, 207));
    EXPECT_FALSE(button->contains(107, 207));
}

TEST(RectButtonSpriteTest, NeverAsksForARepaint)
{
    ObjectRef<RectButtonSprite> button(new RectButtonSprite());
    ObjectRef<lang::IntArray> numbers(numbersOf({ 5, 6, 30, 40, 1 }));
    button->setParams(nullptr, numbers.get());
    button->setState(2);
    button->setLocation(50, 60);
    button->setVisible(false);
    button->setVisible(true);
    button->invalidate();
    // One flush after all the calls, including a direct invalidate, so a repaint request left
    // pending by any of them would show here.
    EXPECT_FALSE(flushDirty(*button).reported);
}
