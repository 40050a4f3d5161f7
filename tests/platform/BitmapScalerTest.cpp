// Scaling and rotation: result sizes, the exact quarter turns, both samplers
// of each operation, and the 64-bit sums of large reductions.
#include "platform/BitmapScaler.h"
#include "platform/Image.h"

#include "lang/Synchronized.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace lang;

namespace {

constexpr double kPi = 3.14159265358979323846;

// An image whose pixel (x, y) is 0xFF000000 | (y << 8) | x, so every pixel is distinct.
ObjectRef<Image> numbered(int width, int height)
{
    // Height and width must stay at 256 or below: a larger x would spill into the bits of y and
    // two pixels could share a value. Pixel (2, 1) holds 0xFF000102.
    ObjectRef<Image> image(new Image(width, height, 1, false));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->getPixels()[y * width + x] = 0xFF000000u | static_cast<uint32_t>(y << 8) | static_cast<uint32_t>(x);
    return image;
}

// One colour throughout, so a sampler may read any source pixel and the expected colour stays the
// same; only blank or partly covered results can differ.
ObjectRef<Image> filled(int width, int height, uint32_t colour)
{
    ObjectRef<Image> image(new Image(width, height, 1, false));
    for (int i = 0; i < width * height; ++i)
        image->getPixels()[i] = colour;
    return image;
}

// Rows lie one after another without padding, so (2, 1) in an image 3 wide is index 5. Nothing
// checks the range; callers must assert the size first or know it.
uint32_t at(Image* image, int x, int y)
{
    return image->getPixels()[y * image->getWidth() + x];
}

} // namespace

