// The sound kit on SDL audio: one mixer lock guards voices, rings and songs and
// is the only lock the audio callback takes. Stream decoding runs on one
// decoder thread under each stream's own decode lock, which is always taken
// before the mixer lock, never after it.
#include "host/SoundKit.h"

#include "host/SoundDecoder.h"

#include <SDL.h>
#include <xmp.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace host {

namespace {

// Output is interleaved stereo throughout. Sources have one or two channels as well, so this
// number also sizes the small per-frame buffers in Voice and the mixing methods.
constexpr int kOutputChannels = 2;
// A channel handle holds the voice index in its low 8 bits and the voice's generation above them:
// voice 3 in generation 5 is 5 * 256 + 3 = 1283.
constexpr int kChannelIndexBits = 8;
constexpr int kChannelIndexMask = (1 << kChannelIndexBits) - 1;
constexpr int kMaxVoices = 1 << kChannelIndexBits;
// Generations stay below 2^23 so that a channel handle is a positive int.
constexpr uint32_t kGenerationLimit = (1u << 23) - 1;
// The scale runs from 0 to 255 and has no exact middle: 128 gives 127 parts to the left and 128 to
// the right.
constexpr int kCentrePan = 128;
constexpr int kRightPan = 255;
// The accumulator holds exactly this many frames, so no single mixing pass may ask for more. It
// must also stay within kScratchFrames, because a song renders a whole pass into the scratch
// buffer.
constexpr int kMixChunkFrames = 512;
// The mixer wakes the decoder once a ring is below half, 8192 frames. That leaves more than one
// decode chunk of room, so the woken thread finds the stream eligible.
constexpr int kStreamRingFrames = 16384;
constexpr int kDecodeChunkFrames = 2048;
// Bounds the source frames a stream can look at in one go: one carried frame plus up to 4095 from
// the ring.
constexpr int kScratchFrames = 4096;
constexpr int kDefaultDeviceFrames = 1024;
// A sample is decoded whole, so it is capped at what a sound effect can be;
// anything longer is music and plays as a stream. A longer sample is refused.
constexpr uint64_t kMaxSampleSeconds = 300;
constexpr int kMinFrequency = 1;
constexpr int kMaxFrequency = SoundDecoder::kMaxRate * 4;

int clampVolume(int volume) { return std::clamp(volume, 0, SoundKit::kMaxVolume); }

// An empty file counts as a success with no bytes, so refusing it is left to whoever parses the
// result.
bool readWholeFile(const char* path, std::vector<uint8_t>& bytes)
{
    if (!path)
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// A sound decoded whole into interleaved frames. The sample map and every voice playing it share
// one copy, and each voice keeps its own position.
struct SampleData {
    std::vector<int16_t> frames;
    uint64_t frameCount { 0 };
    int channels { 1 };
    int rate { 0 };
    // Read afresh in every mixing pass, so a change also reaches voices that are already playing.
    SoundKit::LoopMode mode { SoundKit::LoopMode::Off };
};

// A stream's state is split between two locks. The decoder fills decodeBuffer under decodeLock,
// which may take long, and the result is then copied into the ring under the mixer lock, which is
// brief. The audio callback therefore never waits for decoding.
struct StreamData {
    // The file form owns its bytes; the memory form borrows the caller's.
    std::vector<uint8_t> ownedBytes;

    // Under decodeLock.
    std::mutex decodeLock;
    // Reads from the stream's bytes while it lives. It is declared after ownedBytes, so it is
    // destroyed before them.
    std::unique_ptr<SoundDecoder> decoder;
    std::vector<int16_t> decodeBuffer;
    // Set together with dropping the decoder. A thread that still holds the stream must test it
    // under decodeLock before it touches the decoder, which is null from then on.
    bool closed { false };

    // The rate and channel count are written before the stream gets its handle and never change
    // afterwards, so they are read under either lock.
    int rate { 0 };
    int channels { 1 };

    // Under the mixer lock.
    SoundKit::LoopMode mode { SoundKit::LoopMode::Off };
    // Holds kStreamRingFrames frames of `channels` values. The size is fixed when the stream is
    // opened, and the slot arithmetic relies on it.
    std::vector<int16_t> ring;
    size_t ringRead { 0 }; // in frames
    // A count rather than a write index, so that a full ring and an empty one can be told apart.
    size_t ringFilled { 0 };
    // The decoder has nothing more to give, but the ring may still hold frames. The voice ends
    // only once both are exhausted.
    bool decodedToEnd { false };
    // Mirrors Voice::stream: startVoice sets both ends and stopVoice clears both. A stream
    // therefore plays on one voice at a time.
    int voice { -1 }; // the voice playing it, or -1

    size_t ringFree() const { return kStreamRingFrames - ringFilled; }

    void resetRing()
    {
        ringRead = 0;
        ringFilled = 0;
        decodedToEnd = false;
    }

    void push(const int16_t* frames, size_t count)
    {
        // Frames beyond the free room would be lost, so callers decode no more than the room they
        // measured.
        count = std::min(count, ringFree());
        for (size_t i = 0; i < count; ++i) {
            // The write slot follows from the front and the fill: with ringRead 16000 and 500
            // frames held, the next frame goes to 16500 - 16384 = 116.
            size_t slot = (ringRead + ringFilled + i) % kStreamRingFrames;
            std::memcpy(&ring[slot * channels], frames + i * channels, sizeof(int16_t) * channels);
        }
        ringFilled += count;
    }

    // Copies up to `count` frames from the ring's front without removing them.
    size_t peek(int16_t* out, size_t count) const
    {
        count = std::min(count, ringFilled);
        for (size_t i = 0; i < count; ++i) {
            size_t slot = (ringRead + i) % kStreamRingFrames;
            std::memcpy(out + i * channels, &ring[slot * channels], sizeof(int16_t) * channels);
        }
        return count;
    }

    void drop(size_t count)
    {
        count = std::min(count, ringFilled);
        // The front wraps as well: dropping 10 frames at 16380 leaves it at 6.
        ringRead = (ringRead + count) % kStreamRingFrames;
        ringFilled -= count;
    }
};

// One libxmp module with its player. `playing` means that xmp_start_player succeeded and a
// matching xmp_end_player is still owed.
struct SongData {
    xmp_context context { nullptr };
    bool playing { false };
    bool paused { false };
    int volume { SoundKit::kMaxVolume };

    ~SongData()
    {
        // A song whose module failed to load arrives here with a null context, since loadSong has
        // already freed it. Otherwise the order matters: the player ends before its module is
        // released, and the context goes last.
        if (!context)
            return;
        if (playing)
            xmp_end_player(context);
        xmp_release_module(context);
        xmp_free_context(context);
    }
};

// A slot that plays one sample or one stream at a time. The slot is reused, and its generation
// changes with each new sound, so handles to earlier sounds stop matching.
struct Voice {
    uint32_t generation { 0 };
    bool active { false };
    bool paused { false };
    std::shared_ptr<SampleData> sample;
    std::shared_ptr<StreamData> stream;
    // The upper 32 bits are the whole frame and the lower 32 the fraction, so 1.5 is 0x180000000.
    // For a sample it counts from the first frame, for a stream from the carry frame.
    uint64_t position { 0 }; // source frames, 32.32 fixed point
    int frequency { 0 };
    int volume { SoundKit::kMaxVolume };
    // Once set, the effects master volume no longer applies to this sound.
    bool absolute { false };
    int pan { kCentrePan };
    int priority { SoundKit::kDefaultPriority };
    uint64_t startSerial { 0 };
    // Streams: the frame before the ring's front, for interpolation across reads.
    int16_t carry[kOutputChannels] {};
    // False until the carry holds the stream's first frame; before that there is nothing to
    // interpolate from.
    bool primed { false };
};

// Adds `frames` output frames resampled from src, starting at `position`,
// while a following source frame exists for the interpolation. Answers the
// frames written; `position` moves on.
template<int Channels>
int resampleRun(const int16_t* src, uint64_t count, uint64_t& position, uint64_t step, int32_t* accumulator, int frames,
    int32_t gainLeft, int32_t gainRight)
{
    // Interpolation needs two frames. Callers deal with a lone or last frame themselves.
    if (count < 2)
        return 0;
    // The position of the last frame. Staying below it guarantees that the frame after `here`
    // exists.
    const uint64_t limit = (count - 1) << 32;
    if (position >= limit)
        return 0;
    // As many frames as the source allows before the last one, worked out
    // once so that the loop itself has a single bound.
    uint64_t possible = (limit - position + step - 1) / step;
    // With 4 source frames, position 0 and a step of 2.0, the limit is 3.0 and the rounded-up
    // division gives 2 output frames, taken at 0.0 and 2.0. The position then stands at 4.0, past
    // the end, and the caller must cope with that.
    int run = static_cast<int>(std::min<uint64_t>(possible, static_cast<uint64_t>(frames)));
    uint64_t at = position;
    for (int i = 0; i < run; ++i) {
        size_t index = static_cast<size_t>(at >> 32);
        // The top 15 bits of the fraction, so halfway is 16384. Fifteen is what fits: the largest
        // difference between two samples, 65535, times 32767 still stays within a signed 32-bit
        // value.
        int32_t fraction = static_cast<int32_t>((at >> 17) & 0x7FFF);
        const int16_t* here = src + index * Channels;
        int32_t left = here[0] + (((here[Channels] - here[0]) * fraction) >> 15);
        int32_t right = left;
        if constexpr (Channels == 2)
            right = here[1] + (((here[3] - here[1]) * fraction) >> 15);
        // Unity gain is 65536. The extreme product, -32768 * 65536, is exactly the lowest 32-bit
        // integer, so a larger gain would overflow here.
        accumulator[2 * i] += (left * gainLeft) >> 16;
        accumulator[2 * i + 1] += (right * gainRight) >> 16;
        at += step;
    }
    position = at;
    return run;
}

// Chooses the channel count once per run, which keeps that test out of the inner loop. Any count
// other than 2 takes the mono path.
int resample(int channels, const int16_t* src, uint64_t count, uint64_t& position, uint64_t step, int32_t* accumulator,
    int frames, int32_t gainLeft, int32_t gainRight)
{
    return channels == 2 ? resampleRun<2>(src, count, position, step, accumulator, frames, gainLeft, gainRight)
                         : resampleRun<1>(src, count, position, step, accumulator, frames, gainLeft, gainRight);
}

} // namespace

// Everything behind the public methods. Helpers marked as under mixLock expect the caller to hold
// it. Those that take it themselves, such as addStream, refill and decodeAhead, must be called
// without it, because the mutex is not recursive.
struct SoundKit::State {
    mutable std::mutex mixLock;
    std::condition_variable decoderWake;

