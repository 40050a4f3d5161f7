// The GIF decoder: signatures and structure, colour tables, transparency,
// interlacing, frames placed on the logical screen, LZW (including corrupt
// code streams) and the size limits.
#include "platform/Image.h"

#include "support/ArchiveFixture.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <random>

using fixtures::Bytes;
using fixtures::GifFixture;
using fixtures::LzwCode;
using lang::DibSection;
using lang::Image;

namespace {

// Receives the three out parameters of one decode. The struct owns dib and frees it on
// destruction, while pixels is a borrowed pointer into that section and dies with it. Pass it by
// reference: a copy would delete the same section twice.
struct GifResult {
    bool ok { false };
    DibSection* dib { nullptr };
    uint32_t* pixels { nullptr };
    bool hasAlpha { false };

    ~GifResult() { delete dib; }
    // A failed decode leaves dib null, so the size reads as 0 and can be compared without a check.
    // at has no such guard and no range check, so assert ok before using it.
    int width() const { return dib ? dib->width() : 0; }
    int height() const { return dib ? dib->height() : 0; }
    uint32_t at(int x, int y) const { return pixels[y * width() + x]; }
};

// The length has to be above 0, because decodeGIF takes a length of 0 to mean that the pointer is
// a path, as PathInsteadOfBytes shows.
void decode(const Bytes& bytes, GifResult& result)
{
    result.ok = Image::decodeGIF(bytes.data(), int(bytes.size()), &result.dib, &result.pixels, &result.hasAlpha);
}

// Builds the word expected for a palette entry: three bytes per entry, red first, under a full
// alpha byte. With the table { 10, 20, 30, 40, 50, 60 }, index 1 reads bytes 3 to 5 and gives
// 0xFF28323C. The index is not checked against the table.
uint32_t opaque(const Bytes& table, int index)
{
    return 0xFF000000u | uint32_t(table[index * 3]) << 16 | uint32_t(table[index * 3 + 1]) << 8
        | table[index * 3 + 2];
}

// The single frame covers the whole screen, so a test that wants another frame size or position
// changes those fields afterwards.
GifFixture simpleGif(int width, int height, Bytes indices, int colours = 4)
{
    GifFixture gif;
    gif.screenWidth = width;
    gif.screenHeight = height;
    gif.width = width;
    gif.height = height;
    gif.globalTable = fixtures::rampTable(colours);
    // Picks the smallest root size, from 2 up, whose 1 << rootSize reaches the colour count: 2 and
    // 4 colours give 2, 16 give 4 and 256 give 8.
    gif.rootSize = 2;
    while (colours > (1 << gif.rootSize))
        ++gif.rootSize;
    gif.indices = std::move(indices);
    return gif;
}

// Writes the signature and the seven-byte screen descriptor by hand, so that broken files can be
// put together without the encoder. Sizes go low byte first: 16385 is 0x4001 and is stored as
// 0x01, 0x40.
Bytes header(const char* signature, int width, int height, bool globalTable)
{
    Bytes out(signature, signature + 6);
    // The flag 0x80 announces a global table and its zero low bits mean two entries, which is why
    // six colour bytes must follow.
    out.insert(out.end(), { uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8),
                              uint8_t(globalTable ? 0x80 : 0), 0, 0 });
    if (globalTable)
        out.insert(out.end(), { 1, 2, 3, 4, 5, 6 });
    return out;
}

Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(GifDecoderTest, StructuralFailuresGiveNoImage)
{
    // A 1 x 1 frame at the origin without a local table. It and the data below are well formed, so
    // a case that uses both fails for the reason in its name and not for a second one.
    Bytes descriptor1x1 { 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0 };
    // Root size 2 makes 4 the clear code and 5 the end code, so this is clear, index 0, end.
    Bytes oneCode = fixtures::gifImageData(2, fixtures::packCodes({ { 4, 3 }, { 0, 3 }, { 5, 3 } }));
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // In the short table, flags 0x81 promise four entries, or 12 bytes, and three bytes follow.
    // Root size 12 would put the clear code at 4096, which needs 13 bits where GIF codes stop at
    // 12. The 16385 x 1 screen has few pixels, so its width alone must refuse it, while 9000 x
    // 9000 comes to 81,000,000 pixels.
    const Case cases[] = {
        { "signature alone", Bytes { 'G', 'I', 'F', '8', '9', 'a' } },
        { "screen and trailer", concat(header("GIF89a", 1, 1, true), { 0x3B }) },
        { "unknown version", concat(concat(header("GIF88a", 1, 1, true), descriptor1x1), oneCode) },
        { "not a GIF", concat(concat(header("GIX89a", 1, 1, true), descriptor1x1), oneCode) },
        { "no colour table at all", concat(concat(header("GIF89a", 1, 1, false), descriptor1x1), oneCode) },
        { "short global table", Bytes { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x81, 0, 0, 1, 2, 3 } },
        { "end of data before an image", concat(header("GIF89a", 1, 1, true), { 0x21, 0xFE, 2, 'h' }) },
        { "unknown block", concat(header("GIF89a", 1, 1, true), { 0x99 }) },
        { "root size 0", concat(concat(header("GIF89a", 1, 1, true), descriptor1x1),
                             fixtures::gifImageData(0, fixtures::packCodes({ { 1, 1 }, { 0, 1 } }))) },
        { "root size 12", concat(concat(header("GIF89a", 1, 1, true), descriptor1x1),
                              fixtures::gifImageData(12, fixtures::packCodes({ { 4096, 13 }, { 0, 13 } }))) },
        { "no root size", concat(header("GIF89a", 1, 1, true), descriptor1x1) },
        { "screen of no size", concat(concat(header("GIF89a", 0, 1, true), descriptor1x1), oneCode) },
        { "screen wider than the limit", concat(concat(header("GIF89a", 16385, 1, true), descriptor1x1), oneCode) },
        { "screen over the pixel limit", concat(concat(header("GIF89a", 9000, 9000, true), descriptor1x1), oneCode) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GifResult result;
        decode(c.bytes, result);
        EXPECT_FALSE(result.ok);
        // A refused file must leave both pointers null, so a caller has nothing to free or to
        // read.
        EXPECT_EQ(result.dib, nullptr);
        EXPECT_EQ(result.pixels, nullptr);
    }
}

TEST(GifDecoderTest, FrameLargerThanTheLimitIsRefused)
{
    // The screen stays at 2 x 2 and the frame alone is too wide. Clipping could cut it to the
    // screen, yet the file has to be refused.
    GifFixture gif = simpleGif(2, 2, { 0, 1, 2, 3 });
    gif.width = 16385;
    gif.height = 1;
    GifResult result;
    decode(fixtures::encodeGif(gif), result);
    EXPECT_FALSE(result.ok);
}

TEST(GifDecoderTest, BothVersionsDecodeThroughTheGlobalTable)
{
    for (const char* version : { "87a", "89a" }) {
        SCOPED_TRACE(version);
        GifFixture gif = simpleGif(3, 2, { 0, 1, 2, 3, 2, 1 });
        gif.version = version;
        GifResult result;
        decode(fixtures::encodeGif(gif), result);
        ASSERT_TRUE(result.ok);
        ASSERT_EQ(result.width(), 3);
        ASSERT_EQ(result.height(), 2);
        // The pixels are the section's own memory and not a second buffer, which is why GifResult
        // frees dib alone.
        EXPECT_EQ(result.pixels, result.dib->bits());
        EXPECT_FALSE(result.hasAlpha);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(result.pixels[i], opaque(gif.globalTable, gif.indices[i])) << i;
    }
}

TEST(GifDecoderTest, ReferenceSampleDecodesAndEncodes)
{
    // The well-known 10 x 10 sample with a four-colour table and root size 2:
    // its image data bytes as published, and the picture they hold.
    const Bytes published { 0x8C, 0x2D, 0x99, 0x87, 0x2A, 0x1C, 0xDC, 0x33, 0xA0, 0x02, 0x75, 0xEC, 0x95, 0xFA,
        0xA8, 0xDE, 0x60, 0x8C, 0x04, 0x91, 0x4C, 0x01 };
    const char* rows[10] = { "1111122222", "1111122222", "1111122222", "1110000222", "1110000222",
        "2220000111", "2220000111", "2222211111", "2222211111", "2222211111" };
    Bytes indices;
    for (const char* row : rows)
        for (int x = 0; x < 10; ++x)
            indices.push_back(uint8_t(row[x] - '0'));

    // Checks the test encoder against known bytes first. The round-trip tests use that encoder,
    // and a mistake shared by encoder and decoder would pass them unnoticed.
    EXPECT_EQ(fixtures::encodeLzw(indices, 2), fixtures::gifImageData(2, published));

    GifFixture gif = simpleGif(10, 10, {});
    // Entries 0 to 3 are white, red, blue and black. Row 0 starts with 1 and ends with 2, hence
    // red and blue below, and row 4 has a 0 in column 4, hence white.
    gif.globalTable = { 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00 };
    gif.imageData = fixtures::gifImageData(2, published);
    GifResult result;
    decode(fixtures::encodeGif(gif), result);
    ASSERT_TRUE(result.ok);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(result.pixels[i], opaque(gif.globalTable, indices[i])) << i;
    EXPECT_EQ(result.at(0, 0), 0xFFFF0000u);
    EXPECT_EQ(result.at(9, 0), 0xFF0000FFu);
    EXPECT_EQ(result.at(4, 4), 0xFFFFFFFFu);
}

TEST(GifDecoderTest, GraphicControlTransparency)
{
    GifFixture gif = simpleGif(4, 1, { 0, 3, 1, 3 });
    gif.transparentIndex = 3;
    gif.extensionsFirst = true;
    GifResult result;
    decode(fixtures::encodeGif(gif), result);
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(result.hasAlpha);
    EXPECT_EQ(result.at(0, 0), opaque(gif.globalTable, 0));
    // A transparent pixel is the whole word 0: the palette colour of entry 3 does not survive
    // under the zero alpha.
    EXPECT_EQ(result.at(1, 0), 0x00000000u);
    EXPECT_EQ(result.at(2, 0), opaque(gif.globalTable, 1));
    EXPECT_EQ(result.at(3, 0), 0x00000000u);
}

TEST(GifDecoderTest, LaterControlWithoutTheFlagKeepsTheIndex)
{
    GifFixture gif = simpleGif(2, 1, { 2, 1 });
    gif.transparentIndex = 2;
    Bytes bytes = fixtures::encodeGif(gif);
    // After the header (6), the screen (7), the table (12) and the first
    // graphic control extension (8): a second one without the flag.
    const Bytes control { 0x21, 0xF9, 4, 0x00, 0, 0, 1, 0 };
    // The second control names index 1 with its flag clear. If the decoder took that index, pixel
    // 1 would turn transparent, and if it dropped the first control, pixel 0 would turn opaque.
    // The 12 in the offset holds for a table of four colours.
    bytes.insert(bytes.begin() + 6 + 7 + 12 + 8, control.begin(), control.end());
    GifResult result;
    decode(bytes, result);
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(result.hasAlpha);
    EXPECT_EQ(result.at(0, 0), 0u);
    EXPECT_EQ(result.at(1, 0), opaque(gif.globalTable, 1));
}

TEST(GifDecoderTest, InterlacedRowsArePlacedPassByPass)
{
    // Row r of the stored data holds index r, so each screen row shows which
    // stored row landed on it.
    const int height = 10;
    GifFixture gif = simpleGif(2, height, {}, 16);
    gif.interlaced = true;
    for (int row = 0; row < height; ++row)
        gif.indices.insert(gif.indices.end(), { uint8_t(row), uint8_t(row) });
    GifResult result;
    decode(fixtures::encodeGif(gif), result);
    ASSERT_TRUE(result.ok);
    // Pass one takes rows 0 and 8, pass two row 4, pass three rows 2 and 6, and pass four the odd
    // rows. Stored row 3 therefore lands on screen row 2.
    const int placement[height] = { 0, 8, 4, 2, 6, 1, 3, 5, 7, 9 };
    for (int stored = 0; stored < height; ++stored) {
        EXPECT_EQ(result.at(0, placement[stored]), opaque(gif.globalTable, stored)) << stored;
        EXPECT_EQ(result.at(1, placement[stored]), opaque(gif.globalTable, stored)) << stored;
    }
}

TEST(GifDecoderTest, InterlacedImagesOfFewRows)
{
    for (int height : { 1, 2, 3, 5 }) {
        SCOPED_TRACE(height);
        GifFixture gif = simpleGif(1, height, {}, 8);
        gif.interlaced = true;
        // The expected order is worked out from the start row and stride of the four passes. A
        // pass that starts at or past the height adds no row and must not use up a stored one:
        // height 3 gives 0, 2, 1 and height 5 gives 0, 4, 2, 1, 3.
        std::vector<int> order;
        for (int pass : { 0, 1, 2, 3 }) {
            const int starts[] = { 0, 4, 2, 1 };
            const int strides[] = { 8, 8, 4, 2 };
            for (int row = starts[pass]; row < height; row += strides[pass])
                order.push_back(row);
        }
        for (int stored = 0; stored < height; ++stored)
            gif.indices.push_back(uint8_t(stored));
        GifResult result;
        decode(fixtures::encodeGif(gif), result);
        ASSERT_TRUE(result.ok);
        for (int stored = 0; stored < height; ++stored)
            EXPECT_EQ(result.at(0, order[stored]), opaque(gif.globalTable, stored));
    }
}

TEST(GifDecoderTest, LocalTableWinsOverTheGlobalOne)
{
    GifFixture gif = simpleGif(2, 1, { 0, 1 });
    gif.localTable = { 10, 20, 30, 40, 50, 60 };
    GifResult result;
    decode(fixtures::encodeGif(gif), result);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.at(0, 0), 0xFF0A141Eu);
    EXPECT_EQ(result.at(1, 0), 0xFF28323Cu);
}

