// RotateCardSprite: the cached rendering at an angle, the flip squeeze, the
// fly-away, and the centred bounds and pixel hit test.
#include "sprite/RotateCardSprite.h"

#include "lang/IntArray.h"
#include "lang/Math.h"
#include "lang/Synchronized.h"
#include "platform/BitmapScaler.h"
#include "platform/FancyHelper.h"
#include "platform/Graphics.h"
#include "platform/Image.h"

#include <cmath>
#include <cstdint>

namespace {

// Draws a card from a cached picture that is rendered flat, turned to its angle and centred on (x,
// y). Setters that change the look clear cacheValid and wake the owner; the next update outside a
// flight renders again, and paint draws the cache. Flips and flights bypass the cache: update
// advances flipStep, and each paint renders, squeezes and turns a fresh picture. The renderLock
// covers prerender and the pixel test in contains.
constexpr double kPi = 3.14159265358979323846;
// The horizontal squeeze of flip steps 1 to 7.
constexpr float kFlipSqueeze[7] = { 0.7f, 0.5f, 0.1f, 0.3f, 0.5f, 0.7f, 0.9f };
// Scales tick times wobbleFrequency to radians: a frequency of 12 gives 0.12 a frame, so one
// wobble takes about 52 frames.
constexpr double kWobbleTimeScale = 0.01;
constexpr int kOpaqueAlphaScale = 128;
constexpr int64_t kDegreesPerTurn = 360;

bool isQuarterTurn(int degrees)
{
    switch (degrees) {
    case 90:
    case 180:
    case 270:
    case -90:
    case -180:
    case -270:
        return true;
    default:
        return false;
    }
}

} // namespace

lang::Object RotateCardSprite::renderLock;

// With random() between 0 and 1, a flight advances 14 to 22 pixels a frame and wobbles with an
// amplitude of 5 to 10.
RotateCardSprite::RotateCardSprite()
    : flyDx(14 + 8 * lang::Math::random())
    , wobbleAmplitude(5 * (lang::Math::random() + 1))
    , wobbleFrequency(5 * lang::Math::random() + 12)
    , wobblePhase(lang::Math::random() * kPi)
{
}

RotateCardSprite::~RotateCardSprite()
{
    lang::release(cache);
}

bool RotateCardSprite::setParams(lang::ImageArray* images, lang::IntArray* numbers)
{
    if (lang::Image* sheet = imageAt(images, 0))
        setImage(sheet);
    if (lang::Image* strip = imageAt(images, 1))
        setBackStrip(strip, false);
    // Unlike the sheet and strip above, the face and sash are passed on even when null.
    setFaceImage(imageAt(images, 2));
    setSashImage(imageAt(images, 3));
    setLocation(numberAt(numbers, 0), numberAt(numbers, 1));
    const int count = numbers ? numbers->length : 0;
    if (count > 2)
        setAngle(numberAt(numbers, 2));
    // The low byte alone decides: 1 sets the flag, 256 clears it.
    if (count > 3)
        tagFlag = (numberAt(numbers, 3) & 0xFF) != 0;
    return true;
}

// The old cache stays and is still painted until update renders the new angle.
void RotateCardSprite::setAngle(int degrees)
{
    if (degrees == angle)
        return;
    angle = degrees;
    cacheValid = false;
    wakeOwner();
}

void RotateCardSprite::setCard(int newRow, int newColumn)
{
    // Column 0 is the back, so it leaves the remembered face alone for a later flip to show. This
    // comes before the early return, so the face is recorded even if the card is unchanged.
    if (newColumn != 0) {
        faceRow = newRow;
        faceColumn = newColumn;
    }
    if (newRow == row && newColumn == column)
        return;
    CardSprite::setCard(newRow, newColumn);
    cacheValid = false;
    wakeOwner();
}

void RotateCardSprite::setHighlighted(bool value)
{
    // Switching on a card that is already highlighted still goes through while sheetLight is null.
    if (value == highlighted && (!value || sheetLight))
        return;
    CardSprite::setHighlighted(value);
    cacheValid = false;
    wakeOwner();
}

void RotateCardSprite::setShadowGeometry(int dx, int dy, int clipTop, int clipBottom)
{
    if (dx == shadowDx && dy == shadowDy && clipTop == shadowClipTop && clipBottom == shadowClipBottom)
        return;
    CardSprite::setShadowGeometry(dx, dy, clipTop, clipBottom);
    cacheValid = false;
    wakeOwner();
}

void RotateCardSprite::setColorScale(int newAlpha, int, int, int)
{
    // Alpha is applied when the cache is painted, not when it is rendered, so cacheValid can stay
    // as it is.
    alpha = newAlpha;
    invalidate();
    wakeOwner();
}

