// The sound kit's decoders: the format is chosen by the bytes' content (RIFF
// WAVE, Ogg Vorbis, MPEG Layer III), and every decoder yields interleaved
// signed 16-bit frames of one or two channels at the sound's own rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace host {

class SoundDecoder {
public:
    virtual ~SoundDecoder() = default;

    int rate() const { return m_rate; }
    int channels() const { return m_channels; }

    // Decodes up to maxFrames frames into out (channels() values a frame).
    // Answers the frames written, 0 at the end of the sound, -1 on bad data.
    virtual int read(int16_t* out, int maxFrames) = 0;
    // Goes back to the first frame; false when the decoder cannot.
    virtual bool rewind() = 0;

    // A decoder over the bytes, which must stay valid while it lives; null
    // when the bytes are of no known format or their header is unusable.
    static std::unique_ptr<SoundDecoder> open(const uint8_t* data, size_t size);

    static constexpr int kMinRate = 1000;
    static constexpr int kMaxRate = 192000;

protected:
    bool setFormat(long rate, long channels);

    int m_rate { 0 };
    int m_channels { 0 };
};

} // namespace host
