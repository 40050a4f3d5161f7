// Decoding an 800 x 600 picture, the size of the game's screen art, as PNG,
// JPEG and GIF. The files are made here with the tests' image encoders, the
// GIF over a dithered 252-colour palette.
#include "platform/Image.h"
#include "support/ImageFixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

using fixtures::Bytes;

// R, G, B bytes of a picture like the game's art: soft gradients, round
// shapes with hard edges, and a little noise.
Bytes makePicture()
{
    // The fixed seed gives the same noise on every run, so file sizes and decode times can be
    // compared between runs.
    std::mt19937 random(42);
    Bytes rgb(size_t(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            double red = 120 + 100 * std::sin(x * 0.01) * std::cos(y * 0.013);
            double green = 90 + 80 * std::sin((x + y) * 0.007);
            double blue = 160 - 60 * std::cos(y * 0.02);
            for (int shape = 0; shape < 6; ++shape) {
                double cx = 100 + shape * 120;
                double cy = 150 + (shape % 3) * 140;
                // The centres lie in rows at y 150, 290 and 430, all far enough apart for circles
                // of radius 55 not to touch. The shape's colour replaces the gradient outright,
                // which gives the hard edge.
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < 55 * 55) {
                    red = 40 * shape;
                    green = 220 - 30 * shape;
                    blue = 60;
                }
            }
            // One value from -4 to 4 goes to all three channels, so the noise shifts brightness
            // rather than hue.
            int noise = int(random() % 9) - 4;
            uint8_t* out = &rgb[(size_t(y) * kWidth + x) * 3];
            // Shape 0 has red 0, so noise can take it down to -4; converting a negative double to
            // uint8_t is undefined, hence the clamp before the cast.
            out[0] = uint8_t(std::clamp(red + noise, 0.0, 255.0));
            out[1] = uint8_t(std::clamp(green + noise, 0.0, 255.0));
            out[2] = uint8_t(std::clamp(blue + noise, 0.0, 255.0));
        }
    }
    return rgb;
}

// A 6 x 7 x 6 colour cube with 4 x 4 ordered dithering, as GIF art often is.
constexpr int kRedLevels = 6;
constexpr int kGreenLevels = 7;
constexpr int kBlueLevels = 6;
// Each threshold from 0 to 15 occurs once in the tile, so a flat area splits between two
// neighbouring levels in proportion to its value.
constexpr int kBayer[4][4] = { { 0, 8, 2, 10 }, { 12, 4, 14, 6 }, { 3, 11, 1, 9 }, { 15, 7, 13, 5 } };

int quantize(int value, int levels, int threshold)
{
    // The threshold adds up to 15/16 of a step before the division rounds down. With 6 levels the
    // step is 51: value 100 gives level 1 at threshold 0, but (100 + 3) / 51 = 2 at threshold 1.
    int step = 255 / (levels - 1);
    int level = (value + threshold * step / 16) / step;
    // With 7 levels the step is 42, and value 255 at threshold 15 gives 294 / 42 = 7, one past the
    // last level; uncapped, it would carry into the next red level of the index.
    return std::min(level, levels - 1);
}

// The picture as 8-bit colour-cube indices with its 256-entry palette.
Bytes encodeGif(const Bytes& rgb)
{
    fixtures::GifFixture gif;
    gif.screenWidth = gif.width = kWidth;
    gif.screenHeight = gif.height = kHeight;
    // Undoes the index formula used for the pixels below: entry 100 splits into red 2, green 2,
    // blue 4, giving the colour 102, 85, 204.
    for (int i = 0; i < 256; ++i) {
        int red = i / (kGreenLevels * kBlueLevels);
        int green = i / kBlueLevels % kGreenLevels;
        int blue = i % kBlueLevels;
        // Entries 252 to 255 lie past the cube and come out as red level 6, or 306, so they are
        // capped to fit a byte. No pixel uses them.
        gif.globalTable.push_back(uint8_t(std::min(255, red * 255 / (kRedLevels - 1))));
        gif.globalTable.push_back(uint8_t(green * 255 / (kGreenLevels - 1)));
        gif.globalTable.push_back(uint8_t(blue * 255 / (kBlueLevels - 1)));
    }
    gif.indices.resize(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* pixel = &rgb[(size_t(y) * kWidth + x) * 3];
            int threshold = kBayer[y & 3][x & 3];
            int red = quantize(pixel[0], kRedLevels, threshold);
            int green = quantize(pixel[1], kGreenLevels, threshold);
            int blue = quantize(pixel[2], kBlueLevels, threshold);
            // The largest index is (5 * 7 + 6) * 6 + 5 = 251, so it fits a byte. The order of the
            // factors must match the palette loop.
            gif.indices[size_t(y) * kWidth + x] = uint8_t((red * kGreenLevels + green) * kBlueLevels + blue);
        }
    }
    return fixtures::encodeGif(gif);
}