void RotateCardSprite::unloadImage()
{
    if (canRebuild(image))
        image->flush();
    // Together with imageLoaded being false, this holds back update's rendering until reloadImage,
    // after which the next update of a visible card rebuilds the cache.
    cacheValid = false;
    lang::release(cache);
    cache = nullptr;
    imageLoaded = false;
}

void RotateCardSprite::reloadImage()
{
    if (image)
        image->load();
    imageLoaded = true;
    wakeOwner();
}

void RotateCardSprite::startFlyAway()
{
    // A flight is also a flip: with both flags set, update keeps cycling the flip steps until the
    // card passes the right margin.
    tick = 0;
    flipStep = 1;
    flipping = true;
    flying = true;
    wakeOwner();
}

lang::Rectangle* RotateCardSprite::getBounds()
{
    // A size of -1 means nothing has been rendered yet, so the bounds are an empty rectangle at
    // the centre.
    if (width == -1 || height == -1) {
        bounds.setBounds(lang::Rectangle(x, y, 0, 0));
        return &bounds;
    }
    bounds.setBounds(lang::Rectangle(x - width / 2, y - height / 2, width, height));
    if (clip)
        bounds.intersect(*clip);
    return &bounds;
}

bool RotateCardSprite::contains(int px, int py)
{
    if (!Sprite::contains(px, py))
        return false;
    lang::Synchronized guard(&renderLock, true);
    // Without a rendered picture the bounds test above decides.
    if (!cache)
        return true;
    const int64_t u = int64_t { px } - (x - width / 2);
    const int64_t v = int64_t { py } - (y - height / 2);
    // paintFlip can set width and height to a size other than the cache's, so the position is
    // checked against the cache itself before indexing its pixels.
    if (!cache->isLoaded() || u < 0 || v < 0 || u >= cache->getWidth() || v >= cache->getHeight())
        return false;
    return (cache->getPixels()[v * cache->getWidth() + u] >> 24) != 0;
}

lang::Image* RotateCardSprite::renderFlat()
{
    // The picture is enlarged by the shadow offset so that the shadow fits beside the card.
    lang::ObjectRef<lang::Image> flat(new lang::Image(cardWidth + shadowDx, cardHeight + shadowDy, 1, false));
    flat->setTransparent(true);
    lang::ObjectRef<lang::Graphics> g(flat->getGraphics());
    const bool drawn = paintCard(g.get());
    g->dispose();
    return drawn ? flat.take() : nullptr;
}

// Angle 90 becomes a turn of 270, and 364 becomes 356. If the scaler fails, the unturned picture
// goes back with the caller's reference.
lang::Image* RotateCardSprite::rotated(lang::Image* picture)
{
    if (angle == 0 || !picture->isLoaded())
        return picture;
    lang::ObjectRef<lang::BitmapScaler> scaler(new lang::BitmapScaler(picture));
    const int mode = isQuarterTurn(angle) ? lang::BitmapScaler::kNearest : lang::BitmapScaler::kFiltered;
    // The card turns by -angle; the same turn is passed as 0 to 359 degrees,
    // because the scaler recognises a quarter turn by rounding the angle
    // half up, which takes -90 to -89 and would miss the exact path.
    const int64_t turn = ((-int64_t { angle }) % kDegreesPerTurn + kDegreesPerTurn) % kDegreesPerTurn;
    if (!scaler->rotate(static_cast<double>(turn) * kPi / 180, nullptr, mode, 1.0))
        return picture;
    lang::release(picture);
    return scaler->takeResult();
}

void RotateCardSprite::prerender()
{
    lang::Synchronized guard(&renderLock, true);
    lang::Image* flat = renderFlat();
    // A card with nothing to draw keeps the cache it had.
    if (!flat)
        return;
    // Set only once there is a picture; after the return above it stays false, so update tries
    // again on its next run.
    cacheValid = true;
    lang::Image* rendered = rotated(flat);
    width = rendered->getWidth();
    height = rendered->getHeight();
    lang::release(cache);
    cache = rendered;
}

bool RotateCardSprite::isAtRest()
{
    // The same condition update uses to render, flying apart; the two must agree or a card could
    // rest with its rendering still due.
    const bool renderDue = !cacheValid && visible && imageLoaded;
    return !flying && !flipping && !renderDue && targetAlpha == alpha && AnimateSprite::isAtRest();
}

