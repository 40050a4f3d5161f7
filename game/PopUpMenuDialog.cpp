// PopUpMenuDialog: the clip set-up, opening and closing on clicks, the slide
// of its items frame by frame, and the mute tick.
#include "game/PopUpMenuDialog.h"

#include "engine/DataLoader.h"
#include "engine/User.h"
#include "game/TavriKestruneCanvas.h"
#include "lang/Enumeration.h"
#include "lang/Hashtable.h"
#include "lang/Synchronized.h"
#include "platform/Event.h"
#include "platform/Rectangle.h"

#include <algorithm>

namespace {

constexpr const char* kMuteValue = "MUTE";
constexpr int kMuteDefault = 0;
// The clip reaches this far right of "bg", so the items' edges are not cut.
constexpr int kClipExtraWidth = 10;

// Calls `visit` with every named child and its name, in the table's order.
template<typename Visit>
void forEachNamed(lang::Hashtable* names, Visit visit)
{
    if (!names)
        return;
    // Both enumerations walk the entries in the same order, so each key
    // meets its own value.
    lang::ObjectRef<lang::Enumeration> keys(names->keys());
    lang::ObjectRef<lang::Enumeration> values(names->elements());
    while (keys->hasMoreElements() && values->hasMoreElements()) {
        lang::Object* key = keys->nextElement();
        lang::Object* value = values->nextElement();
        if (!key || !key->instanceOf("String"))
            continue;
        if (value && value->instanceOf("Sprite"))
            visit(*static_cast<lang::String*>(key), static_cast<Sprite*>(value));
    }
}

} // namespace

PopUpMenuDialog::PopUpMenuDialog() = default;

PopUpMenuDialog::~PopUpMenuDialog()
{
    lang::release(settings);
}

void PopUpMenuDialog::setUser(User* user)
{
    if (user)
        user->addRef();
    lang::release(settings);
    settings = user;
}

void PopUpMenuDialog::setMuteCheck(bool on)
{
    if (Sprite* check = getChild("muteck"))
        check->setVisible(on);
}

int PopUpMenuDialog::backgroundHeight()
{
    Sprite* bg = getChild("bg");
    return bg ? bg->getHeight() : 0;
}

void PopUpMenuDialog::onChildrenLoaded(DataLoader* loader)
{
    DialogSprite::onChildrenLoaded(loader);
    if (!loader || loader->data.length == 0)
        return;
    setMuteCheck(false);
    slideDistance = numberAt(&loader->data, 0);
    stripHeight = numberAt(&loader->data, 1);
    slideStep = numberAt(&loader->data, 2);
    currentY = targetY = homeY = y;

    Sprite* bg = getChild("bg");
    const int clipHeight = (bg ? bg->getHeight() : 0) - stripHeight;
    const int clipWidth = (bg ? bg->getWidth() : 0) + kClipExtraWidth;
    lang::Rectangle itemClip(0, 0, clipWidth, clipHeight);
    forEachNamed(namedChildren, [&](const lang::String& childName, Sprite* child) {
        if (!childName.equals("bmenu"))
            child->setClip(&itemClip);
    });
    if (Sprite* strip = getChild("bg2")) {
        lang::Rectangle stripClip(0, clipHeight, clipWidth, stripHeight);
        strip->setClip(&stripClip);
        strip->setVisible(false);
    }
}

bool PopUpMenuDialog::onChild(const char* childName, int localX, int localY)
{
    Sprite* child = getChild(childName);
    return child && child->getBounds()->contains(localX, localY);
}

bool PopUpMenuDialog::contains(int px, int py)
{
    const int localX = px - x;
    const int localY = py - y;
    return onChild("bg", localX, localY) || onChild("bmenu", localX, localY);
}

int PopUpMenuDialog::mouseDown(lang::Event* e)
{
    clickedName = "";
    if (!e || (canvas && canvas->menuGuard))
        return kNotForThisDialog;
    if (!contains(e->x, e->y)) {
        // The menu closes and the click goes on to what lies below.
        targetY = homeY;
        return kNotForThisDialog;
    }
    const int result = DialogSprite::mouseDown(e);
    if (result != kButtonClicked || clickedName.isEmpty())
        return kNotForThisDialog;
    if (targetY == homeY) {
        if (Sprite* strip = getChild("bg2"))
            strip->setVisible(true);
        targetY = homeY - slideDistance - backgroundHeight();
    } else {
        targetY = homeY;
    }
    // Every button click both toggles the menu and reports the button.
    return kButtonClicked;
}

bool PopUpMenuDialog::isAtRest()
{
    return false;
}

bool PopUpMenuDialog::update(int frame, lang::Rectangle* dirtyOut, lang::Region* dirtyRegion)
{
    if (currentY != targetY) {
        // A step from the script below 1 would never arrive (or run away).
        const int stepSize = std::max(slideStep, 1);
        const int distance = targetY - currentY;
        const int step = distance > 0 ? std::min(stepSize, distance) : -std::min(stepSize, -distance);
        forEachNamed(namedChildren, [&](const lang::String& childName, Sprite* child) {
            if (childName.equals("bmute"))
                setMuteCheck(settings && settings->getInt(kMuteValue, kMuteDefault) != 0);
            if (!childName.equals("bmenu") && !childName.equals("bg2"))
                child->translate(0, step);
        });
        currentY += step;
        if (currentY == homeY) {
            if (Sprite* strip = getChild("bg2"))
                strip->setVisible(false);
        }
    }
    return DialogSprite::update(frame, dirtyOut, dirtyRegion);
}

bool PopUpMenuDialog::acceptsKeys()
{
    return targetY != homeY;
}

bool PopUpMenuDialog::mouseMove(lang::Event* e)
{
    if (currentY != targetY)
        return false;
    return DialogSprite::mouseMove(e);
}
