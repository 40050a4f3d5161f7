// Fuzzes our GIF decoder, and the Image decode dispatch in front of it.
#include "lang/Synchronized.h"
#include "platform/Image.h"

#include <cstddef>
#include <cstdint>
#include <climits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A length of 0 would name a file path; the decoders take an int length.
    if (size == 0 || size > size_t(INT_MAX))
        return 0;
    lang::DibSection* dib = nullptr;
    uint32_t* pixels = nullptr;
    bool hasAlpha = false;
    if (lang::Image::decodeGIF(data, int(size), &dib, &pixels, &hasAlpha)) {
        volatile uint32_t corner = pixels[0] ^ pixels[size_t(dib->width()) * size_t(dib->height()) - 1];
        (void)corner;
    }
    delete dib;

    lang::ObjectRef<lang::Image> image(new lang::Image(data, int(size)));
    if (image->isLoaded())
        image->clearRect(0, 0, 1, 1);
    return 0;
}