Bytes encodePng(const Bytes& rgb)
{
    fixtures::PngFixture png;
    png.width = kWidth;
    png.height = kHeight;
    png.samples = rgb;
    return fixtures::encodePng(png);
}

// Quality 85 with the usual halved chroma, as photo-like art is saved.
Bytes encodeJpeg(const Bytes& rgb)
{
    return fixtures::encodeJpeg(kWidth, kHeight, fixtures::JpegKind::Rgb, rgb, 85, false, true);
}

const Bytes& picture()
{
    // Built on the first call and then shared, so all the formats encode the same picture.
    static const Bytes rgb = makePicture();
    return rgb;
}

void BM_DecodePNG(benchmark::State& state)
{
    // The library may call this function several times while it settles the iteration count; the
    // static keeps encoding to one run, outside the timed loop.
    static const Bytes file = encodePng(picture());
    for (auto _ : state) {
        uint32_t* pixels = nullptr;
        int width = 0;
        int height = 0;
        bool hasAlpha = false;
        // SkipWithError does not leave the loop body, so the lines after it still run for a failed
        // decode; that is why pixels starts as null.
        if (!lang::Image::decodePNG(file.data(), int(file.size()), &pixels, &width, &height, &hasAlpha))
            state.SkipWithError("PNG decode failed");
        benchmark::DoNotOptimize(pixels);
        // Freed inside the timed loop, so the figure includes releasing the buffer.
        lang::Image::freePixels(pixels);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    state.counters["file_bytes"] = double(file.size());
}
BENCHMARK(BM_DecodePNG)->Unit(benchmark::kMillisecond);

void BM_DecodeJPEG(benchmark::State& state)
{
    static const Bytes file = encodeJpeg(picture());
    for (auto _ : state) {
        uint32_t* pixels = nullptr;
        int width = 0;
        int height = 0;
        if (!lang::Image::decodeJPEG(file.data(), int(file.size()), &pixels, &width, &height))
            state.SkipWithError("JPEG decode failed");
        benchmark::DoNotOptimize(pixels);
        lang::Image::freePixels(pixels);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    state.counters["file_bytes"] = double(file.size());
}
BENCHMARK(BM_DecodeJPEG)->Unit(benchmark::kMillisecond);

void BM_DecodeGIF(benchmark::State& state)
{
    static const Bytes file = encodeGif(picture());
    for (auto _ : state) {
        lang::DibSection* dib = nullptr;
        uint32_t* pixels = nullptr;
        bool hasAlpha = false;
        if (!lang::Image::decodeGIF(file.data(), int(file.size()), &dib, &pixels, &hasAlpha))
            state.SkipWithError("GIF decode failed");
        benchmark::DoNotOptimize(pixels);
        // Only the dib is deleted here; pixels is not freed separately, unlike in the PNG and JPEG
        // cases.
        delete dib;
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    state.counters["file_bytes"] = double(file.size());
}
BENCHMARK(BM_DecodeGIF)->Unit(benchmark::kMillisecond);

// The whole road of a named picture: Image's dispatch, decode and flags.
void BM_ImageFromGifBytes(benchmark::State& state)
{
    // Static storage keeps the bytes alive longer than any image built from them.
    static const Bytes file = encodeGif(picture());
    for (auto _ : state) {
        auto* image = new lang::Image(file.data(), int(file.size()));
        benchmark::DoNotOptimize(image->getPixels());
        image->release();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ImageFromGifBytes)->Unit(benchmark::kMillisecond);

} // namespace
