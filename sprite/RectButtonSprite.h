// An invisible rectangular button: a hot area that reports clicks and hover
// like a ButtonSprite but draws nothing and never asks for a repaint.
#pragma once

#include "platform/Rectangle.h"
#include "sprite/ButtonSprite.h"

class RectButtonSprite : public ButtonSprite {
public:
    RectButtonSprite();
    ~RectButtonSprite() override;

    // The hot area x, y, width, height, and when given the initial state;
    // false (nothing set) with fewer than four numbers.
    bool setParams(lang::ImageArray* images, lang::IntArray* numbers) override;
    void paint(lang::Graphics* g) override;
    // Moves the hot area's corner with the sprite.
    void setLocation(int x, int y) override;
    bool contains(int x, int y) override;
    lang::Rectangle* getBounds() override;
    int getWidth() override;
    int getHeight() override;
    bool isOpaqueAt(int x, int y) override;
    void invalidateRect(const lang::Rectangle& rectangle) override;

    virtual void setSize(int width, int height);

    LANG_CLASS(RectButtonSprite, ButtonSprite)

    // Canvas coordinates.
    lang::Rectangle area;
};