    // Settings for the next init; under mixLock.
    Output output { Output::Default };
    int bufferMilliseconds { -1 };

    // Init and close take controlLock first, so they never overlap.
    std::mutex controlLock;
    // The lookups test this, so once it is false every handle and channel stops resolving, even
    // before close has emptied the maps.
    bool open { false };
    // A copy taken at init, so that setOutput on an open kit does not change how the running one
    // behaves.
    Output openOutput { Output::Default };
    int rate { 22050 };
    // Assigned only in init, so the indices kept in streams and the pointers from voiceFor hold
    // while the kit is open.
    std::vector<Voice> voices;
    int masterVolume { kMaxVolume };
    // Starts at 1 because 0 reports failure. It is not reset by close, so a handle from an earlier
    // session never matches an item of a later one.
    uint64_t nextHandle { 1 };
    uint64_t startSerial { 0 };
    std::unordered_map<Handle, std::shared_ptr<SampleData>> samples;
    std::unordered_map<Handle, std::shared_ptr<StreamData>> streams;
    std::unordered_map<Handle, std::shared_ptr<SongData>> songs;
    // Both mixing buffers are sized in init, so a mixing pass does not have to allocate.
    std::vector<int32_t> accumulator;
    // Streams and songs borrow this in turn, and nothing in it survives from one voice or song to
    // the next.
    std::vector<int16_t> scratch;

    // The device; touched only under controlLock.
    SDL_AudioDeviceID device { 0 };
    // SDL audio can be started in two ways and each needs its own shutdown call. At most one of
    // these two flags is set.
    bool subsystemStarted { false }; // through SDL_InitSubSystem
    bool driverStarted { false }; // through SDL_AudioInit
    // Remembered from a failed default start, so that a later init with the alternative output
    // does not try the same driver again.
    std::string failedDriver;

    std::thread decoderThread;
    bool stopDecoder { false }; // under mixLock

    // --- handles (all under mixLock) ---

    Voice* voiceFor(int channel)
    {
        if (!open || channel < 0)
            return nullptr;
        int index = channel & kChannelIndexMask;
        uint32_t generation = static_cast<uint32_t>(channel) >> kChannelIndexBits;
        // A voice that has never played has generation 0, so a small number such as 3 does not
        // pass for a handle to it. A sound that has ended still resolves here until its voice is
        // reused, hence the separate tests of `active`.
        if (index >= static_cast<int>(voices.size()) || generation == 0 || voices[index].generation != generation)
            return nullptr;
        return &voices[index];
    }

    int channelOf(int index) const
    {
        // The highest generation, 8388607, on voice 255 gives 2147483647, the largest positive
        // int.
        return static_cast<int>(voices[index].generation << kChannelIndexBits | static_cast<uint32_t>(index));
    }

