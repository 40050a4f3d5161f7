// The win sign: two fire dancers whose torches leave fading trails of fire
// along the dancers' animation. The left dancer is the right one mirrored.
#pragma once

#include "sprite/DialogSprite.h"

class AnimateSprite;

class HulaGirlDialog : public DialogSprite {
public:
    // One point of each fire path per dancer animation frame.
    static constexpr int kPathPoints = 28;
    // Two paths of 28 (x, y) pairs.
    static constexpr int kDataNumbers = 4 * kPathPoints;
    // The trails, in the order of the clone tables.
    static constexpr int kRightLeft = 0;
    static constexpr int kRightRight = 1;
    static constexpr int kLeftLeft = 2;
    static constexpr int kLeftRight = 3;
    static constexpr int kTrailCount = 4;
    // A glow sits this far left of and above its trail's point.
    static constexpr int kGlowOffset = 10;
    // Frames a lit trail clone takes to fade out.
    static constexpr int kTrailFadeFrames = 9;

    HulaGirlDialog();
    ~HulaGirlDialog() override;

    bool update(int frame, lang::Rectangle* dirtyOut, lang::Region* dirtyRegion) override;
    // Only while hidden: a shown sign lights its trails.
    bool isAtRest() override;
    void onChildrenLoaded(DataLoader* loader) override;
    // The base's, then the left dancer's sheet mirrored again.
    void reloadChildImages() override;

    // Where trail `trail` lights at dancer frame f (dialog coordinates).
    void trailPoint(int trail, int f, int* px, int* py) const;

    LANG_CLASS(HulaGirlDialog, DialogSprite)

    // Borrowed children.
    AnimateSprite* leftDancer { nullptr };
    AnimateSprite* rightDancer { nullptr };
    int pathAX[kPathPoints] {};
    int pathAY[kPathPoints] {};
    int pathBX[kPathPoints] {};
    int pathBY[kPathPoints] {};
    // Borrowed, indexed by trail.
    Sprite* trailTemplates[kTrailCount] {};
    Sprite* glows[kTrailCount] {};
    // One reference each.
    Sprite* clones[kTrailCount][kPathPoints] {};
    int card2X { 0 };
    int card2Y { 0 };
    int card1X { 0 };
    int card1Y { 0 };
    int leftWidth { 0 };

private:
    void lightTrail(int trail, int f);
};
