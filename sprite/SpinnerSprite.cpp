// SpinnerSprite: the centre's glide, the turn, and the place on the ellipse.
#include "sprite/SpinnerSprite.h"

#include "lang/IntArray.h"
#include "platform/Image.h"

#include <cmath>

namespace {

// Moves a sprite around an ellipse, one step per update while it is visible and its image is
// loaded. Each step first glides the centre toward the target, then advances the angle, then
// places the sprite's middle on the ellipse. setOrbit puts centre and target together, so the
// centre stays still until setTarget separates them.
constexpr double kPi = 3.14159265358979323846;
constexpr double kFullTurn = 2 * kPi;
constexpr double kDefaultAngularStep = 0.05;
constexpr double kMilliradian = 0.001;
constexpr int kOrbitNumbers = 5;

} // namespace

SpinnerSprite::SpinnerSprite() = default;

SpinnerSprite::~SpinnerSprite() = default;

bool SpinnerSprite::setParams(lang::ImageArray* images, lang::IntArray* numbers)
{
    Sprite::setParams(images, numbers);
    const int count = numbers ? numbers->length : 0;
    if (count >= kOrbitNumbers)
        setOrbit(numberAt(numbers, 0), numberAt(numbers, 1), numberAt(numbers, 2), numberAt(numbers, 3) * kPi / 180,
            numberAt(numbers, 4));
    // A sixth number of 50 gives 0.05 radians a frame, the same as the default, or a full turn in
    // about 126 frames.
    angularStep = count > kOrbitNumbers ? numberAt(numbers, kOrbitNumbers) * kMilliradian : kDefaultAngularStep;
    return true;
}

void SpinnerSprite::setOrbit(double cx, double cy, double newRadius, double newAngle, double newSpeed)
{
    centreX = cx;
    centreY = cy;
    targetX = cx;
    targetY = cy;
    radius = newRadius;
    angle = newAngle;
    speed = newSpeed;
    delay = 0;
    clockwise = true;
}

void SpinnerSprite::setTarget(double newX, double newY, int newDelay)
{
    targetX = newX;
    targetY = newY;
    delay = newDelay;
    // Replaces the orbit's speed: a target 300 pixels away gives 10 pixels a frame. A glide
    // already under way pauses while the new delay runs.
    speed = std::hypot(targetX - centreX, targetY - centreY) / kArrivalFrames;
}

bool SpinnerSprite::isAtRest()
{
    return !(visible && image && image->isLoaded()) && Sprite::isAtRest();
}

bool SpinnerSprite::update(int frame, lang::Rectangle* dirtyOut, lang::Region* dirtyRegion)
{
    if (visible && image && image->isLoaded()) {
        // The glide starts in the frame in which the delay runs out.
        if (delay > 0)
            --delay;
        // The inequality also keeps the distance below from being zero when it divides.
        if (delay <= 0 && (targetX != centreX || targetY != centreY)) {
            const double dx = targetX - centreX;
            const double dy = targetY - centreY;
            const double fraction = speed / std::sqrt(dx * dx + dy * dy);
            // At speed 10 with 25 pixels left, the fractions are 0.4, 0.67 and then 2; the last
            // lands exactly on the target, which ends the glide.
            if (fraction >= 1) {
                centreX = targetX;
                centreY = targetY;
            } else {
                centreX += dx * fraction;
                centreY += dy * fraction;
            }
        }
        // Screen y grows downward, so a growing angle runs clockwise.
        angle += clockwise ? angularStep : -angularStep;
        // One correction is enough as long as a step is smaller than a full turn.
        if (angle > kFullTurn)
            angle -= kFullTurn;
        else if (angle < 0)
            angle += kFullTurn;
        // Orbits come from scripts: the point is held inside the int range.
        setLocation(clampToInt(int64_t { clampToInt(centreX + radius * std::cos(angle)) } - width / 2),
            clampToInt(int64_t { clampToInt(centreY + kVerticalRadiusFactor * radius * std::sin(angle)) } - height / 2));
    }
    return Sprite::update(frame, dirtyOut, dirtyRegion);
}
