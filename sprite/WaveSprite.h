// A picture whose pixel columns are shifted up and down by a travelling sine
// wave. The sprite's image is a padded copy of the picture, with transparent
// columns left and right and `amplitude` transparent rows above and below,
// so that no picture pixel is lost by a shift and each undo is exact.
#pragma once

#include "lang/String.h"
#include "sprite/Sprite.h"

class WaveSprite : public Sprite {
public:
    static constexpr int kMargin = 10;
    // Degrees the wave moves on per step.
    static constexpr int kPhaseStep = 10;

    WaveSprite();
    ~WaveSprite() override;

    // One image; x, y of the unpadded picture, amplitude (half the picture's
    // height when not given) and frames between wave steps (1).
    bool setParams(lang::ImageArray* images, lang::IntArray* numbers) override;
    bool update(int frame, lang::Rectangle* dirtyOut, lang::Region* dirtyRegion) override;
    // Only while hidden or without pixels: a shown wave moves.
    bool isAtRest() override;
    // Places the unpadded picture at (x, y).
    void setLocation(int x, int y) override;
    int getX() override;
    int getY() override;
    // Loads the picture again by name, pads it anew and restarts the wave.
    void unloadImage() override;
    void reloadImage() override;

    // A new transparent image of the source grown by the given borders,
    // with the source copied to (left, top).
    static lang::Image* padImage(lang::Image* source, int left, int top, int right, int bottom);
    // Shifts each pixel column of img by sin(d) x amp, where the column's
    // angle d in degrees is (phase x 10 + column x step) / 10 mod 360;
    // pixels shifted in are transparent.
    static void applyWave(lang::Image* img, int amp, int step, int phase);

    LANG_CLASS(WaveSprite, Sprite)

    // The name of the unpadded picture.
    lang::String sourceName;
    int margin { kMargin };
    int amplitude { 0 };
    // Degrees; 0 while no wave is applied.
    int phase { 0 };
    // Frames between wave steps.
    int interval { 1 };

private:
    // Pads `source` and makes the copy the image; the wave starts afresh.
    void takePicture(lang::Image* source);
};
