// Image::decodeJPEG: JPEG through libjpeg (libjpeg62-turbo) with a memory
// source of our own that hands libjpeg the caller's bytes in place.
#include "platform/EncodedBytes.h"
#include "platform/Image.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace lang {

namespace {

constexpr size_t kSourceSlice = 4096;
constexpr uint32_t kOpaque = 0xFF000000u;
constexpr int kRgbComponents = 3;
const JOCTET kEndOfImageMarker[2] = { 0xFF, JPEG_EOI };

// The standard error manager with a jump back into the decoder in place of
// its exit.
struct JpegErrorManager {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

void jpegErrorExit(j_common_ptr cinfo)
{
    // The library writes its message to the standard error stream first.
    (*cinfo->err->output_message)(cinfo);
    longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

struct JpegMemorySource {
    jpeg_source_mgr manager;
    const JOCTET* data;
    size_t position;
    size_t length;
    bool startOfFile;
};

void jpegMemoryInitSource(j_decompress_ptr cinfo)
{
    reinterpret_cast<JpegMemorySource*>(cinfo->src)->startOfFile = true;
}

boolean jpegMemoryFillInputBuffer(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<JpegMemorySource*>(cinfo->src);
    size_t count = std::min(kSourceSlice, source->length - source->position);
    if (count > 0) {
        source->manager.next_input_byte = source->data + source->position;
        source->manager.bytes_in_buffer = count;
        source->position += count;
        source->startOfFile = false;
        return TRUE;
    }
    if (source->startOfFile)
        ERREXIT(cinfo, JERR_INPUT_EMPTY);
    // Past the end: warn, and end the image with an end-of-image marker so
    // that libjpeg fills in what is missing itself.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    source->manager.next_input_byte = kEndOfImageMarker;
    source->manager.bytes_in_buffer = sizeof kEndOfImageMarker;
    return TRUE;
}

void jpegMemorySkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = cinfo->src;
    while (size_t(count) > source->bytes_in_buffer) {
        count -= long(source->bytes_in_buffer);
        (*source->fill_input_buffer)(cinfo);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
}

void jpegMemoryTermSource(j_decompress_ptr) { }

void jpegMemorySource(j_decompress_ptr cinfo, const uint8_t* bytes, size_t length)
{
    if (!cinfo->src) {
        cinfo->src = static_cast<jpeg_source_mgr*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JpegMemorySource)));
    }
    auto* source = reinterpret_cast<JpegMemorySource*>(cinfo->src);
    source->manager.init_source = jpegMemoryInitSource;
    source->manager.fill_input_buffer = jpegMemoryFillInputBuffer;
    source->manager.skip_input_data = jpegMemorySkipInputData;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = jpegMemoryTermSource;
    source->data = bytes;
    source->length = length;
    source->position = 0;
    source->startOfFile = true;
    source->manager.next_input_byte = nullptr;
    source->manager.bytes_in_buffer = 0;
}

struct JpegDecode {
    jpeg_decompress_struct cinfo;
    JpegErrorManager error;
};

void composeRow(const JSAMPLE* row, int width, uint32_t* out)
{
    for (int x = 0; x < width; ++x, row += kRgbComponents)
        out[x] = kOpaque | uint32_t(row[0]) << 16 | uint32_t(row[1]) << 8 | row[2];
}

// Holds no object with a destructor: libjpeg's errors jump back into it.
// The pixels are handed out as soon as they exist, so a decode that fails
// part-way leaves its rows (the ones not reached zero-filled).
bool decodeJpegRows(JpegDecode& decode, const uint8_t* bytes, size_t length, uint32_t** pixels, int* width, int* height)
{
    jpeg_decompress_struct& cinfo = decode.cinfo;
    cinfo.err = jpeg_std_error(&decode.error.manager);
    decode.error.manager.error_exit = jpegErrorExit;
    if (setjmp(decode.error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // The macro passes this build's own structure size (the original's was
    // that of a 32-bit build, which the library refuses here).
    jpeg_create_decompress(&cinfo);
    jpegMemorySource(&cinfo, bytes, length);
    jpeg_read_header(&cinfo, TRUE);
    if (!Image::sizeAllowed(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Greyscale is expanded to three components too; what cannot become RGB
    // (CMYK) fails in jpeg_start_decompress.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != kRgbComponents
        || !Image::sizeAllowed(cinfo.output_width, cinfo.output_height)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
        cinfo.output_width * kRgbComponents, 1);
    int imageWidth = int(cinfo.output_width);
    int imageHeight = int(cinfo.output_height);
    uint32_t* words = Image::allocatePixels(imageWidth, imageHeight);
    if (!words) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    *pixels = words;
    *width = imageWidth;
    *height = imageHeight;
    while (cinfo.output_scanline < cinfo.output_height) {
        if (jpeg_read_scanlines(&cinfo, row, 1) != 1)
            break;
        composeRow(row[0], imageWidth, words + size_t(cinfo.output_scanline - 1) * size_t(imageWidth));
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

} // namespace

bool Image::decodeJPEG(const void* bytes, int length, uint32_t** pixels, int* width, int* height)
{
    EncodedBytes encoded(bytes, length);
    if (!encoded.ok())
        return false;
    JpegDecode decode {};
    return decodeJpegRows(decode, encoded.data(), encoded.size(), pixels, width, height);
}

} // namespace lang
