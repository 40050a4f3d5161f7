// Card records: construction, copies and the corners of the rotated outline.
#include "game/CardInfo.h"

#include <cmath>
#include <cstdlib>

namespace {

// Holds the data of one card and works out the corners of its tilted outline. The constructor
// stores centre, size and angle, and computeCorners turns those into four stored points. The
// corners are not refreshed by a change to position, size or angle, so computeCorners has to run
// again afterwards. clone builds a default card and fills it through copyTo, stale or fresh
// corners included.
constexpr double kPi = 3.14159265358979;

// The angle the lower corners are placed by: quarter turns folded back so a
// card tilted past the vertical is read as the mirrored tilt.
int foldAngle(int a)
{
    // Negative angles leave here unchanged.
    if (a <= 90)
        return a;
    // 120 becomes -300, which sine and cosine read as 60.
    if (a < 180)
        return -(a + 180);
    if (a == 180)
        return 0;
    if (a <= 270)
        return a - 180;
    if (a < 360)
        return a - 360;
    if (a == 360)
        return 0;
    // Reached above 360 and takes off a single turn: 400 gives 40, but 800 gives 440.
    return a - 360;
}

// Beyond this fold the lower corners swap sides of the centre line.
constexpr int kCornerSwapAngle = 49;

} // namespace

CardInfo::CardInfo() = default;

// The start position and dealt angle are kept beside the current ones. rank, suit and the corners
// stay at their defaults.
CardInfo::CardInfo(int centreX, int centreY, int cardWidth, int cardHeight, int cardAngle, int cardValue)
    : x(centreX)
    , y(centreY)
    , initialX(centreX)
    , initialY(centreY)
    , width(cardWidth)
    , height(cardHeight)
    , angle(cardAngle)
    , value(cardValue)
    , dealtAngle(cardAngle)
{
}

void CardInfo::computeCorners()
{
    // A real coordinate of exactly -1 would also count as no position; the old corners then stay.
    if (x == kNoPosition || y == kNoPosition)
        return;
    double halfWidth = width / 2.0;
    double halfHeight = height / 2.0;
    double radius = std::sqrt(halfWidth * halfWidth + halfHeight * halfHeight);
    // A card of zero size has no diagonal; the test avoids dividing by zero, and all corners land
    // on the centre.
    double diagonal = radius > 0 ? std::asin(halfHeight / radius) * 180 / kPi : 0;
    int folded = foldAngle(angle);

    double t1 = (angle + diagonal) * 2 * kPi / 360;
    double t2 = (90 - diagonal + folded) * 2 * kPi / 360;
    int c1 = static_cast<int>(radius * std::cos(t1));
    int s1 = static_cast<int>(radius * std::sin(t1));
    int s2 = static_cast<int>(radius * std::sin(t2));
    int c2 = static_cast<int>(radius * std::cos(t2));

    topRight.x = x + c1;
    topRight.y = y - s1;
    bottomLeft.x = x - c1;
    bottomLeft.y = folded >= -kCornerSwapAngle ? y + std::abs(s1) : y - std::abs(s1);
    bottomRight.x = x + s2;
    bottomRight.y = folded <= kCornerSwapAngle ? y + std::abs(c2) : y - std::abs(c2);
    topLeft.x = x - s2;
    topLeft.y = y - c2;
}

// A new field must be added here too, or clone returns it with its default value.
void CardInfo::copyTo(CardInfo* other) const
{
    other->x = x;
    other->y = y;
    other->initialX = initialX;
    other->initialY = initialY;
    other->slot = slot;
    other->reserved = reserved;
    other->width = width;
    other->height = height;
    other->angle = angle;
    other->id = id;
    other->suit = suit;
    other->rank = rank;
    other->value = value;
    other->powerUp = powerUp;
    other->dealtAngle = dealtAngle;
    other->dealtPowerUp = dealtPowerUp;
    other->place = place;
    other->faceUp = faceUp;
    other->inPlay = inPlay;
    other->topLeft.x = topLeft.x;
    other->topLeft.y = topLeft.y;
    other->topRight.x = topRight.x;
    other->topRight.y = topRight.y;
    other->bottomLeft.x = bottomLeft.x;
    other->bottomLeft.y = bottomLeft.y;
    other->bottomRight.x = bottomRight.x;
    other->bottomRight.y = bottomRight.y;
}

CardInfo* CardInfo::clone() const
{
    CardInfo* copy = new CardInfo();
    copyTo(copy);
    return copy;
}