TEST(GifDecoderTest, LocalTableWithoutGlobalTable)
{
    // The indices run backwards, so pixel 0 has to show the second entry.
    GifFixture gif = simpleGif(2, 1, { 1, 0 });
    gif.globalTable.clear();
    gif.localTable = { 10, 20, 30, 40, 50, 60 };
    GifResult result;
    decode(fixtures::encodeGif(gif), result);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.at(0, 0), 0xFF28323Cu);
}

TEST(GifDecoderTest, IndicesPastTheTableAreOpaqueBlack)
{
    // A two-entry table, but the data names index 3.
    GifFixture gif = simpleGif(2, 1, { 3, 1 });
    // Root size 2 can still code index 3 although this table ends at entry 1.
    gif.globalTable = { 1, 2, 3, 4, 5, 6 };
    GifResult result;
    decode(fixtures::encodeGif(gif), result);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.at(0, 0), 0xFF000000u);
    EXPECT_EQ(result.at(1, 0), 0xFF040506u);
}

TEST(GifDecoderTest, FramesArePlacedOnTheScreenAndClipped)
{
    struct Case {
        const char* name;
        int left, top, width, height;
    };
    // At left 3 and width 3 the frame spans columns 3 to 5, and column 3 alone is on the screen.
    // The frame at 7, 7 touches no screen pixel, yet the decode succeeds and gives a screen full
    // of entry 0.
    const Case cases[] = {
        { "inside", 1, 1, 2, 2 },
        { "past the right edge", 3, 0, 3, 2 },
        { "past the bottom edge", 0, 3, 2, 3 },
        { "wholly outside", 7, 7, 2, 2 },
    };
    const int screen = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GifFixture gif = simpleGif(screen, screen, {});
        gif.left = c.left;
        gif.top = c.top;
        gif.width = c.width;
        gif.height = c.height;
        // The data covers the frame's own area, off-screen part included, so the decoder must step
        // over clipped pixels without losing its place in the row.
        gif.indices.assign(size_t(c.width * c.height), 2);
        GifResult result;
        decode(fixtures::encodeGif(gif), result);
        ASSERT_TRUE(result.ok);
        ASSERT_EQ(result.width(), screen);
        for (int y = 0; y < screen; ++y) {
            for (int x = 0; x < screen; ++x) {
                bool covered = x >= c.left && x < c.left + c.width && y >= c.top && y < c.top + c.height;
                // What the frame does not cover takes palette entry 0.
                EXPECT_EQ(result.at(x, y), opaque(gif.globalTable, covered ? 2 : 0)) << x << "," << y;
            }
        }
    }
}