    // Answers a shared pointer of its own, so the item stays alive for the caller even if it is
    // removed from the map after the lock is released.
    template<typename Map>
    typename Map::mapped_type find(const Map& map, Handle handle) const
    {
        if (!open)
            return nullptr;
        auto found = map.find(handle);
        return found == map.end() ? nullptr : found->second;
    }

    // Files a loaded sample, stream or song under a new handle; 0 (and the
    // item dropped) when the kit was closed while it loaded.
    template<typename Map>
    Handle add(Map& map, typename Map::mapped_type item)
    {
        if (!open)
            return 0;
        Handle handle = nextHandle++;
        map.emplace(handle, std::move(item));
        return handle;
    }

    // Both forms of openStream: the decoder over the bytes (owned by the
    // stream or borrowed from the caller), a ring sized for its channels, a
    // handle. Takes mixLock.
    Handle addStream(std::shared_ptr<StreamData> stream, const uint8_t* data, size_t size, LoopMode mode)
    {
        // Opening the decoder needs no lock, since no other thread can reach the stream before it
        // has a handle. Only the filing at the end takes the mixer lock.
        stream->decoder = SoundDecoder::open(data, size);
        if (!stream->decoder)
            return 0;
        stream->rate = stream->decoder->rate();
        stream->channels = stream->decoder->channels();
        stream->mode = mode;
        stream->ring.assign(static_cast<size_t>(kStreamRingFrames) * stream->channels, 0);
        std::lock_guard<std::mutex> guard(mixLock);
        return add(streams, std::move(stream));
    }

    // --- voices (under mixLock) ---

    void stopVoice(Voice& voice)
    {
        // The stream's link back is cleared only if it points at this very voice, and before the
        // voice lets go of the stream. The generation is left alone, so the old handle still
        // resolves and reports a sound that is not playing.
        if (voice.stream && voice.stream->voice >= 0 && &voices[voice.stream->voice] == &voice)
            voice.stream->voice = -1;
        voice.active = false;
        voice.paused = false;
        voice.sample.reset();
        voice.stream.reset();
    }

    // The voice for a new sound: the caller's own channel while it is still
    // current, else a free voice, else the lowest-priority, oldest voice that
    // the default priority may take. -1 when every voice is protected.
    int allocateVoice(int channel)
    {
        // The caller's own voice is taken even if it is still playing or has a protected priority.
        if (Voice* own = voiceFor(channel))
            return static_cast<int>(own - voices.data());
        int chosen = -1;
        for (size_t i = 0; i < voices.size(); ++i) {
            // The first idle voice wins whatever priority its last sound had.
            if (!voices[i].active)
                return static_cast<int>(i);
            const Voice& candidate = voices[i];
            if (candidate.priority > kDefaultPriority)
                continue;
            // With voices of priority and serial (2, 7), (1, 9) and (1, 4), the third is chosen:
            // the lowest priority first, then the earliest start.
            if (chosen < 0 || candidate.priority < voices[chosen].priority
                || (candidate.priority == voices[chosen].priority && candidate.startSerial < voices[chosen].startSerial))
                chosen = static_cast<int>(i);
        }
        return chosen;
    }

    // Callers pass either a sample or a stream and leave the other null. The answer is a new
    // handle even when the sound reuses the caller's own channel.
    int startVoice(int channel, std::shared_ptr<SampleData> sample, std::shared_ptr<StreamData> stream, int frequency)
    {
        int index = allocateVoice(channel);
        if (index < 0)
            return kFreeChannel;
        Voice& voice = voices[index];
        // Must come before the voice is overwritten, or the stream it was playing would keep a
        // link to it.
        stopVoice(voice);
        // Runs from 1 to the limit and back to 1, skipping 0, which marks a voice that was never
        // used.
        uint32_t generation = voice.generation % kGenerationLimit + 1;
        // Volume, pan, priority and the absolute flag all return to their defaults, so settings
        // made on a channel last for one sound only.
        voice = Voice {};
        voice.generation = generation;
        voice.active = true;
        voice.sample = std::move(sample);
        voice.stream = std::move(stream);
        voice.frequency = frequency;
        voice.startSerial = ++startSerial;
        if (voice.stream)
            voice.stream->voice = index;
        return channelOf(index);
    }

    // --- mixing (under mixLock) ---

    void gains(const Voice& voice, int32_t& gainLeft, int32_t& gainRight) const
    {
        // At volume 128 under a master of 128 this gives 128 * 128 / 255 = 64, and the gain
        // becomes 64 * 65536 / 255 = 16448, about a quarter.
        int volume = voice.absolute ? voice.volume : voice.volume * masterVolume / kMaxVolume;
        int32_t volumeGain = volume * 65536 / kMaxVolume; // 255 is unity, 1.0 = 65536
        // The stereo pan plays each side full. Any other pan follows the
        // linear law: 0 is all left, 255 all right, and the default middle
        // pan gives each side about half, so a mono effect is as loud as a
        // stereo stream rather than twice as loud.
        if (voice.pan == kStereoPan) {
            gainLeft = volumeGain;
            gainRight = volumeGain;
            return;
        }
        // At full volume the default pan gives 65536 * 127 / 255 = 32639 on the left and 32896 on
        // the right.
        gainLeft = static_cast<int32_t>(int64_t { volumeGain } * (kRightPan - voice.pan) / kRightPan);
        gainRight = static_cast<int32_t>(int64_t { volumeGain } * voice.pan / kRightPan);
    }

    uint64_t stepFor(const Voice& voice) const
    {
        // Source frames per output frame in 32.32 form: 11025 into 22050 is 0.5. The step must
        // never be 0, since resampleRun divides by it. Even 1 hertz into a rate of 192000 gives
        // 22369.
        return (static_cast<uint64_t>(voice.frequency) << 32) / static_cast<uint64_t>(rate);
    }

    // Each round lets resample cover all positions that have a following frame, then handles the
    // last frame or the end here, until the output is full or the sound stops.
    void mixSample(Voice& voice, int32_t* out, int frames)
    {
        SampleData& sample = *voice.sample;
        int32_t gainLeft, gainRight;
        gains(voice, gainLeft, gainRight);
        const uint64_t step = stepFor(voice);
        const int channels = sample.channels;
        const uint64_t count = sample.frameCount;
        int done = 0;
        while (done < frames) {
            // An empty sample has no frame to hold, and the wrap below would divide by zero.
            if (count == 0) {
                stopVoice(voice);
                return;
            }
            done += resample(channels, sample.frames.data(), count, voice.position, step, out + 2 * done, frames - done,
                gainLeft, gainRight);
            if (done >= frames)
                break;
            // The position is now on the last frame or beyond it, since a step above 1.0 can jump
            // over the end.
            uint64_t index = voice.position >> 32;
            bool looping = sample.mode == LoopMode::Normal;
            if (index >= count) {
                if (!looping) {
                    stopVoice(voice);
                    return;
                }
                // The remainder keeps the overshoot and the fraction, so the loop stays in time:
                // with 100 frames, 101.25 becomes 1.25.
                voice.position %= count << 32;
                continue;
            }
            // The last frame: it leads into the first one when looping, else it is held.
            int16_t pair[2 * kOutputChannels];
            std::memcpy(pair, &sample.frames[index * channels], sizeof(int16_t) * channels);
            std::memcpy(pair + channels, looping ? &sample.frames[0] : &sample.frames[index * channels],
                sizeof(int16_t) * channels);
            // Within the pair the last frame is number 0, so only the fraction applies. It is
            // always below 1.0, so the call below writes exactly one frame. That call moves the
            // copy, so the real position is advanced separately.
            uint64_t local = voice.position & 0xFFFFFFFFu;
            resample(channels, pair, 2, local, step, out + 2 * done, 1, gainLeft, gainRight);
            voice.position += step;
            ++done;
        }
    }

