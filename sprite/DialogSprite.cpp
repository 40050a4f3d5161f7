// DialogSprite: the click and hover walks over buttons and nested dialogs,
// the name table, and giving up the children's pixels while hidden.
#include "sprite/DialogSprite.h"

#include "lang/Hashtable.h"
#include "lang/IntArray.h"
#include "lang/Synchronized.h"
#include "lang/Vector.h"
#include "platform/Event.h"
#include "sprite/ButtonSprite.h"
#include "sprite/LoaderLink.h"

namespace {

// A nested dialog sees the event in its own parent's coordinates: the outer
// dialog's corner is taken off for the call and put back afterwards, also
// when the call throws.
class LocalEvent {
public:
    // The event is changed in place and must not be null; the mouse handlers test it before they
    // build one of these.
    LocalEvent(lang::Event* e, int dx, int dy)
        : m_event(e)
        , m_dx(dx)
        , m_dy(dy)
    {
        m_event->x -= m_dx;
        m_event->y -= m_dy;
    }
    ~LocalEvent()
    {
        m_event->x += m_dx;
        m_event->y += m_dy;
    }

    // A copy would add the corner back a second time when destroyed.
    LocalEvent(const LocalEvent&) = delete;
    LocalEvent& operator=(const LocalEvent&) = delete;

private:
    lang::Event* m_event;
    int m_dx;
    int m_dy;
};

DialogSprite* asVisibleDialog(lang::Object* child)
{
    if (!child->instanceOf("DialogSprite"))
        return nullptr;
    auto* dialog = static_cast<DialogSprite*>(child);
    return dialog->isVisible() ? dialog : nullptr;
}

} // namespace

DialogSprite::DialogSprite()
    : FancyContainer(1, 1)
{
}

DialogSprite::~DialogSprite()
{
    lang::release(namedChildren);
}

bool DialogSprite::setParams(lang::ImageArray* images, lang::IntArray* numbers)
{
    FancyContainer::setParams(images, numbers);
    const int count = numbers ? numbers->length : 0;
    // Five numbers set modal alone, six also the visibility; a shorter list leaves both as they
    // were. Any value other than 1 counts as false.
    if (count > 4)
        modal = numbers->data[4] == 1;
    if (count > 5)
        setVisible(numbers->data[5] == 1);
    return true;
}

void DialogSprite::setNamedChildren(lang::Hashtable* names)
{
    // Taken before the release, so that passing the table already held keeps it alive.
    if (names)
        names->addRef();
    lang::release(namedChildren);
    namedChildren = names;
}

void DialogSprite::onChildrenLoaded(DataLoader* loader)
{
    setNamedChildren(LoaderLink::namesOf(loader));
}

Sprite* DialogSprite::getChild(const lang::String& childName)
{
    if (!namedChildren)
        return nullptr;
    lang::String key(childName);
    lang::Object* found = namedChildren->get(&key);
    return found && found->instanceOf("Sprite") ? static_cast<Sprite*>(found) : nullptr;
}

Sprite* DialogSprite::getChild(const char* childName)
{
    return getChild(lang::String(childName ? childName : ""));
}

bool DialogSprite::acceptsKeys()
{
    return isVisible();
}

int DialogSprite::handleCommand(const lang::String&)
{
    return kNotForThisDialog;
}

int DialogSprite::keyDown(lang::Event*)
{
    return kNotForThisDialog;
}

int DialogSprite::mouseUp(lang::Event*)
{
    return kNotForThisDialog;
}

