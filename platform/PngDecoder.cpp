// Image::decodePNG: PNG through libpng 1.6 (read side), rows turned into ARGB
// words. The only file besides the other decoders that knows libpng.
#include "platform/ByteReader.h"
#include "platform/EncodedBytes.h"
#include "platform/Image.h"

#include <png.h>

#include <cstdlib>

namespace lang {

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// What libpng's error jump must be able to free: kept outside the frame that
// calls setjmp, so its values are sound after the jump.
struct PngRead {
    png_structp png { nullptr };
    png_infop info { nullptr };
    png_bytep image { nullptr };
    png_bytepp rows { nullptr };
    uint32_t* words { nullptr };
};

void pngReadFromMemory(png_structp png, png_bytep buffer, png_size_t count)
{
    // A request past the end of the data fails the decode like any libpng error.
    auto* reader = static_cast<ByteReader*>(png_get_io_ptr(png));
    if (!reader->read(buffer, count))
        png_error(png, "Read past the end of the PNG data");
}

void finishPngRead(PngRead& read)
{
    png_destroy_read_struct(&read.png, &read.info, nullptr);
    std::free(read.rows);
    std::free(read.image);
    Image::freePixels(read.words);
    read.rows = nullptr;
    read.image = nullptr;
    read.words = nullptr;
}

void composeRow(const png_byte* row, int channels, int width, uint32_t* out)
{
    for (int x = 0; x < width; ++x) {
        uint32_t word;
        switch (channels) {
        case 1: { // grey g: g, g, g, opaque
            uint32_t grey = row[x];
            word = kOpaque | grey << 16 | grey << 8 | grey;
            break;
        }
        case 2: { // grey g, alpha a: g, g, g, a
            uint32_t grey = row[x * 2];
            word = uint32_t(row[x * 2 + 1]) << 24 | grey << 16 | grey << 8 | grey;
            break;
        }
        case 3: // B, G, R
            word = kOpaque | uint32_t(row[x * 3 + 2]) << 16 | uint32_t(row[x * 3 + 1]) << 8 | row[x * 3];
            break;
        default: // B, G, R, A: the word's own byte order
            word = uint32_t(row[x * 4 + 3]) << 24 | uint32_t(row[x * 4 + 2]) << 16
                | uint32_t(row[x * 4 + 1]) << 8 | row[x * 4];
            break;
        }
        out[x] = word;
    }
}

// Holds no object with a destructor: libpng's errors jump back into it.
bool decodePngRows(PngRead& read, ByteReader& reader, uint32_t** pixels, int* width, int* height, bool* hasAlpha)
{
    // libpng 1.6 refuses the old hard-coded version string: pass its own.
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!read.png)
        return false;
    read.info = png_create_info_struct(read.png);
    if (!read.info) {
        finishPngRead(read);
        return false;
    }
    if (setjmp(png_jmpbuf(read.png))) {
        finishPngRead(read);
        return false;
    }
    png_set_read_fn(read.png, &reader, pngReadFromMemory);
    png_set_sig_bytes(read.png, 0);
    png_set_user_limits(read.png, Image::kMaxSide, Image::kMaxSide);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // A mutated file almost never keeps its chunk checksums right; the fuzz
    // build reads on past them so that the decoding behind them is reached.
    png_set_crc_action(read.png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#endif

    // png_read_png's steps, with the size checked before any row is allocated.
    png_read_info(read.png, read.info);
    png_uint_32 imageWidth = png_get_image_width(read.png, read.info);
    png_uint_32 imageHeight = png_get_image_height(read.png, read.info);
    if (!Image::sizeAllowed(imageWidth, imageHeight)) {
        finishPngRead(read);
        return false;
    }
    // 16-bit samples become 8-bit; palette images become RGB (with alpha where
    // a transparency chunk exists), grey below 8 bits becomes 8-bit; samples
    // arrive in B, G, R (A) order.
    png_set_strip_16(read.png);
    png_set_expand(read.png);
    png_set_bgr(read.png);
    png_set_interlace_handling(read.png);
    png_read_update_info(read.png, read.info);

    int channels = png_get_channels(read.png, read.info);
    size_t rowBytes = png_get_rowbytes(read.png, read.info);
    if (channels < 1 || channels > 4 || rowBytes < size_t(channels) * imageWidth) {
        finishPngRead(read);
        return false;
    }
    read.words = Image::allocatePixels(int(imageWidth), int(imageHeight));
    if (!read.words) {
        finishPngRead(read);
        return false;
    }
    if (png_get_interlace_type(read.png, read.info) == PNG_INTERLACE_NONE) {
        // Row by row through one row of samples, so a decode holds little
        // beyond the picture it makes.
        read.image = static_cast<png_bytep>(std::malloc(rowBytes));
        if (!read.image) {
            finishPngRead(read);
            return false;
        }
        for (png_uint_32 y = 0; y < imageHeight; ++y) {
            png_read_row(read.png, read.image, nullptr);
            composeRow(read.image, channels, int(imageWidth), read.words + size_t(y) * imageWidth);
        }
    } else {
        // The passes of an interlaced image fill in rows read before.
        read.image = static_cast<png_bytep>(std::malloc(rowBytes * imageHeight));
        read.rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * imageHeight));
        if (!read.image || !read.rows) {
            finishPngRead(read);
            return false;
        }
        for (png_uint_32 y = 0; y < imageHeight; ++y)
            read.rows[y] = read.image + size_t(y) * rowBytes;
        png_read_image(read.png, read.rows);
        for (png_uint_32 y = 0; y < imageHeight; ++y)
            composeRow(read.rows[y], channels, int(imageWidth), read.words + size_t(y) * imageWidth);
    }
    png_read_end(read.png, read.info);

    *pixels = read.words;
    read.words = nullptr;
    *width = int(imageWidth);
    *height = int(imageHeight);
    // Only a 4-channel image counts as having alpha; grey with alpha keeps
    // its alpha bytes but is drawn as opaque.
    *hasAlpha = channels == 4;
    finishPngRead(read);
    return true;
}

} // namespace

bool Image::decodePNG(const void* bytes, int length, uint32_t** pixels, int* width, int* height, bool* hasAlpha)
{
    EncodedBytes encoded(bytes, length);
    if (!encoded.ok())
        return false;
    ByteReader reader(encoded.data(), encoded.size());
    PngRead read;
    return decodePngRows(read, reader, pixels, width, height, hasAlpha);
}

} // namespace lang
