// A container that takes part in input: it hit-tests its buttons and nested
// dialogs, remembers the name of the clicked button, may capture all pointer
// input while visible (modal), finds its children by name, and gives up its
// children's image pixels while it is hidden. Every game dialog derives from it.
#pragma once

#include "lang/String.h"
#include "sprite/FancyContainer.h"

namespace lang {
class Event;
class Hashtable;
}

class DialogSprite : public FancyContainer {
public:
    // What mouseDown answers, as the canvas reads it.
    static constexpr int kNotForThisDialog = 0;
    static constexpr int kButtonClicked = 1;
    static constexpr int kClosed = 2;
    static constexpr int kSwallowed = 3;

    DialogSprite();
    ~DialogSprite() override;

    // The container's four numbers, then modal (p[4] == 1) and visible
    // (p[5] == 1) when given.
    bool setParams(lang::ImageArray* images, lang::IntArray* numbers) override;
    // Unloads the children's images while hidden and reloads them on the
    // first frame shown again.
    bool update(int frame, lang::Rectangle* dirtyOut, lang::Region* dirtyRegion) override;
    // While hidden: the children's images give up their pixels now, as the
    // next frame would (those that can be read again by name); the data
    // loader calls it once a dialog's children are in.
    void unloadChildImagesWhileHidden();
    // Also no children's pictures waiting to be dropped or read back.
    bool isAtRest() override;
    // Keeps the loader's name table (one reference) for getChild.
    void onChildrenLoaded(DataLoader* loader) override;

    virtual bool acceptsKeys();
    // 0: not handled.
    virtual int handleCommand(const lang::String& command);
    virtual int keyDown(lang::Event* e);
    // One of the results above; clickedName holds the clicked button's name.
    virtual int mouseDown(lang::Event* e);
    virtual int mouseUp(lang::Event* e);
    // Moves hover on the buttons; true when the pointer is over one. Where
    // mouseDown would give no button the click, every button leaves hover.
    virtual bool mouseMove(lang::Event* e);

    // The child registered under exactly that name, borrowed; null when
    // there is no such name or no name table.
    Sprite* getChild(const char* name);
    Sprite* getChild(const lang::String& name);
    // Takes a reference to `names` (null drops the table).
    void setNamedChildren(lang::Hashtable* names);

    LANG_CLASS(DialogSprite, FancyContainer)

    // Emptied at the start of every mouseDown.
    lang::String clickedName;
    // Name to child, shared with the loader that filled it; one reference.
    lang::Hashtable* namedChildren { nullptr };
    bool childImagesLoaded { true };
    bool modal { false };
};
