// Feeds arbitrary bytes to the layout reader as a layout file, then flags the
// uncovered cards of whatever it read.
#include "game/LayoutInfo.h"
#include "game/LayoutManager.h"
#include "lang/Synchronized.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

const std::string& dataFolder()
{
    static std::string folder = [] {
        char folderTemplate[] = "/tmp/tk-fuzz-layout-XXXXXX";
        std::string root = mkdtemp(folderTemplate);
        mkdir((root + "/layouts").c_str(), 0700);
        return root;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = dataFolder() + "/layouts/fuzz.dat";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    // Every input is tried as a layout: the header check is what the scan does.
    std::fputs("<images> ", file);
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    LayoutManager manager;
    manager.setup(lang::String(dataFolder().c_str()), 64, 88);
    lang::ObjectRef<LayoutInfo> layout(manager.loadLayout(0));
    if (layout)
        manager.flagUncovered(layout.get());
    return 0;
}
