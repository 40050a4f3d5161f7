// Sprite: position, visibility, image, clip and effects setters that report
// the area before and after each change, the dirty-rectangle flush the canvas
// calls once a frame, bounds and hit tests, and painting.
#include "sprite/Sprite.h"

#include "lang/ImageArray.h"
#include "lang/IntArray.h"
#include "lang/Synchronized.h"
#include "platform/FancyHelper.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "platform/Region.h"
#include "sprite/SpriteOwner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr int kNoSize = -1;

int alphaOf(uint32_t pixel)
{
    return int(pixel >> 24);
}

} // namespace

Sprite::Sprite() = default;

Sprite::~Sprite()
{
    lang::release(clip);
    lang::release(excludeRect);
    lang::release(image);
    lang::release(effects);
}

int Sprite::numberAt(lang::IntArray* numbers, int index)
{
    if (!numbers || index < 0 || index >= numbers->length)
        return 0;
    return numbers->data[index];
}

int Sprite::clampToInt(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int Sprite::clampToInt(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp<double>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int Sprite::numberCount(lang::IntArray* numbers)
{
    return numbers ? numbers->length : 0;
}

lang::Image* Sprite::imageAt(lang::ImageArray* images, int index)
{
    if (!images)
        return nullptr;
    return dynamic_cast<lang::Image*>(images->get(index));
}

bool Sprite::setParams(lang::ImageArray* images, lang::IntArray* numbers)
{
    lang::Image* colour = imageAt(images, 0);
    lang::Image* mask = imageAt(images, 1);
    if (colour && mask) {
        // The mask goes onto a copy, so the shared first image stays as it
        // is; the copy's name records both, so a reload masks it again.
        lang::ObjectRef<lang::Image> masked(colour->copy());
        masked->setMask(mask);
        setImage(masked.get());
    } else if (colour) {
        setImage(colour);
    }
    // A line with fewer than two numbers places the sprite at 0.
    setLocation(numberAt(numbers, 0), numberAt(numbers, 1));
    return true;
}

void Sprite::mergeDirty(lang::Rectangle& target, const lang::Rectangle& area)
{
    if (target.width == 0) {
        target.setBounds(area);
        return;
    }
    if (area.width <= 0 || area.height <= 0)
        return;
    if (target.height == 0) {
        target.setBounds(area);
        return;
    }
    target.add(area);
}

void Sprite::invalidateRect(const lang::Rectangle& rectangle)
{
    {
        lang::Synchronized guard(&dirtyRect, true);
        mergeDirty(dirtyRect, rectangle);
        dirty = true;
    }
    // After the sprite's own lock: the owner's child list comes first in
    // the lock order.
    wakeOwner();
}

bool Sprite::isAtRest()
{
    return !dirty.load(std::memory_order_relaxed) && drawnVisible == visible;
}

void Sprite::wakeOwner()
{
    // A sprite its owner already walks to has an owner that is not at rest
    // either, so the climb stops at the first one that is awake.
    for (Sprite* sprite = this; sprite && sprite->owner && sprite->restingInOwner.load(std::memory_order_relaxed);) {
        SpriteOwner* holder = sprite->owner;
        sprite->restingInOwner.store(false, std::memory_order_relaxed);
        holder->wakeMember(sprite);
        sprite = holder->ownerSprite();
    }
}

void Sprite::invalidate()
{
    if (!visible)
        return;
    lang::Rectangle* area = getBounds();
    // The height is not tested: an area of height 0 still marks the sprite.
    if (area->width > 0 && int64_t { area->x } + area->width >= 0 && int64_t { area->y } + area->height >= 0)
        invalidateRect(*area);
}

bool Sprite::update(int, lang::Rectangle* dirtyOut, lang::Region* dirtyRegion)
{
    // Written only on a change, so that an idle sprite's memory stays clean.
    if (drawnVisible != visible)
        drawnVisible = visible;
    if (!dirty)
        return false;
    lang::Synchronized guard(&dirtyRect, true);
    dirty = false;
    if (dirtyRegion)
        dirtyRegion->add(dirtyRect);
    if (dirtyOut)
        mergeDirty(*dirtyOut, dirtyRect);
    dirtyRect.setBounds(lang::Rectangle(0, 0, 0, 0));
    return true;
}

lang::Rectangle* Sprite::getBounds()
{
    if (width == kNoSize || height == kNoSize) {
        bounds.setBounds(lang::Rectangle(x, y, 0, 0));
        return &bounds;
    }
    bounds.setBounds(lang::Rectangle(x, y, width, height));
    if (clip)
        bounds.intersect(*clip);
    return &bounds;
}

bool Sprite::contains(int px, int py)
{
    return bounds.contains(px, py);
}

bool Sprite::isVisible()
{
    return visible;
}

void Sprite::setLocation(int newX, int newY)
{
    if (newX == x && newY == y)
        return;
    invalidate();
    x = newX;
    y = newY;
    invalidate();
}

void Sprite::setLocationQuiet(int newX, int newY)
{
    x = newX;
    y = newY;
}

void Sprite::translate(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    invalidate();
    x += dx;
    y += dy;
    invalidate();
}

void Sprite::setVisible(bool value)
{
    if (visible == value)
        return;
    // The first call reports the old area while the sprite is still visible,
    // the second the new one once it has become visible.
    invalidate();
    visible = value;
    invalidate();
    // The drawn visibility follows at the next update even when no area was
    // reported (a sprite with no size or off the canvas).
    wakeOwner();
}

int Sprite::getX()
{
    return x;
}

int Sprite::getY()
{
    return y;
}

int Sprite::getWidth()
{
    return width;
}

int Sprite::getHeight()
{
    return height;
}

void Sprite::setTag(int value)
{
    invalidate();
    tag = value;
    invalidate();
}

Sprite* Sprite::clone()
{
    auto* copy = new Sprite();
    copyTo(copy);
    return copy;
}

namespace {

// Replaces an owned rectangle by a copy of `source` (reusing the object), or
// drops it for null.
void storeRectangle(lang::Rectangle*& field, const lang::Rectangle* source)
{
    if (!source) {
        lang::release(field);
        field = nullptr;
        return;
    }
    if (field)
        field->setBounds(*source);
    else
        field = new lang::Rectangle(*source);
}

} // namespace

void Sprite::copyTo(Sprite* target)
{
    target->drawnVisible = drawnVisible;
    target->visible = visible;
    target->width = width;
    target->height = height;
    if (image)
        image->addRef();
    lang::release(target->image);
    target->image = image;
    target->x = x;
    target->y = y;
    if (clip)
        storeRectangle(target->clip, clip);
    if (excludeRect)
        storeRectangle(target->excludeRect, excludeRect);
    target->wakeOwner();
}

void Sprite::setClip(lang::Rectangle* rectangle)
{
    invalidate();
    storeRectangle(clip, rectangle);
    invalidate();
}

lang::Rectangle* Sprite::getClip()
{
    if (clip)
        clip->addRef();
    return clip;
}

void Sprite::setExcludeRect(lang::Rectangle* rectangle)
{
    storeRectangle(excludeRect, rectangle);
}

void Sprite::setImage(lang::Image* newImage)
{
    invalidate();
    if (newImage) {
        newImage->addRef();
        width = newImage->getWidth();
        height = newImage->getHeight();
    }
    lang::release(image);
    image = newImage;
    invalidate();
    wakeOwner();
}

bool Sprite::findOpaqueEdge(int* px, int* py, char side, int minAlpha)
{
    if (!image || !image->getPixels() || !px || !py)
        return false;
    const uint32_t* pixels = image->getPixels();
    const int imageWidth = image->getWidth();
    const int imageHeight = image->getHeight();
    auto at = [&](int column, int row) { return alphaOf(pixels[size_t(row) * size_t(imageWidth) + size_t(column)]); };

    if (side == 'T' || side == 'B') {
        const int column = *px - getX();
        if (column < 0 || column >= imageWidth)
            return false;
        for (int i = 0; i < imageHeight; ++i) {
            const int row = side == 'T' ? i : imageHeight - 1 - i;
            if (at(column, row) >= minAlpha) {
                *py = getY() + row;
                return true;
            }
        }
        return false;
    }
    if (side == 'L' || side == 'R') {
        const int row = *py - getY();
        if (row < 0 || row >= imageHeight)
            return false;
        for (int i = 0; i < imageWidth; ++i) {
            const int column = side == 'L' ? i : imageWidth - 1 - i;
            if (at(column, row) >= minAlpha) {
                *px = getX() + column;
                return true;
            }
        }
    }
    return false;
}

bool Sprite::isOpaqueAt(int px, int py)
{
    // An image whose pixels were dropped keeps its size: nothing is there.
    if (!image || !image->getPixels())
        return false;
    const int64_t u = int64_t { px } - getX();
    const int64_t v = int64_t { py } - getY();
    if (u < 0 || v < 0 || u >= image->getWidth() || v >= image->getHeight())
        return false;
    return alphaOf(image->getPixels()[v * image->getWidth() + u]) != 0;
}

lang::FancyHelper* Sprite::ensureEffects()
{
    if (!effects) {
        effects = new lang::FancyHelper();
        // A sprite that fades toward a target alpha sees the new scale.
        wakeOwner();
    }
    return effects;
}

void Sprite::setColorScale(int alpha, int red, int green, int blue)
{
    ensureEffects()->setColorScale(alpha, red, green, blue);
    invalidate();
}

bool Sprite::setShadow(int dx, int dy, bool on)
{
    lang::FancyHelper* helper = ensureEffects();
    helper->shadowDx = dx;
    helper->shadowDy = dy;
    helper->shadow = on;
    return true;
}

int Sprite::getAlphaScale()
{
    return ensureEffects()->alphaScale;
}

void Sprite::unloadImage()
{
    if (canRebuild(image))
        image->flush();
}

bool Sprite::canRebuild(lang::Image* picture)
{
    // A picture decoded from memory (an image pack's entry, a padded or
    // composed copy) has no name to be read again by: its pixels stay.
    return picture && !picture->getName().isEmpty();
}

void Sprite::reloadImage()
{
    if (image)
        image->load();
    wakeOwner();
}

void Sprite::drawWithEffects(lang::Graphics* g, lang::Image* picture, int left, int top)
{
    lang::FancyHelper* helper = effects ? g->getFancyHelper() : nullptr;
    if (!helper) {
        g->drawImage(picture, left, top);
        return;
    }
    // Transparent, so that the picture is blended with the scales rather
    // than copied.
    picture->setTransparent(true);
    helper->copyFrom(*effects);
    g->drawImage(picture, left, top);
    helper->reset();
}

void Sprite::paint(lang::Graphics* g)
{
    if (!image || !drawnVisible || !g)
        return;
    if (!clip && !excludeRect) {
        drawWithEffects(g, image, x, y);
        return;
    }
    lang::ObjectRef<lang::Graphics> narrowed(createClipped(g));
    drawWithEffects(narrowed.get(), image, x, y);
    narrowed->dispose();
}

int Sprite::alignedLeft(int x, int textWidth, int alignment)
{
    switch (alignment) {
    case kAlignCenter:
        return clampToInt(int64_t { x } - textWidth / 2);
    case kAlignRight:
        return clampToInt(int64_t { x } - textWidth);
    default:
        return x;
    }
}

lang::Graphics* Sprite::createClipped(lang::Graphics* g)
{
    lang::Graphics* narrowed = g->create();
    if (clip)
        narrowed->clipRect(clip->x, clip->y, clip->width, clip->height);
    if (excludeRect)
        narrowed->excludeClipRect(excludeRect->x, excludeRect->y, excludeRect->width, excludeRect->height);
    return narrowed;
}
