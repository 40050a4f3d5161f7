// Fuzzes the JPEG decoder (libjpeg over our memory source), including the
// images that fail part-way and keep their rows.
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
    lang::Image::decodeJPEG(data, int(size), &pixels, &width, &height);
    if (pixels) {
        // Whether or not the decode finished, every word must be readable.
        uint32_t sum = 0;
        for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
            sum += pixels[i];
        volatile uint32_t sink = sum;
        (void)sink;
    }
    lang::Image::freePixels(pixels);
    return 0;
}
