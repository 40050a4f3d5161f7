// Screenshots of the X server for the Xvfb tests.
#include "support/XvfbFixtures.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace testxvfb {

// Turns a dump written by xwd into a Screenshot: takeScreenshot runs the tool and, when it exits
// with 0, hands the file to readScreenshot, which picks fields out of the big-endian header and
// keeps everything after the colour table as raw pixel bytes.
bool readScreenshot(const std::string& path, Screenshot& shot)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr size_t kFields = 25;
    // A file that can't be opened gives no bytes and ends here too; 25 fields need 100 bytes.
    if (bytes.size() < kFields * 4)
        return false;
    auto field = [&](size_t index) {
        const unsigned char* p = bytes.data() + index * 4;
        return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    };
    uint32_t headerSize = field(0);
    shot.width = static_cast<int>(field(4));
    shot.height = static_cast<int>(field(5));
    shot.lsbFirst = field(7) == 0;
    shot.bitsPerPixel = static_cast<int>(field(11));
    shot.bytesPerLine = static_cast<int>(field(12));
    shot.redMask = field(14);
    shot.greenMask = field(15);
    shot.blueMask = field(16);
    uint32_t colours = field(19);
    constexpr size_t kColourSize = 12;
    // The header size covers the window name as well. With 160 bytes and 256 colours the pixels
    // start at 3232.
    size_t start = headerSize + colours * kColourSize;
    if (start > bytes.size())
        return false;
    shot.pixels.assign(bytes.begin() + static_cast<long>(start), bytes.end());
    return true;
}

bool takeScreenshot(const std::string& path, Screenshot& shot)
{
    std::string command = "xwd -root -silent -out " + path;
    return std::system(command.c_str()) == 0 && readScreenshot(path, shot);
}

} // namespace testxvfb
