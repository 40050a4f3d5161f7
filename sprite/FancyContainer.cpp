// FancyContainer: the child list, the per-frame update that carries the
// children's dirty areas up, and the direct and offscreen paint paths.
#include "sprite/FancyContainer.h"

#include "lang/IntArray.h"
#include "lang/Synchronized.h"
#include "lang/Vector.h"
#include "platform/Color.h"
#include "platform/FancyHelper.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "platform/Region.h"
#include "sprite/AnimateSprite.h"

FancyContainer::FancyContainer()
    : FancyContainer(1, 1)
{
}

FancyContainer::FancyContainer(int containerWidth, int containerHeight)
    : children(new lang::Vector(kInitialChildCapacity))
    , dirtyRegion(new lang::Region())
{
    width = containerWidth;
    height = containerHeight;
    releaseOffscreen();
    resetRegion();
}

FancyContainer::~FancyContainer()
{
    lang::release(dirtyRegion);
    lang::release(children);
}

bool FancyContainer::isSprite(Sprite* object)
{
    return object && object->instanceOf("Sprite");
}

void FancyContainer::releaseOffscreen()
{
    lang::release(image);
    image = nullptr;
}

bool FancyContainer::setParams(lang::ImageArray*, lang::IntArray* numbers)
{
    setLocation(numberAt(numbers, 0), numberAt(numbers, 1));
    width = numberAt(numbers, 2);
    height = numberAt(numbers, 3);
    return true;
}

bool FancyContainer::add(Sprite* child)
{
    if (!isSprite(child))
        return false;
    {
        lang::Synchronized guard(children);
        // Held across the move, so that a child the list alone references
        // survives being taken out and put back on top.
        lang::ObjectRef<Sprite> held = lang::ObjectRef<Sprite>::retain(child);
        for (int i = 0; i < children->count; ++i) {
            if (children->elementAtUnchecked(i) == child) {
                children->removeElementAt(i);
                break;
            }
        }
        children->addElement(child);
    }
    if (child->isVisible())
        invalidateLocal(*child->getBounds());
    return true;
}

bool FancyContainer::remove(Sprite* child)
{
    if (!isSprite(child))
        return false;
    lang::Synchronized guard(children);
    for (int i = 0; i < children->count; ++i) {
        if (children->elementAtUnchecked(i) != child)
            continue;
        if (child->isVisible())
            invalidateLocal(*child->getBounds());
        children->removeElementAt(i);
        break;
    }
    return true;
}

void FancyContainer::invalidateLocal(const lang::Rectangle& r)
{
    dirtyRegion->add(r);
    lang::Rectangle onCanvas(r);
    onCanvas.translate(x, y);
    Sprite::invalidateRect(onCanvas);
}

void FancyContainer::resetRegion()
{
    dirtyRegion->add(0, 0, width, height);
    invalidate();
}

void FancyContainer::setColorScale(int alpha, int red, int green, int blue)
{
    lang::Synchronized guard(children);
    for (int i = 0; i < children->count; ++i) {
        if (auto* child = static_cast<Sprite*>(children->elementAtUnchecked(i)))
            child->setColorScale(alpha, red, green, blue);
    }
}

void FancyContainer::onChildrenLoaded(DataLoader*)
{
}

void FancyContainer::reloadChildImages()
{
    lang::Synchronized guard(children);
    for (int i = 0; i < children->count; ++i) {
        auto* child = static_cast<Sprite*>(children->elementAtUnchecked(i));
        if (isSprite(child))
            child->reloadImage();
    }
}

void FancyContainer::unloadChildImages()
{
    lang::Synchronized guard(children);
    for (int i = 0; i < children->count; ++i) {
        auto* child = static_cast<Sprite*>(children->elementAtUnchecked(i));
        if (isSprite(child))
            child->unloadImage();
    }
}

void FancyContainer::pauseChildren(bool paused)
{
    lang::Synchronized guard(children);
    for (int i = 0; i < children->count; ++i) {
        lang::Object* child = children->elementAtUnchecked(i);
        if (child && child->instanceOf("AnimateSprite"))
            static_cast<AnimateSprite*>(child)->setPaused(paused);
    }
}

void FancyContainer::paintChildren(lang::Graphics* g, lang::Region* clip)
{
    if (!clip)
        return;
    for (int i = 0; i < children->count; ++i) {
        auto* child = static_cast<Sprite*>(children->elementAtUnchecked(i));
        if (child && clip->intersects(*child->getBounds()))
            child->paint(g);
    }
}