    // The stream's final frame (the carry), held for as long as it lasts.
    void mixLastFrame(Voice& voice, int channels, uint64_t step, int32_t* out, int frames, int32_t gainLeft,
        int32_t gainRight)
    {
        // Two equal frames make the interpolation return the held value at any fraction.
        int16_t pair[2 * kOutputChannels];
        std::memcpy(pair, voice.carry, sizeof(int16_t) * channels);
        std::memcpy(pair + channels, voice.carry, sizeof(int16_t) * channels);
        int done = 0;
        // The position is relative to the carry, so the frame lasts until 1.0: from 0.0 with a
        // step of 0.5 that is two output frames.
        while (done < frames && voice.position < (uint64_t(1) << 32)) {
            resample(channels, pair, 2, voice.position, step, out + 2 * done, 1, gainLeft, gainRight);
            ++done;
        }
    }

    // Treats the carry and the front of the ring as one run of source frames. It resamples that
    // run, then drops what was passed and rebases the position, so the position stays small
    // however long the stream plays.
    void mixStream(Voice& voice, int32_t* out, int frames)
    {
        StreamData& stream = *voice.stream;
        const int channels = stream.channels;
        if (!voice.primed) {
            // An empty ring means either a stream without any frames, which ends here, or one
            // still waiting for its decoder, which stays silent and is tried again in the next
            // pass.
            if (stream.ringFilled == 0) {
                if (stream.decodedToEnd)
                    stopVoice(voice);
                return;
            }
            stream.peek(voice.carry, 1);
            stream.drop(1);
            voice.primed = true;
        }
        int32_t gainLeft, gainRight;
        gains(voice, gainLeft, gainRight);
        const uint64_t step = stepFor(voice);
        int done = 0;
        while (done < frames) {
            // Ring frames needed after the carry: from 0.25 with a step of 0.5, 512 output frames
            // reach 256.25, so 257 frames are needed to interpolate up to that point.
            uint64_t needed = ((voice.position + step * static_cast<uint64_t>(frames - done)) >> 32) + 1;
            // A high step can need more than the scratch buffer holds. The outer loop then goes
            // round again for the rest.
            size_t wanted = static_cast<size_t>(std::min<uint64_t>(needed, kScratchFrames - 1));
            int16_t* source = scratch.data();
            std::memcpy(source, voice.carry, sizeof(int16_t) * channels);
            size_t available = stream.peek(source + channels, wanted);
            done += resample(channels, source, available + 1, voice.position, step, out + 2 * done, frames - done,
                gainLeft, gainRight);
            // The position may have jumped past the frames at hand. With 3 available and a step of
            // 2.5 it goes from 0.0 to 5.0: 3 frames are dropped and 2.0 remains, to be skipped in
            // frames that come later.
            size_t consumed = std::min<size_t>(static_cast<size_t>(voice.position >> 32), available);
            if (consumed > 0) {
                // Because the carry sits at index 0, this entry is the last ring frame about to be
                // dropped, and it becomes the new carry.
                std::memcpy(voice.carry, source + consumed * channels, sizeof(int16_t) * channels);
                stream.drop(consumed);
                voice.position -= static_cast<uint64_t>(consumed) << 32;
            }
            // While the ring still holds frames, another round makes progress, so only an empty
            // ring ends the pass early.
            if (done < frames && stream.ringFilled == 0) {
                // Drained: the end of a stream that does not loop, or the
                // decoder falling behind (silence until it catches up).
                if (stream.decodedToEnd) {
                    mixLastFrame(voice, channels, step, out + 2 * done, frames - done, gainLeft, gainRight);
                    stopVoice(voice);
                }
                // When the decoder has merely fallen behind, the voice stays active with its carry
                // and position, and resumes from there.
                return;
            }
        }
    }

    void mixSong(SongData& song, int32_t* out, int frames)
    {
        int16_t* rendered = scratch.data();
        // The length is in bytes, and the final 0 turns libxmp's loop counting off. A nonzero
        // answer means the module has stopped or failed, so the player is ended here and the song
        // can be started again.
        if (xmp_play_buffer(song.context, rendered, frames * kOutputChannels * static_cast<int>(sizeof(int16_t)), 0) != 0) {
            xmp_end_player(song.context);
            song.playing = false;
            song.paused = false;
            return;
        }
        // Songs follow their own volume only; the effects master volume applies to voices.
        int32_t gain = song.volume * 65536 / kMaxVolume;
        for (int i = 0; i < frames * kOutputChannels; ++i)
            out[i] += (rendered[i] * gain) >> 16;
    }

    // Handles at most kMixChunkFrames frames. Sounds are added in 32 bits and clipped once at the
    // end, so 30000 + 10000 - 20000 comes out as 20000 instead of being cut halfway.
    void mixChunk(int16_t* out, int frames)
    {
        int32_t* sum = accumulator.data();
        std::fill(sum, sum + frames * kOutputChannels, 0);
        bool streamsWant = false;
        for (Voice& voice : voices) {
            if (!voice.active || voice.paused)
                continue;
            if (voice.sample)
                mixSample(voice, sum, frames);
            else if (voice.stream) {
                // The reference stays valid after that because the streams map keeps an entry for
                // as long as a voice plays it.
                StreamData& stream = *voice.stream; // mixStream may end the voice
                mixStream(voice, sum, frames);
                streamsWant = streamsWant || (voice.active && stream.ringFilled < kStreamRingFrames / 2);
            }
        }
        for (auto& entry : songs) {
            if (entry.second->playing && !entry.second->paused)
                mixSong(*entry.second, sum, frames);
        }
        for (int i = 0; i < frames * kOutputChannels; ++i)
            out[i] = static_cast<int16_t>(std::clamp(sum[i], -32768, 32767));
        if (streamsWant)
            decoderWake.notify_one();
    }

