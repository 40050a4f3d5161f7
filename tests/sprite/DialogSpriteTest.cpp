// DialogSprite: the click results 0 to 3 over buttons, covering sprites and
// nested dialogs, modal capture, hover, the name table from the loader, and
// dropping the children's pixels while hidden.
#include "sprite/DialogSprite.h"

#include "lang/Hashtable.h"
#include "lang/IntArray.h"
#include "lang/Synchronized.h"
#include "lang/Vector.h"
#include "platform/Event.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "sprite/ButtonSprite.h"
#include "sprite/LoaderLink.h"
#include "sprite/RotateCardSprite.h"
#include "support/ArchiveFixture.h"
#include "support/ImageFixtures.h"
#include "support/SpriteFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using lang::Image;
using lang::ObjectRef;
using testsupport::flushDirty;

namespace {

constexpr uint32_t kOpaque = 0xFF808080u;

ObjectRef<lang::IntArray> numbersOf(std::vector<int> values)
{
    ObjectRef<lang::IntArray> numbers(new lang::IntArray(static_cast<int>(values.size())));
    for (size_t i = 0; i < values.size(); ++i)
        numbers->data[i] = values[i];
    return numbers;
}

// A one-cell button of the given size; state 1 (normal) unless disabled.
ButtonSprite* makeButton(const char* name, int x, int y, int width, int height, bool enabled = true)
{
    auto* button = new ButtonSprite();
    ObjectRef<Image> picture(testsupport::solidImage(width, height, kOpaque));
    button->setFrameGrid(picture.get(), 1, 1);
    button->setLocation(x, y);
    button->name = name;
    button->setState(enabled ? ButtonSprite::kNormal : ButtonSprite::kDisabled);
    return button;
}

void placeDialog(DialogSprite& dialog, std::vector<int> values)
{
    EXPECT_TRUE(dialog.setParams(nullptr, numbersOf(std::move(values)).get()));
}

// One frame of the canvas: the update, then a paint, which leaves every
// sprite's bounds as the hit tests read them.
void settle(DialogSprite& dialog)
{
    flushDirty(dialog);
    ObjectRef<Image> target(new Image(400, 300, 1, false));
    ObjectRef<lang::Graphics> g(target->getGraphics());
    dialog.getBounds();
    dialog.paint(g.get());
    g->dispose();
}

ObjectRef<lang::Event> mouseAt(int x, int y, int id = lang::Event::MOUSE_DOWN)
{
    ObjectRef<lang::Event> e(new lang::Event(nullptr, nullptr, id));
    e->x = x;
    e->y = y;
    return e;
}

// A nested dialog that never takes a click, as a subclass may answer.
class RefusingDialog : public DialogSprite {
public:
    int mouseDown(lang::Event*) override { return kNotForThisDialog; }
};

// The dialog of most tests, at (100, 100), 200 x 100, in local coordinates:
// bOk (10, 10), a disabled bOff (40, 10), bLow (70, 10) under bHigh (75, 10),
// each 20 x 10, a plain sprite over bOk, and a nested dialog "inner" at
// (100, 40), 80 x 50, holding bInner (5, 5) 10 x 10, over bUnder (100, 40).
class DialogFixture {
public:
    explicit DialogFixture(bool modal = false)
    {
        placeDialog(dialog, { 100, 100, 200, 100, modal ? 1 : 0 });
        addButton("bOk", 10, 10);
        addButton("bOff", 40, 10, false);
        addButton("bLow", 70, 10);
        addButton("bHigh", 75, 10);
        ObjectRef<Sprite> cover(new Sprite());
        ObjectRef<Image> picture(testsupport::solidImage(20, 10, kOpaque));
        cover->setImage(picture.get());
        cover->setLocation(10, 10);
        dialog.add(cover.get());
        addButton("bUnder", 100, 40, true, 80, 50);
        placeDialog(inner, { 100, 40, 80, 50 });
        ObjectRef<ButtonSprite> innerButton(makeButton("bInner", 5, 5, 10, 10));
        inner.add(innerButton.get());
        dialog.add(&inner);
        settle(dialog);
    }

    void addButton(const char* name, int x, int y, bool enabled = true, int width = 20, int height = 10)
    {
        ObjectRef<ButtonSprite> button(makeButton(name, x, y, width, height, enabled));
        dialog.add(button.get());
    }

    // Declared first, so that the outer dialog lets go of it before it goes.
    DialogSprite inner;
    DialogSprite dialog;
};

} // namespace

