// mkarchive: packs files into a resource archive.
//   mkarchive OUTPUT (NAME=FILE | FOLDER)...
#include "tools/archive/ArchiveWriter.h"

#include <iostream>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return tools::runMkArchive(args, std::cerr);
}