    void mix(int16_t* out, int frames)
    {
        std::lock_guard<std::mutex> guard(mixLock);
        // The buffer must be filled even when closed, because the device can still call while init
        // or close is under way.
        if (!open) {
            std::fill(out, out + frames * kOutputChannels, 0);
            return;
        }
        // A request of 1200 frames is mixed as 512, 512 and 176. The mixer lock is held across all
        // of them.
        for (int done = 0; done < frames; done += kMixChunkFrames)
            mixChunk(out + done * kOutputChannels, std::min(kMixChunkFrames, frames - done));
    }

    // --- stream decoding (decodeLock held, mixLock not) ---

    // Decodes up to `frames` frames into the stream's decode buffer; a
    // looping stream goes back to its start at the end. `ended` tells that
    // the decoder has no more frames to give.
    int decodeAhead(StreamData& stream, int frames, bool& ended)
    {
        ended = false;
        // Sized for the request, not for the result: only the first `got` frames are meaningful
        // afterwards.
        stream.decodeBuffer.resize(static_cast<size_t>(frames) * stream.channels);
        int got = 0;
        // Stops a looping sound without frames from rewinding forever. Any successful read clears
        // it, so a 500-frame loop may rewind four times within one 2048-frame chunk.
        bool rewoundWithoutData = false;
        while (got < frames) {
            int read = stream.decoder->read(stream.decodeBuffer.data() + got * stream.channels, frames - got);
            if (read > 0) {
                got += read;
                rewoundWithoutData = false;
                continue;
            }
            // The mode belongs to the mixer lock, so it is copied out in a moment and the lock is
            // not held during the next read.
            bool looping;
            {
                std::lock_guard<std::mutex> guard(mixLock);
                looping = stream.mode == LoopMode::Normal;
            }
            // Bad data, or a sound with no frames at all, ends even a looping stream.
            if (read < 0 || !looping || rewoundWithoutData || !stream.decoder->rewind()) {
                // Frames gathered before the end still count; the caller receives them together
                // with this flag.
                ended = true;
                break;
            }
            rewoundWithoutData = true;
        }
        return got;
    }

    // Tops up one stream's ring by at most one chunk; false when it had no
    // room or is not playing.
    bool refill(StreamData& stream, size_t minimumRoom)
    {
        // Held for the whole refill, so closing or restarting the stream waits until the decoder
        // is idle.
        std::lock_guard<std::mutex> decodeGuard(stream.decodeLock);
        if (stream.closed)
            return false;
        size_t room;
        {
            std::lock_guard<std::mutex> guard(mixLock);
            if (stream.voice < 0 || stream.decodedToEnd)
                return false;
            // The measure stays good after the mixer lock is released: only holders of decodeLock
            // add frames, and the mixer can only make more room.
            room = stream.ringFree();
        }
        // The decoder thread waits for room for a whole chunk, while manual output passes 1 to
        // fill the ring to the brim.
        if (room < minimumRoom || room == 0)
            return false;
        bool ended = false;
        int got = decodeAhead(stream, static_cast<int>(std::min<size_t>(room, kDecodeChunkFrames)), ended);
        std::lock_guard<std::mutex> guard(mixLock);
        // Stopped meanwhile: the frames belong to nobody.
        if (stream.voice < 0)
            return false;
        stream.push(stream.decodeBuffer.data(), static_cast<size_t>(got));
        stream.decodedToEnd = ended;
        // No frames means the end was reached, which also finishes the loop in fillStreamsNow.
        return got > 0;
    }

    // Needs the mixer lock. The shared pointers it answers keep each stream alive while it is
    // decoded without that lock.
    std::vector<std::shared_ptr<StreamData>> streamsToDecode()
    {
        std::vector<std::shared_ptr<StreamData>> wanted;
        for (auto& entry : streams) {
            StreamData& stream = *entry.second;
            if (stream.voice >= 0 && !stream.decodedToEnd && stream.ringFree() >= kDecodeChunkFrames)
                wanted.push_back(entry.second);
        }
        return wanted;
    }

    // Picks the streams under the mixer lock and decodes them after releasing it. A wake without
    // work does no harm, because the list is built again before anything is decoded.
    void runDecoder()
    {
        for (;;) {
            std::vector<std::shared_ptr<StreamData>> wanted;
            {
                std::unique_lock<std::mutex> guard(mixLock);
                if (stopDecoder)
                    return;
                wanted = streamsToDecode();
                if (wanted.empty()) {
                    // Work is announced under the mixer lock: a stream that
                    // starts playing, and the mixer when a ring falls below
                    // half. So nothing is missed by sleeping until then.
                    decoderWake.wait(guard);
                    continue;
                }
            }
            // Each stream gets one chunk per round, so one with an empty ring cannot starve the
            // others.
            for (auto& stream : wanted)
                refill(*stream, kDecodeChunkFrames);
        }
    }

    // Manual output: fill every playing stream's ring before mixing.
    void fillStreamsNow()
    {
        // Collected first, because refill takes a decode lock and then the mixer lock, so it must
        // be called with neither held.
        std::vector<std::shared_ptr<StreamData>> wanted;
        {
            std::lock_guard<std::mutex> guard(mixLock);
            if (!open || openOutput != Output::Manual)
                return;
            for (auto& entry : streams)
                wanted.push_back(entry.second);
        }
        for (auto& stream : wanted) {
            // Ends when the ring is full, the sound has ended or the stream is not playing. An
            // empty ring takes 8 chunks of 2048 frames.
            while (refill(*stream, 1)) {
            }
        }
    }

    // --- device (under controlLock) ---

    static void audioCallback(void* userdata, Uint8* bytes, int length)
    {
        // SDL counts bytes: two channels of two bytes make 4096 bytes 1024 frames.
        static_cast<State*>(userdata)->mix(reinterpret_cast<int16_t*>(bytes), length / (kOutputChannels * 2));
    }

    // Answers 0 on failure. SDL opens a device paused, so no callback runs until init unpauses it.
    SDL_AudioDeviceID openDevice(int bufferFrames)
    {
        SDL_AudioSpec wanted {};
        wanted.freq = rate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = kOutputChannels;
        wanted.samples = static_cast<Uint16>(bufferFrames);
        wanted.callback = audioCallback;
        wanted.userdata = this;
        SDL_AudioSpec obtained {};
        // No changes allowed: SDL converts to whatever the device wants.
        return SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    }

    // On failure, any SDL audio started here has been shut down again. On success, one of the two
    // flags records how stopDevice must undo it.
    bool startDevice(Output chosen, int bufferFrames)
    {
        if (chosen == Output::Default) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
                return false;
            device = openDevice(bufferFrames);
            if (device) {
                subsystemStarted = true;
                return true;
            }
            // Asked before SDL quits the subsystem, since afterwards there is no current driver to
            // name.
            const char* driver = SDL_GetCurrentAudioDriver();
            failedDriver = driver ? driver : "";
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        // The alternative: every other real driver in SDL's order. The dummy
        // and disk drivers make no sound, so they are never chosen here.
        for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
            std::string name = SDL_GetAudioDriver(i);
            if (name == "dummy" || name == "disk" || name == failedDriver)
                continue;
            if (SDL_AudioInit(name.c_str()) != 0)
                continue;
            device = openDevice(bufferFrames);
            if (device) {
                driverStarted = true;
                return true;
            }
            // Each attempt is undone before the next driver is tried.
            SDL_AudioQuit();
        }
        return false;
    }

