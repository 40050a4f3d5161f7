// Region: the emptiness rules (no handle means empty, a handle means
// non-empty even with no area), union, intersection, translation and the
// rectangle test, and that the rectangles it keeps never overlap.
#include "platform/Region.h"

#include <pixman.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

using namespace lang;

namespace {

// Builds regions through add, intersect, translate and clear, then checks them from two sides:
// covers() probes single pixels through Region::intersects, while areaOf() reads the rectangles
// straight from the pixman handle. Emptiness follows the handle and not the area, so the two are
// compared separately. The remaining tests cover adding one region to another, the rectangle test
// and the ownership of a handle passed in.
struct Pixel {
    int x, y;
};

// A 1 x 1 rectangle spans x to x + 1, so a region from 0 to 10 covers pixel 9 but not pixel 10.
bool covers(Region& region, Pixel p)
{
    return region.intersects(Rectangle(p.x, p.y, 1, 1));
}

// The area of the region's rectangles; fails when any two overlap.
int64_t areaOf(Region& region)
{
    // A region without a handle has nothing to pass to pixman.
    if (!region.getHandle())
        return 0;
    int count = 0;
    // The boxes belong to the region: they are not freed here and hold only until it changes.
    pixman_box32_t* boxes = pixman_region32_rectangles(region.getHandle(), &count);
    int64_t area = 0;
    for (int i = 0; i < count; ++i) {
        // The first factor is widened so that the multiplication is done in 64 bits.
        area += int64_t { boxes[i].x2 - boxes[i].x1 } * (boxes[i].y2 - boxes[i].y1);
        // Compares each pair once.
        for (int j = 0; j < i; ++j) {
            // Boxes exclude their right and bottom edges, so two that merely share an edge count
            // as apart.
            bool apart = boxes[i].x1 >= boxes[j].x2 || boxes[j].x1 >= boxes[i].x2 || boxes[i].y1 >= boxes[j].y2
                || boxes[j].y1 >= boxes[i].y2;
            // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a
            // value. The area is still returned after an overlap.
            EXPECT_TRUE(apart) << "rectangles " << i << " and " << j << " overlap";
        }
    }
    return area;
}

} // namespace

