// Rectangle, Point and Dimension: containment, union, intersection, the hash
// and equality.
#include "platform/Dimension.h"
#include "platform/Point.h"
#include "platform/Rectangle.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

using namespace lang;

namespace {

// A plain aggregate, so that the tables below can spell rectangles as braces; make turns one into
// a Rectangle.
struct Box {
    int x, y, width, height;
};

// Compares field by field, so a failure names the coordinate that is off.
void expectBox(const Rectangle& r, Box expected)
{
    EXPECT_EQ(r.x, expected.x);
    EXPECT_EQ(r.y, expected.y);
    EXPECT_EQ(r.width, expected.width);
    EXPECT_EQ(r.height, expected.height);
}

Rectangle make(Box b)
{
    return Rectangle(b.x, b.y, b.width, b.height);
}

} // namespace

TEST(Rectangle, Intersect)
{
    struct Case {
        Box first, second, expected;
    };
    // A result without area becomes all zeros and does not keep a position, as the empty operand
    // at 3,3 shows. In the second row the left edge is max(0, 5) = 5 and the right edge min(10,
    // 15) = 10, so the width is 5. In the last row 100 + INT_MAX does not fit an int, so edges
    // have to be compared in a wider type.
    const Case cases[] = {
        { { 0, 0, 10, 10 }, { 10, 0, 5, 5 }, { 0, 0, 0, 0 } }, // touching edges share nothing
        { { 0, 0, 10, 10 }, { 5, 5, 10, 10 }, { 5, 5, 5, 5 } },
        { { 0, 0, 10, 10 }, { 2, 3, 4, 5 }, { 2, 3, 4, 5 } }, // inside
        { { 0, 0, 10, 10 }, { -5, -5, 100, 100 }, { 0, 0, 10, 10 } }, // around
        { { 0, 0, 10, 10 }, { 20, 20, 5, 5 }, { 0, 0, 0, 0 } }, // apart
        { { 0, 0, 10, 10 }, { 3, 3, 0, 5 }, { 0, 0, 0, 0 } }, // empty operand
        { { 100, 100, INT_MAX, INT_MAX }, { 200, 200, 10, 10 }, { 200, 200, 10, 10 } }, // edges past INT_MAX
    };
    for (const Case& c : cases) {
        Rectangle r = make(c.first);
        r.intersect(make(c.second));
        // The trace has to be set before expectBox, whose own failure messages do not say which
        // row was running.
        SCOPED_TRACE(testing::Message() << c.second.x << "," << c.second.y);
        expectBox(r, c.expected);
    }
}

TEST(Rectangle, AddMakesTheBoundingBox)
{
    struct Case {
        Box first, second, expected;
    };
    // The edges are the outermost of both boxes. In the fourth row x runs from -10 to 25, which
    // gives width 35, and y from -5 to 10, which gives height 15. When the size is cut to INT_MAX
    // the origin still holds, so the result may stop short of the true right or bottom edge.
    const Case cases[] = {
        { { 10, 10, 5, 5 }, { 0, 0, 0, 0 }, { 0, 0, 15, 15 } }, // an empty operand still stretches it
        { { 0, 0, 10, 10 }, { 5, 5, 10, 10 }, { 0, 0, 15, 15 } },
        { { 0, 0, 10, 10 }, { 2, 2, 2, 2 }, { 0, 0, 10, 10 } },
        { { -10, 5, 5, 5 }, { 20, -5, 5, 5 }, { -10, -5, 35, 15 } },
        // A box wider than any int keeps the widest size instead of wrapping
        // round to a negative one.
        { { 0, 0, INT_MAX, 10 }, { 10, 0, INT_MAX, 10 }, { 0, 0, INT_MAX, 10 } },
        { { INT_MIN, INT_MIN, 10, 10 }, { 0, 0, INT_MAX, INT_MAX }, { INT_MIN, INT_MIN, INT_MAX, INT_MAX } },
    };
    for (const Case& c : cases) {
        Rectangle r = make(c.first);
        r.add(make(c.second));
        expectBox(r, c.expected);
    }
}

