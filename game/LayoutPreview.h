// The island map's miniature of a board layout: the level's background
// picture with every card position at one eighth of the table's size,
// uncovered cards face up with a random face, covered ones showing the card
// back, dimmed when the level is not yet open. It is a button, so a click
// on an open level selects it.
#pragma once

#include "sprite/ButtonSprite.h"

class AnimateSprite;
class LayoutInfo;
class RotateCardSprite;

class LayoutPreview : public ButtonSprite {
public:
    // The miniature is this many times smaller than the table.
    static constexpr int kScaleDivisor = 8;
    // Where the miniature's card centres sit relative to the scaled position.
    static constexpr int kCardOffsetX = 2;
    static constexpr int kCardOffsetY = 6;
    static constexpr int kBackDesigns = 6;
    // -1 as the back design keeps the preview's current one.
    static constexpr int kKeepBackDesign = -1;
    // A locked miniature keeps this percentage of each channel's grey.
    static constexpr int kLockedPercent = 50;

    LayoutPreview();
    ~LayoutPreview() override;

    // x, y, width, height (at least four numbers, else false); a blank
    // transparent image of that size becomes the one frame.
    bool setParams(lang::ImageArray* images, lang::IntArray* numbers) override;
    // Button's copy; the back design is not copied.
    Sprite* clone() override;
    // Keeps the drawn miniature.
    void unloadImage() override;

    // Draws the miniature of `layout` (null: background frame 0 only) with
    // the lent card and background sprites; unlocked sets the button normal,
    // else it is dimmed and disabled.
    void draw(LayoutInfo* layout, RotateCardSprite* card, AnimateSprite* background, bool unlocked,
        int backDesign);

    LANG_CLASS(LayoutPreview, ButtonSprite)

    int backDesign { 0 };

private:
    void drawBackground(lang::Graphics* g, LayoutInfo* layout, AnimateSprite* background);
    void drawCards(lang::Graphics* g, LayoutInfo* layout, RotateCardSprite* card);
};