TEST(Region, Rules)
{
    struct Case {
        const char* name;
        std::function<void(Region&)> build;
        // Stands for a null handle as well; the loop checks both against it.
        bool empty;
        int64_t area;
        std::vector<Pixel> inside;
        std::vector<Pixel> outside;
    };
    // In the last case the right edge stops at INT_MAX, leaving a width of 5 and an area of 5 x 10
    // = 50. The last pixel covered is then INT_MAX - 1.
    const Case cases[] = {
        { "new", [](Region&) {}, true, 0, {}, { { 0, 0 } } },
        { "an empty rectangle still makes a handle", [](Region& r) { r.add(0, 0, 0, 0); }, false, 0, {},
            { { 0, 0 } } },
        { "a negative size covers nothing", [](Region& r) { r.add(10, 10, -5, 5); }, false, 0, {},
            { { 7, 12 }, { 10, 10 } } },
        { "one rectangle", [](Region& r) { r.add(Rectangle(0, 0, 10, 10)); }, false, 100, { { 0, 0 }, { 9, 9 } },
            { { 10, 0 }, { 0, 10 }, { -1, 0 } } },
        { "overlapping rectangles are kept apart",
            [](Region& r) {
                r.add(0, 0, 10, 10);
                // The squares share 5 x 5, so the area is 100 + 100 - 25 = 175. Pixel (14, 0) lies
                // within the outer bounds but in neither square.
                r.add(5, 5, 10, 10);
            },
            false, 175, { { 0, 0 }, { 14, 14 }, { 7, 7 } }, { { 14, 0 }, { 0, 14 } } },
        { "an empty rectangle adds nothing to a held region",
            [](Region& r) {
                r.add(0, 0, 10, 10);
                r.add(20, 20, 0, 10);
            },
            false, 100, {}, { { 20, 20 } } },
        { "an empty region intersected stays empty", [](Region& r) { r.intersect(0, 0, 10, 10); }, true, 0, {},
            {} },
        { "a zero-width intersection clears",
            [](Region& r) {
                r.add(0, 0, 10, 10);
                // Unlike add, intersect with a zero-width rectangle drops the handle, so the
                // region becomes empty.
                r.intersect(0, 0, 0, 10);
            },
            true, 0, {}, { { 0, 0 } } },
        { "intersection keeps the common part",
            [](Region& r) {
                r.add(0, 0, 10, 10);
                // Both axes keep 5 to 10, giving 25.
                r.intersect(5, 5, 10, 10);
            },
            false, 25, { { 5, 5 }, { 9, 9 } }, { { 4, 5 }, { 10, 10 } } },
        { "a disjoint intersection keeps the handle",
            [](Region& r) {
                r.add(0, 0, 10, 10);
                // The rectangle has a size of its own, so the handle stays although no area is
                // left, and isEmpty() is false.
                r.intersect(50, 50, 10, 10);
            },
            false, 0, {}, { { 0, 0 }, { 50, 50 } } },
        { "translate moves the area",
            [](Region& r) {
                r.add(0, 0, 10, 10);
                // The area now spans 3 to 13 across and 4 to 14 down, so (12, 13) is its last
                // pixel.
                r.translate(3, 4);
            },
            false, 100, { { 3, 4 }, { 12, 13 } }, { { 2, 4 }, { 13, 13 } } },
        { "translating an empty region does nothing", [](Region& r) { r.translate(3, 4); }, true, 0, {}, {} },
        { "clear deletes the handle",
            [](Region& r) {
                r.add(0, 0, 10, 10);
                r.clear();
            },
            true, 0, {}, { { 0, 0 } } },
        { "edges past INT_MAX are clamped", [](Region& r) { r.add(INT_MAX - 5, 0, 100, 10); }, false, 50,
            { { INT_MAX - 1, 0 } }, { { INT_MAX - 6, 0 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Region region;
        c.build(region);
        EXPECT_EQ(region.isEmpty(), c.empty);
        EXPECT_EQ(region.getHandle() == nullptr, c.empty);
        // Also runs the overlap check on the rectangles of every case.
        EXPECT_EQ(areaOf(region), c.area);
        for (Pixel p : c.inside)
            EXPECT_TRUE(covers(region, p)) << p.x << "," << p.y;
        for (Pixel p : c.outside)
            EXPECT_FALSE(covers(region, p)) << p.x << "," << p.y;
    }
}

TEST(Region, AddRegion)
{
    Region empty;
    Region target;
    target.add(empty);
    EXPECT_TRUE(target.isEmpty()); // adding an empty region makes no handle

    Region source;
    source.add(0, 0, 4, 4);
    // A gap separates the two squares, so the source holds two rectangles and 16 + 16 = 32 pixels.
    source.add(10, 0, 4, 4);
    target.add(source);
    EXPECT_FALSE(target.isEmpty());
    EXPECT_EQ(areaOf(target), 32);
    EXPECT_EQ(areaOf(source), 32); // the other is unchanged
    // Overlaps the first square by 2 x 2: 32 + 16 - 4 = 44. The source must stay at 32, which
    // shows that the target did not come to share its rectangles.
    target.add(2, 2, 4, 4);
    EXPECT_EQ(areaOf(target), 44);
    EXPECT_EQ(areaOf(source), 32);

    // A handle without area. Adding it gives the target a handle too, unlike the region without
    // one above.
    Region withEmptyHandle;
    withEmptyHandle.add(0, 0, 0, 0);
    Region fresh;
    fresh.add(withEmptyHandle);
    EXPECT_FALSE(fresh.isEmpty()); // the other held a handle
    EXPECT_EQ(areaOf(fresh), 0);
}

TEST(Region, IntersectsNeedsANonEmptyRectangle)
{
    Region region;
    region.add(0, 0, 10, 10);
    struct Case {
        Rectangle rectangle;
        bool expected;
    };
    // The second rectangle spans -5 to 1 on both axes and so meets the region in pixel (0, 0)
    // alone.
    const Case cases[] = {
        { Rectangle(5, 5, 1, 1), true },
        { Rectangle(-5, -5, 6, 6), true }, // partly inside
        { Rectangle(10, 0, 5, 5), false }, // touching
        { Rectangle(5, 5, 0, 3), false }, // zero width, though inside
        { Rectangle(5, 5, 3, -1), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(region.intersects(c.rectangle), c.expected) << c.rectangle.x << "," << c.rectangle.y;
}

TEST(Region, TakesOwnershipOfAHandle)
{
    auto* handle = new pixman_region32_t;
    // The struct comes from new uninitialised, so pixman has to set it up before Region receives
    // it.
    pixman_region32_init_rect(handle, 0, 0, 3, 3);
    auto* region = new Region(handle);
    // The same pointer, not a copy, so the test must not finish or delete the handle itself.
    EXPECT_EQ(region->getHandle(), handle);
    EXPECT_EQ(areaOf(*region), 9);
    region->release(); // frees the handle; a leak would fail the run
}