TEST(GifDecoderTest, DataEndingEarlyLeavesEntryZero)
{
    struct Case {
        const char* name;
        Bytes imageData;
        bool endOfFile; // the data runs to the end of the file (no trailer)
        int decoded; // indices produced before the data ends
    };
    using fixtures::gifImageData;
    using fixtures::packCodes;
    // Root size 2: clear 4, end 5, codes of 3 bits.
    const Case cases[] = {
        { "end code after two indices", gifImageData(2, packCodes({ { 4, 3 }, { 1, 3 }, { 2, 3 }, { 5, 3 } })), false, 2 },
        { "no terminating block", gifImageData(2, packCodes({ { 4, 3 }, { 3, 3 }, { 3, 3 } }), false), true, 2 },
        { "sub-block cut short", Bytes { 2, 9, 0xDC }, true, 0 },
        { "first code after a clear above the clear code",
            gifImageData(2, packCodes({ { 4, 3 }, { 1, 3 }, { 4, 3 }, { 6, 3 }, { 1, 3 } })), false, 1 },
        { "code above the next free code", gifImageData(2, packCodes({ { 4, 3 }, { 1, 3 }, { 7, 3 }, { 1, 3 } })), false, 1 },
        { "first code of the data above the clear code", gifImageData(2, packCodes({ { 7, 3 }, { 1, 3 } })), false, 0 },
    };
    // 0xDC holds the clear code 4 and then a 3 in its low six bits, but its sub-block promises
    // nine bytes, so none of it counts and decoded is 0. After clear and 1 the next free code is
    // 6, so 7 names no string and decoding stops with one index. Right after a clear there is no
    // earlier string to build on, so a 6 stops it there too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GifFixture gif = simpleGif(4, 1, {});
        gif.imageData = c.imageData;
        Bytes bytes = fixtures::encodeGif(gif);
        if (c.endOfFile)
            bytes.pop_back();
        GifResult result;
        decode(bytes, result);
        // Damaged code data is not a failure: the image comes back with what was decoded so far.
        ASSERT_TRUE(result.ok);
        for (int x = c.decoded; x < 4; ++x)
            EXPECT_EQ(result.at(x, 0), opaque(gif.globalTable, 0)) << x;
        // Works because the cases decode to indices 1 to 3. A new case that yields index 0 would
        // fail here although the decoder is right.
        for (int x = 0; x < c.decoded; ++x)
            EXPECT_NE(result.at(x, 0), opaque(gif.globalTable, 0)) << x;
    }
}

