// MainMenuDialog: the web-page button by the settings, and the load button
// the canvas turns on and off.
#include "game/MainMenuDialog.h"

#include "engine/User.h"
#include "game/DialogChildren.h"
#include "lang/Synchronized.h"
#include "sprite/ButtonSprite.h"

namespace {

constexpr const char* kShowLinkValue = "SHOWLINK";
constexpr int kShowLinkDefault = 1;

} // namespace

MainMenuDialog::MainMenuDialog() = default;

MainMenuDialog::~MainMenuDialog()
{
    lang::release(settings);
}

bool MainMenuDialog::update(int frame, lang::Rectangle* dirtyOut, lang::Region* dirtyRegion)
{
    // Holds the dialog's own lock for the whole frame step.
    lang::Synchronized guard(this, true);
    return DialogSprite::update(frame, dirtyOut, dirtyRegion);
}

void MainMenuDialog::onChildrenLoaded(DataLoader* loader)
{
    DialogSprite::onChildrenLoaded(loader);
}

int MainMenuDialog::mouseDown(lang::Event* e)
{
    return DialogSprite::mouseDown(e);
}

bool MainMenuDialog::mouseMove(lang::Event* e)
{
    return DialogSprite::mouseMove(e);
}

void MainMenuDialog::setUser(User* user)
{
    // The new store gains its reference before the old one is released, so passing the store
    // already held cannot destroy it in between.
    if (user)
        user->addRef();
    lang::release(settings);
    settings = user;
    // Without a store, or with the value at its default of 1, the link is left just as it is;
    // nothing here shows it again after an earlier call hid it.
    if (!settings || settings->getInt(kShowLinkValue, kShowLinkDefault) == 1)
        return;
    Sprite* link = getChild("link");
    // Disabled first and hidden second, because a button's state change can make it visible again.
    dialogchildren::setButtonState(link, ButtonSprite::kDisabled);
    dialogchildren::show(link, false);
}

void MainMenuDialog::setLoadGameEnabled(bool enabled)
{
    dialogchildren::enableButton(getChild("btnloadsavedgame"), enabled);
}
