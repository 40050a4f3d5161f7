// The JPEG decoder: colour, greyscale (asked for as RGB), CMYK refused,
// progressive files, truncated data through the memory source, a failure
// after the rows, and the size limits.
#include "platform/Image.h"

#include "support/ArchiveFixture.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

using fixtures::Bytes;
using fixtures::JpegKind;
using lang::Image;

namespace {

struct JpegResult {
    bool ok { false };
    uint32_t* pixels { nullptr };
    int width { 0 };
    int height { 0 };

    ~JpegResult() { Image::freePixels(pixels); }
};

void decode(const Bytes& bytes, JpegResult& result)
{
    result.ok = Image::decodeJPEG(bytes.data(), int(bytes.size()), &result.pixels, &result.width, &result.height);
}

// JPEG is lossy: a flat colour comes back within a step or two.
::testing::AssertionResult near(uint32_t actual, uint32_t expected, int tolerance = 2)
{
    if ((actual >> 24) != (expected >> 24))
        return ::testing::AssertionFailure() << std::hex << actual << " has the wrong alpha";
    for (int shift : { 0, 8, 16 }) {
        int difference = int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF);
        if (std::abs(difference) > tolerance)
            return ::testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
    }
    return ::testing::AssertionSuccess();
}

Bytes flat(int width, int height, std::initializer_list<uint8_t> value)
{
    Bytes out;
    for (int i = 0; i < width * height; ++i)
        out.insert(out.end(), value);
    return out;
}

} // namespace

TEST(JpegDecoderTest, PixelsBecomeOpaqueArgbWords)
{
    struct Case {
        const char* name;
        JpegKind kind;
        std::initializer_list<uint8_t> value;
        bool progressive;
        uint32_t expected;
    };
    const Case cases[] = {
        { "colour", JpegKind::Rgb, { 0x12, 0x34, 0x56 }, false, 0xFF123456u },
        { "progressive colour", JpegKind::Rgb, { 0xC0, 0x20, 0x70 }, true, 0xFFC02070u },
        // One component, read as three: every byte of the row is written.
        { "greyscale", JpegKind::Grey, { 0x80 }, false, 0xFF808080u },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int width = 19;
        const int height = 13;
        JpegResult result;
        decode(fixtures::encodeJpeg(width, height, c.kind, flat(width, height, c.value), 100,
                   c.progressive),
            result);
        ASSERT_TRUE(result.ok);
        ASSERT_EQ(result.width, width);
        ASSERT_EQ(result.height, height);
        for (int i = 0; i < width * height; ++i)
            ASSERT_TRUE(near(result.pixels[i], c.expected)) << i;
    }
}

TEST(JpegDecoderTest, RowsKeepTheirOrder)
{
    // Top half red, bottom half blue, in 8-row blocks so the edge stays sharp.
    const int width = 16;
    const int height = 16;
    Bytes samples;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            samples.insert(samples.end(), y < 8 ? std::initializer_list<uint8_t> { 0xF0, 0x10, 0x10 }
                                                 : std::initializer_list<uint8_t> { 0x10, 0x10, 0xF0 });
    JpegResult result;
    decode(fixtures::encodeJpeg(width, height, JpegKind::Rgb, samples), result);
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(near(result.pixels[0], 0xFFF01010u, 4));
    EXPECT_TRUE(near(result.pixels[15 * width + 3], 0xFF1010F0u, 4));
}

TEST(JpegDecoderTest, FailuresLeaveNoPixels)
{
    const int width = 8;
    const int height = 8;
    Bytes colour = fixtures::encodeJpeg(width, height, JpegKind::Rgb, fixtures::solidRgb(width, height, 1, 2, 3));
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        { "CMYK cannot become RGB", fixtures::encodeJpeg(width, height, JpegKind::Cmyk, Bytes(width * height * 4, 0x40)) },
        { "not a JPEG", Bytes { 'n', 'o', 't', ' ', 'j', 'p', 'g', '!' } },
        { "only the start marker", Bytes { 0xFF, 0xD8 } },
        { "cut inside the header", Bytes(colour.begin(), colour.begin() + 40) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JpegResult result;
        decode(c.bytes, result);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.pixels, nullptr);
    }
}

