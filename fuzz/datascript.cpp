// Fuzzes the data loader with one data script: the input is the script file
// of a data folder, beside a fixture archive whose sub-script and image the
// script may name. Every registered class can be made by name.
#include "engine/DataLoader.h"

#include "game/ClassRecords.h"
#include "lang/ResourceFile.h"
#include "lang/Synchronized.h"
#include "lang/Vector.h"
#include "tools/archive/ArchiveWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string folder;
std::string scriptPath;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    linkClassRecords();
    char pattern[] = "/tmp/datascript-fuzz-XXXXXX";
    if (!mkdtemp(pattern))
        std::abort();
    folder = pattern;
    scriptPath = folder + "/script.txt";
    tools::ArchiveWriter writer;
    writer.addItem("kids", "<sprites> a Sprite 1 2 b ButtonSprite \"\" 3 4 <data> 7");
    writer.addItem("self", "<sprites> d DialogSprite:+self 0 0 10 10");
    writer.writeFile(folder + "/archive.bin");
    lang::ResourceFile::addResourceFile(lang::String((folder + "/archive.bin").c_str()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 16))
        return 0;
    std::FILE* file = std::fopen(scriptPath.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    lang::ObjectRef<DataLoader> loader(new DataLoader(lang::String(folder.c_str()), nullptr, nullptr));
    int counted = loader->countEntries(lang::String("script.txt"));
    if (counted < 0)
        __builtin_trap();
    if (loader->load(lang::String("script.txt")) && !loader->sprites)
        __builtin_trap();
    return 0;
}