    // The device closes first, because its callback must have ended before the driver goes away.
    // Clearing the fields makes a second call harmless.
    void stopDevice()
    {
        if (device)
            SDL_CloseAudioDevice(device);
        device = 0;
        if (subsystemStarted)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (driverStarted)
            SDL_AudioQuit();
        subsystemStarted = false;
        driverStarted = false;
    }

    // Rounds up to a power of two from 256 to 8192. At 22050, 50 milliseconds are 1102 frames and
    // give 2048, while 0 milliseconds gives 256.
    static int deviceFrames(int milliseconds, int rate)
    {
        if (milliseconds < 0)
            return kDefaultDeviceFrames;
        int wanted = static_cast<int>(static_cast<long long>(milliseconds) * rate / 1000);
        int frames = 256;
        while (frames < wanted && frames < 8192)
            frames *= 2;
        return frames;
    }
};

SoundKit::SoundKit()
    : m_state(std::make_unique<State>())
{
}

// Joins the decoder thread before the state it uses is destroyed; destroying a thread that can
// still be joined would end the program.
SoundKit::~SoundKit() { close(); }

SoundKit& SoundKit::shared()
{
    static SoundKit kit;
    return kit;
}

// Takes effect at the next init, as does the buffer size; a kit that is already open keeps what it
// started with.
void SoundKit::setOutput(Output output)
{
    std::lock_guard<std::mutex> guard(m_state->mixLock);
    m_state->output = output;
}

void SoundKit::setBufferSize(int milliseconds)
{
    std::lock_guard<std::mutex> guard(m_state->mixLock);
    m_state->bufferMilliseconds = milliseconds;
}

// On an open kit this answers true and ignores its arguments. Otherwise it prepares the state
// under the mixer lock, then starts the device without that lock, because the callback needs it.
bool SoundKit::init(int mixRate, int voices)
{
    State& state = *m_state;
    std::lock_guard<std::mutex> control(state.controlLock);
    Output output;
    int bufferMilliseconds;
    {
        std::lock_guard<std::mutex> guard(state.mixLock);
        if (state.open)
            return true;
        if (mixRate < SoundDecoder::kMinRate || mixRate > SoundDecoder::kMaxRate || voices < 1 || voices > kMaxVoices)
            return false;
        state.rate = mixRate;
        state.voices.assign(static_cast<size_t>(voices), Voice {});
        state.masterVolume = kMaxVolume;
        state.accumulator.assign(kMixChunkFrames * kOutputChannels, 0);
        state.scratch.assign(kScratchFrames * kOutputChannels, 0);
        state.openOutput = output = state.output;
        bufferMilliseconds = state.bufferMilliseconds;
        // The last close left this set, and a new decoder thread would exit at once.
        state.stopDecoder = false;
        // Open before the device starts, so its first callback mixes.
        state.open = true;
    }
    if (output != Output::Manual) {
        if (!state.startDevice(output, State::deviceFrames(bufferMilliseconds, mixRate))) {
            std::lock_guard<std::mutex> guard(state.mixLock);
            state.open = false;
            return false;
        }
        // Only device output has a decoder thread; manual output decodes inside mix. The thread
        // starts before the device is unpaused, so refilling is in place by the first callback.
        state.decoderThread = std::thread([&state] { state.runDecoder(); });
        SDL_PauseAudioDevice(state.device, 0);
    }
    return true;
}

// The order matters: mark the kit closed, join the decoder thread, stop the device, and only then
// empty the maps. When it returns, no decoder reads a caller's bytes any more.
void SoundKit::close()
{
    State& state = *m_state;
    std::lock_guard<std::mutex> control(state.controlLock);
    {
        std::lock_guard<std::mutex> guard(state.mixLock);
        if (!state.open)
            return;
        state.open = false;
        state.stopDecoder = true;
    }
    state.decoderWake.notify_all();
    // With manual output there is no thread to join.
    if (state.decoderThread.joinable())
        state.decoderThread.join();
    // Without the mixer lock: closing waits for a callback that may want it.
    state.stopDevice();
    // Moved out of the shared state so that the decode locks below are taken without the mixer
    // lock, as the lock order demands.
    std::unordered_map<Handle, std::shared_ptr<StreamData>> streams;
    {
        std::lock_guard<std::mutex> guard(state.mixLock);
        for (Voice& voice : state.voices)
            state.stopVoice(voice);
        state.samples.clear();
        state.songs.clear();
        streams.swap(state.streams);
    }
    for (auto& entry : streams) {
        std::lock_guard<std::mutex> decodeGuard(entry.second->decodeLock);
        // Another thread may still hold this stream, for instance in playStream, and learns from
        // this flag that the decoder is gone.
        entry.second->closed = true;
        entry.second->decoder.reset();
    }
}

bool SoundKit::isOpen() const
{
    std::lock_guard<std::mutex> guard(m_state->mixLock);
    return m_state->open;
}

int SoundKit::mixRate() const
{
    std::lock_guard<std::mutex> guard(m_state->mixLock);
    return m_state->rate;
}

// Ignored while the kit is closed, and every successful init starts again from full volume.
void SoundKit::setEffectsMasterVolume(int volume)
{
    std::lock_guard<std::mutex> guard(m_state->mixLock);
    if (m_state->open)
        m_state->masterVolume = clampVolume(volume);
}

// --- samples ---

SoundKit::Handle SoundKit::loadSample(const char* path)
{
    std::vector<uint8_t> bytes;
    if (!isOpen() || !readWholeFile(path, bytes))
        return 0;
    return loadSample(bytes.data(), bytes.size());
}

// Decodes everything before it returns, so the bytes are not needed afterwards. The mixer lock is
// taken only to file the result, and playback continues while a long sound loads.
SoundKit::Handle SoundKit::loadSample(const void* data, size_t size)
{
    if (!isOpen())
        return 0;
    auto decoder = SoundDecoder::open(static_cast<const uint8_t*>(data), size);
    if (!decoder)
        return 0;
    auto sample = std::make_shared<SampleData>();
    sample->channels = decoder->channels();
    sample->rate = decoder->rate();
    // At 44100 this allows 300 * 44100 = 13230000 frames.
    const uint64_t maxFrames = kMaxSampleSeconds * static_cast<uint64_t>(sample->rate);
    constexpr int kReadFrames = 4096;
    for (;;) {
        sample->frames.resize((sample->frameCount + kReadFrames) * sample->channels);
        int read = decoder->read(sample->frames.data() + sample->frameCount * sample->channels, kReadFrames);
        // Bad data at the very start refuses the sample; after some good frames, it only cuts the
        // sample short there.
        if (read < 0 && sample->frameCount == 0)
            return 0;
        if (read <= 0)
            break;
        sample->frameCount += static_cast<uint64_t>(read);
        if (sample->frameCount > maxFrames)
            return 0;
    }
    // Each round reserves a full block. A sound of 5000 frames ends up with room for 9096, and
    // this trims it to the 5000 that were read.
    sample->frames.resize(sample->frameCount * sample->channels);
    sample->frames.shrink_to_fit();

    std::lock_guard<std::mutex> guard(m_state->mixLock);
    return m_state->add(m_state->samples, std::move(sample));
}

