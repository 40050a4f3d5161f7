// Fuzzes a saved game from the store to the screen: a record the record check
// accepts is stored as the saved game, continued by the game canvas (the
// canvas tests' roster over the shipped layouts) and played for some frames,
// with clicks, frame updates and paints into a back image. Card positions,
// angles and counts from the record reach the sprites, the hit tests and the
// dirty rectangles: nothing may overflow or read outside a picture.
#include "game/ClassRecords.h"
#include "game/TavriKestruneCanvas.h"
#include "game/TavriKestruneState.h"
#include "lang/ByteArray.h"
#include "lang/Synchronized.h"
#include "platform/Image.h"
#include "support/GameCanvasFixture.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kCanvasWidth = 800;
constexpr int kCanvasHeight = 600;
constexpr int kFrames = 12;
// Points clicked while the game plays: the table, the stock, the piles.
constexpr int kClicks[][2] = { { 400, 200 }, { 100, 450 }, { 300, 458 }, { 650, 100 } };

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    linkClassRecords();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > static_cast<size_t>(TavriKestruneState::kMaxRecordBytes) + 1)
        return 0;
    {
        lang::ObjectRef<TavriKestruneState> probe(new TavriKestruneState(nullptr));
        if (!probe->loadRecord(data, static_cast<int>(size)))
            return 0;
    }
    testgame::CanvasRig rig;
    lang::ByteArray record;
    record.setLength(static_cast<int>(size));
    std::memcpy(record.data, data, size);
    rig.state().writeChunks(lang::String(TavriKestruneState::kSavedGameName), record);

    TavriKestruneCanvas& canvas = rig.canvas();
    canvas.backBuffer = new lang::Image(kCanvasWidth, kCanvasHeight, 0, true);
    rig.command("btnloadsavedgame");
    for (int frame = 0; frame < kFrames; ++frame) {
        const int* point = kClicks[frame % (sizeof kClicks / sizeof kClicks[0])];
        rig.click(point[0], point[1]);
        canvas.updateFrame();
        canvas.drawSprites();
    }
    return 0;
}
