// Fuzzes the PNG decoder (libpng behind our memory reader and size limits).
#include "platform/Image.h"

#include <cstddef>
#include <cstdint>
#include <climits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A length of 0 would name a file path; the decoders take an int length.
    if (size == 0 || size > size_t(INT_MAX))
        return 0;
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    if (lang::Image::decodePNG(data, int(size), &pixels, &width, &height, &hasAlpha)) {
        // Touch the corners: the buffer must hold width x height words.
        volatile uint32_t corner = pixels[0] ^ pixels[size_t(width) * size_t(height) - 1];
        (void)corner;
    }
    lang::Image::freePixels(pixels);
    return 0;
}