bool RotateCardSprite::update(int frameNumber, lang::Rectangle* dirtyOut, lang::Region* dirtyRegion)
{
    ++tick;
    if (!cacheValid && visible && imageLoaded && !flying) {
        // Rendering can change width and height, so both the old and the new bounds are
        // invalidated.
        invalidate();
        prerender();
        invalidate();
    }
    if (flying)
        invalidate();
    if (targetAlpha != alpha) {
        invalidate();
        // Moves by the remaining difference over fadeSteps: from 128 to 0 with 4 steps, this frame
        // gives 96.
        if (fadeSteps > 1)
            alpha += (targetAlpha - alpha) / fadeSteps;
        else
            alpha = targetAlpha;
    }
    if (flipping) {
        ++flipStep;
        invalidate();
        // A flight makes its own change of side below, so it is excluded here.
        if (flipStep == kFlipTurnStep && !flying)
            setCard(faceRow, faceColumn);
    }
    if (flying) {
        invalidate();
        const double dy = std::sin(tick * wobbleFrequency * kWobbleTimeScale + wobblePhase) * wobbleAmplitude;
        // The cast drops the fraction: x 100 with flyDx 17.6 gives 117.
        const int nextX = static_cast<int>(x + flyDx);
        const int nextY = static_cast<int>(y + dy);
        setAngle(angle + kFlightSpin);
        // Step 8 wraps to 1 within the same update, so a flying card changes sides every seven
        // frames.
        if (flipStep >= kFlipEndStep) {
            flipStep = 1;
        } else if (flipStep == kFlipTurnStep) {
            if (column == 0)
                setCard(faceRow, faceColumn);
            else
                setCard(backDesign, 0);
        }
        setLocation(nextX, nextY);
    }
    // With a width of 150 the flight ends once x exceeds 1050.
    if (flying && x > width + kFlightEndMargin) {
        flying = false;
        flipping = false;
        tick = 0;
        flipStep = 1;
    }
    return AnimateSprite::update(frameNumber, dirtyOut, dirtyRegion);
}

void RotateCardSprite::paintFlip(lang::Graphics* g)
{
    lang::ObjectRef<lang::Image> flat(renderFlat());
    if (flying)
        width = height = cardHeight * 3 / 2;
    if (!flat || !flat->isLoaded())
        return;
    // At step 3 a picture 80 wide shrinks to 8; steps outside the table keep the full width.
    const float squeeze = flipStep >= 1 && flipStep <= 7 ? kFlipSqueeze[flipStep - 1] : 1.0f;
    const int squeezedWidth = static_cast<int>(static_cast<float>(flat->getWidth()) * squeeze);
    lang::ObjectRef<lang::BitmapScaler> scaler(new lang::BitmapScaler(flat.get()));
    if (!scaler->scale(squeezedWidth, flat->getHeight(), nullptr, lang::BitmapScaler::kNearest))
        return;
    // Turning comes after the squeeze, so the card narrows along its own width at any angle.
    lang::ObjectRef<lang::Image> picture(rotated(scaler->takeResult()));
    g->drawImage(picture.get(), x - picture->getWidth() / 2, y - picture->getHeight() / 2);
}

void RotateCardSprite::paint(lang::Graphics* g)
{
    if (!drawnVisible || !g)
        return;
    if (flipping && flipStep < kFlipEndStep) {
        paintFlip(g);
        return;
    }
    // Reached at step 8: the flip ends in this paint, not in update, and the cached card is drawn
    // from here on.
    if (flipping) {
        if (!cache)
            prerender();
        flipping = false;
    }
    if (!cache)
        return;
    lang::ObjectRef<lang::Graphics> card(createClipped(g));
    lang::FancyHelper* helper = alpha != kOpaqueAlphaScale ? card->getFancyHelper() : nullptr;
    const int savedAlpha = helper ? helper->alphaScale : kOpaqueAlphaScale;
    if (helper)
        helper->alphaScale = alpha;
    card->drawImage(cache, x - cache->getWidth() / 2, y - cache->getHeight() / 2);
    // Puts back the previous scale so that this card's alpha does not carry over to later drawing
    // through the helper.
    if (helper)
        helper->alphaScale = savedAlpha;
    card->dispose();
}

CardSprite* RotateCardSprite::cloneCard(lang::Object*)
{
    // The copy draws its own random flight values and starts without a cache, so it renders itself
    // in a later update.
    auto* copy = new RotateCardSprite();
    AnimateSprite::copyTo(copy);
    copy->angle = angle;
    copy->tagFlag = tagFlag;
    copy->kind = kind;
    copy->flipping = flipping;
    copy->flipStep = flipStep;
    copy->alpha = alpha;
    copyPicturesTo(copy);
    replaceImage(copy->sash, sash);
    replaceImage(copy->sashLight, sashLight);
    copy->backDesign = backDesign;
    copy->flying = flying;
    copy->cols = 1;
    copy->rows = 1;
    return copy;
}
