// Fuzzes the sound decoders: format detection by content, the WAVE reader,
// and the Ogg Vorbis and MPEG Layer III decoders reading from memory.
#include "host/SoundDecoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto decoder = host::SoundDecoder::open(data, size);
    if (!decoder)
        return 0;
    constexpr int kChunkFrames = 1024;
    constexpr int kMaxFrames = 1 << 20; // keeps one input to a bounded time
    std::vector<int16_t> frames(static_cast<size_t>(kChunkFrames) * decoder->channels());
    for (int pass = 0; pass < 2; ++pass) {
        for (int total = 0; total < kMaxFrames;) {
            int read = decoder->read(frames.data(), kChunkFrames);
            if (read <= 0)
                break;
            total += read;
        }
        if (!decoder->rewind())
            break;
    }
    return 0;
}
