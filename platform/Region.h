// A set of pixels made of rectangles, held as a pixman 32-bit region: banded
// and non-overlapping, so a clip made of several rectangles never covers a
// pixel twice. A region without a handle is empty; once a handle exists the
// region counts as non-empty even when its area is empty.
#pragma once

#include "lang/Object.h"
#include "platform/Rectangle.h"

typedef struct pixman_region32 pixman_region32_t;

namespace lang {

class Region : public Object {
public:
    using Handle = pixman_region32_t*;

    Region() = default;
    // Takes ownership of a region made with new and initialised by pixman.
    explicit Region(Handle handle);
    ~Region() override;

    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;

    // Union with the rectangle; makes the handle on first use.
    virtual void add(int x, int y, int width, int height);
    virtual void add(const Rectangle& rectangle);
    virtual void translate(int dx, int dy);
    // Deletes the handle; the region is empty.
    virtual void clear();
    virtual bool intersects(const Rectangle& rectangle);
    // The pixman region to clip with, or null when empty.
    virtual Handle getHandle();

    bool isEmpty() const { return m_handle == nullptr; }
    // Union with another region, which is unchanged.
    void add(const Region& other);
    // Keeps only the part inside the rectangle.
    void intersect(int x, int y, int width, int height);

    LANG_CLASS(Region, Object)

private:
    Handle m_handle { nullptr };
};

} // namespace lang
