// The sound kit: an output device (SDL audio, 22050 Hz stereo 16-bit), a mixer
// of numbered voices playing samples (decoded whole at load) and streams
// (decoded ahead by one decoder thread), and a player for music modules.
//
// Channel handles carry the voice's generation: once a voice has been given to
// another sound, every operation on an older handle does nothing or answers
// false. Sound handles are ids that are never reused, so a handle kept past
// its sound (or past close) is ignored rather than followed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace host {

class SoundKit {
public:
    using Handle = uint64_t; // a sample, stream or song; 0 for none

    static constexpr int kFreeChannel = -1; // "any free voice" to the play calls; also the failed-play result
    static constexpr int kStereoPan = -1; // each source channel to its own side, unattenuated
    static constexpr int kMaxVolume = 255;
    static constexpr int kMaxPriority = 255; // a voice of this priority is never taken for another sound
    static constexpr int kDefaultPriority = 128;

    enum class Output {
        Default, // SDL's own choice of audio driver (SDL_AUDIODRIVER is honoured)
        Alternative, // the other real audio drivers SDL offers, in its order
        Manual, // no device and no threads: the owner pulls the mix with mix()
    };

    enum class LoopMode { Off, Normal };

    SoundKit();
    ~SoundKit();
    SoundKit(const SoundKit&) = delete;
    SoundKit& operator=(const SoundKit&) = delete;

    // The kit the program uses.
    static SoundKit& shared();

    // Settings taken by the next init.
    void setOutput(Output output);
    void setBufferSize(int milliseconds);

    // Opens the output at mixRate Hz with `voices` voices (1 to 256). True
    // when it is open, also when it already was.
    bool init(int mixRate, int voices);
    // Stops everything, frees every sample, stream and song, closes the output.
    void close();
    bool isOpen() const;
    int mixRate() const;

    // Scales every voice whose volume was not set absolutely (0 to 255).
    void setEffectsMasterVolume(int volume);

    // Samples: decoded whole at load; the data may be freed afterwards.
    Handle loadSample(const char* path);
    Handle loadSample(const void* data, size_t size);
    void freeSample(Handle sample);
    // The sound's own rate in Hz, 0 for an unknown handle.
    int sampleDefaultFrequency(Handle sample) const;
    void setSampleLoopMode(Handle sample, LoopMode mode);
    // Plays on `channel` when that handle is still current (stopping what it
    // plays), otherwise on a free voice. Answers the new channel handle, or
    // kFreeChannel when no voice could be had.
    int playSample(int channel, Handle sample);

    // Streams: decoded ahead while they play. The bytes given to the memory
    // form are not copied and must stay valid until closeStream.
    Handle openStream(const char* path, LoopMode mode);
    Handle openStream(const void* data, size_t size, LoopMode mode);
    void closeStream(Handle stream);
    int streamDefaultFrequency(Handle stream) const;
    void setStreamLoopMode(Handle stream, LoopMode mode);
    // Plays from the start, as playSample; a stream plays on one voice at a
    // time. A looping stream goes on without a gap; one that does not ends
    // when its decoded frames run out.
    int playStream(int channel, Handle stream);
    // Stops the stream's voice; the next play starts from the beginning.
    void stopStream(Handle stream);

    // Music modules (MOD, S3M, XM and whatever else libxmp reads). A song
    // plays from the start and loops until stopped.
    Handle loadSong(const char* path);
    Handle loadSong(const void* data, size_t size);
    void freeSong(Handle song);
    bool playSong(Handle song);
    void stopSong(Handle song);
    bool isSongPlaying(Handle song) const;
    void setSongPaused(Handle song, bool paused);
    bool isSongPaused(Handle song) const;
    // The song's own volume, 0 to 255; the effects master volume does not apply.
    void setSongVolume(Handle song, int volume);

    // Voices, by channel handle; a stale or unknown handle does nothing.
    void stopSound(int channel);
    // True while the voice sounds or is paused.
    bool isPlaying(int channel) const;
    void setPaused(int channel, bool paused);
    bool isPaused(int channel) const;
    // 0 to 255, not scaled by the effects master volume.
    void setVolumeAbsolute(int channel, int volume);
    void setFrequency(int channel, int hertz);
    void setPriority(int channel, int priority);
    // 0 left to 255 right (128 centre) or kStereoPan.
    void setPan(int channel, int pan);

    // Mixes the next `frames` stereo frames into out (2 values a frame). The
    // output device calls it; with Output::Manual tests and benchmarks call
    // it, and it first decodes every playing stream ahead itself.
    void mix(int16_t* out, int frames);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace host
