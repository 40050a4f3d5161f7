// Encoders for test images: libpng and libjpeg write real files into memory;
// GIF is assembled byte by byte.
#include "support/ImageFixtures.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include <jpeglib.h>

namespace fixtures {

namespace {

// libpng calls this repeatedly with successive pieces of the file. The io pointer is the Bytes
// that encodePng registered, so each piece is appended to its result.
void pngWriteToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Nothing is buffered, so there is nothing to flush. It is still passed, because libpng replaces a
// null flush function with one that treats the io pointer as a FILE.
void pngFlush(png_structp) { }

int pngColorType(PngKind kind)
{
    switch (kind) {
    case PngKind::Grey:
        return PNG_COLOR_TYPE_GRAY;
    case PngKind::GreyAlpha:
        return PNG_COLOR_TYPE_GRAY_ALPHA;
    case PngKind::Rgb:
        return PNG_COLOR_TYPE_RGB;
    case PngKind::Rgba:
        return PNG_COLOR_TYPE_RGB_ALPHA;
    case PngKind::Palette:
        return PNG_COLOR_TYPE_PALETTE;
    }
    return PNG_COLOR_TYPE_RGB;
}

// Must agree with pngColorType, since encodePng derives the row length from it. A palette image
// has one channel, the index.
int pngChannels(PngKind kind)
{
    switch (kind) {
    case PngKind::Grey:
    case PngKind::Palette:
        return 1;
    case PngKind::GreyAlpha:
        return 2;
    case PngKind::Rgb:
        return 3;
    case PngKind::Rgba:
        return 4;
    }
    return 3;
}

// Packs codes lowest bit first, as GIF's LZW data requires. Putting 4, 1 and 5 at three bits each
// gathers 0x14C: byte 0x4C goes out at once and finish adds 0x01.
class BitWriter {
public:
    // The value must fit in the given bits, as it is not masked and extra bits would run into the
    // next code. At most 7 bits wait between calls, so the 64-bit accumulator has ample room.
    void put(int value, int bits)
    {
        m_accumulator |= uint64_t(uint32_t(value)) << m_bitCount;
        m_bitCount += bits;
        while (m_bitCount >= 8) {
            m_bytes.push_back(uint8_t(m_accumulator & 0xFF));
            m_accumulator >>= 8;
            m_bitCount -= 8;
        }
    }
    // A last partial byte is padded with zero bits at the top. The bytes are moved out, so this
    // ends the use of the writer.
    Bytes finish()
    {
        if (m_bitCount > 0)
            m_bytes.push_back(uint8_t(m_accumulator & 0xFF));
        m_accumulator = 0;
        m_bitCount = 0;
        return std::move(m_bytes);
    }

private:
    Bytes m_bytes;
    uint64_t m_accumulator { 0 };
    int m_bitCount { 0 };
};

// Low byte first, as GIF stores its numbers: 800 becomes 0x20, 0x03.
void putUint16(Bytes& out, int value)
{
    out.push_back(uint8_t(value & 0xFF));
    out.push_back(uint8_t((value >> 8) & 0xFF));
}

// The size bits of a colour table flag byte: 2^(bits + 1) entries.
int tableSizeBits(const Bytes& table)
{
    // Three bytes make an entry: 2 entries give 0 and 256 give 7, the largest value the three-bit
    // field holds, so a table may have at most 256.
    int entries = int(table.size() / 3);
    int bits = 0;
    while ((2 << bits) < entries)
        ++bits;
    // The loop stops at the first power that is large enough, so 5 entries reach 8 and are refused
    // here, as is a table of one.
    if ((2 << bits) != entries)
        throw std::invalid_argument("colour table size must be a power of two");
    return bits;
}

} // namespace

Bytes encodePng(const PngFixture& fixture)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here with a nonzero result. Both structs are freed
    // before the failure becomes a C++ exception.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the fixture");
    }
    png_set_write_fn(png, &out, pngWriteToVector, pngFlush);
    png_set_IHDR(png, info, png_uint_32(fixture.width), png_uint_32(fixture.height), fixture.bitDepth,
        pngColorType(fixture.kind), fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Three bytes make one colour; an incomplete triple at the end is left out.
    for (size_t i = 0; i + 2 < fixture.palette.size(); i += 3)
        palette.push_back(png_color { fixture.palette[i], fixture.palette[i + 1], fixture.palette[i + 2] });
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    // One alpha per palette index, starting from 0. PNG treats entries beyond the end of this list
    // as opaque.
    Bytes alpha = fixture.paletteAlpha;
    if (!alpha.empty())
        png_set_tRNS(png, info, alpha.data(), int(alpha.size()), nullptr);
    png_write_info(png, info);

    // Rows are padded to whole bytes: 10 grey pixels at one bit give (10 + 7) / 8 = 2 bytes.
    size_t rowBytes = (size_t(fixture.width) * pngChannels(fixture.kind) * fixture.bitDepth + 7) / 8;
    // Checked before row pointers are formed, which would otherwise reach past the samples. The
    // throw does not free libpng's structs, so they are destroyed first.
    if (fixture.samples.size() < rowBytes * fixture.height) {
        png_destroy_write_struct(&png, &info);
        throw std::invalid_argument("too few PNG samples");
    }
    std::vector<png_bytep> rows;
    // The row pointers are not const, so they point into a copy. It must not be resized until the
    // image is written.
    Bytes samples = fixture.samples;
    for (int y = 0; y < fixture.height; ++y)
        rows.push_back(samples.data() + rowBytes * y);
    // Takes the full set of rows because libpng itself makes the seven passes of an interlaced
    // image.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The input format is set before jpeg_set_defaults, which depends on it; quality, sampling and
// progression come after, since the defaults would overwrite them. The samples must hold width *
// components * height bytes.
Bytes encodeJpeg(int width, int height, JpegKind kind, const Bytes& samples, int quality, bool progressive,
    bool subsampledChroma)
{
    jpeg_compress_struct cinfo {};
    jpeg_error_mgr error {};
    // Set before the compressor is created, since creation can already report errors. The standard
    // handler exits the process on a fatal error and does not throw.
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer the library allocates the output and enlarges it as needed; the caller
    // then has to free it.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    switch (kind) {
    case JpegKind::Grey:
        cinfo.input_components = 1;
        cinfo.in_color_space = JCS_GRAYSCALE;
        break;
    case JpegKind::Rgb:
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        break;
    case JpegKind::Cmyk:
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_CMYK;
        break;
    }
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // Full-resolution chroma, so that flat colours come back (nearly) exact.
    for (int i = 0; i < cinfo.num_components && !subsampledChroma; ++i) {
        // The defaults give luma a factor of 2 in each direction against 1 for chroma; equal
        // factors remove the subsampling.
        cinfo.comp_info[i].h_samp_factor = 1;
        cinfo.comp_info[i].v_samp_factor = 1;
    }
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    size_t rowBytes = size_t(width) * cinfo.input_components;
    Bytes copy = samples;
    // The library advances next_scanline with each row written, so the loop needs no counter of
    // its own.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = copy.data() + rowBytes * cinfo.next_scanline;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // Buffer and size are final only after jpeg_finish_compress, and the copy is taken before the
    // buffer is freed.
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

Bytes solidRgb(int width, int height, uint8_t red, uint8_t green, uint8_t blue)
{
    Bytes out;
    for (int i = 0; i < width * height; ++i) {
        out.push_back(red);
        out.push_back(green);
        out.push_back(blue);
    }
    return out;
}

// The caller chooses the width of each code, so a test can build streams that encodeLzw would not
// produce.
Bytes packCodes(const std::vector<LzwCode>& codes)
{
    BitWriter writer;
    for (const LzwCode& code : codes)
        writer.put(code.value, code.bits);
    return writer.finish();
}

// Writes the root size, then blocks of at most 255 bytes, each led by its length: 600 bytes become
// 255, 255 and 90. A zero length ends the chain; without it a reader takes whatever follows as
// another block length.
Bytes gifImageData(int rootSize, const Bytes& packed, bool terminate)
{
    Bytes out;
    out.push_back(uint8_t(rootSize));
    for (size_t start = 0; start < packed.size(); start += 255) {
        size_t count = std::min<size_t>(255, packed.size() - start);
        out.push_back(uint8_t(count));
        out.insert(out.end(), packed.begin() + long(start), packed.begin() + long(start + count));
    }
    if (terminate)
        out.push_back(0);
    return out;
}

// Extends the current run while the table knows it and writes a code when it does not. With root
// size 2, the indices 1, 1, 1 give clear 4, then 1, then 6 for the new pair, then end 5. Indices
// must be below the clear code, or they would read as control codes or table entries.
Bytes encodeLzw(const Bytes& indices, int rootSize)
{
    const int clearCode = 1 << rootSize;
    const int endCode = clearCode + 1;
    int nextCode = clearCode + 2;
    int codeSize = rootSize + 1;
    std::map<std::pair<int, int>, int> table;
    BitWriter writer;
    writer.put(clearCode, codeSize);
    if (!indices.empty()) {
        int prefix = indices[0];
        for (size_t i = 1; i < indices.size(); ++i) {
            int next = indices[i];
            auto found = table.find({ prefix, next });
            if (found != table.end()) {
                prefix = found->second;
                continue;
            }
            writer.put(prefix, codeSize);
            if (nextCode < 4096) {
                // The decoder adds each entry one code later, so the width
                // grows once an entry needs the next bit.
                table[{ prefix, next }] = nextCode;
                // With root size 2, codes are 3 bits wide until entry 8 is added, then 4. GIF
                // allows no more than 12 bits, so growth stops there.
                if (nextCode == (1 << codeSize) && codeSize < 12)
                    ++codeSize;
                ++nextCode;
            } else {
                // The table is full. The clear code still goes out at the old width, before the
                // reset; the pending index is kept as the next prefix.
                writer.put(clearCode, codeSize);
                table.clear();
                nextCode = clearCode + 2;
                codeSize = rootSize + 1;
            }
            prefix = next;
        }
        // The loop writes a run only when it breaks, so the last one is still waiting here.
        writer.put(prefix, codeSize);
    }
    writer.put(endCode, codeSize);
    return gifImageData(rootSize, writer.finish());
}

Bytes encodeGif(const GifFixture& fixture)
{
    Bytes out { 'G', 'I', 'F' };
    out.insert(out.end(), fixture.version.begin(), fixture.version.end());
    putUint16(out, fixture.screenWidth);
    putUint16(out, fixture.screenHeight);
    uint8_t screenFlags = 0;
    // 0x80 marks a global table, 0x70 is the colour resolution and the low three bits are the
    // table size: 256 entries give 0xF7.
    if (!fixture.globalTable.empty())
        screenFlags = uint8_t(0x80 | 0x70 | tableSizeBits(fixture.globalTable));
    out.push_back(screenFlags);
    out.push_back(0); // background
    out.push_back(0); // aspect
    out.insert(out.end(), fixture.globalTable.begin(), fixture.globalTable.end());

    // Well-formed comment and application extensions, which put blocks ahead of the image that a
    // reader has to step over.
    if (fixture.extensionsFirst) {
        Bytes comment { 0x21, 0xFE, 5, 'h', 'e', 'l', 'l', 'o', 0 };
        out.insert(out.end(), comment.begin(), comment.end());
        Bytes looping { 0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0 };
        out.insert(out.end(), looping.begin(), looping.end());
    }
    // A negative index means no transparency. The control block applies to the image after it, so
    // it must come before the descriptor.
    if (fixture.transparentIndex >= 0) {
        Bytes control { 0x21, 0xF9, 4, 0x01, 0, 0, uint8_t(fixture.transparentIndex), 0 };
        out.insert(out.end(), control.begin(), control.end());
    }

    out.push_back(0x2C);
    putUint16(out, fixture.left);
    putUint16(out, fixture.top);
    putUint16(out, fixture.width);
    putUint16(out, fixture.height);
    // Only the flag is set; rows are not reordered, so the caller supplies interlaced pixels
    // already in pass order.
    uint8_t imageFlags = fixture.interlaced ? 0x40 : 0;
    if (!fixture.localTable.empty())
        imageFlags |= uint8_t(0x80 | tableSizeBits(fixture.localTable));
    out.push_back(imageFlags);
    out.insert(out.end(), fixture.localTable.begin(), fixture.localTable.end());

    // Given image data replaces indices and root size entirely and is copied as it stands, so it
    // must begin with its own root size byte, as gifImageData's result does.
    Bytes data = fixture.imageData.empty() ? encodeLzw(fixture.indices, fixture.rootSize) : fixture.imageData;
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(0x3B);
    return out;
}

// Red counts up, so up to 256 entries all differ. Blue wraps at 256: entry 40 is 40, 215, 24.
Bytes rampTable(int count)
{
    Bytes out;
    for (int i = 0; i < count; ++i) {
        out.push_back(uint8_t(i));
        out.push_back(uint8_t(255 - i));
        out.push_back(uint8_t(i * 7));
    }
    return out;
}

} // namespace fixtures