TEST(Rectangle, ContainsIsHalfOpen)
{
    struct Case {
        Box rectangle;
        int px, py;
        bool expected;
    };
    // The first two rows are the corners that still count: x from 2 to 5 and y from 3 to 7. A
    // negative width is treated as empty and is not flipped round. In the last row the right edge
    // would be INT_MAX + 9, so x + width must not be computed in an int.
    const Case cases[] = {
        { { 2, 3, 4, 5 }, 2, 3, true },
        { { 2, 3, 4, 5 }, 5, 7, true },
        { { 2, 3, 4, 5 }, 6, 3, false }, // x + width
        { { 2, 3, 4, 5 }, 2, 8, false }, // y + height
        { { 2, 3, 4, 5 }, 1, 3, false },
        { { 2, 3, 0, 5 }, 2, 3, false }, // empty contains nothing
        { { 2, 3, -4, 5 }, 1, 3, false },
        { { INT_MAX - 1, 0, 10, 10 }, INT_MAX, 0, true }, // no overflow at the edge
    };
    for (const Case& c : cases)
        EXPECT_EQ(make(c.rectangle).contains(c.px, c.py), c.expected) << c.px << "," << c.py;
}

TEST(Rectangle, HashCodeWrapsInThirtyTwoBits)
{
    struct Case {
        Box rectangle;
        uint32_t expected;
    };
    // The hash is x * 2^24 + y * 2^16 + width * 2^8 + height, modulo 2^32. The parts are added,
    // not ORed: four times -1 sums to 0xFEFEFEFF, where OR would give 0xFFFFFFFF.
    const Case cases[] = {
        { { 1, 2, 3, 4 }, 0x01020304 },
        { { 0, 0, 800, 600 }, 800u * 256 + 600 },
        { { 0x1FF, 0, 0, 0 }, 0xFF000000 }, // high bits of x shift out
        { { -1, 0, 0, 0 }, 0xFF000000 }, // negative values shift as their bit pattern
        { { -1, -1, -1, -1 }, 0xFF000000u + 0xFFFF0000u + 0xFFFFFF00u + 0xFFFFFFFFu },
        { { 0, 0, 0, INT_MIN }, 0x80000000 },
    };
    for (const Case& c : cases) {
        Rectangle r = make(c.rectangle);
        // The cast compares bit patterns, since the expected values with the top bit set do not
        // fit a signed 32-bit int.
        EXPECT_EQ(static_cast<uint32_t>(r.hashCode()), c.expected);
    }
}

TEST(Rectangle, Equality)
{
    Rectangle r(1, 2, 3, 4);
    Rectangle same(1, 2, 3, 4);
    Rectangle other(1, 2, 3, 5);
    // An object of another class whose two numbers match the rectangle's x and y; equals must
    // still refuse it.
    Dimension dimension;
    dimension.width = 1;
    dimension.height = 2;
    EXPECT_TRUE(r.equals(&r));
    EXPECT_TRUE(r.equals(&same));
    // Equal objects must have equal hashes, or hashed lookups would miss them.
    EXPECT_EQ(r.hashCode(), same.hashCode());
    EXPECT_FALSE(r.equals(&other));
    EXPECT_FALSE(r.equals(&dimension));
    EXPECT_FALSE(r.equals(nullptr));
}

TEST(Rectangle, SetBoundsTranslateAndCopy)
{
    Rectangle r;
    expectBox(r, { 0, 0, 0, 0 });
    Rectangle source(5, 6, 7, 8);
    // setBounds returns the rectangle itself, not a copy, so calls can be chained.
    EXPECT_EQ(&r.setBounds(source), &r);
    expectBox(r, { 5, 6, 7, 8 });
    // Only the position moves: 5 - 10 = -5 and 6 + 4 = 10, while the size stays 7 x 8.
    r.translate(-10, 4);
    expectBox(r, { -5, 10, 7, 8 });

    auto* heap = new Rectangle(source);
    expectBox(*heap, { 5, 6, 7, 8 });
    EXPECT_EQ(heap->referenceCount(), 1); // a copy is a new object
    // Gives up the only reference; the rectangles on the stack are never released this way.
    heap->release();
}

TEST(Geometry, ClassNames)
{
    Rectangle rectangle;
    Point point;
    Dimension dimension;
    // The calls go through the base class pointer, so they test the overrides that each class
    // supplies.
    struct Case {
        Object* object;
        const char* name;
    };
    const Case cases[] = { { &rectangle, "Rectangle" }, { &point, "Point" }, { &dimension, "Dimension" } };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.object->getClassName(), c.name);
        EXPECT_TRUE(c.object->instanceOf(c.name));
        EXPECT_TRUE(c.object->instanceOf("Object"));
    }
    // A default-made point and dimension start at zero, as the default rectangle does in the test
    // before.
    EXPECT_EQ(point.x, 0);
    EXPECT_EQ(point.y, 0);
    EXPECT_EQ(dimension.width, 0);
    EXPECT_EQ(dimension.height, 0);
}
