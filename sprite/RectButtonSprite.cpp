// RectButtonSprite: a button whose every test is against its hot area.
#include "sprite/RectButtonSprite.h"

#include "lang/IntArray.h"

namespace {

// Keeps a hot area rectangle and answers size, bounds, hit and opacity queries from it, while
// painting and invalidating do nothing.
constexpr int kAreaNumbers = 4;

} // namespace

RectButtonSprite::RectButtonSprite() = default;

RectButtonSprite::~RectButtonSprite() = default;

bool RectButtonSprite::setParams(lang::ImageArray*, lang::IntArray* numbers)
{
    const int count = numbers ? numbers->length : 0;
    if (count < kAreaNumbers)
        return false;
    area = lang::Rectangle(numberAt(numbers, 0), numberAt(numbers, 1), numberAt(numbers, 2), numberAt(numbers, 3));
    if (count > kAreaNumbers)
        setState(numberAt(numbers, kAreaNumbers));
    return true;
}

void RectButtonSprite::paint(lang::Graphics*)
{
}

void RectButtonSprite::setLocation(int newX, int newY)
{
    // The sprite's position and the area's corner are stored separately, so both must move or hit
    // tests would stay at the old place.
    AnimateSprite::setLocation(newX, newY);
    area.x = newX;
    area.y = newY;
}

void RectButtonSprite::setSize(int newWidth, int newHeight)
{
    area.width = newWidth;
    area.height = newHeight;
    // Code reading the width and height fields sees the size that getWidth and getHeight take from
    // the area.
    width = newWidth;
    height = newHeight;
}

bool RectButtonSprite::contains(int px, int py)
{
    return area.contains(px, py);
}

lang::Rectangle* RectButtonSprite::getBounds()
{
    // The pointer returned refers to this copy, so changing it leaves the hot area alone, and the
    // next call overwrites it.
    bounds.setBounds(area);
    return &bounds;
}

int RectButtonSprite::getWidth()
{
    return area.width;
}

int RectButtonSprite::getHeight()
{
    return area.height;
}

bool RectButtonSprite::isOpaqueAt(int px, int py)
{
    return area.contains(px, py);
}

void RectButtonSprite::invalidateRect(const lang::Rectangle&)
{
}
