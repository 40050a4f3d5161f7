// The tint and mirror filters: the grey tint's offsets, percentages and
// limits, the mirrored rows, and the areas both keep to.
#include "sprite/ImageFilters.h"

#include "lang/Synchronized.h"
#include "platform/Image.h"
#include "platform/Rectangle.h"
#include "support/SpriteFixtures.h"

#include <gtest/gtest.h>

using lang::Image;
using lang::ObjectRef;
using lang::Rectangle;
using testsupport::pixelAt;

// Checks the tint and mirror filters by running them on small images and reading pixels back. Both
// change the image in place, so each table case builds a fresh one. Results are compared as whole
// pixel words, so a wrong alpha or a stray channel fails too. The area tests also fix what each
// filter returns when there is nothing to change.
TEST(ImageFiltersTest, TintChannels)
{
    struct Case {
        const char* what;
        uint32_t pixel;
        int add[3]; // blue, green, red
        int percent[3];
        uint32_t expected;
    };
    // The grey is the mean of the colours: 30, 60 and 90 give 60 (0x3C), and alpha stays. Offsets
    // of 10, -20 and 30 make that 70, 40 and 90. In the third row the grey is 4 / 3 = 1, and 150 %
    // of it is cut to 1. In the last, blue reaches 300 and is held at 255.
    const Case cases[] = {
        { "adds 0, 100 %: grey", 0x801E3C5Au, { 0, 0, 0 }, { 100, 100, 100 }, 0x803C3C3Cu },
        { "offsets", 0xFF1E3C5Au, { 10, -20, 30 }, { 100, 100, 100 }, 0xFF5A2846u },
        { "percentages truncate", 0xFF010102u, { 0, 0, 0 }, { 150, 50, 199 }, 0xFF010001u },
        { "held to 0..255", 0xFF1E3C5Au, { 0, -100, 0 }, { 500, 100, -10 }, 0xFF0000FFu },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectRef<Image> image(testsupport::solidImage(2, 1, c.pixel));
        EXPECT_TRUE(tintImage(image.get(), Rectangle(0, 0, 2, 1), c.add[0], c.add[1], c.add[2], c.percent[0],
            c.percent[1], c.percent[2]));
        EXPECT_EQ(pixelAt(image.get(), 1, 0), c.expected) << std::hex << pixelAt(image.get(), 1, 0);
    }
}

TEST(ImageFiltersTest, TintKeepsToItsAreaInsideTheImage)
{
    ObjectRef<Image> image(testsupport::solidImage(3, 3, 0xFF0000FFu));
    // Reaches past the right and bottom edges: only (1..2, 1..2) changes.
    EXPECT_TRUE(tintImage(image.get(), Rectangle(1, 1, 10, 10), 0, 0, 0, 100, 100, 100));
    EXPECT_EQ(pixelAt(image.get(), 0, 0), 0xFF0000FFu);
    EXPECT_EQ(pixelAt(image.get(), 2, 0), 0xFF0000FFu);
    EXPECT_EQ(pixelAt(image.get(), 1, 1), 0xFF555555u);
    EXPECT_EQ(pixelAt(image.get(), 2, 2), 0xFF555555u);
    ObjectRef<Image> flushed(testsupport::solidImage(3, 3, 0));
    flushed->flush();
    // A flushed image still counts as success here, while mirrorImage returns false for one.
    EXPECT_TRUE(tintImage(flushed.get(), Rectangle(0, 0, 3, 3), 0, 0, 0, 100, 100, 100));
}

TEST(ImageFiltersTest, Mirror)
{
    struct Case {
        const char* what;
        bool withArea;
        Rectangle area;
        uint32_t expected[8];
    };
    // The area is cut before mirroring: { 2, 1, 9, 9 } leaves columns 2 and 3 of row 1, so 7 and 8
    // swap. An area wholly outside changes nothing yet returns true.
    const Case cases[] = {
        { "whole image", false, {}, { 4, 3, 2, 1, 8, 7, 6, 5 } },
        { "part of a row", true, { 1, 0, 3, 1 }, { 1, 4, 3, 2, 5, 6, 7, 8 } },
        { "cut to the image", true, { 2, 1, 9, 9 }, { 1, 2, 3, 4, 5, 6, 8, 7 } },
        { "outside the image", true, { 5, 5, 2, 2 }, { 1, 2, 3, 4, 5, 6, 7, 8 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectRef<Image> image(testsupport::imageOf(4, 2, { 1, 2, 3, 4, 5, 6, 7, 8 }));
        EXPECT_TRUE(mirrorImage(image.get(), c.withArea ? &c.area : nullptr));
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(image->getPixels()[i], c.expected[i]) << "pixel " << i;
    }
    EXPECT_FALSE(mirrorImage(nullptr, nullptr));
    ObjectRef<Image> flushed(testsupport::solidImage(2, 2, 0));
    flushed->flush();
    EXPECT_FALSE(mirrorImage(flushed.get(), nullptr));
}