TEST(DialogSprite, ClickResults)
{
    struct Case {
        int x, y; // canvas coordinates
        int result;
        const char* clicked;
    } cases[] = {
        { 50, 50, DialogSprite::kNotForThisDialog, "" },
        { 300, 150, DialogSprite::kNotForThisDialog, "" }, // just right of the dialog
        { 115, 115, DialogSprite::kButtonClicked, "bOk" }, // the sprite over it does not block it
        { 145, 115, DialogSprite::kSwallowed, "" }, // disabled
        { 150, 150, DialogSprite::kSwallowed, "" }, // on no button
        { 172, 115, DialogSprite::kButtonClicked, "bLow" },
        { 180, 115, DialogSprite::kButtonClicked, "bHigh" }, // the later child is on top
        { 207, 147, DialogSprite::kButtonClicked, "bInner" }, // through the nested dialog
        // Inside the nested dialog on no button: it swallows the click, so the
        // button under it is not reached.
        { 250, 170, DialogSprite::kButtonClicked, "" },
    };
    DialogFixture fixture;
    for (const Case& c : cases) {
        fixture.dialog.clickedName = "stale";
        auto e = mouseAt(c.x, c.y);
        EXPECT_EQ(fixture.dialog.mouseDown(e.get()), c.result) << c.x << "," << c.y;
        EXPECT_STREQ(fixture.dialog.clickedName.c_str(), c.clicked) << c.x << "," << c.y;
        // The nested dialog's call sees the event moved, and it comes back.
        EXPECT_EQ(e->x, c.x);
        EXPECT_EQ(e->y, c.y);
    }
}

TEST(DialogSprite, ModalAndHiddenDialogs)
{
    struct Case {
        bool modal;
        bool visible;
        int x, y;
        int result;
    } cases[] = {
        { true, true, 50, 50, DialogSprite::kSwallowed }, // outside a modal dialog
        { false, true, 50, 50, DialogSprite::kNotForThisDialog },
        { true, false, 50, 50, DialogSprite::kNotForThisDialog }, // hidden, even modal
        { true, false, 115, 115, DialogSprite::kNotForThisDialog },
        { true, true, 115, 115, DialogSprite::kButtonClicked },
    };
    for (const Case& c : cases) {
        DialogFixture fixture(c.modal);
        fixture.dialog.setVisible(c.visible);
        settle(fixture.dialog);
        auto e = mouseAt(c.x, c.y);
        EXPECT_EQ(fixture.dialog.mouseDown(e.get()), c.result) << c.modal << c.visible << " " << c.x;
    }
}

TEST(DialogSprite, NestedDialogsAskedOnceBlockWhatLiesBelow)
{
    struct Case {
        bool refusing; // the nested dialog answers 0
        bool modal;
        int x, y;
        int result;
        const char* clicked;
    } cases[] = {
        // Asked and refusing: nothing below it is tested any more.
        { true, false, 150, 150, DialogSprite::kSwallowed, "" },
        // A modal nested dialog is asked even for a point outside it, and its
        // swallowed click ends the walk as a click.
        { false, true, 115, 115, DialogSprite::kButtonClicked, "" },
        { false, false, 115, 115, DialogSprite::kButtonClicked, "bOk" },
    };
    for (const Case& c : cases) {
        DialogSprite outer;
        placeDialog(outer, { 100, 100, 200, 100 });
        ObjectRef<ButtonSprite> ok(makeButton("bOk", 10, 10, 20, 10));
        ObjectRef<ButtonSprite> under(makeButton("bUnder", 40, 40, 20, 20));
        outer.add(ok.get());
        outer.add(under.get());
        ObjectRef<DialogSprite> nested(c.refusing ? new RefusingDialog() : new DialogSprite());
        placeDialog(*nested, { 30, 30, 60, 40, c.modal ? 1 : 0 });
        outer.add(nested.get());
        settle(outer);
        auto e = mouseAt(c.x, c.y);
        EXPECT_EQ(outer.mouseDown(e.get()), c.result) << c.refusing << c.modal;
        EXPECT_STREQ(outer.clickedName.c_str(), c.clicked);
    }
}

TEST(DialogSprite, HoverFollowsTheButtons)
{
    struct Case {
        int x, y;
        bool over;
        int okState;
        int underState;
    } cases[] = {
        { 115, 115, true, ButtonSprite::kHover, ButtonSprite::kNormal },
        { 150, 150, false, ButtonSprite::kNormal, ButtonSprite::kNormal },
        // Over bInner: the button under the nested dialog follows the pointer
        // too, but only the nested dialog's answer counts.
        { 207, 147, true, ButtonSprite::kNormal, ButtonSprite::kHover },
        { 250, 170, false, ButtonSprite::kNormal, ButtonSprite::kHover },
    };
    DialogFixture fixture;
    auto* ok = static_cast<ButtonSprite*>(fixture.dialog.children->elementAt(0));
    auto* under = static_cast<ButtonSprite*>(fixture.dialog.children->elementAt(5));
    ASSERT_STREQ(under->name.c_str(), "bUnder");
    for (const Case& c : cases) {
        auto e = mouseAt(c.x, c.y, lang::Event::MOUSE_MOVE);
        EXPECT_EQ(fixture.dialog.mouseMove(e.get()), c.over) << c.x << "," << c.y;
        EXPECT_EQ(ok->state, c.okState) << c.x;
        EXPECT_EQ(under->state, c.underState) << c.x;
        EXPECT_EQ(e->x, c.x);
    }
}

