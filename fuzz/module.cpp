// Fuzzes the music-module loader (libxmp behind the sound kit): a module read
// from memory is played and mixed for a while, paused, looped and freed.
#include "host/SoundKit.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr int kMixRate = 22050;
constexpr int kVoices = 8;
constexpr int kChunkFrames = 1024;
// About three seconds of music: enough to pass a few patterns and loops.
constexpr int kChunks = 64;

host::SoundKit& kit()
{
    static host::SoundKit* opened = [] {
        auto* made = new host::SoundKit();
        made->setOutput(host::SoundKit::Output::Manual);
        made->init(kMixRate, kVoices);
        return made;
    }();
    return *opened;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    host::SoundKit& sound = kit();
    host::SoundKit::Handle song = sound.loadSong(data, size);
    if (!song)
        return 0;
    std::vector<int16_t> out(static_cast<size_t>(kChunkFrames) * 2);
    sound.playSong(song);
    for (int chunk = 0; chunk < kChunks; ++chunk) {
        if (chunk == kChunks / 2)
            sound.setSongPaused(song, true);
        if (chunk == kChunks / 2 + 2)
            sound.setSongPaused(song, false);
        sound.mix(out.data(), kChunkFrames);
    }
    sound.stopSong(song);
    sound.freeSong(song);
    return 0;
}