TEST(GifDecoderTest, OutputBeyondTheFrameIsDropped)
{
    // Six indices for a frame of two on a screen of four.
    GifFixture gif = simpleGif(4, 1, { 1, 2, 3, 3, 3, 3 });
    // Without a limit at the frame's width, the surplus 3s would show up in columns 2 and 3.
    gif.width = 2;
    GifResult result;
    decode(fixtures::encodeGif(gif), result);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.at(0, 0), opaque(gif.globalTable, 1));
    EXPECT_EQ(result.at(1, 0), opaque(gif.globalTable, 2));
    EXPECT_EQ(result.at(2, 0), opaque(gif.globalTable, 0));
    EXPECT_EQ(result.at(3, 0), opaque(gif.globalTable, 0));
}

TEST(GifDecoderTest, LongStreamsRoundTrip)
{
    // Enough data to fill the 4096-entry table several times (clear codes
    // from the encoder), at the root sizes encoders write.
    std::mt19937 random(7);
    for (int rootSize : { 2, 3, 5, 8 }) {
        SCOPED_TRACE(rootSize);
        const int width = 173;
        const int height = 151;
        GifFixture gif = simpleGif(width, height, {}, 1 << rootSize);
        gif.rootSize = rootSize;
        // Dividing by 37 holds the base value for 37 pixels in a row, and about one pixel in five
        // is shifted by a random amount.
        for (int i = 0; i < width * height; ++i) {
            // Runs and noise, so that strings of many lengths occur.
            unsigned value = (unsigned(i) / 37 + (random() % 5 == 0 ? unsigned(random()) : 0u)) % (1u << rootSize);
            gif.indices.push_back(uint8_t(value));
        }
        GifResult result;
        decode(fixtures::encodeGif(gif), result);
        ASSERT_TRUE(result.ok);
        for (int i = 0; i < width * height; ++i)
            ASSERT_EQ(result.pixels[i], opaque(gif.globalTable, gif.indices[i])) << i;
    }
}