// Where a click gives no button to the dialog's walk (a hidden dialog, a
// point outside it, a fade-out), no button shows hover either, and one that
// did leaves it.
TEST(DialogSprite, HoverOnlyWhereAClickWouldTakeTheButton)
{
    struct Case {
        const char* what;
        bool visible;
        bool modal;
        bool fadingOut;
        int x, y;
        bool over;
    } cases[] = {
        { "the part inside the dialog", true, false, false, 295, 145, true },
        { "the part beyond the dialog's edge", true, false, false, 305, 145, false },
        { "beyond the edge of a modal dialog", true, true, false, 305, 145, false },
        { "a hidden dialog", false, false, false, 295, 145, false },
        { "a dialog fading out", true, false, true, 295, 145, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogSprite dialog;
        placeDialog(dialog, { 100, 100, 200, 100, c.modal ? 1 : 0 });
        // Reaches 10 pixels past the dialog's right edge.
        ObjectRef<ButtonSprite> edge(makeButton("bEdge", 190, 40, 20, 10));
        dialog.add(edge.get());
        settle(dialog);
        edge->setState(ButtonSprite::kHover);
        dialog.setVisible(c.visible);
        dialog.fadingOut = c.fadingOut;
        auto move = mouseAt(c.x, c.y, lang::Event::MOUSE_MOVE);
        EXPECT_EQ(dialog.mouseMove(move.get()), c.over);
        EXPECT_EQ(edge->state, c.over ? ButtonSprite::kHover : ButtonSprite::kNormal);
        auto click = mouseAt(c.x, c.y);
        EXPECT_EQ(dialog.mouseDown(click.get()) == DialogSprite::kButtonClicked, c.over);
    }
}

TEST(DialogSprite, ScriptNumbers)
{
    struct Case {
        std::vector<int> numbers;
        bool modal;
        bool visible;
    } cases[] = {
        { { 1, 2, 30, 40 }, false, true },
        { { 1, 2, 30, 40, 1 }, true, true },
        { { 1, 2, 30, 40, 2 }, false, true },
        { { 1, 2, 30, 40, 0, 0 }, false, false },
        { { 1, 2, 30, 40, 1, 1 }, true, true },
        { { 1, 2, 30, 40, 1, 2 }, true, false },
    };
    for (const Case& c : cases) {
        DialogSprite dialog;
        placeDialog(dialog, c.numbers);
        EXPECT_EQ(dialog.getX(), 1);
        EXPECT_EQ(dialog.getWidth(), 30);
        EXPECT_EQ(dialog.getHeight(), 40);
        EXPECT_EQ(dialog.modal, c.modal) << c.numbers.size();
        EXPECT_EQ(dialog.isVisible(), c.visible) << c.numbers.size();
        EXPECT_EQ(dialog.acceptsKeys(), c.visible);
    }
}

TEST(DialogSprite, ChildrenByNameFromTheLoadersTable)
{
    // The loader's layer reaches the sprite layer only through the
    // accessor; here a stand-in loader answers its table.
    struct StandInLoader {
        lang::Hashtable* names;
    };
    auto previous = LoaderLink::setNamesAccessor(
        [](DataLoader* loader) { return reinterpret_cast<StandInLoader*>(loader)->names; });

    ObjectRef<lang::Hashtable> names(new lang::Hashtable());
    ObjectRef<ButtonSprite> ok(makeButton("bOk", 0, 0, 4, 4));
    names->put("bOk", ok.get());
    StandInLoader loader { names.get() };

    DialogSprite dialog;
    EXPECT_EQ(dialog.getChild("bOk"), nullptr); // before the children are loaded
    dialog.onChildrenLoaded(reinterpret_cast<DataLoader*>(&loader));
    EXPECT_EQ(names->referenceCount(), 2);
    struct Case {
        const char* name;
        Sprite* found;
    } cases[] = { { "bOk", ok.get() }, { "BOK", nullptr }, { "none", nullptr }, { "", nullptr } };
    for (const Case& c : cases) {
        EXPECT_EQ(dialog.getChild(c.name), c.found) << c.name;
        EXPECT_EQ(dialog.getChild(lang::String(c.name)), c.found) << c.name;
    }
    EXPECT_EQ(ok->referenceCount(), 2); // the lookup adds no reference

    // A dialog loaded without a nested list has no table.
    DialogSprite bare;
    bare.onChildrenLoaded(nullptr);
    EXPECT_EQ(bare.getChild("bOk"), nullptr);

    LoaderLink::setNamesAccessor(previous);
}

TEST(DialogSprite, HiddenDialogGivesUpItsChildrensPixels)
{
    class CountingSprite : public Sprite {
    public:
        void unloadImage() override { ++unloads; }
        void reloadImage() override { ++reloads; }
        int unloads { 0 };
        int reloads { 0 };
    };
    DialogSprite dialog;
    placeDialog(dialog, { 0, 0, 50, 50 });
    dialog.paintOffscreen = true;
    ObjectRef<CountingSprite> child(new CountingSprite());
    dialog.add(child.get());
    settle(dialog);
    ASSERT_NE(dialog.image, nullptr); // the offscreen image

    struct Step {
        bool visible;
        int unloads;
        int reloads;
        bool loaded;
    } steps[] = {
        { false, 1, 0, false },
        { false, 1, 0, false }, // once only
        { true, 1, 1, true }, // the first frame shown again
        { true, 1, 1, true },
        { false, 2, 1, false },
    };
    for (const Step& s : steps) {
        dialog.setVisible(s.visible);
        flushDirty(dialog);
        EXPECT_EQ(child->unloads, s.unloads);
        EXPECT_EQ(child->reloads, s.reloads);
        EXPECT_EQ(dialog.childImagesLoaded, s.loaded);
        if (!s.visible) {
            EXPECT_EQ(dialog.image, nullptr);
        }
    }
}

namespace {

std::string gifBytes(int width, int height)
{
    fixtures::GifFixture gif;
    gif.screenWidth = gif.width = width;
    gif.screenHeight = gif.height = height;
    gif.globalTable = fixtures::rampTable(4);
    gif.rootSize = 2;
    gif.indices.assign(size_t(width * height), 1);
    fixtures::Bytes bytes = fixtures::encodeGif(gif);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(DialogSprite, ChildrenWhosePicturesHaveNoNameKeepThemAcrossAHide)
{
    // A picture decoded from memory (an image pack's entry) has no name to
    // be read again by: hiding the dialog must not drop its pixels, while a
    // named one is dropped and read back.
    testsupport::TempFolder folder;
    ObjectRef<Image> named(new Image(lang::String(folder.write("named.gif", gifBytes(2, 2)).c_str())));
    ASSERT_TRUE(named->isLoaded());
    ObjectRef<Image> nameless(new Image(2, 2, 1, false));
    nameless->getPixels()[0] = 0xFF123456u;
    ObjectRef<Sprite> fromFile(new Sprite());
    fromFile->setImage(named.get());
    ObjectRef<Sprite> fromPack(new Sprite());
    fromPack->setImage(nameless.get());
    ObjectRef<RotateCardSprite> card(new RotateCardSprite());
    card->setImage(nameless.get());

    DialogSprite dialog;
    placeDialog(dialog, { 0, 0, 50, 50 });
    dialog.add(fromFile.get());
    dialog.add(fromPack.get());
    dialog.add(card.get());
    settle(dialog);
    dialog.setVisible(false);
    flushDirty(dialog);
    EXPECT_FALSE(named->isLoaded());
    EXPECT_TRUE(nameless->isLoaded());
    dialog.setVisible(true);
    flushDirty(dialog);
    EXPECT_TRUE(named->isLoaded());
    ASSERT_TRUE(nameless->isLoaded());
    EXPECT_EQ(nameless->getPixels()[0], 0xFF123456u);
}

TEST(DialogSprite, BaseAnswersAndNames)
{
    DialogSprite dialog;
    auto e = mouseAt(0, 0, lang::Event::KEY_PRESS);
    EXPECT_EQ(dialog.handleCommand(lang::String("anything")), 0);
    EXPECT_EQ(dialog.keyDown(e.get()), 0);
    EXPECT_EQ(dialog.mouseUp(e.get()), 0);
    EXPECT_STREQ(dialog.getClassName(), "DialogSprite");
    for (const char* name : { "DialogSprite", "FancyContainer", "Sprite", "SpriteBase", "Object" })
        EXPECT_TRUE(dialog.instanceOf(name)) << name;
    EXPECT_FALSE(dialog.instanceOf("ButtonSprite"));
    EXPECT_TRUE(dialog.childImagesLoaded);
    EXPECT_FALSE(dialog.modal);
}
