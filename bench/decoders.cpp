// Decoding an 800 x 600 picture, the size of the game's screen art, as PNG,
// JPEG and GIF. The files are made here: PNG and JPEG through libpng and
// libjpeg, GIF with a small LZW encoder over a dithered 252-colour palette.
#include "platform/Image.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

using Bytes = std::vector<uint8_t>;

// R, G, B bytes of a picture like the game's art: soft gradients, round
// shapes with hard edges, and a little noise.
Bytes makePicture()
{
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
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < 55 * 55) {
                    red = 40 * shape;
                    green = 220 - 30 * shape;
                    blue = 60;
                }
            }
            int noise = int(random() % 9) - 4;
            uint8_t* out = &rgb[(size_t(y) * kWidth + x) * 3];
            out[0] = uint8_t(std::clamp(red + noise, 0.0, 255.0));
            out[1] = uint8_t(std::clamp(green + noise, 0.0, 255.0));
            out[2] = uint8_t(std::clamp(blue + noise, 0.0, 255.0));
        }
    }
    return rgb;
}

void pngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void pngFlush(png_structp) { }

Bytes encodePng(const Bytes& rgb)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
        throw std::runtime_error("PNG encoding failed");
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    Bytes copy = rgb;
    for (int y = 0; y < kHeight; ++y)
        png_write_row(png, copy.data() + size_t(y) * kWidth * 3);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes encodeJpeg(const Bytes& rgb)
{
    jpeg_compress_struct cinfo {};
    jpeg_error_mgr error {};
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    Bytes copy = rgb;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = copy.data() + size_t(cinfo.next_scanline) * kWidth * 3;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

// A 6 x 7 x 6 colour cube with 4 x 4 ordered dithering, as GIF art often is.
constexpr int kRedLevels = 6;
constexpr int kGreenLevels = 7;
constexpr int kBlueLevels = 6;
constexpr int kBayer[4][4] = { { 0, 8, 2, 10 }, { 12, 4, 14, 6 }, { 3, 11, 1, 9 }, { 15, 7, 13, 5 } };

int quantize(int value, int levels, int threshold)
{
    int step = 255 / (levels - 1);
    int level = (value + threshold * step / 16) / step;
    return std::min(level, levels - 1);
}

class BitWriter {
public:
    explicit BitWriter(Bytes& out)
        : m_out(out)
    {
    }
    void put(int code, int bits)
    {
        m_accumulator |= uint32_t(code) << m_count;
        m_count += bits;
        while (m_count >= 8) {
            m_block.push_back(uint8_t(m_accumulator));
            m_accumulator >>= 8;
            m_count -= 8;
            if (m_block.size() == 255)
                flushBlock();
        }
    }
    void finish()
    {
        if (m_count > 0)
            m_block.push_back(uint8_t(m_accumulator));
        flushBlock();
        m_out.push_back(0);
    }

private:
    void flushBlock()
    {
        if (m_block.empty())
            return;
        m_out.push_back(uint8_t(m_block.size()));
        m_out.insert(m_out.end(), m_block.begin(), m_block.end());
        m_block.clear();
    }

    Bytes& m_out;
    Bytes m_block;
    uint32_t m_accumulator { 0 };
    int m_count { 0 };
};

Bytes encodeGif(const Bytes& rgb)
{
    Bytes indices(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* pixel = &rgb[(size_t(y) * kWidth + x) * 3];
            int threshold = kBayer[y & 3][x & 3];
            int red = quantize(pixel[0], kRedLevels, threshold);
            int green = quantize(pixel[1], kGreenLevels, threshold);
            int blue = quantize(pixel[2], kBlueLevels, threshold);
            indices[size_t(y) * kWidth + x] = uint8_t((red * kGreenLevels + green) * kBlueLevels + blue);
        }
    }

    Bytes out { 'G', 'I', 'F', '8', '9', 'a', uint8_t(kWidth & 0xFF), uint8_t(kWidth >> 8), uint8_t(kHeight & 0xFF),
        uint8_t(kHeight >> 8), 0xF7, 0, 0 };
    for (int i = 0; i < 256; ++i) {
        int red = i / (kGreenLevels * kBlueLevels);
        int green = i / kBlueLevels % kGreenLevels;
        int blue = i % kBlueLevels;
        out.push_back(uint8_t(std::min(255, red * 255 / (kRedLevels - 1))));
        out.push_back(uint8_t(green * 255 / (kGreenLevels - 1)));
        out.push_back(uint8_t(blue * 255 / (kBlueLevels - 1)));
    }
    out.insert(out.end(), { 0x2C, 0, 0, 0, 0, uint8_t(kWidth & 0xFF), uint8_t(kWidth >> 8), uint8_t(kHeight & 0xFF),
                              uint8_t(kHeight >> 8), 0, 8 });

    const int rootSize = 8;
    const int clearCode = 1 << rootSize;
    std::vector<int16_t> table(size_t(4096) * 256, -1);
    int nextCode = clearCode + 2;
    int codeSize = rootSize + 1;
    BitWriter writer(out);
    writer.put(clearCode, codeSize);
    int prefix = indices[0];
    for (size_t i = 1; i < indices.size(); ++i) {
        int next = indices[i];
        int16_t& entry = table[size_t(prefix) * 256 + size_t(next)];
        if (entry >= 0) {
            prefix = entry;
            continue;
        }
        writer.put(prefix, codeSize);
        if (nextCode < 4096) {
            entry = int16_t(nextCode);
            if (nextCode == (1 << codeSize))
                ++codeSize;
            ++nextCode;
        } else {
            writer.put(clearCode, codeSize);
            std::fill(table.begin(), table.end(), int16_t(-1));
            nextCode = clearCode + 2;
            codeSize = rootSize + 1;
        }
        prefix = next;
    }
    writer.put(prefix, codeSize);
    writer.put(clearCode + 1, codeSize);
    writer.finish();
    out.push_back(0x3B);
    return out;
}

const Bytes& picture()
{
    static const Bytes rgb = makePicture();
    return rgb;
}

void BM_DecodePNG(benchmark::State& state)
{
    static const Bytes file = encodePng(picture());
    for (auto _ : state) {
        uint32_t* pixels = nullptr;
        int width = 0;
        int height = 0;
        bool hasAlpha = false;
        if (!lang::Image::decodePNG(file.data(), int(file.size()), &pixels, &width, &height, &hasAlpha))
            state.SkipWithError("PNG decode failed");
        benchmark::DoNotOptimize(pixels);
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
        delete dib;
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    state.counters["file_bytes"] = double(file.size());
}
BENCHMARK(BM_DecodeGIF)->Unit(benchmark::kMillisecond);

// The whole road of a named picture: Image's dispatch, decode and flags.
void BM_ImageFromGifBytes(benchmark::State& state)
{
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