TEST(BitmapScaler, ExactTurnsCopyEveryPixel)
{
    ObjectRef<Image> source = numbered(3, 2);
    BitmapScaler scaler(source.get());

    // A half turn keeps the size and sends (x, y) to (2 - x, 1 - y): the source's (0, 0) is
    // expected at (2, 1).
    Image* half = scaler.rotate(kPi, nullptr, BitmapScaler::kNearest, 1.0);
    ASSERT_EQ(half->getWidth(), 3);
    ASSERT_EQ(half->getHeight(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(at(half, 2 - x, 1 - y), at(source.get(), x, y));
    // The result reports transparency even though every source pixel has alpha 0xFF.
    EXPECT_TRUE(half->isTransparent());

    // Width and height swap, 3 x 2 to 2 x 3. The source's (2, 0), 0xFF000002, is expected at (1,
    // 2), which makes a positive angle clockwise.
    Image* quarter = scaler.rotate(kPi / 2, nullptr, BitmapScaler::kNearest, 1.0);
    ASSERT_EQ(quarter->getWidth(), 2);
    ASSERT_EQ(quarter->getHeight(), 3);
    for (int c = 0; c < 3; ++c) // the source's top row is the right column
        EXPECT_EQ(at(quarter, 1, c), at(source.get(), c, 0));

    Image* back = scaler.rotate(3 * kPi / 2, nullptr, BitmapScaler::kNearest, 1.0);
    ASSERT_EQ(back->getWidth(), 2);
    for (int c = 0; c < 3; ++c) // a quarter turn the other way: the top row is the left column, upward
        EXPECT_EQ(at(back, 0, 2 - c), at(source.get(), c, 0));
}

// Sampled turns get a larger box than exact ones. A 3 x 2 source turned by -kPi / 2 gives 3 x 4,
// where the exact turn by 3 * kPi / 2 gives a width of 2; an unturned 10 x 5 at double size gives
// 21 x 11, one more than the product each way.
TEST(BitmapScaler, RotationResultSizes)
{
    struct Case {
        const char* what;
        int width, height;
        double radians, scale;
        int resultWidth, resultHeight;
    } cases[] = {
        { "an eighth turn of 10 x 10", 10, 10, kPi / 4, 1.0, 16, 15 },
        { "minus a quarter turn is sampled", 3, 2, -kPi / 2, 1.0, 3, 4 },
        { "no turn at double size", 10, 5, 0, 2.0, 21, 11 },
        { "a quarter turn at half size is sampled", 8, 4, kPi / 2, 0.5, 3, 5 },
    };
    for (const Case& c : cases) {
        ObjectRef<Image> source = filled(c.width, c.height, 0xFF112233);
        BitmapScaler scaler(source.get());
        Image* result = scaler.rotate(c.radians, nullptr, BitmapScaler::kNearest, c.scale);
        EXPECT_EQ(result->getWidth(), c.resultWidth) << c.what;
        EXPECT_EQ(result->getHeight(), c.resultHeight) << c.what;
    }
}

TEST(BitmapScaler, NearestRotationLeavesCornersTransparent)
{
    ObjectRef<Image> source = filled(10, 10, 0xFF336699);
    BitmapScaler scaler(source.get());
    Image* result = scaler.rotate(kPi / 4, nullptr, BitmapScaler::kNearest, 1.0);
    ASSERT_EQ(result->getWidth(), 16);
    // The turned square doesn't reach the corners of its bounding box. Those pixels must be zero
    // in all four channels, not opaque black.
    EXPECT_EQ(at(result, 0, 0), 0u);
    EXPECT_EQ(at(result, 15, 14), 0u);
    EXPECT_EQ(at(result, 8, 7), 0xFF336699u);
}

TEST(BitmapScaler, FilteredRotationFadesAlphaButKeepsEdgeColour)
{
    ObjectRef<Image> source = filled(20, 30, 0xFF336699);
    BitmapScaler scaler(source.get());
    Image* result = scaler.rotate(0.4, nullptr, BitmapScaler::kFiltered, 1.0);
    int partial = 0;
    for (int i = 0; i < result->getWidth() * result->getHeight(); ++i) {
        uint32_t pixel = result->getPixels()[i];
        uint32_t alpha = pixel >> 24;
        if (alpha > 0) {
            // Fading belongs in alpha alone. Blending the edge with the empty pixels outside would
            // darken 0x336699 towards black.
            EXPECT_EQ(pixel & 0xFFFFFF, 0x336699u) << i;
        }
        if (alpha > 0 && alpha < 255)
            ++partial;
    }
    // Without this the loop would also pass for a sampler that leaves every edge hard.
    EXPECT_GT(partial, 0);
    EXPECT_EQ(at(result, result->getWidth() / 2, result->getHeight() / 2), 0xFF336699u);
}

TEST(BitmapScaler, ScaleNearestSamplesFromTheTopLeft)
{
    ObjectRef<Image> source = numbered(4, 4);
    BitmapScaler scaler(source.get());
    Image* result = scaler.scale(2, 2, nullptr, BitmapScaler::kNearest);
    EXPECT_EQ(at(result, 0, 0), at(source.get(), 0, 0));
    // Two source pixels go to each result pixel, and the left one is taken: x = 1 reads source x =
    // 2, not 3 and not an average.
    EXPECT_EQ(at(result, 1, 0), at(source.get(), 2, 0));
    EXPECT_EQ(at(result, 1, 1), at(source.get(), 2, 2));

    // The 2 x 2 part is doubled, so result (3, 3) reads offset 3 * 2 / 4 = 1 within the part,
    // which is source (2, 2).
    Rectangle part(1, 1, 2, 2);
    Image* cut = scaler.scale(4, 4, &part, BitmapScaler::kNearest);
    EXPECT_EQ(at(cut, 0, 0), at(source.get(), 1, 1));
    EXPECT_EQ(at(cut, 3, 3), at(source.get(), 2, 2));
}

TEST(BitmapScaler, BoxFilterAveragesEveryChannel)
{
    ObjectRef<Image> source(new Image(2, 2, 1, false));
    uint32_t* p = source->getPixels();
    p[0] = 0xFF000000;
    p[1] = 0x00FFFFFF;
    p[2] = 0xFF804020;
    p[3] = 0x00000000;
    BitmapScaler scaler(source.get());
    Image* result = scaler.scale(1, 1, nullptr, BitmapScaler::kFiltered);
    // Transparent pixels count in the colour average too.
    uint32_t expected = (uint32_t((0xFF + 0 + 0xFF + 0) / 4) << 24) | (uint32_t((0 + 0xFF + 0x80) / 4) << 16)
        | (uint32_t((0 + 0xFF + 0x40) / 4) << 8) | uint32_t((0 + 0xFF + 0x20) / 4);
    // The divisions drop remainders: alpha 510 / 4 = 127, red 383 / 4 = 95, green 319 / 4 = 79,
    // blue 287 / 4 = 71, giving 0x7F5F4F47. Weighting by alpha would leave out p[1] and make red
    // 64.
    EXPECT_EQ(at(result, 0, 0), expected);
}

TEST(BitmapScaler, LargeReductionDoesNotOverflow)
{
    // 4000 channels of 255 add up to 1,020,000; multiplied by 16-bit fixed-point weights such a
    // sum would pass 32 bits. White must come back as exactly white.
    ObjectRef<Image> source = filled(4000, 1, 0xFFFFFFFF);
    BitmapScaler scaler(source.get());
    EXPECT_EQ(at(scaler.scale(1, 1, nullptr, BitmapScaler::kFiltered), 0, 0), 0xFFFFFFFFu);

    ObjectRef<Image> tile = filled(64, 64, 0xFF808080);
    BitmapScaler small(tile.get());
    // At 0.02 the 64 pixels shrink to about 1.28, so one result pixel gathers a large part of the
    // tile. Alpha is masked off below because only the colour is being checked.
    Image* result = small.rotate(0.3, nullptr, BitmapScaler::kFiltered, 0.02);
    EXPECT_EQ(at(result, result->getWidth() / 2, result->getHeight() / 2) & 0xFFFFFF, 0x808080u);
}

TEST(BitmapScaler, OddModesAndZeroSizes)
{
    ObjectRef<Image> source = filled(6, 6, 0xFFFFFFFF);
    BitmapScaler scaler(source.get());
    // 7 and 9 name no sampler. The result still gets its size, but no pixel is written, so it
    // stays all zero.
    Image* blank = scaler.rotate(0.5, nullptr, 7, 1.0);
    ASSERT_GT(blank->getWidth(), 0);
    for (int i = 0; i < blank->getWidth() * blank->getHeight(); ++i)
        EXPECT_EQ(blank->getPixels()[i], 0u);
    Image* unscaled = scaler.scale(3, 3, nullptr, 9);
    EXPECT_EQ(at(unscaled, 1, 1), 0u);

    // A zero width still yields an image object, not null, and its area is zero.
    Image* empty = scaler.scale(0, 5, nullptr, BitmapScaler::kFiltered);
    EXPECT_EQ(empty->getWidth() * empty->getHeight(), 0);

    // Taking the result moves it out of the scaler, whose own pointer is null afterwards.
    ObjectRef<Image> kept(scaler.takeResult());
    EXPECT_EQ(scaler.result, nullptr);
}

TEST(BitmapScaler, TransformPointUsesTheInverseMatrixAfterARotation)
{
    ObjectRef<Image> source = filled(4, 4, 0xFF000000);
    BitmapScaler scaler(source.get());
    scaler.rotate(0.5, nullptr, BitmapScaler::kNearest, 2.0);
    int x, y;
    scaler.transformPoint(2, 0, &x, &y);
    // Results are in 65536ths, and each matrix entry is truncated before it is multiplied by the
    // point: 28756 * 2 = 57512, where truncating last would give 57513. Dividing by the scale of 2
    // marks the matrix as the inverse, from result to source.
    EXPECT_EQ(x, 2 * static_cast<int>(std::cos(0.5) * 65536 / 2.0));
    EXPECT_EQ(y, 2 * static_cast<int>(-std::sin(0.5) * 65536 / 2.0));
}

// The source's pixels move into a DIB section when it is drawn through a
// context, and go when it is flushed: every operation reads the pixels the
// source holds now.
TEST(BitmapScaler, OperationsReadTheSourcesPixelsAsTheyAreNow)
{
    ObjectRef<Image> source = numbered(4, 2);
    // Built before the pixels move, so a pixel pointer remembered from construction would be out
    // of date in the calls below.
    BitmapScaler scaler(source.get());

    source->makeDIB();
    Image* copy = scaler.scale(4, 2, nullptr, BitmapScaler::kNearest);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(at(copy, 3, 1), at(source.get(), 3, 1));
    Image* turned = scaler.rotate(kPi, nullptr, BitmapScaler::kNearest, 1.0);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(at(turned, 0, 0), at(source.get(), 3, 1));

    source->flush();
    // With the source's pixels gone, both operations return null rather than a blank image, so
    // callers have to check for it.
    EXPECT_EQ(scaler.scale(2, 1, nullptr, BitmapScaler::kFiltered), nullptr);
    EXPECT_EQ(scaler.rotate(0.5, nullptr, BitmapScaler::kFiltered, 1.0), nullptr);
}