TEST(JpegDecoderTest, TruncatedDataDecodesToItsEnd)
{
    // The memory source ends a cut file with an end-of-image marker, and
    // libjpeg fills in the missing part itself.
    const int width = 64;
    const int height = 64;
    // A flat top band, then noise, so that a cut at half the file falls in
    // the noise, well after the band.
    Bytes samples = fixtures::solidRgb(width, height, 0x20, 0x80, 0xE0);
    for (size_t i = size_t(16 * width * 3); i < samples.size(); ++i)
        samples[i] = uint8_t(i * 97 % 251);
    Bytes whole = fixtures::encodeJpeg(width, height, JpegKind::Rgb, samples);
    Bytes cut(whole.begin(), whole.begin() + long(whole.size() / 2));
    JpegResult result;
    decode(cut, result);
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.width, width);
    ASSERT_EQ(result.height, height);
    EXPECT_TRUE(near(result.pixels[0], 0xFF2080E0u));
    EXPECT_TRUE(near(result.pixels[width * height - 1], 0xFF808080u));
}

TEST(JpegDecoderTest, FailureAfterTheRowsKeepsThem)
{
    // A second frame header before the end: libjpeg fails in its finish step,
    // after every row was read. The decode reports failure but its pixels and
    // size stay.
    const int width = 16;
    const int height = 8;
    Bytes bytes = fixtures::encodeJpeg(width, height, JpegKind::Rgb, fixtures::solidRgb(width, height, 0x12, 0x34, 0x56));
    ASSERT_EQ(bytes[bytes.size() - 2], 0xFF);
    bytes.resize(bytes.size() - 2);
    bytes.insert(bytes.end(), { 0xFF, 0xC0, 0x00, 0x0B, 8, 0, 8, 0, 8, 1, 1, 0x11, 0, 0xFF, 0xD9 });
    JpegResult result;
    decode(bytes, result);
    EXPECT_FALSE(result.ok);
    ASSERT_NE(result.pixels, nullptr);
    EXPECT_EQ(result.width, width);
    EXPECT_EQ(result.height, height);
    EXPECT_TRUE(near(result.pixels[width * height - 1], 0xFF123456u));
}

TEST(JpegDecoderTest, SizeLimits)
{
    struct Case {
        int width;
        int height;
        bool accepted;
    };
    const Case cases[] = {
        { 16384, 8, true },
        { 16385, 8, false },
        { 8, 16385, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        JpegResult result;
        decode(fixtures::encodeJpeg(c.width, c.height, JpegKind::Grey, Bytes(size_t(c.width) * c.height, 7), 50), result);
        EXPECT_EQ(result.ok, c.accepted);
        EXPECT_EQ(result.pixels != nullptr, c.accepted);
    }
}

TEST(JpegDecoderTest, PathInsteadOfBytes)
{
    testsupport::TempFolder folder;
    Bytes bytes = fixtures::encodeJpeg(8, 8, JpegKind::Rgb, fixtures::solidRgb(8, 8, 9, 9, 9));
    std::string path = folder.write("a.jpg", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    JpegResult fromFile;
    fromFile.ok = Image::decodeJPEG(path.c_str(), 0, &fromFile.pixels, &fromFile.width, &fromFile.height);
    EXPECT_TRUE(fromFile.ok);
    EXPECT_EQ(fromFile.width, 8);

    std::string missing = folder.path() + "/missing.jpg";
    JpegResult none;
    EXPECT_FALSE(Image::decodeJPEG(missing.c_str(), 0, &none.pixels, &none.width, &none.height));
}
