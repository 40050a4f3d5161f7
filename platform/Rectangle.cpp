// Rectangle: union, intersection and the hash. Edges are computed in 64 bits
// so that x + width never overflows; the hash wraps in unsigned arithmetic.
#include "platform/Rectangle.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace lang {

namespace {

int64_t right(const Rectangle& r) { return int64_t { r.x } + r.width; }
int64_t bottom(const Rectangle& r) { return int64_t { r.y } + r.height; }

} // namespace

Rectangle::Rectangle(int x, int y, int width, int height)
    : x(x)
    , y(y)
    , width(width)
    , height(height)
{
}

Rectangle::Rectangle(const Rectangle& other)
    : Object(other)
    , x(other.x)
    , y(other.y)
    , width(other.width)
    , height(other.height)
{
}

Rectangle& Rectangle::operator=(const Rectangle& other)
{
    return setBounds(other);
}

Rectangle& Rectangle::setBounds(const Rectangle& other)
{
    x = other.x;
    y = other.y;
    width = other.width;
    height = other.height;
    return *this;
}

bool Rectangle::contains(int px, int py) const
{
    return x <= px && px < right(*this) && y <= py && py < bottom(*this);
}

void Rectangle::translate(int dx, int dy)
{
    x = static_cast<int>(static_cast<uint32_t>(x) + static_cast<uint32_t>(dx));
    y = static_cast<int>(static_cast<uint32_t>(y) + static_cast<uint32_t>(dy));
}

void Rectangle::add(const Rectangle& other)
{
    // A box too wide for an int keeps the widest size it can hold rather
    // than wrapping round to an empty one.
    constexpr int64_t kWidest = std::numeric_limits<int>::max();
    int nx = std::min(x, other.x);
    int ny = std::min(y, other.y);
    width = static_cast<int>(std::min(std::max(right(*this), right(other)) - nx, kWidest));
    height = static_cast<int>(std::min(std::max(bottom(*this), bottom(other)) - ny, kWidest));
    x = nx;
    y = ny;
}

void Rectangle::intersect(const Rectangle& other)
{
    int nx = std::max(x, other.x);
    int ny = std::max(y, other.y);
    int64_t newWidth = std::min(right(*this), right(other)) - nx;
    int64_t newHeight = std::min(bottom(*this), bottom(other)) - ny;
    if (newWidth <= 0 || newHeight <= 0) {
        x = y = width = height = 0;
        return;
    }
    x = nx;
    y = ny;
    width = static_cast<int>(newWidth);
    height = static_cast<int>(newHeight);
}

int Rectangle::hashCode()
{
    // (x << 24) + (y << 16) + (width << 8) + height with wrap-around; shifting
    // a negative int would be undefined, so the words are unsigned.
    uint32_t hash = (static_cast<uint32_t>(x) << 24) + (static_cast<uint32_t>(y) << 16)
        + (static_cast<uint32_t>(width) << 8) + static_cast<uint32_t>(height);
    return static_cast<int>(hash);
}

bool Rectangle::equals(Object* other)
{
    if (other == this)
        return true;
    if (!other || !other->instanceOf("Rectangle"))
        return false;
    auto* rectangle = dynamic_cast<Rectangle*>(other);
    return rectangle && rectangle->x == x && rectangle->y == y && rectangle->width == width
        && rectangle->height == height;
}

} // namespace lang