int DialogSprite::mouseDown(lang::Event* e)
{
    // Cleared before any early return, so a click that hits nothing leaves no name from the
    // previous one.
    clickedName = "";
    if (!e)
        return kNotForThisDialog;
    // The event is in the parent's coordinates and children are placed from this dialog's corner:
    // with the dialog at (100, 50), a click at (130, 70) is (30, 20) to them. The contains test
    // below is about the dialog itself and takes the unshifted point.
    const int localX = e->x - x;
    const int localY = e->y - y;
    if (!isVisible())
        return kNotForThisDialog;
    if (!contains(e->x, e->y))
        return modal ? kSwallowed : kNotForThisDialog;
    if (fadingOut)
        return kSwallowed;

    lang::Synchronized guard(children);
    bool nestedAsked = false;
    // Walked from the end because paintChildren draws from index 0 up, so the child drawn on top
    // is asked first.
    for (int i = children->count - 1; i >= 0; --i) {
        lang::Object* child = children->elementAtUnchecked(i);
        if (!child)
            continue;
        if (child->instanceOf("ButtonSprite")) {
            auto* button = static_cast<ButtonSprite*>(child);
            if (!nestedAsked && button->isHit(localX, localY)) {
                clickedName = button->name;
                return kButtonClicked;
            }
            continue;
        }
        DialogSprite* nested = nestedAsked ? nullptr : asVisibleDialog(child);
        if (!nested || !(nested->contains(localX, localY) || nested->modal))
            continue;
        // One nested dialog at most is asked; the buttons and dialogs beneath it get no chance at
        // the click, even when it answers kNotForThisDialog.
        nestedAsked = true;
        int result = kNotForThisDialog;
        {
            LocalEvent local(e, x, y);
            result = nested->mouseDown(e);
        }
        // Any answer but kNotForThisDialog goes up as kButtonClicked with the nested dialog's
        // name, so a button's name reaches the outermost dialog from any depth.
        if (result != kNotForThisDialog) {
            clickedName = nested->clickedName;
            return kButtonClicked;
        }
        if (nested->modal)
            break;
    }
    return kSwallowed;
}

bool DialogSprite::mouseMove(lang::Event* e)
{
    if (!e)
        return false;
    const int localX = e->x - x;
    const int localY = e->y - y;
    // Where mouseDown gives no button a click (a hidden dialog, a point
    // outside the dialog, a fade-out), no button shows hover either.
    const bool takesClicks = isVisible() && contains(e->x, e->y) && !fadingOut;
    bool overButton = false;
    lang::Synchronized guard(children);
    bool nestedAsked = false;
    // Unlike in mouseDown, the walk goes on after a button is hit, since buttons further down may
    // still have hover to lose.
    for (int i = children->count - 1; i >= 0; --i) {
        lang::Object* child = children->elementAtUnchecked(i);
        if (!child)
            continue;
        if (child->instanceOf("ButtonSprite")) {
            auto* button = static_cast<ButtonSprite*>(child);
            // Every button follows the pointer, so that hover leaves the
            // ones under a nested dialog too.
            if (!takesClicks)
                button->leaveHover();
            else if (button->updateHover(localX, localY) && !nestedAsked)
                overButton = true;
            continue;
        }
        DialogSprite* nested = nestedAsked || !takesClicks ? nullptr : asVisibleDialog(child);
        if (!nested || !(nested->contains(localX, localY) || nested->modal))
            continue;
        nestedAsked = true;
        {
            LocalEvent local(e, x, y);
            if (nested->mouseMove(e))
                overButton = true;
        }
        if (nested->modal)
            break;
    }
    return overButton;
}

void DialogSprite::unloadChildImagesWhileHidden()
{
    if (isVisible() || !childImagesLoaded)
        return;
    unloadChildImages();
    releaseOffscreen();
    childImagesLoaded = false;
}

bool DialogSprite::isAtRest()
{
    // Shown, the work due is reading missing pixels back; hidden, it is dropping loaded ones.
    // update does both, so the dialog must not count as at rest before that, or a container that
    // skips resting children would not call it.
    const bool imagesDue = isVisible() ? drawnVisible && !childImagesLoaded : childImagesLoaded;
    return !imagesDue && FancyContainer::isAtRest();
}

bool DialogSprite::update(int frame, lang::Rectangle* dirtyOut, lang::Region* dirtyRegion)
{
    // A fade-out that ends inside the base update hides the dialog after this test, so its
    // children's pixels go at the next update.
    if (!isVisible() && childImagesLoaded) {
        unloadChildImages();
        releaseOffscreen();
        childImagesLoaded = false;
    }
    bool result = FancyContainer::update(frame, dirtyOut, dirtyRegion);
    // drawnVisible is read after the base update has run, and childImagesLoaded keeps the reload
    // from repeating on every frame.
    if (drawnVisible && !childImagesLoaded) {
        reloadChildImages();
        childImagesLoaded = true;
    }
    return result;
}