void SoundKit::freeSample(Handle handle)
{
    // Declared before the guard so that it is destroyed after it. The frames are then freed
    // without making the audio callback wait.
    std::shared_ptr<SampleData> sample;
    std::lock_guard<std::mutex> guard(m_state->mixLock);
    sample = m_state->find(m_state->samples, handle);
    if (!sample)
        return;
    // One sample can play on several voices, and all of them must let go of it.
    for (Voice& voice : m_state->voices) {
        if (voice.sample == sample)
            m_state->stopVoice(voice);
    }
    m_state->samples.erase(handle);
}

int SoundKit::sampleDefaultFrequency(Handle handle) const
{
    std::lock_guard<std::mutex> guard(m_state->mixLock);
    auto sample = m_state->find(m_state->samples, handle);
    return sample ? sample->rate : 0;
}

void SoundKit::setSampleLoopMode(Handle handle, LoopMode mode)
{
    std::lock_guard<std::mutex> guard(m_state->mixLock);
    if (auto sample = m_state->find(m_state->samples, handle))
        sample->mode = mode;
}

int SoundKit::playSample(int channel, Handle handle)
{
    std::lock_guard<std::mutex> guard(m_state->mixLock);
    auto sample = m_state->find(m_state->samples, handle);
    if (!sample)
        return kFreeChannel;
    // Copied first, because the sample pointer is moved away in the same call that needs the rate.
    int rate = sample->rate;
    return m_state->startVoice(channel, std::move(sample), nullptr, rate);
}

// --- streams ---

SoundKit::Handle SoundKit::openStream(const char* path, LoopMode mode)
{
    auto stream = std::make_shared<StreamData>();
    if (!isOpen() || !readWholeFile(path, stream->ownedBytes))
        return 0;
    // The bytes now live inside the stream and must not be resized from here on, since the decoder
    // points into them.
    const std::vector<uint8_t>& bytes = stream->ownedBytes;
    return m_state->addStream(stream, bytes.data(), bytes.size(), mode);
}

// The caller's bytes are not copied. They must stay valid until closeStream or close has returned.
SoundKit::Handle SoundKit::openStream(const void* data, size_t size, LoopMode mode)
{
    if (!isOpen())
        return 0;
    return m_state->addStream(std::make_shared<StreamData>(), static_cast<const uint8_t*>(data), size, mode);
}


void SoundKit::closeStream(Handle handle)
{
    std::shared_ptr<StreamData> stream;
    {
        std::lock_guard<std::mutex> guard(m_state->mixLock);
        stream = m_state->find(m_state->streams, handle);
        if (!stream)
            return;
    }
    // The decoder may be reading the caller's bytes: wait for it, then drop it.
    {
        // Taken only after the mixer lock above was released, to keep the lock order. The stream
        // stays in the map meanwhile, but playStream refuses it once `closed` is set.
        std::lock_guard<std::mutex> decodeGuard(stream->decodeLock);
        stream->closed = true;
        stream->decoder.reset();
    }
    std::lock_guard<std::mutex> guard(m_state->mixLock);
    if (stream->voice >= 0)
        m_state->stopVoice(m_state->voices[stream->voice]);
    m_state->streams.erase(handle);
}

int SoundKit::streamDefaultFrequency(Handle handle) const
{
    std::lock_guard<std::mutex> guard(m_state->mixLock);
    auto stream = m_state->find(m_state->streams, handle);
    return stream ? stream->rate : 0;
}

void SoundKit::setStreamLoopMode(Handle handle, LoopMode mode)
{
    std::lock_guard<std::mutex> guard(m_state->mixLock);
    auto stream = m_state->find(m_state->streams, handle);
    if (!stream)
        return;
    stream->mode = mode;
    // A stream still draining its last frames goes on into its next round.
    if (mode == LoopMode::Normal && stream->voice >= 0) {
        // Makes the stream eligible for decoding again. The decoder's next read finds the end, and
        // decodeAhead then rewinds it.
        stream->decodedToEnd = false;
        m_state->decoderWake.notify_one();
    }
}

// Restarts the stream from its first frame and moves it to a new voice if it is already playing.
// Looking up, decoding and starting are separate steps, so each later step checks again for a
// stream or kit closed in between.
int SoundKit::playStream(int channel, Handle handle)
{
    State& state = *m_state;
    std::shared_ptr<StreamData> stream;
    {
        std::lock_guard<std::mutex> guard(state.mixLock);
        stream = state.find(state.streams, handle);
        if (!stream)
            return kFreeChannel;
    }
    std::lock_guard<std::mutex> decodeGuard(stream->decodeLock);
    // The flag is tested first because a closed stream has no decoder to rewind. Holding
    // decodeLock also keeps the decoder thread from mixing frames of the old round into the new
    // one.
    if (stream->closed || !stream->decoder->rewind())
        return kFreeChannel;
    // The first chunk is decoded here, so the sound starts at once.
    bool ended = false;
    int got = state.decodeAhead(*stream, kDecodeChunkFrames, ended);
    std::lock_guard<std::mutex> guard(state.mixLock);
    if (!state.open)
        return kFreeChannel;
    // The old voice goes first, since a stream can be linked to only one.
    if (stream->voice >= 0)
        state.stopVoice(state.voices[stream->voice]);
    int result = state.startVoice(channel, nullptr, stream, stream->rate);
    if (result == kFreeChannel)
        return kFreeChannel;
    // Frames left from an earlier round are discarded just before the new ones go in. The mixer
    // lock is held throughout, so the mixer never sees the voice with an old ring.
    stream->resetRing();
    stream->push(stream->decodeBuffer.data(), static_cast<size_t>(got));
    stream->decodedToEnd = ended;
    state.decoderWake.notify_one();
    return result;
}

// The stream stays open under its handle, and the next playStream starts it from the beginning.
void SoundKit::stopStream(Handle handle)
{
    std::lock_guard<std::mutex> guard(m_state->mixLock);
    auto stream = m_state->find(m_state->streams, handle);
    if (!stream)
        return;
    if (stream->voice >= 0)
        m_state->stopVoice(m_state->voices[stream->voice]);
    stream->resetRing();
}

