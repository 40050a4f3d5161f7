// A drawn sprite: an image at a position, with an optional clip and an
// optional rectangle left out, colour/alpha scales and a shadow, two-stage
// visibility, hit tests, and the dirty rectangle that tells the canvas what
// to repaint. Every other sprite class derives from it.
#pragma once

#include "platform/Rectangle.h"
#include "sprite/SpriteBase.h"

#include <atomic>
#include <cstdint>

class SpriteOwner;

namespace lang {
class FancyHelper;
class Image;
}

class Sprite : public SpriteBase {
public:
    // The alignment codes of the text sprites' script lines.
    static constexpr int kAlignLeft = 0;
    static constexpr int kAlignCenter = 1;
    static constexpr int kAlignRight = 2;

    Sprite();
    ~Sprite() override;

    // Up to two images (the second masks a copy of the first) and x, y.
    bool setParams(lang::ImageArray* images, lang::IntArray* numbers) override;
    void paint(lang::Graphics* g) override;
    // Copies `visible` into `drawnVisible`, then flushes the dirty rectangle.
    bool update(int frame, lang::Rectangle* dirtyOut, lang::Region* dirtyRegion) override;
    void setLocation(int x, int y) override;
    void setLocationQuiet(int x, int y) override;
    void translate(int dx, int dy) override;
    void setVisible(bool visible) override;
    // Against the bounds as the last getBounds left them.
    bool contains(int x, int y) override;
    lang::Rectangle* getBounds() override;
    bool isVisible() override;

    virtual int getX();
    virtual int getY();
    virtual int getWidth();
    virtual int getHeight();
    virtual void setTag(int tag);
    // A new sprite (one reference for the caller) sharing the image.
    virtual Sprite* clone();
    // Null drops the clip; otherwise the rectangle is copied.
    virtual void setClip(lang::Rectangle* rectangle);
    // The clip with a new reference for the caller, or null.
    virtual lang::Rectangle* getClip();
    virtual void setExcludeRect(lang::Rectangle* rectangle);
    virtual void setImage(lang::Image* image);
    // Scans one line of the image from side 'T', 'B', 'L' or 'R' for the
    // first pixel with alpha >= minAlpha; writes its canvas coordinate.
    virtual bool findOpaqueEdge(int* x, int* y, char side, int minAlpha);
    virtual bool isOpaqueAt(int x, int y);
    // 128 is 1.0 for each factor.
    virtual void setColorScale(int alpha, int red, int green, int blue);
    virtual bool setShadow(int dx, int dy, bool on);
    virtual int getAlphaScale();
    // Drops and rebuilds the image's pixels; the name stays.
    virtual void unloadImage();
    virtual void reloadImage();
    virtual void invalidateRect(const lang::Rectangle& rectangle);
    // Reports the current bounds of a visible sprite as dirty.
    virtual void invalidate();

    // True when the next update has nothing to do (no area to report, the
    // drawn visibility in step, nothing of its own to advance) until the
    // sprite is changed. A container whose children are all at rest leaves
    // out its walk over them until one of them is changed again, so a class
    // whose update does work of its own answers false while it has any, and
    // whatever starts that work calls wakeOwner.
    virtual bool isAtRest();
    // Tells the containers above this sprite that it has work for its next
    // update, so that they walk their children again.
    void wakeOwner();

    // The copying step of clone, reusable by subclasses.
    void copyTo(Sprite* target);

    // The item of a data-script line, or 0 / null when the line has fewer.
    static int numberAt(lang::IntArray* numbers, int index);
    // How many numbers the line has (0 for null).
    static int numberCount(lang::IntArray* numbers);
    static lang::Image* imageAt(lang::ImageArray* images, int index);
    // Whether the picture's pixels can be dropped and read back by its name.
    static bool canRebuild(lang::Image* picture);
    // Coordinates and counts worked out from script numbers are computed
    // wider and held inside the int range here (NaN gives 0).
    static int clampToInt(int64_t value);
    static int clampToInt(double value);
    // The dirty-rectangle merge: an empty target (width 0) becomes `area`;
    // an empty `area` is ignored; a target of height 0 is replaced.
    static void mergeDirty(lang::Rectangle& target, const lang::Rectangle& area);

    LANG_CLASS(Sprite, SpriteBase)

    // Counted reference.
    lang::Image* image { nullptr };
    // Owned; canvas coordinates.
    lang::Rectangle* clip { nullptr };
    lang::Rectangle* excludeRect { nullptr };
    int x { 0 };
    int y { 0 };
    // A free integer; nothing reads it.
    int tag { 0 };
    // -1 in either means the sprite has no size.
    int width { 0 };
    int height { 0 };
    // What getBounds last computed.
    lang::Rectangle bounds;
    // Owned; made on first use.
    lang::FancyHelper* effects { nullptr };
    // The visibility as of the last update; paint draws only when it is true.
    bool drawnVisible { true };
    bool visible { true };
    // Read without the lock before the flush takes it, so it is atomic.
    std::atomic<bool> dirty { false };
    // The area to repaint since the last update, under its own monitor.
    lang::Rectangle dirtyRect;
    // The container (or canvas) whose list holds this sprite, told by
    // wakeOwner; not counted (the owner clears it when it lets the sprite
    // go).
    SpriteOwner* owner { nullptr };
    // The owner leaves this sprite out of its walk until wakeOwner.
    std::atomic<bool> restingInOwner { false };

protected:
    lang::FancyHelper* ensureEffects();
    // Draws `picture` at (left, top) on g: blended through g's FancyHelper
    // with the sprite's effects when both exist, plainly otherwise.
    void drawWithEffects(lang::Graphics* g, lang::Image* picture, int left, int top);
    // A new drawing surface on g (one reference for the caller) limited to
    // the sprite's clip, with its excluded rectangle cut out.
    lang::Graphics* createClipped(lang::Graphics* g);
    // The left edge of a text `textWidth` wide placed at x by an alignment
    // code; an unknown code aligns left.
    static int alignedLeft(int x, int textWidth, int alignment);
};
