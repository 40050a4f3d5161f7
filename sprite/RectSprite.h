// A filled rectangle drawn into an image target: opaque, alpha-blended or as
// a checkerboard stipple of the colour.
#pragma once

#include "sprite/Sprite.h"

#include <cstdint>

class RectSprite : public Sprite {
public:
    RectSprite();
    ~RectSprite() override;

    // x, y, width, height, colour, and when given visibility and stipple;
    // stored without asking for a repaint.
    bool setParams(lang::ImageArray* images, lang::IntArray* numbers) override;
    // Draws only on image targets; no colour or alpha scales apply.
    void paint(lang::Graphics* g) override;

    LANG_CLASS(RectSprite, Sprite)

    // 0xAARRGGBB.
    uint32_t color { 0 };
    bool stipple { false };
};
