// Small encoded images made in the tests: PNG and JPEG written through libpng
// and libjpeg, GIF bytes built field by field with a small LZW encoder, and
// raw code packing for hand-made (corrupt) LZW data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<uint8_t>;

enum class PngKind { Grey, GreyAlpha, Rgb, Rgba, Palette };

struct PngFixture {
    int width { 1 };
    int height { 1 };
    PngKind kind { PngKind::Rgb };
    int bitDepth { 8 };
    // The rows as libpng takes them, packed without padding (16-bit samples
    // big-endian; below 8 bits, several samples a byte).
    Bytes samples;
    Bytes palette; // R, G, B triplets
    Bytes paletteAlpha; // a transparency chunk for the first entries
    bool interlaced { false };
};

Bytes encodePng(const PngFixture& fixture);

enum class JpegKind { Grey, Rgb, Cmyk };

// `samples` holds width x height pixels of 1, 3 or 4 components. Chroma is
// kept at full resolution unless subsampledChroma asks for libjpeg's usual
// halving.
Bytes encodeJpeg(int width, int height, JpegKind kind, const Bytes& samples, int quality = 100,
    bool progressive = false, bool subsampledChroma = false);

// A uniform RGB fill of width x height pixels.
Bytes solidRgb(int width, int height, uint8_t red, uint8_t green, uint8_t blue);

// One LZW code and the number of bits it is written with.
struct LzwCode {
    int value;
    int bits;
};
// Codes packed least-significant bit first.
Bytes packCodes(const std::vector<LzwCode>& codes);
// The image data as a GIF stores it: the root size byte, the data in
// sub-blocks of at most 255 bytes, and the terminating empty block.
Bytes gifImageData(int rootSize, const Bytes& packed, bool terminate = true);
// LZW-encodes the indices (a clear code first, an end code last), as GIF
// encoders do; a clear code is written whenever the table fills.
Bytes encodeLzw(const Bytes& indices, int rootSize);

struct GifFixture {
    std::string version { "89a" };
    int screenWidth { 1 };
    int screenHeight { 1 };
    Bytes globalTable; // R, G, B triplets; a power-of-two count from 2 to 256, or none
    int transparentIndex { -1 }; // a graphic control extension when >= 0
    bool extensionsFirst { false }; // a comment and a looping extension before the image
    int left { 0 };
    int top { 0 };
    int width { 1 };
    int height { 1 };
    Bytes localTable;
    bool interlaced { false };
    int rootSize { 8 };
    Bytes indices; // in the order they are stored (pass order when interlaced)
    Bytes imageData; // when not empty, written as the image data instead of encoding `indices`
};

Bytes encodeGif(const GifFixture& fixture);

// `count` colours: entry i = (i, 255 - i, i * 7), as R, G, B.
Bytes rampTable(int count);

} // namespace fixtures
