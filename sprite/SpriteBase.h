// The root of everything a canvas holds, draws, moves and sends timer
// commands to: a name for the canvas's name table and the operations the
// canvas calls on every member of its display list.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"

namespace lang {
class Graphics;
class ImageArray;
class IntArray;
class Rectangle;
class Region;
}

class SpriteBase : public lang::Object {
public:
    SpriteBase() = default;
    ~SpriteBase() override = default;

    SpriteBase(const SpriteBase&) = delete;
    SpriteBase& operator=(const SpriteBase&) = delete;

    // The data-script line's images and numbers, right after construction.
    virtual bool setParams(lang::ImageArray* images, lang::IntArray* numbers) = 0;
    virtual void paint(lang::Graphics* g) = 0;
    // A named timer whose target is a sprite calls this instead of the
    // canvas's command handler.
    virtual void onTimedEvent(lang::Object* arg, const lang::String& command);
    // Once a frame: moves the sprite's dirty area into dirtyOut and
    // dirtyRegion; true when there was one.
    virtual bool update(int frame, lang::Rectangle* dirtyOut, lang::Region* dirtyRegion);
    virtual void setLocation(int x, int y) = 0;
    // Moves without reporting any area to repaint.
    virtual void setLocationQuiet(int x, int y) = 0;
    virtual void translate(int dx, int dy) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool contains(int x, int y) = 0;
    // Borrowed: the caller neither keeps nor releases it.
    virtual lang::Rectangle* getBounds() = 0;
    virtual bool isVisible() = 0;

    LANG_CLASS(SpriteBase, lang::Object)

    // Set by the data loader from the script line.
    lang::String name;
};
