// The in-game menu: a strip of buttons that slides out of its menu button
// and back, drawn only inside its clip, with a tick that shows whether the
// sound is muted.
#pragma once

#include "sprite/DialogSprite.h"

class TavriKestruneCanvas;
class User;

class PopUpMenuDialog : public DialogSprite {
public:
    PopUpMenuDialog();
    ~PopUpMenuDialog() override;

    // On "bg" or "bmenu" (the point taken relative to the dialog).
    bool contains(int x, int y) override;
    bool update(int frame, lang::Rectangle* dirtyOut, lang::Region* dirtyRegion) override;
    // Never: it slides toward a target its commands set.
    bool isAtRest() override;
    void onChildrenLoaded(DataLoader* loader) override;
    // While the menu is open or opening.
    bool acceptsKeys() override;
    int mouseDown(lang::Event* e) override;
    // No hover while sliding.
    bool mouseMove(lang::Event* e) override;

    // One reference; the previous store released.
    void setUser(User* user);
    // Shows or hides "muteck".
    void setMuteCheck(bool on);

    LANG_CLASS(PopUpMenuDialog, DialogSprite)

    User* settings { nullptr };
    // Not counted; read for its menuGuard flag.
    TavriKestruneCanvas* canvas { nullptr };
    int slideDistance { 0 };
    int stripHeight { 0 };
    int slideStep { 0 };
    int currentY { 0 };
    int targetY { 0 };
    int homeY { 0 };

private:
    bool onChild(const char* childName, int localX, int localY);
    int backgroundHeight();
};
