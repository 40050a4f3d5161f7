// Fuzzes a canvas with one data script: the input is the script of a data
// folder, loaded by the canvas's own data load (every registered class can be
// made by name, over a fixture archive of small pictures), and then stepped
// through frame updates and paints into a back image. Scripts with extreme
// numbers (positions, sizes, amplitudes, delays, colours) are the point:
// nothing may overflow or read outside a picture.
#include "engine/GameCanvas2.h"

#include "game/ClassRecords.h"
#include "lang/ResourceFile.h"
#include "lang/Synchronized.h"
#include "platform/Image.h"
#include "support/ImageFixtures.h"
#include "tools/archive/ArchiveWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kCanvasWidth = 800;
constexpr int kCanvasHeight = 600;
// Enough frames for timers, glides, fades, waves and spinners to move.
constexpr int kFrames = 30;
constexpr size_t kLargestScript = 1 << 14;

std::string folder;
std::string scriptPath;

// A width x height GIF whose every pixel differs and whose index 0 is clear.
std::string pictureBytes(int width, int height)
{
    fixtures::GifFixture gif;
    gif.screenWidth = gif.width = width;
    gif.screenHeight = gif.height = height;
    gif.globalTable = fixtures::rampTable(256);
    gif.transparentIndex = 0;
    for (int i = 0; i < width * height; ++i)
        gif.indices.push_back(static_cast<uint8_t>(i % 256));
    fixtures::Bytes bytes = fixtures::encodeGif(gif);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    linkClassRecords();
    char pattern[] = "/tmp/canvasframes-fuzz-XXXXXX";
    if (!mkdtemp(pattern))
        std::abort();
    folder = pattern;
    scriptPath = folder + "/script.txt";
    tools::ArchiveWriter writer;
    // A picture, a digit strip of 15 glyphs and a frame grid of 4 x 2 cells.
    writer.addItem("pic", pictureBytes(8, 6));
    writer.addItem("strip", pictureBytes(60, 8));
    writer.addItem("grid", pictureBytes(16, 8));
    writer.addItem("kids", "<sprites> a Sprite pic 1 2 b ButtonSprite grid 3 4 2 1 0 1 2 1 <end>");
    writer.writeFile(folder + "/archive.bin");
    lang::ResourceFile::addResourceFile(lang::String((folder + "/archive.bin").c_str()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kLargestScript)
        return 0;
    std::FILE* file = std::fopen(scriptPath.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    lang::ObjectRef<GameCanvas2> canvas(new GameCanvas2());
    canvas->clientSize.width = kCanvasWidth;
    canvas->clientSize.height = kCanvasHeight;
    canvas->setup(lang::String(folder.c_str()), nullptr, lang::String("script.txt"), -1);
    if (!canvas->loadData())
        return 0;
    // The back image the window would have made; no window is needed to
    // paint into it.
    canvas->backBuffer = new lang::Image(kCanvasWidth, kCanvasHeight, 0, true);
    for (int frame = 0; frame < kFrames; ++frame) {
        canvas->updateFrame();
        canvas->drawSprites();
    }
    canvas->shutdown();
    return 0;
}