void FancyContainer::stepFade()
{
    if (fadingIn) {
        lang::FancyHelper* helper = ensureEffects();
        int alpha = helper->alphaScale + fadeStep;
        if (alpha >= lang::FancyHelper::kUnitScale) {
            alpha = lang::FancyHelper::kUnitScale;
            fadingIn = false;
        }
        helper->alphaScale = alpha;
        invalidate();
    } else if (fadingOut) {
        lang::FancyHelper* helper = ensureEffects();
        int alpha = helper->alphaScale - fadeStep;
        if (alpha > 0) {
            helper->alphaScale = alpha;
            invalidate();
        } else {
            setVisible(false);
            fadingOut = false;
        }
    }
}

bool FancyContainer::update(int frame, lang::Rectangle* dirtyOut, lang::Region* region)
{
    stepFade();
    bool result = Sprite::update(frame, dirtyOut, region);

    const lang::Rectangle area(0, 0, width, height);
    lang::Region childRegion;
    bool childChanged = false;
    {
        // The container holds its child list for its whole life.
        lang::Synchronized guard(children, true);
        const int count = children->count;
        lang::Rectangle scratch;
        // A child's update may take children away; the walk stops at the end
        // of what is left.
        for (int i = 0; i < count && i < children->count; ++i) {
            auto* child = static_cast<Sprite*>(children->elementAtUnchecked(i));
            if (!child)
                continue;
            scratch.x = scratch.y = scratch.width = scratch.height = 0;
            if (!child->update(frame, &scratch, &childRegion))
                continue;
            scratch.intersect(area);
            if (scratch.width <= 0)
                continue;
            childChanged = true;
            if (drawnVisible && dirtyOut) {
                scratch.translate(x, y);
                mergeDirty(*dirtyOut, scratch);
            }
        }
    }
    if (childChanged) {
        childRegion.intersect(0, 0, width, height);
        dirtyRegion->add(childRegion);
        if (drawnVisible) {
            childRegion.translate(x, y);
            if (region)
                region->add(childRegion);
            result = true;
        }
    }
    return result;
}

void FancyContainer::paint(lang::Graphics* g)
{
    if (!g || !drawnVisible)
        return;
    if (fadingIn || fadingOut || paintOffscreen)
        paintOffscreenImage(g);
    else
        paintDirect(g);
}

void FancyContainer::paintDirect(lang::Graphics* g)
{
    lang::ObjectRef<lang::Graphics> copy(g->create());
    copy->clipRect(x, y, width, height);
    copy->translate(x, y);
    if (fillBackground) {
        copy->setColor(lang::Color(backgroundColor));
        copy->fillRect(0, 0, width, height);
    }
    // The clip comes back in device coordinates; the children's bounds are
    // in the container's.
    lang::ObjectRef<lang::Region> clipRegion(copy->getClip());
    int originX = 0;
    int originY = 0;
    copy->getTranslation(&originX, &originY);
    clipRegion->translate(clampToInt(-int64_t { originX }), clampToInt(-int64_t { originY }));
    {
        lang::Synchronized guard(children);
        paintChildren(copy.get(), clipRegion.get());
    }
    copy->dispose();
    dirtyRegion->clear();
}

void FancyContainer::paintOffscreenImage(lang::Graphics* g)
{
    if (!image) {
        auto* offscreen = new lang::Image(width, height, 1, false);
        offscreen->setTransparent(true);
        image = offscreen;
    }
    if (!dirtyRegion->isEmpty() && image->isLoaded()) {
        lang::ObjectRef<lang::Graphics> target(image->getGraphics());
        if (target) {
            if (!fillBackground) {
                // With no opaque background a part cannot be repainted over
                // what was there: the whole image starts again.
                dirtyRegion->add(0, 0, width, height);
                image->clearRect(0, 0, width, height);
            }
            target->setClip(dirtyRegion);
            if (fillBackground) {
                target->setColor(lang::Color(backgroundColor));
                target->fillRect(0, 0, width, height);
            }
            {
                lang::Synchronized guard(children);
                paintChildren(target.get(), dirtyRegion);
            }
            target->dispose();
        }
        dirtyRegion->clear();
    }
    Sprite::paint(g);
}
