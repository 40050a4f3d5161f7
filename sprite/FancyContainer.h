// A sprite that holds other sprites in its own coordinates: it draws them
// clipped to its rectangle, updates them with itself every frame and carries
// their dirty areas up to the canvas in canvas coordinates. It can also
// compose them through an offscreen image to fade them as one group.
#pragma once

#include "sprite/Sprite.h"
#include "sprite/SpriteOwner.h"

#include <atomic>
#include <cstdint>
#include <vector>

class DataLoader;

namespace lang {
class Vector;
}

class FancyContainer : public Sprite, public SpriteOwner {
public:
    static constexpr int kDefaultFadeStep = 20;
    static constexpr int kInitialChildCapacity = 10;

    // A 1 x 1 container.
    FancyContainer();
    FancyContainer(int width, int height);
    ~FancyContainer() override;

    // x, y, width, height; the images are ignored.
    bool setParams(lang::ImageArray* images, lang::IntArray* numbers) override;
    void paint(lang::Graphics* g) override;
    // The fade step, the container's own dirty rectangle, then every child's,
    // clipped to the container and moved into canvas coordinates.
    bool update(int frame, lang::Rectangle* dirtyOut, lang::Region* dirtyRegion) override;
    // Forwarded to every child; the container's own scales stay.
    void setColorScale(int alpha, int red, int green, int blue) override;
    // No fade running, nothing of its own to report and every child at rest.
    bool isAtRest() override;

    // Called by the data loader once a sub-script's sprites were added.
    virtual void onChildrenLoaded(DataLoader* loader);
    virtual void reloadChildImages();
    virtual void unloadChildImages();
    // setPaused on every animated child.
    virtual void pauseChildren(bool paused);
    // Paints every child whose bounds meet `clip`, back to front; the caller
    // holds the child-list lock.
    virtual void paintChildren(lang::Graphics* g, lang::Region* clip);

    // Appends the child on top (moving it there when it is already a child);
    // false for anything that is not a Sprite.
    bool add(Sprite* child);
    // False for anything that is not a Sprite; true otherwise, also when it
    // was not a child.
    bool remove(Sprite* child);
    // Marks r (container coordinates) for repainting here and on the canvas.
    void invalidateLocal(const lang::Rectangle& r);
    // Marks the whole container for repainting.
    void resetRegion();
    // A child's wakeOwner: its next update is walked to again.
    void wakeMember(Sprite* child) override;
    Sprite* ownerSprite() override { return this; }

    LANG_CLASS(FancyContainer, Sprite)

    // 0xRRGGBB, drawn opaque when fillBackground is set.
    uint32_t backgroundColor { 0 };
    int fadeStep { kDefaultFadeStep };
    bool fillBackground { false };
    // Paint order: index 0 at the back. The Vector's monitor is the
    // child-list lock.
    lang::Vector* children { nullptr };
    bool fadingIn { false };
    bool fadingOut { false };
    // The part of the offscreen image to repaint, in container coordinates.
    lang::Region* dirtyRegion { nullptr };
    bool paintOffscreen { false };

protected:
    void releaseOffscreen();

private:
    // Per child (by index, kept in step with the list by add and remove):
    // 1 when the child was at rest after its last update and has not been
    // changed since, so the walk leaves it out; its update would do
    // nothing. Only a child whose owner is this container can rest here.
    std::vector<uint8_t> m_childAtRest;
    // How many children are not at rest; 0 lets the walk be left out.
    std::atomic<int> m_childrenAwake { 0 };
    // Image::decodeCount when the children were last judged: a child may
    // rest on its picture having no pixels, which a decode elsewhere (of a
    // picture it shares) can change without telling it.
    uint64_t m_decodesSeen { 0 };
    void markAwake(int index);
    void wakeAllChildren();

    static bool isSprite(Sprite* object);
    void stepFade();
    void paintDirect(lang::Graphics* g);
    void paintOffscreenImage(lang::Graphics* g);
};
