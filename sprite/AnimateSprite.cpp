// AnimateSprite: the frame step that advances cells, glide and fade and
// reports their end, the grid and range setters, and painting of one cell.
#include "sprite/AnimateSprite.h"

#include "lang/Synchronized.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/FancyHelper.h"
#include "platform/Graphics.h"
#include "platform/Image.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Grid counts of 0 or less stand for one cell.
int gridCount(int count)
{
    return count > 0 ? count : 1;
}

// cols x rows, saturated: the counts may come from a data script.
int cellCount(int columns, int rows)
{
    return int(std::min<int64_t>(int64_t { columns } * rows, INT_MAX));
}

} // namespace

AnimateSprite::AnimateSprite() = default;

AnimateSprite::~AnimateSprite()
{
    lang::release(message);
}

bool AnimateSprite::setParams(lang::ImageArray* images, lang::IntArray* numbers)
{
    Sprite::setParams(images, numbers);
    cols = gridCount(numberAt(numbers, 2));
    rows = gridCount(numberAt(numbers, 3));
    frameCount = cellCount(cols, rows);
    lastFrame = frameCount - 1;
    if (image) {
        width = image->getWidth() / cols;
        height = image->getHeight() / rows;
    }
    const int count = numberCount(numbers);
    if (count >= 5) {
        // -1 hides the sprite and keeps cell 0 as the one shown later.
        const int first = numberAt(numbers, 4);
        if (first == -1) {
            setVisible(false);
        } else {
            setFrame(first);
            setVisible(true);
        }
    }
    if (count >= 8) {
        frameDelay = numberAt(numbers, 5);
        extraDelay = 0;
        setPingPong(numberAt(numbers, 6) != 0);
        animating = false;
        setAnimation(numberAt(numbers, 7), true);
    }
    return true;
}

void AnimateSprite::setFrameGrid(lang::Image* newImage, int newCols, int newRows)
{
    setImage(newImage);
    cols = gridCount(newCols);
    rows = gridCount(newRows);
    frameCount = cellCount(cols, rows);
    lastFrame = frameCount - 1;
    if (newImage) {
        width = newImage->getWidth() / cols;
        height = newImage->getHeight() / rows;
    }
}

bool AnimateSprite::isAnimating()
{
    return animating;
}

bool AnimateSprite::isAtRest()
{
    const int alpha = effects ? effects->alphaScale : targetAlpha;
    // A held cycle rests once an update has recorded where it stopped.
    const bool cycleRests = step == 0 || (cycleHeld && cycleSkipping && cycleStaysInRange());
    return !paused && cycleRests && !animating && moveSteps <= 0 && fadeSteps <= 0 && x == targetX && y == targetY
        && alpha == targetAlpha && Sprite::isAtRest();
}

void AnimateSprite::setPaused(bool value)
{
    paused = value;
    wakeOwner();
}

void AnimateSprite::moveTo(int newX, int newY, int steps)
{
    targetX = newX;
    targetY = newY;
    moveSteps = steps;
    animating = true;
    wakeOwner();
}

void AnimateSprite::fadeTo(int alpha, int steps)
{
    constexpr int kKeepCount = -1;
    targetAlpha = alpha;
    animating = true;
    wakeOwner();
    if (steps == kKeepCount)
        return;
    fadeSteps = steps == 0 ? 1 : steps;
}

int AnimateSprite::getTargetAlpha()
{
    return targetAlpha;
}

int AnimateSprite::getTargetX()
{
    return targetX;
}

int AnimateSprite::getTargetY()
{
    return targetY;
}

int AnimateSprite::getNextX()
{
    if (moveSteps == 1)
        return targetX;
    if (moveSteps > 1)
        return nextStep(x, targetX, moveSteps);
    return x;
}

int AnimateSprite::getNextY()
{
    if (moveSteps == 1)
        return targetY;
    if (moveSteps > 1)
        return nextStep(y, targetY, moveSteps);
    return y;
}

int AnimateSprite::getMoveSteps()
{
    return moveSteps;
}

void AnimateSprite::setListener(lang::Component* newListener, lang::Object* newMessage)
{
    if (newMessage)
        newMessage->addRef();
    lang::release(message);
    listener = newListener;
    message = newMessage;
}

void AnimateSprite::setFrameRange(int first, int last)
{
    firstFrame = std::max(first, 0);
    lastFrame = last >= frameCount ? frameCount - 1 : last;
}

void AnimateSprite::setFrameDelay(int delay, int extra)
{
    frameDelay = delay;
    extraDelay = extra;
    wakeOwner();
}

int AnimateSprite::getFrame()
{
    return frame;
}

void AnimateSprite::setFrame(int value)
{
    const int highest = cellCount(cols, rows) - 1;
    if (value > highest)
        value = highest;
    if (value == frame)
        return;
    frame = value;
    invalidate();
}

void AnimateSprite::setPingPong(bool value)
{
    pingPong = value;
    animating = false;
    wakeOwner();
}

