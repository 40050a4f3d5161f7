// The main menu: a dialog that hides the web-page button when the settings
// say so and lets the game canvas enable or disable its load-saved-game
// button.
#pragma once

#include "sprite/DialogSprite.h"

class User;

class MainMenuDialog : public DialogSprite {
public:
    MainMenuDialog();
    ~MainMenuDialog() override;

    bool update(int frame, lang::Rectangle* dirtyOut, lang::Region* dirtyRegion) override;
    void onChildrenLoaded(DataLoader* loader) override;
    int mouseDown(lang::Event* e) override;
    bool mouseMove(lang::Event* e) override;

    // Keeps the store (one reference); a SHOWLINK other than 1 disables and
    // hides the child "link".
    void setUser(User* user);
    // "btnloadsavedgame": disabled, or normal unless it is selected.
    void setLoadGameEnabled(bool enabled);

    LANG_CLASS(MainMenuDialog, DialogSprite)

    // One reference.
    User* settings { nullptr };
};
