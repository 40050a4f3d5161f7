// Region on pixman. Each operation computes into a fresh region and swaps it
// in only on success, so a failed allocation leaves the region unchanged.
#include "platform/Region.h"

#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace lang {

namespace {

int32_t clampCoordinate(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
        std::numeric_limits<int32_t>::max()));
}

// The box (x, y) to (x + width, y + height); a width or height of 0 or less
// gives an empty box at (x, y).
pixman_box32_t boxOf(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return { x, y, x, y };
    return { x, y, clampCoordinate(int64_t { x } + width), clampCoordinate(int64_t { y } + height) };
}

pixman_region32_t* newRegion(const pixman_box32_t& box)
{
    auto* region = new pixman_region32_t;
    pixman_region32_init_with_extents(region, &box);
    return region;
}

void deleteRegion(pixman_region32_t* region)
{
    pixman_region32_fini(region);
    delete region;
}

// Replaces target by the result of operation(result, target); unchanged on failure.
template<typename Operation>
void replaceWith(pixman_region32_t* target, Operation operation)
{
    pixman_region32_t result;
    pixman_region32_init(&result);
    if (!operation(&result, target)) {
        pixman_region32_fini(&result);
        return;
    }
    pixman_region32_fini(target);
    *target = result;
}

// Combines target with the box. The box is made into a region of its own
// rather than passed as x, y, width, height, which pixman would add up in
// 32 bits.
void replaceWithBox(pixman_region32_t* target, const pixman_box32_t& box,
    pixman_bool_t (*combine)(pixman_region32_t*, const pixman_region32_t*, const pixman_region32_t*))
{
    pixman_region32_t boxRegion;
    pixman_region32_init_with_extents(&boxRegion, &box);
    replaceWith(target, [&](pixman_region32_t* result, pixman_region32_t* held) {
        return combine(result, held, &boxRegion);
    });
    pixman_region32_fini(&boxRegion);
}

} // namespace

Region::Region(Handle handle)
    : m_handle(handle)
{
}

Region::~Region()
{
    if (m_handle)
        deleteRegion(m_handle);
}

void Region::add(int x, int y, int width, int height)
{
    pixman_box32_t box = boxOf(x, y, width, height);
    if (!m_handle) {
        m_handle = newRegion(box);
        return;
    }
    if (box.x1 == box.x2 || box.y1 == box.y2)
        return;
    replaceWithBox(m_handle, box, pixman_region32_union);
}

void Region::add(const Rectangle& rectangle)
{
    add(rectangle.x, rectangle.y, rectangle.width, rectangle.height);
}

void Region::add(const Region& other)
{
    if (!other.m_handle)
        return;
    if (!m_handle)
        m_handle = newRegion(boxOf(0, 0, 0, 0));
    replaceWith(m_handle, [&](pixman_region32_t* result, pixman_region32_t* held) {
        return pixman_region32_union(result, held, other.m_handle);
    });
}

void Region::intersect(int x, int y, int width, int height)
{
    if (!m_handle)
        return;
    if (width <= 0 || height <= 0) {
        clear();
        return;
    }
    pixman_box32_t box = boxOf(x, y, width, height);
    replaceWithBox(m_handle, box, pixman_region32_intersect);
}

void Region::translate(int dx, int dy)
{
    if (m_handle)
        pixman_region32_translate(m_handle, dx, dy);
}

void Region::clear()
{
    if (m_handle)
        deleteRegion(m_handle);
    m_handle = nullptr;
}

bool Region::intersects(const Rectangle& rectangle)
{
    if (rectangle.width <= 0 || rectangle.height <= 0 || !m_handle)
        return false;
    pixman_box32_t box = boxOf(rectangle.x, rectangle.y, rectangle.width, rectangle.height);
    return pixman_region32_contains_rectangle(m_handle, &box) != PIXMAN_REGION_OUT;
}

Region::Handle Region::getHandle()
{
    return m_handle;
}

} // namespace lang