void AnimateSprite::setAnimation(int newStep, bool loop)
{
    step = newStep;
    looping = loop;
    if (!loop && !pingPong)
        animating = true;
    wakeOwner();
}

void AnimateSprite::setLocation(int newX, int newY)
{
    Sprite::setLocation(newX, newY);
    targetX = x;
    targetY = y;
}

void AnimateSprite::setLocationQuiet(int newX, int newY)
{
    Sprite::setLocationQuiet(newX, newY);
    targetX = x;
    targetY = y;
}

void AnimateSprite::translate(int dx, int dy)
{
    Sprite::translate(dx, dy);
    targetX = x;
    targetY = y;
}

void AnimateSprite::setColorScale(int alpha, int red, int green, int blue)
{
    targetAlpha = alpha;
    Sprite::setColorScale(alpha, red, green, blue);
    wakeOwner();
}

Sprite* AnimateSprite::clone()
{
    auto* copy = new AnimateSprite();
    copyTo(copy);
    return copy;
}

void AnimateSprite::copyTo(AnimateSprite* target)
{
    Sprite::copyTo(target);
    target->rows = rows;
    target->cols = cols;
    target->moveSteps = moveSteps;
    target->targetX = targetX;
    target->targetY = targetY;
    target->frame = frame;
    target->frameDelay = frameDelay;
    target->step = step;
    target->frameCount = frameCount;
    target->firstFrame = firstFrame;
    target->lastFrame = lastFrame;
    target->extraDelay = extraDelay;
    target->looping = looping;
    target->animating = animating;
    target->paused = paused;
    target->pauseOffset = pauseOffset;
    target->setListener(listener, message);
    target->targetAlpha = targetAlpha;
}

void AnimateSprite::currentCell(int* column, int* row) const
{
    // Without a grid (only setImage) the whole image is one column.
    const int columns = gridCount(cols);
    *column = frame % columns;
    *row = frame / columns;
}

void AnimateSprite::paint(lang::Graphics* g)
{
    if (!image || !drawnVisible || !g)
        return;
    int column = 0;
    int row = 0;
    currentCell(&column, &row);
    lang::ObjectRef<lang::Graphics> cellBox(g->create());
    cellBox->clipRect(x, y, width, height);
    if (clip)
        cellBox->clipRect(clip->x, clip->y, clip->width, clip->height);
    // A frame from a script may lie far outside the grid: the place is
    // worked out wider and held inside the int range.
    drawWithEffects(cellBox.get(), image, clampToInt(x - int64_t { width } * column),
        clampToInt(y - int64_t { height } * row));
    cellBox->dispose();
}

bool AnimateSprite::isOpaqueAt(int px, int py)
{
    if (!image || !image->getPixels())
        return false;
    const int64_t u = int64_t { px } - getX();
    const int64_t v = int64_t { py } - getY();
    if (u < 0 || v < 0 || u >= width || v >= height)
        return false;
    int column = 0;
    int row = 0;
    currentCell(&column, &row);
    const int64_t imageX = u + int64_t { width } * column;
    const int64_t imageY = v + int64_t { height } * row;
    // A cell outside the image (a frame beyond the grid) has nothing in it.
    if (imageX < 0 || imageY < 0 || imageX >= image->getWidth() || imageY >= image->getHeight())
        return false;
    return (image->getPixels()[imageY * image->getWidth() + imageX] >> 24) != 0;
}

void AnimateSprite::cellAfter(int& cell, int& stride) const
{
    // Cells and steps come from scripts: the arithmetic is done in 64 bits,
    // and a range of less than one cell (first > last) would divide by zero.
    const int64_t first = firstFrame;
    const int64_t last = lastFrame;
    const int64_t span = std::max<int64_t>(last - first + 1, 1);
    int64_t by = stride;
    int64_t next = int64_t { cell } + by;
    if (next > last) {
        if (pingPong) {
            // The end cell is shown for a second advance.
            next -= by;
            by = -by;
        } else if (looping) {
            next = (next - first) % span + first;
        } else {
            next -= by;
            by = 0;
        }
    }
    if (next < first) {
        if (pingPong) {
            next -= by;
            by = -by;
        } else if (looping) {
            next += span;
        } else {
            next -= by;
            by = 0;
        }
    }
    stride = clampToInt(by);
    // As setFrame stores it.
    cell = std::min(clampToInt(next), cellCount(cols, rows) - 1);
}

void AnimateSprite::advanceFrame()
{
    int cell = frame;
    int stride = step;
    cellAfter(cell, stride);
    step = stride;
    setFrame(cell);
}

bool AnimateSprite::cycleStaysInRange() const
{
    // Larger ranges are walked every frame rather than replayed.
    constexpr int64_t kMaxReplayedSpan = 4096;
    const int64_t span = int64_t { lastFrame } - firstFrame + 1;
    if (step == 0 || span < 1 || span > kMaxReplayedSpan || frame < firstFrame || frame > lastFrame
        || lastFrame > cellCount(cols, rows) - 1)
        return false;
    // A ping-pong step out of the range turns back to the cell it left; a
    // looping step of at most the range wraps back into it.
    return pingPong || (looping && std::abs(int64_t { step }) <= span);
}

