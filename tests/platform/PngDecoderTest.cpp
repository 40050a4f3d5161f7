// The PNG decoder: every colour type and depth the transforms handle, the
// channel rules for has-alpha, interlacing, damaged data and the size limits.
#include "platform/Image.h"

#include "support/ArchiveFixture.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <zlib.h>

using fixtures::Bytes;
using fixtures::PngFixture;
using fixtures::PngKind;
using lang::Image;

namespace {

// Encodes small images in memory, runs them through Image::decodePNG and compares the size, the
// alpha flag and the packed pixel words with known values. An image described by png() becomes
// bytes in fixtures::encodePng, decode() passes those on, and PngResult collects the outputs and
// frees the pixels when it leaves scope. Headers claiming sizes that no image data backs are put
// together by hand, chunk by chunk, in pngWithHeader(). The last test hands the decoder a file
// path instead of bytes.
struct PngResult {
    bool ok { false };
    uint32_t* pixels { nullptr };
    int width { 0 };
    int height { 0 };
    bool hasAlpha { false };

    // Also runs when an ASSERT leaves a test early, and after a refused decode, where pixels is
    // still null. A copy of this struct would free the same pixels twice, so it is passed by
    // reference.
    ~PngResult() { Image::freePixels(pixels); }
};

void decode(const Bytes& bytes, PngResult& result)
{
    // The length must not be zero here: PathInsteadOfBytes passes zero to have the first argument
    // taken as a path.
    result.ok = Image::decodePNG(bytes.data(), int(bytes.size()), &result.pixels, &result.width, &result.height,
        &result.hasAlpha);
}

void putUint32BE(Bytes& out, uint32_t value)
{
    // Most significant byte first, as PNG stores its integers: 16385 becomes 00 00 40 01. The
    // shift has to be signed, since the loop ends when it reaches -8.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

// Writes length, type, data and CRC in that order. The type must have at least four characters,
// because exactly four are copied.
void appendChunk(Bytes& out, const char* type, const Bytes& data)
{
    // The length counts the data alone, so an empty IEND chunk stores 0.
    putUint32BE(out, uint32_t(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    // The CRC covers the type and the data but not the length, which is why those two are joined
    // in body first.
    putUint32BE(out, uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

// A PNG whose header claims any size, with a token of image data: enough
// for libpng to read the header and the decoder to judge the size.
Bytes pngWithHeader(uint32_t width, uint32_t height)
{
    Bytes out { 137, 80, 78, 71, 13, 10, 26, 10 };
    // The header data must come to 13 bytes: four for each side and the five added below.
    Bytes header;
    putUint32BE(header, width);
    putUint32BE(header, height);
    header.insert(header.end(), { 8, 0, 0, 0, 0 }); // 8-bit grey
    appendChunk(out, "IHDR", header);
    // Far less than any of the claimed sizes would need.
    Bytes row(17, 0);
    // compress() reads packedSize as the room available and overwrites it with the length used, so
    // the buffer starts at the worst case and is trimmed afterwards. Without the trim, the chunk
    // would carry stray bytes after the compressed stream.
    uLongf packedSize = compressBound(uLong(row.size()));
    Bytes packed(packedSize);
    compress(packed.data(), &packedSize, row.data(), uLong(row.size()));
    packed.resize(packedSize);
    appendChunk(out, "IDAT", packed);
    appendChunk(out, "IEND", {});
    return out;
}

// Samples are the packed row bytes, so several pixels share one byte below 8 bits. The palette
// holds three bytes per entry and paletteAlpha one. Interlacing keeps the fixture's default unless
// the caller sets it.
PngFixture png(int width, int height, PngKind kind, int bitDepth, Bytes samples, Bytes palette = {},
    Bytes paletteAlpha = {})
{
    PngFixture fixture;
    fixture.width = width;
    fixture.height = height;
    fixture.kind = kind;
    fixture.bitDepth = bitDepth;
    fixture.samples = std::move(samples);
    fixture.palette = std::move(palette);
    fixture.paletteAlpha = std::move(paletteAlpha);
    return fixture;
}

} // namespace

TEST(PngDecoderTest, ColourTypesBecomeArgbWords)
{
    struct Case {
        const char* name;
        PngFixture image;
        uint32_t first; // the first pixel's word
        // Not the same as whether the words carry alpha: grey with alpha keeps 0x40 in its word,
        // yet reports false.
        bool hasAlpha;
    };
    // The low depths take the leftmost bits first: 0x5F at 4 bits starts with 5, which widens to
    // 0x55, and 0x40 at 2 bits starts with index 1. At 16 bits the high byte is kept without
    // rounding, so 0x12FF gives 0x12, where scaling to the nearest value would give 0x13.
    const Case cases[] = {
        { "grey", png(2, 1, PngKind::Grey, 8, { 0x80, 0x10 }), 0xFF808080u, false },
        { "grey with alpha keeps its alpha but has none", png(1, 1, PngKind::GreyAlpha, 8, { 0x80, 0x40 }),
            0x40808080u, false },
        { "RGB", png(1, 1, PngKind::Rgb, 8, { 0x12, 0x34, 0x56 }), 0xFF123456u, false },
        { "RGBA", png(1, 1, PngKind::Rgba, 8, { 0x12, 0x34, 0x56, 0x78 }), 0x78123456u, true },
        { "16-bit RGB is cut to 8 bits", png(1, 1, PngKind::Rgb, 16, { 0x12, 0xFF, 0x34, 0x00, 0x56, 0x80 }),
            0xFF123456u, false },
        { "16-bit grey with alpha", png(1, 1, PngKind::GreyAlpha, 16, { 0xAB, 0x01, 0xCD, 0x02 }), 0xCDABABABu,
            false },
        { "1-bit grey expands to 8 bits", png(8, 1, PngKind::Grey, 1, { 0x80 }), 0xFFFFFFFFu, false },
        { "4-bit grey expands to 8 bits", png(2, 1, PngKind::Grey, 4, { 0x5F }), 0xFF555555u, false },
        { "palette without transparency", png(2, 1, PngKind::Palette, 8, { 1, 0 }, { 1, 2, 3, 0x12, 0x34, 0x56 }),
            0xFF123456u, false },
        { "palette with a transparency chunk", png(2, 1, PngKind::Palette, 8, { 1, 0 },
            { 1, 2, 3, 0x12, 0x34, 0x56 }, { 0xFF, 0x40 }), 0x40123456u, true },
        { "2-bit palette", png(4, 1, PngKind::Palette, 2, { 0x40 }, { 1, 2, 3, 0x12, 0x34, 0x56 }), 0xFF123456u,
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PngResult result;
        decode(fixtures::encodePng(c.image), result);
        // Stops before pixels[0] is read through a null pointer.
        ASSERT_TRUE(result.ok);
        EXPECT_EQ(result.width, c.image.width);
        EXPECT_EQ(result.height, c.image.height);
        EXPECT_EQ(result.pixels[0], c.first);
        EXPECT_EQ(result.hasAlpha, c.hasAlpha);
    }
}

// Each pixel's bytes are computed from its own position, so a swapped row, column or interlace
// pass shows up as a wrong word. Neither 11 nor 9 is a multiple of 8, which leaves the interlace
// pattern with partial blocks at the edges.
TEST(PngDecoderTest, RowsAndColumnsKeepTheirPlaces)
{
    for (bool interlaced : { false, true }) {
        SCOPED_TRACE(interlaced);
        PngFixture image = png(11, 9, PngKind::Rgba, 8, {});
        image.interlaced = interlaced;
        // The samples are in plain row order in both runs. All values fit a byte: x * y reaches 80
        // and 200 + x reaches 210. Pixel (3, 2) becomes 0xCB030206.
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                image.samples.insert(image.samples.end(), { uint8_t(x), uint8_t(y), uint8_t(x * y), uint8_t(200 + x) });
        PngResult result;
        decode(fixtures::encodePng(image), result);
        ASSERT_TRUE(result.ok);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                uint32_t expected = uint32_t(200 + x) << 24 | uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t(x * y);
                ASSERT_EQ(result.pixels[y * image.width + x], expected) << x << "," << y;
            }
        }
    }
}

TEST(PngDecoderTest, DamagedDataFails)
{
    Bytes good = fixtures::encodePng(png(4, 4, PngKind::Rgb, 8, Bytes(48, 0x77)));
    Bytes badCrc = good;
    // Skips the signature (8), the chunk's length and type (8) and its data (13), landing on the
    // first CRC byte. The XOR is certain to change it.
    badCrc[8 + 8 + 13] ^= 0xFF; // the header chunk's CRC
    Bytes badSignature = good;
    badSignature[5] = 0;
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // Twenty bytes end just after the width. The end chunk takes the last 12 bytes, so cutting 20
    // also removes eight before it. Cutting only those 12 must still fail and leave no pixels.
    const Case cases[] = {
        { "cut in the header", Bytes(good.begin(), good.begin() + 20) },
        { "cut in the image data", Bytes(good.begin(), good.end() - 20) },
        { "without its end chunk", Bytes(good.begin(), good.end() - 12) },
        { "header CRC wrong", badCrc },
        { "signature wrong after the first four bytes", badSignature },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PngResult result;
        decode(c.bytes, result);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.pixels, nullptr);
    }
}

TEST(PngDecoderTest, SizeLimits)
{
    PngResult widest;
    // A real image at the largest accepted side, so the limit itself is shown to be inclusive.
    decode(fixtures::encodePng(png(16384, 1, PngKind::Grey, 8, Bytes(16384, 9))), widest);
    EXPECT_TRUE(widest.ok);
    EXPECT_EQ(widest.width, 16384);

    struct Case {
        uint32_t width;
        uint32_t height;
    };
    // 8193 x 8192 is 67,117,056 pixels, 8,192 more than 64 x 1024 x 1024. The last pair has the
    // largest sides PNG permits, and their product does not fit 32 bits.
    const Case refused[] = {
        { 16385, 1 },
        { 1, 16385 },
        { 8193, 8192 }, // over 64 megapixels, each side within the limit
        { 0x7FFFFFFF, 0x7FFFFFFF },
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        PngResult result;
        decode(pngWithHeader(c.width, c.height), result);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.pixels, nullptr);
    }
}

TEST(PngDecoderTest, PathInsteadOfBytes)
{
    testsupport::TempFolder folder;
    Bytes bytes = fixtures::encodePng(png(2, 1, PngKind::Grey, 8, { 1, 2 }));
    std::string path = folder.write("a.png", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    PngResult fromFile;
    // Zero length marks the first argument as a path.
    fromFile.ok = Image::decodePNG(path.c_str(), 0, &fromFile.pixels, &fromFile.width, &fromFile.height,
        &fromFile.hasAlpha);
    EXPECT_TRUE(fromFile.ok);
    EXPECT_EQ(fromFile.width, 2);

    // Nothing is written under this name, so the decode has to report failure for a file that
    // cannot be opened.
    std::string missing = folder.path() + "/missing.png";
    PngResult none;
    EXPECT_FALSE(Image::decodePNG(missing.c_str(), 0, &none.pixels, &none.width, &none.height, &none.hasAlpha));
}
