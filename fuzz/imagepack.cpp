// Fuzzes the image-pack reader: the input is the pack's bytes.
#include "engine/DataLoader.h"

#include "lang/ByteArrayInputStream.h"
#include "lang/Synchronized.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    lang::ObjectRef<lang::ByteArrayInputStream> in(
        new lang::ByteArrayInputStream(data, static_cast<int>(size)));
    lang::ObjectRef<DataLoader> loader(new DataLoader(lang::String(""), nullptr, nullptr));
    loader->readImagePack(*in);
    // Every entry takes at least five bytes of the input.
    if (static_cast<size_t>(loader->images.count()) * 5 > size)
        __builtin_trap();
    return 0;
}
