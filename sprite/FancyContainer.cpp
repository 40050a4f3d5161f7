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
    // A child that outlives the list must not tell this container anything.
    for (int i = 0; i < children->count; ++i) {
        auto* child = static_cast<Sprite*>(children->elementAtUnchecked(i));
        if (child && child->owner == this)
            child->owner = nullptr;
    }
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
                markAwake(i);
                children->removeElementAt(i);
                m_childAtRest.erase(m_childAtRest.begin() + i);
                m_childrenAwake.fetch_sub(1, std::memory_order_relaxed);
                break;
            }
        }
        children->addElement(child);
        m_childAtRest.push_back(0);
        m_childrenAwake.fetch_add(1, std::memory_order_relaxed);
        // A child that another container holds too keeps that one walking
        // to it, since this one takes its wake-ups from now on.
        if (child->owner != this) {
            child->wakeOwner();
            child->owner = this;
        }
        child->restingInOwner.store(false, std::memory_order_relaxed);
        wakeOwner();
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
        if (child->owner == this) {
            child->owner = nullptr;
            child->restingInOwner.store(false, std::memory_order_relaxed);
        }
        markAwake(i);
        children->removeElementAt(i);
        m_childAtRest.erase(m_childAtRest.begin() + i);
        m_childrenAwake.fetch_sub(1, std::memory_order_relaxed);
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

bool FancyContainer::isAtRest()
{
    return !fadingIn && !fadingOut && m_childrenAwake.load(std::memory_order_relaxed) == 0 && Sprite::isAtRest();
}

void FancyContainer::markAwake(int index)
{
    if (index >= 0 && index < static_cast<int>(m_childAtRest.size()) && m_childAtRest[size_t(index)]) {
        m_childAtRest[size_t(index)] = 0;
        m_childrenAwake.fetch_add(1, std::memory_order_relaxed);
    }
}

void FancyContainer::wakeAllChildren()
{
    for (int i = 0; i < static_cast<int>(m_childAtRest.size()); ++i)
        markAwake(i);
}

void FancyContainer::wakeMember(Sprite* child)
{
    // Under the canvas monitor, as every change of a sprite is; no lock of
    // its own, so that a wake from inside another container's walk (a
    // command an update fires) adds nothing to the lock order.
    for (int i = children->count - 1; i >= 0; --i) {
        if (children->elementAtUnchecked(i) == child) {
            markAwake(i);
            return;
        }
    }
}

bool FancyContainer::update(int frame, lang::Rectangle* dirtyOut, lang::Region* region)
{
    stepFade();
    bool result = Sprite::update(frame, dirtyOut, region);
    if (const uint64_t decodes = lang::Image::decodeCount(); decodes != m_decodesSeen) {
        lang::Synchronized guard(children, true);
        m_decodesSeen = decodes;
        wakeAllChildren();
    }
    // Every child is at rest: the walk, which would touch each of them for
    // an update that does nothing, is left out.
    if (m_childrenAwake.load(std::memory_order_relaxed) == 0)
        return result;

    const lang::Rectangle area(0, 0, width, height);
    lang::Region childRegion;
    bool childChanged = false;
    {
        // The container holds its child list for its whole life.
        lang::Synchronized guard(children, true);
        const int count = children->count;
        if (m_childAtRest.size() != size_t(count)) {
            // The list was changed behind add and remove: every child is
            // walked to until it rests again.
            m_childAtRest.assign(size_t(count), 0);
            m_childrenAwake.store(count, std::memory_order_relaxed);
        }
        lang::Rectangle scratch;
        // A child's update may take children away; the walk stops at the end
        // of what is left. A child at rest is left out; one changed during
        // the walk (by a command an update fires) is awake again by the time
        // the walk reaches it, as a full walk would find it.
        for (int i = 0; i < count && i < children->count; ++i) {
            if (m_childAtRest[size_t(i)])
                continue;
            auto* child = static_cast<Sprite*>(children->elementAtUnchecked(i));
            if (!child) {
                // Nothing to update, ever.
                m_childAtRest[size_t(i)] = 1;
                m_childrenAwake.fetch_sub(1, std::memory_order_relaxed);
                continue;
            }
            scratch.x = scratch.y = scratch.width = scratch.height = 0;
            const bool changed = child->update(frame, &scratch, &childRegion);
            if (const uint64_t decodes = lang::Image::decodeCount(); decodes != m_decodesSeen) {
                // A picture decoded by this update: the children after it
                // see its pixels this frame, as a full walk would.
                m_decodesSeen = decodes;
                wakeAllChildren();
            }
            if (i < children->count && children->elementAtUnchecked(i) == child && child->owner == this
                && child->isAtRest()) {
                child->restingInOwner.store(true, std::memory_order_relaxed);
                m_childAtRest[size_t(i)] = 1;
                m_childrenAwake.fetch_sub(1, std::memory_order_relaxed);
            }
            if (!changed)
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
