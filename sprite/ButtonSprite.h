// A button: an animated sprite with five states (disabled, normal, hover,
// selected, selected with hover), each shown as one cell of its grid or
// hidden. The canvas and the dialogs report its name as a command when it
// is clicked.
#pragma once

#include "sprite/AnimateSprite.h"

class ButtonSprite : public AnimateSprite {
public:
    static constexpr int kDisabled = 0;
    static constexpr int kNormal = 1;
    static constexpr int kHover = 2;
    static constexpr int kSelected = 3;
    static constexpr int kSelectedHover = 4;
    static constexpr int kStateCount = 5;
    // The frame of a state in which the button is hidden.
    static constexpr int kHidden = -1;

    // State 0, hidden until the program (or the script) sets a state.
    ButtonSprite();
    ~ButtonSprite() override;

    // x, y, cols, rows, the hover, normal and disabled frames, and with
    // eight or more numbers the initial state.
    bool setParams(lang::ImageArray* images, lang::IntArray* numbers) override;
    // Hiding a button that is not disabled first disables it.
    void setVisible(bool visible) override;
    Sprite* clone() override;
    // Keeps the pixels; only leaves hover.
    void unloadImage() override;

    // A click on the cell rectangle of a button that is not disabled.
    virtual bool isHit(int x, int y);

    void setState(int state);
    // Enabling leaves a selected button selected.
    void setEnabled(bool enabled);
    void setStateFrames(int hover, int normal, int disabled, int selected, int selectedHover);
    bool isSelected();
    // Hover follows the opaque pixels of the current cell where the button
    // is drawn and takes clicks (its bounds, cut to its clip); true over one.
    bool updateHover(int x, int y);
    // Hover goes (a selected button stays selected).
    void leaveHover();
    void copyTo(ButtonSprite* target);

    LANG_CLASS(ButtonSprite, AnimateSprite)

    // The cell shown in each state, indexed by state; kHidden hides it.
    int stateFrames[kStateCount] { 0, 0, 0, kHidden, kHidden };
    int state { kDisabled };
};