void AnimateSprite::replaySkipped(int frameNo)
{
    cycleSkipping = false;
    const int64_t from = skippedFrom;
    const int64_t to = frameNo;
    if (to <= from || step == 0)
        return;
    // The frames due an advance, as update counts them: every frame, or
    // those whose phase is a multiple of the period.
    const int64_t period = int64_t { frameDelay } + extraDelay;
    int64_t advances = to - from;
    if (frameDelay != 0 && period != 0) {
        const int64_t every = period < 0 ? -period : period;
        const auto floorDiv = [every](int64_t n) { return n >= 0 ? n / every : -((-n + every - 1) / every); };
        advances = floorDiv(to - 1 - pauseOffset) - floorDiv(from - 1 - pauseOffset);
    }
    int cell = frame;
    int stride = step;
    // The cycle repeats once a cell is met again with the same direction:
    // the advances are cut to what is left of the last round.
    const bool inRange = cycleStaysInRange();
    const int64_t span = int64_t { lastFrame } - firstFrame + 1;
    std::vector<int64_t> seenAt;
    if (inRange && advances > 2 * span)
        seenAt.assign(size_t(2 * span), -1);
    for (int64_t done = 0; done < advances; ++done) {
        if (!seenAt.empty()) {
            const size_t state = size_t(cell - firstFrame) * 2 + (stride > 0 ? 1 : 0);
            if (seenAt[state] >= 0) {
                const int64_t round = done - seenAt[state];
                advances = done + (advances - done) % round;
                seenAt.clear();
                if (done >= advances)
                    break;
            } else {
                seenAt[state] = done;
            }
        }
        cellAfter(cell, stride);
    }
    step = stride;
    setFrame(cell);
}

void AnimateSprite::holdCycle()
{
    cycleHeld = true;
}

void AnimateSprite::releaseCycle(int frameNo)
{
    if (!cycleHeld && !cycleSkipping)
        return;
    cycleHeld = false;
    if (cycleSkipping)
        replaySkipped(frameNo);
    wakeOwner();
}

int AnimateSprite::nextStep(int from, int to, int steps)
{
    // Between from and to, so it always fits.
    return static_cast<int>(from + (int64_t { to } - from) / steps);
}

bool AnimateSprite::stepMotion(int startAlpha)
{
    bool running = false;
    if (moveSteps == 1) {
        x = targetX;
        y = targetY;
        moveSteps = 0;
    } else if (moveSteps > 1) {
        // Each step covers the remaining distance over the remaining steps,
        // so the glide lands exactly on its last step.
        const int nextX = nextStep(x, targetX, moveSteps);
        const int nextY = nextStep(y, targetY, moveSteps);
        x = nextX;
        y = nextY;
        --moveSteps;
        running = true;
    }
    if (fadeSteps == 1) {
        if (effects)
            effects->alphaScale = targetAlpha;
        fadeSteps = 0;
    } else if (fadeSteps > 1) {
        if (effects)
            effects->alphaScale = nextStep(startAlpha, targetAlpha, fadeSteps);
        --fadeSteps;
        running = true;
    }
    return running;
}

void AnimateSprite::notifyEnd()
{
    animating = false;
    if (!listener)
        return;
    // The event holds a reference to this sprite, so a listener that drops
    // the sprite from its canvas does not destroy it under our feet.
    lang::ObjectRef<lang::Event> event(new lang::Event(this, lang::Event::ACTION_EVENT, message));
    listener->handleEvent(event.get());
}

bool AnimateSprite::update(int frameNo, lang::Rectangle* dirtyOut, lang::Region* dirtyRegion)
{
    if (cycleSkipping)
        replaySkipped(frameNo);
    if (cycleHeld) {
        cycleSkipping = true;
        skippedFrom = frameNo + 1;
    }
    if (paused) {
        ++pauseOffset;
        return Sprite::update(frameNo, dirtyOut, dirtyRegion);
    }
    const int phase = frameNo - pauseOffset;
    bool running = false;
    const int startAlpha = effects ? effects->alphaScale : targetAlpha;

    // A period of 0 (delay and extra delay cancelling out) advances every
    // frame rather than dividing by zero.
    const int64_t period = int64_t { frameDelay } + extraDelay;
    const bool advanceDue = step != 0 && (frameDelay == 0 || period == 0 || phase % period == 0);
    const bool changed = advanceDue || x != targetX || y != targetY || startAlpha != targetAlpha || moveSteps > 0
        || fadeSteps > 0;

    if (changed)
        invalidate();
    if (advanceDue)
        advanceFrame();
    if (!looping && step != 0 && !pingPong)
        running = true;
    if (changed) {
        if (stepMotion(startAlpha))
            running = true;
        invalidate();
    }

    const bool result = Sprite::update(frameNo, dirtyOut, dirtyRegion);
    if (!running && animating)
        notifyEnd();
    return result;
}
