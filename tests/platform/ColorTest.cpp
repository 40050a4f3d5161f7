// Color: construction from components and from 0xRRGGBB, equality, and the
// named colours.
#include "platform/Color.h"
#include "platform/Rectangle.h"

#include <gtest/gtest.h>

using namespace lang;

TEST(Color, Construction)
{
    struct Case {
        Color color;
        uint32_t expected;
    };
    const Case cases[] = {
        { Color(), 0x00000000 },
        { Color(255, 102, 0), 0xFFFF6600 },
        { Color(0x123456), 0xFF123456 },
        { Color(0x80123456), 0xFF123456 }, // made opaque whatever the alpha was
        { Color(0x1FF, 0, 0), 0xFFFF0000 }, // red keeps its low byte
        { Color::black, 0xFF000000 },
        { Color::white, 0xFFFFFFFF },
        { Color::yellow, 0xFFFFFF00 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.color.value, c.expected) << std::hex << c.expected;
}

TEST(Color, EqualityByValue)
{
    Color orange(255, 102, 0);
    Color same(0xFF6600);
    Color other(255, 102, 1);
    Rectangle rectangle(0, 0, 0, 0);
    EXPECT_TRUE(orange.equals(&same));
    EXPECT_FALSE(orange.equals(&other));
    EXPECT_FALSE(orange.equals(&rectangle));
    EXPECT_FALSE(orange.equals(nullptr));
    EXPECT_STREQ(orange.getClassName(), "Color");
    EXPECT_TRUE(orange.instanceOf("Object"));
}