TEST(GifDecoderTest, RootSizeOneIsAccepted)
{
    // Clear 2, end 3, codes of 2 bits until the table reaches entry 8.
    GifFixture gif = simpleGif(3, 1, {}, 2);
    // The first code after the clear adds no entry, and the 0 and the second 1 add entries 4 and
    // 5. The table is still below 8 at the end code, so the width stays at 2 bits.
    gif.imageData = fixtures::gifImageData(1, fixtures::packCodes({ { 2, 2 }, { 1, 2 }, { 0, 2 }, { 1, 2 }, { 3, 2 } }));
    GifResult result;
    decode(fixtures::encodeGif(gif), result);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.at(0, 0), opaque(gif.globalTable, 1));
    EXPECT_EQ(result.at(1, 0), opaque(gif.globalTable, 0));
    EXPECT_EQ(result.at(2, 0), opaque(gif.globalTable, 1));
}

TEST(GifDecoderTest, FullTableWithoutClearKeepsDecoding)
{
    // Fill the table to 4096 entries, then go on with 12-bit codes of roots
    // only and never a clear: no entry may be added past 4095.
    const int rootSize = 8;
    std::vector<LzwCode> codes { { 256, 9 } };
    Bytes expected;
    int nextCode = 258;
    int codeSize = 9;
    bool first = true;
    // Writes root codes and mirrors the table a decoder builds from them. The first code has no
    // predecessor and adds nothing, and each later one adds an entry, so filling 258 to 4095 takes
    // 3839 codes.
    while (nextCode < 4096) {
        int value = int(expected.size() % 256);
        codes.push_back({ value, codeSize });
        expected.push_back(uint8_t(value));
        if (first) {
            first = false;
            continue;
        }
        ++nextCode;
        // The width grows when the next free code reaches a power of two: at 512 the codes go from
        // 9 to 10 bits. At 4096 it has to stay at 12, so that step is excluded.
        if ((nextCode & ((1 << codeSize) - 1)) == 0 && nextCode < 4096)
            ++codeSize;
    }
    for (int i = 0; i < 500; ++i) {
        codes.push_back({ i % 200, 12 });
        expected.push_back(uint8_t(i % 200));
    }
    codes.push_back({ 257, 12 });
    GifFixture gif = simpleGif(int(expected.size()), 1, {}, 256);
    gif.imageData = fixtures::gifImageData(rootSize, fixtures::packCodes(codes));
    GifResult result;
    decode(fixtures::encodeGif(gif), result);
    ASSERT_TRUE(result.ok);
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(result.pixels[i], opaque(gif.globalTable, expected[i])) << i;
}

TEST(GifDecoderTest, PathInsteadOfBytes)
{
    testsupport::TempFolder folder;
    Bytes bytes = fixtures::encodeGif(simpleGif(2, 1, { 1, 2 }));
    // The size is passed along because GIF data holds zero bytes, at which a plain C string would
    // end.
    std::string path = folder.write("a.gif", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    GifResult fromFile;
    fromFile.ok = Image::decodeGIF(path.c_str(), 0, &fromFile.dib, &fromFile.pixels, &fromFile.hasAlpha);
    EXPECT_TRUE(fromFile.ok);
    EXPECT_EQ(fromFile.width(), 2);

    std::string missing = folder.path() + "/missing.gif";
    GifResult none;
    EXPECT_FALSE(Image::decodeGIF(missing.c_str(), 0, &none.dib, &none.pixels, &none.hasAlpha));
}
