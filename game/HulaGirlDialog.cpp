// HulaGirlDialog: the fire paths from the data numbers, the trail clones made
// at load, lighting them frame by frame, and the left dancer's mirrored sheet.
#include "game/HulaGirlDialog.h"

#include "engine/DataLoader.h"
#include "lang/Hashtable.h"
#include "lang/Synchronized.h"
#include "platform/Image.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ImageFilters.h"

namespace {

constexpr int kOpaque = 128;
// The left dancer's fire is anchored this far left of its card.
constexpr int kCard1Shift = 10;

// The names of each trail's template and glow, indexed by trail.
constexpr const char* kTrailNames[HulaGirlDialog::kTrailCount] = {
    "rightleftfiretrail", "rightrightfiretrail", "leftleftfiretrail", "leftrightfiretrail"
};
constexpr const char* kGlowNames[HulaGirlDialog::kTrailCount] = {
    "rightleftglow", "rightrightglow", "leftleftglow", "leftrightglow"
};
// The order in which the trails are set up.
constexpr int kSetUpOrder[HulaGirlDialog::kTrailCount] = {
    HulaGirlDialog::kRightRight, HulaGirlDialog::kRightLeft, HulaGirlDialog::kLeftRight, HulaGirlDialog::kLeftLeft
};

Sprite* lookUp(lang::Hashtable* names, const char* name)
{
    if (!names)
        return nullptr;
    lang::String key(name);
    lang::Object* found = names->get(&key);
    return found && found->instanceOf("Sprite") ? static_cast<Sprite*>(found) : nullptr;
}

AnimateSprite* asAnimated(Sprite* sprite)
{
    return sprite && sprite->instanceOf("AnimateSprite") ? static_cast<AnimateSprite*>(sprite) : nullptr;
}

} // namespace

HulaGirlDialog::HulaGirlDialog() = default;

HulaGirlDialog::~HulaGirlDialog()
{
    for (auto& table : clones) {
        for (Sprite*& clone : table)
            lang::release(clone);
    }
}

void HulaGirlDialog::trailPoint(int trail, int f, int* px, int* py) const
{
    const bool pathA = trail == kRightLeft || trail == kLeftLeft;
    const int pathX = pathA ? pathAX[f] : pathBX[f];
    const int pathY = pathA ? pathAY[f] : pathBY[f];
    if (trail == kRightLeft || trail == kRightRight) {
        *px = card2X + pathX;
        *py = card2Y + pathY;
    } else {
        // The left dancer is the right one mirrored, so its paths are too.
        *px = card1X + leftWidth - pathX;
        *py = card1Y + pathY;
    }
}

void HulaGirlDialog::onChildrenLoaded(DataLoader* loader)
{
    if (!loader || loader->data.length == 0)
        return;
    for (int i = 0; i < kPathPoints; ++i) {
        pathAX[i] = numberAt(&loader->data, 2 * i);
        pathAY[i] = numberAt(&loader->data, 2 * i + 1);
        pathBX[i] = numberAt(&loader->data, 2 * kPathPoints + 2 * i);
        pathBY[i] = numberAt(&loader->data, 2 * kPathPoints + 2 * i + 1);
    }
    DialogSprite::onChildrenLoaded(loader);
    lang::Hashtable* names = loader->names;

    leftDancer = asAnimated(lookUp(names, "firedancer_left"));
    rightDancer = asAnimated(lookUp(names, "firedancer_right"));
    if (leftDancer && rightDancer && rightDancer->image) {
        lang::ObjectRef<lang::Image> sheet(rightDancer->image->copy());
        leftDancer->setFrameGrid(sheet.get(), leftDancer->cols, leftDancer->rows);
    }

    if (Sprite* card2 = lookUp(names, "FireDancerCard2")) {
        card2X = card2->getX();
        card2Y = card2->getY();
    }
    if (Sprite* card1 = lookUp(names, "FireDancerCard1")) {
        card1X = card1->getX() - kCard1Shift;
        card1Y = card1->getY();
    }
    leftWidth = leftDancer ? leftDancer->getWidth() : 0;

    for (int trail : kSetUpOrder) {
        Sprite* prototype = lookUp(names, kTrailNames[trail]);
        trailTemplates[trail] = prototype;
        glows[trail] = lookUp(names, kGlowNames[trail]);
        if (!prototype)
            continue;
        prototype->setColorScale(kOpaque, kOpaque, kOpaque, kOpaque);
        prototype->setVisible(false);
        for (int f = 0; f < kPathPoints; ++f) {
            lang::release(clones[trail][f]);
            Sprite* clone = prototype->clone();
            int px = 0;
            int py = 0;
            trailPoint(trail, f, &px, &py);
            clone->setLocation(px, py);
            clones[trail][f] = clone;
        }
    }
    childImagesLoaded = true;
}

void HulaGirlDialog::lightTrail(int trail, int f)
{
    int px = 0;
    int py = 0;
    trailPoint(trail, f, &px, &py);
    if (glows[trail])
        glows[trail]->setLocation(px - kGlowOffset, py - kGlowOffset);
    Sprite* clone = clones[trail][f];
    if (!clone)
        return;
    clone->setColorScale(kOpaque, kOpaque, kOpaque, kOpaque);
    if (AnimateSprite* fading = asAnimated(clone))
        fading->fadeTo(0, kTrailFadeFrames);
    add(clone);
    clone->setVisible(true);
}

bool HulaGirlDialog::isAtRest()
{
    return !isVisible() && DialogSprite::isAtRest();
}

bool HulaGirlDialog::update(int frame, lang::Rectangle* dirtyOut, lang::Region* dirtyRegion)
{
    lang::Synchronized guard(this, true);
    AnimateSprite* const both[2] = { rightDancer, leftDancer };
    if (!isVisible()) {
        // Nobody sees the dancers: they rest out of the walk and take up
        // their dance where it would be when the sign shows again.
        for (AnimateSprite* dancer : both) {
            if (dancer)
                dancer->holdCycle();
        }
    } else {
        // Before their frames light the trails.
        for (AnimateSprite* dancer : both) {
            if (dancer)
                dancer->releaseCycle(frame);
        }
        struct Dancer {
            AnimateSprite* sprite;
            int trails[2];
        };
        const Dancer dancers[2] = {
            { rightDancer, { kRightLeft, kRightRight } },
            { leftDancer, { kLeftLeft, kLeftRight } },
        };
        for (const Dancer& dancer : dancers) {
            if (!dancer.sprite)
                continue;
            // A sheet with more cells than path points lights nothing past them.
            const int f = dancer.sprite->getFrame();
            if (f < 0 || f >= kPathPoints)
                continue;
            for (int trail : dancer.trails)
                lightTrail(trail, f);
        }
    }
    return DialogSprite::update(frame, dirtyOut, dirtyRegion);
}

void HulaGirlDialog::reloadChildImages()
{
    DialogSprite::reloadChildImages();
    if (leftDancer && leftDancer->image)
        mirrorImage(leftDancer->image, nullptr);
}
