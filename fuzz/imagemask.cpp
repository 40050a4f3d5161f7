// Fuzzes image and mask composition: the input holds a colour picture and a
// mask picture (any of GIF, PNG, JPEG); both are read as files, the mask is
// set on the colour picture (tiled over it), and the pair is dropped and read
// again by its "colour|mask" name, which applies the mask once more.
#include "lang/Synchronized.h"
#include "platform/Image.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string folder;

bool writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/imagemask-fuzz-XXXXXX";
    if (!mkdtemp(pattern))
        std::abort();
    folder = pattern;
    return 0;
}

// The first two bytes give the colour picture's length; the rest is the mask.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    size_t colourLength = std::min<size_t>(size_t(data[0]) << 8 | data[1], size - 2);
    std::string colourPath = folder + "/colour";
    std::string maskPath = folder + "/mask";
    if (!writeFile(colourPath, data + 2, colourLength) || !writeFile(maskPath, data + 2 + colourLength, size - 2 - colourLength))
        return 0;

    lang::ObjectRef<lang::Image> colour(new lang::Image(lang::String(colourPath.c_str())));
    lang::ObjectRef<lang::Image> mask(new lang::Image(lang::String(maskPath.c_str())));
    colour->setMask(mask.get());
    if (colour->isLoaded()) {
        volatile uint32_t corner = colour->getPixels()[size_t(colour->getWidth()) * size_t(colour->getHeight()) - 1];
        (void)corner;
    }
    colour->flush();
    colour->load();
    // A mask dropped before it is applied changes nothing.
    mask->flush();
    colour->applyMask(mask.get());
    return 0;
}