// --- songs ---

SoundKit::Handle SoundKit::loadSong(const char* path)
{
    std::vector<uint8_t> bytes;
    if (!isOpen() || !readWholeFile(path, bytes))
        return 0;
    return loadSong(bytes.data(), bytes.size());
}

SoundKit::Handle SoundKit::loadSong(const void* data, size_t size)
{
    // libxmp takes the size as a long, so anything that would not fit is refused before the cast.
    if (!isOpen() || !data || size == 0 || size > static_cast<size_t>(std::numeric_limits<long>::max()))
        return 0;
    auto song = std::make_shared<SongData>();
    song->context = xmp_create_context();
    if (!song->context)
        return 0;
    if (xmp_load_module_from_memory(song->context, data, static_cast<long>(size)) != 0) {
        xmp_free_context(song->context);
        // Without this, the song's destructor would release a module that never loaded and free
        // the context a second time.
        song->context = nullptr;
        return 0;
    }
    std::lock_guard<std::mutex> guard(m_state->mixLock);
    return m_state->add(m_state->songs, std::move(song));
}

void SoundKit::freeSong(Handle handle)
{
    // Outlives the guard below, so ending the player and freeing the module happen after the mixer
    // lock is released.
    std::shared_ptr<SongData> song;
    std::lock_guard<std::mutex> guard(m_state->mixLock);
    auto found = m_state->songs.find(handle);
    if (!m_state->open || found == m_state->songs.end())
        return;
    song = std::move(found->second);
    m_state->songs.erase(found);
}

bool SoundKit::playSong(Handle handle)
{
    std::lock_guard<std::mutex> guard(m_state->mixLock);
    auto song = m_state->find(m_state->songs, handle);
    if (!song)
        return false;
    // A playing song starts over, so its current player must end before a new one begins.
    if (song->playing)
        xmp_end_player(song->context);
    // The song renders directly at the output rate, which is why mixSong does no resampling.
    song->playing = xmp_start_player(song->context, m_state->rate, 0) == 0;
    song->paused = false;
    return song->playing;
}

void SoundKit::stopSong(Handle handle)
{
    std::lock_guard<std::mutex> guard(m_state->mixLock);
    auto song = m_state->find(m_state->songs, handle);
    // Keeps xmp_end_player paired with a successful start.
    if (!song || !song->playing)
        return;
    xmp_end_player(song->context);
    song->playing = false;
    song->paused = false;
}

bool SoundKit::isSongPlaying(Handle handle) const
{
    std::lock_guard<std::mutex> guard(m_state->mixLock);
    auto song = m_state->find(m_state->songs, handle);
    return song && song->playing;
}

// A song that is not playing cannot be paused in advance, and playSong clears the pause in any
// case.
void SoundKit::setSongPaused(Handle handle, bool paused)
{
    std::lock_guard<std::mutex> guard(m_state->mixLock);
    auto song = m_state->find(m_state->songs, handle);
    if (song && song->playing)
        song->paused = paused;
}

bool SoundKit::isSongPaused(Handle handle) const
{
    std::lock_guard<std::mutex> guard(m_state->mixLock);
    auto song = m_state->find(m_state->songs, handle);
    return song && song->playing && song->paused;
}

// Belongs to the song, not to one playing of it, so it can be set beforehand and survives a
// restart.
void SoundKit::setSongVolume(Handle handle, int volume)
{
    std::lock_guard<std::mutex> guard(m_state->mixLock);
    if (auto song = m_state->find(m_state->songs, handle))
        song->volume = clampVolume(volume);
}

// --- voices ---

void SoundKit::stopSound(int channel)
{
    std::lock_guard<std::mutex> guard(m_state->mixLock);
    if (Voice* voice = m_state->voiceFor(channel))
        m_state->stopVoice(*voice);
}

bool SoundKit::isPlaying(int channel) const
{
    std::lock_guard<std::mutex> guard(m_state->mixLock);
    Voice* voice = m_state->voiceFor(channel);
    // The handle alone is not proof, since it keeps resolving after the sound has ended.
    return voice && voice->active;
}

// A paused voice keeps its slot and position, but allocateVoice may still take it for a new sound.
void SoundKit::setPaused(int channel, bool paused)
{
    std::lock_guard<std::mutex> guard(m_state->mixLock);
    Voice* voice = m_state->voiceFor(channel);
    if (voice && voice->active)
        voice->paused = paused;
}

bool SoundKit::isPaused(int channel) const
{
    std::lock_guard<std::mutex> guard(m_state->mixLock);
    Voice* voice = m_state->voiceFor(channel);
    return voice && voice->active && voice->paused;
}

void SoundKit::setVolumeAbsolute(int channel, int volume)
{
    std::lock_guard<std::mutex> guard(m_state->mixLock);
    if (Voice* voice = m_state->voiceFor(channel)) {
        voice->volume = clampVolume(volume);
        voice->absolute = true;
    }
}

void SoundKit::setFrequency(int channel, int hertz)
{
    std::lock_guard<std::mutex> guard(m_state->mixLock);
    // The lower bound keeps the mixing step above zero.
    if (Voice* voice = m_state->voiceFor(channel))
        voice->frequency = std::clamp(hertz, kMinFrequency, kMaxFrequency);
}

void SoundKit::setPriority(int channel, int priority)
{
    std::lock_guard<std::mutex> guard(m_state->mixLock);
    // A priority above the default protects the voice from being taken by allocateVoice, except
    // through its own channel handle.
    if (Voice* voice = m_state->voiceFor(channel))
        voice->priority = std::clamp(priority, 0, kMaxPriority);
}

void SoundKit::setPan(int channel, int pan)
{
    std::lock_guard<std::mutex> guard(m_state->mixLock);
    // The stereo marker is compared before the clamp, so it gets through unchanged.
    if (Voice* voice = m_state->voiceFor(channel))
        voice->pan = pan == kStereoPan ? kStereoPan : std::clamp(pan, 0, 255);
}

// Adds nothing to what is in the buffer: the output is overwritten, with silence if the kit is
// closed. Only manual output decodes here; otherwise the decoder thread keeps the rings filled.
void SoundKit::mix(int16_t* out, int frames)
{
    if (!out || frames <= 0)
        return;
    State& state = *m_state;
    bool manual;
    {
        std::lock_guard<std::mutex> guard(state.mixLock);
        manual = state.open && state.openOutput == Output::Manual;
    }
    if (!manual) {
        state.mix(out, frames);
        return;
    }
    // By hand: decode ahead before each piece, as the decoder thread would.
    for (int done = 0; done < frames; done += kDecodeChunkFrames) {
        state.fillStreamsNow();
        state.mix(out + done * kOutputChannels, std::min(kDecodeChunkFrames, frames - done));
    }
}

} // namespace host
