// The dialog test helpers.
#include "support/DialogFixtures.h"

#include "engine/DataLoader.h"
#include "lang/Hashtable.h"
#include "lang/IntArray.h"
#include "platform/Image.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/FancyContainer.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"
#include "support/SpriteFixtures.h"

namespace testdialogs {

namespace {

// Builds by hand what a dialog would get from its script. ChildScript gathers named children and
// data numbers in a DataLoader and hands them to a container, while the make functions produce
// solid grey sprites of a given size and place. placeDialog sends a dialog its numbers through
// setParams, and mouseEvent fills in an event to send to it.
constexpr uint32_t kOpaqueGrey = 0xFF808080;
constexpr int kButtonCells = ButtonSprite::kStateCount;

} // namespace

ChildScript::ChildScript()
    : loader(new DataLoader("", nullptr, nullptr))
{
    loader->names = new lang::Hashtable();
}

// add() took over the caller's references, so they are given back here, followed by the loader's
// own.
ChildScript::~ChildScript()
{
    for (Sprite* child : m_children)
        lang::release(child);
    loader->release();
}

// The name goes both onto the sprite and into the loader's table, so a lookup by name finds the
// same object that loadInto adds.
void ChildScript::addSprite(const char* name, Sprite* sprite)
{
    sprite->name = name;
    loader->names->put(name, sprite);
    m_children.push_back(sprite);
}

void ChildScript::setData(const std::vector<int>& numbers)
{
    loader->data.setLength(static_cast<int>(numbers.size()));
    for (size_t i = 0; i < numbers.size(); ++i)
        loader->data.data[i] = numbers[i];
}

void ChildScript::loadInto(FancyContainer* container)
{
    // The children go in before the callback, so the container already holds them when
    // onChildrenLoaded runs. Their order here is the order of the add() calls.
    for (Sprite* child : m_children)
        container->add(child);
    container->onChildrenLoaded(loader);
}

ButtonSprite* makeButton(int x, int y, int width, int height)
{
    auto* button = new ButtonSprite();
    // The cells lie side by side in one row: with five states, a button 10 wide needs a grid 50
    // wide.
    lang::ObjectRef<lang::Image> grid(testsupport::solidImage(width * kButtonCells, height, kOpaqueGrey));
    button->setFrameGrid(grid.get(), kButtonCells, 1);
    button->setStateFrames(ButtonSprite::kHover, ButtonSprite::kNormal, ButtonSprite::kDisabled,
        ButtonSprite::kSelected, ButtonSprite::kSelectedHover);
    button->setLocation(x, y);
    button->setState(ButtonSprite::kNormal);
    button->getBounds();
    return button;
}

AnimateSprite* makeAnimated(int x, int y, int width, int height, int cols, int rows)
{
    auto* sprite = new AnimateSprite();
    lang::ObjectRef<lang::Image> grid(testsupport::solidImage(width * cols, height * rows, kOpaqueGrey));
    sprite->setFrameGrid(grid.get(), cols, rows);
    sprite->setLocation(x, y);
    sprite->getBounds();
    return sprite;
}

NumberSprite* makeNumber()
{
    return new NumberSprite();
}

NewFontSprite* makeFontSprite()
{
    return new NewFontSprite();
}

Sprite* makeSprite(int x, int y, int width, int height)
{
    auto* sprite = new Sprite();
    lang::ObjectRef<lang::Image> picture(testsupport::solidImage(width, height, kOpaqueGrey));
    sprite->setImage(picture.get());
    sprite->setLocation(x, y);
    sprite->getBounds();
    return sprite;
}

void placeDialog(Sprite* dialog, int x, int y, int width, int height, bool modal)
{
    lang::ObjectRef<lang::IntArray> numbers(new lang::IntArray(6));
    // The order is the one setParams reads: x, y, width, height, the modal flag, and a last number
    // that is 1 for each dialog made here.
    const int values[6] = { x, y, width, height, modal ? 1 : 0, 1 };
    for (int i = 0; i < 6; ++i)
        numbers->data[i] = values[i];
    dialog->setParams(nullptr, numbers.get());
    dialog->getBounds();
}

lang::ObjectRef<lang::Event> mouseEvent(int id, int x, int y, int clicks)
{
    lang::ObjectRef<lang::Event> e(new lang::Event(nullptr, nullptr, id));
    e->x = x;
    e->y = y;
    e->clickCount = clicks;
    return e;
}

} // namespace testdialogs
