// The sound kit: voices and their handles, levels, pitch and pan of the mix,
// each decoder, streams, songs, and a mix recorded through SDL's disk driver.
// Most tests pull the mix by hand (Output::Manual): no device, no sleeping.
#include "host/SoundDecoder.h"
#include "host/SoundKit.h"
#include "support/ArchiveFixture.h"
#include "support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

using host::SoundDecoder;
using host::SoundKit;
using namespace testsupport;

namespace {

constexpr int kRate = 22050;
constexpr int kAmplitude = 16000;
constexpr double kHertz = 441; // 50 output frames a period
// A quarter period is 12.5 frames, so no frame lands on the crest. Counted from phase zero, frame
// 12 is the nearest, at 86.4 degrees: 16000 * sin(86.4) = 15968.
constexpr int kPeak = 15968; // the largest value of that sine at 50 frames a period

// An open kit with no device behind it. Sound advances only when a test calls mix, so frame counts
// are exact and a test can name the very frame it expects.
class ManualKit {
public:
    explicit ManualKit(int voices = 32)
    {
        kit.setOutput(SoundKit::Output::Manual);
        EXPECT_TRUE(kit.init(kRate, voices));
    }

    // Returns interleaved stereo: frame i has its left value at index 2 * i and its right value at
    // 2 * i + 1. Each call continues where the previous one stopped.
    std::vector<int16_t> mix(int frames)
    {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        kit.mix(out.data(), frames);
        return out;
    }

    // A failed load is reported here, but the test goes on with handle 0.
    SoundKit::Handle sample(const std::vector<uint8_t>& bytes)
    {
        SoundKit::Handle handle = kit.loadSample(bytes.data(), bytes.size());
        EXPECT_NE(handle, 0u);
        return handle;
    }

    SoundKit kit;
};

// The length is in hundredths of a second and part frames are dropped: 50 at 11025 Hz gives 11025
// * 50 / 100 = 5512 frames.
std::vector<uint8_t> sineWave(int seconds100ths, int rate = kRate, double hertz = kHertz, int amplitude = kAmplitude,
    int channels = 1, int bits = 16)
{
    int frames = rate * seconds100ths / 100;
    return makeWave(rate, channels, makeSine(frames, rate, hertz, amplitude, channels), bits);
}

// Plays at the stereo pan, full on both sides (as a stream clip plays), so
// that the mix shows the sound's own level and shape; the default middle pan
// would halve a mono sound on each side.
int playFull(SoundKit& kit, int channel, SoundKit::Handle sample)
{
    // The pan goes to the handle that playSample returns. The one passed in may be kFreeChannel,
    // or may go stale because of this very call.
    int played = kit.playSample(channel, sample);
    kit.setPan(played, SoundKit::kStereoPan);
    return played;
}

int playFullStream(SoundKit& kit, int channel, SoundKit::Handle stream)
{
    int played = kit.playStream(channel, stream);
    kit.setPan(played, SoundKit::kStereoPan);
    return played;
}

// With a constant signal the position in the sound does not matter, so one mixed value tells how
// many voices are sounding and at what level.
std::vector<uint8_t> constantWave(int frames, int16_t value)
{
    return makeWave(kRate, 1, std::vector<int16_t>(static_cast<size_t>(frames), value));
}

} // namespace

TEST(SoundKit, VoicesAreTakenFreeFirstThenOldestAndStaleHandlesDoNothing)
{
    // Four voices, so that the fifth sound has to take one that is in use.
    ManualKit manual(4);
    SoundKit& kit = manual.kit;
    // One second long, while the test mixes only a few frames, so no voice becomes free by running
    // out.
    SoundKit::Handle tone = manual.sample(constantWave(kRate, 1000));

    int channels[4];
    for (int& channel : channels) {
        channel = playFull(kit, SoundKit::kFreeChannel, tone);
        ASSERT_NE(channel, SoundKit::kFreeChannel);
        EXPECT_TRUE(kit.isPlaying(channel));
    }
    // Four voices of 1000 each add up to 4000.
    EXPECT_EQ(manual.mix(1)[0], 4000);

    // All busy: the oldest voice is taken, and its old handle goes stale.
    int fifth = playFull(kit, SoundKit::kFreeChannel, tone);
    ASSERT_NE(fifth, SoundKit::kFreeChannel);
    EXPECT_NE(fifth, channels[0]);
    EXPECT_FALSE(kit.isPlaying(channels[0]));
    // The first voice now belongs to the fifth sound. If one of these three calls got through by
    // the old handle, the fifth would be stopped, silent or paused, and the next sum would be 3000
    // instead of 4000.
    kit.stopSound(channels[0]);
    kit.setVolumeAbsolute(channels[0], 0);
    kit.setPaused(channels[0], true);
    EXPECT_TRUE(kit.isPlaying(fifth));
    EXPECT_FALSE(kit.isPaused(fifth));
    EXPECT_EQ(manual.mix(1)[0], 4000);

    // Playing on a stale handle takes another voice instead of the reused one.
    kit.stopSound(channels[1]);
    // The voice of channels[0] now plays the fifth sound, and the voice of channels[1] has just
    // been stopped. The stale handle must therefore lead to the free voice, not back to the one it
    // used to name.
    int again = playFull(kit, channels[0], tone);
    EXPECT_TRUE(kit.isPlaying(fifth));
    EXPECT_TRUE(kit.isPlaying(again));
    // The low eight bits of a channel handle tell which voice it is. The bits above them change
    // with each use of the voice, which is how an old handle is told from the current one.
    EXPECT_EQ(again & 0xFF, channels[1] & 0xFF);

    // Playing on the current handle restarts that voice under a new handle.
    int restarted = playFull(kit, again, tone);
    EXPECT_EQ(restarted & 0xFF, again & 0xFF);
    EXPECT_NE(restarted, again);
    EXPECT_FALSE(kit.isPlaying(again));
    EXPECT_TRUE(kit.isPlaying(restarted));

    // Voices of the top priority are never taken.
    for (int channel : { fifth, restarted, channels[2], channels[3] })
        kit.setPriority(channel, SoundKit::kMaxPriority);
    // With all four voices at top priority there is nothing to take, so the play is refused and
    // returns kFreeChannel.
    EXPECT_EQ(playFull(kit, SoundKit::kFreeChannel, tone), SoundKit::kFreeChannel);

    // Numbers that name no playing sound. The last two have a plausible low byte, 3, but not the
    // upper bits of a current handle. The sum after the loop shows that stopping them silenced
    // none of the four voices.
    for (int bad : { -1, 0, 3, 0x7FFFFF03 }) {
        EXPECT_FALSE(kit.isPlaying(bad)) << bad;
        kit.stopSound(bad);
    }
    EXPECT_EQ(manual.mix(1)[0], 4000);
}

TEST(SoundKit, AnEndedStreamsOldChannelNeverTouchesTheSoundThatReusedItsVoice)
{
    // With a single voice, the effect below can only play on the voice that the stream had.
    ManualKit manual(1);
    SoundKit& kit = manual.kit;
    auto streamBytes = constantWave(100, 500);
    SoundKit::Handle stream = kit.openStream(streamBytes.data(), streamBytes.size(), SoundKit::LoopMode::Off);
    ASSERT_NE(stream, 0u);
    int streamChannel = playFullStream(kit, SoundKit::kFreeChannel, stream);
    ASSERT_NE(streamChannel, SoundKit::kFreeChannel);
    // 400 frames is well past the 100 the stream holds, so it drains and gives its voice back
    // without being stopped.
    manual.mix(400);
    EXPECT_FALSE(kit.isPlaying(streamChannel));

    int effect = playFull(kit, SoundKit::kFreeChannel, manual.sample(constantWave(kRate, 1000)));
    ASSERT_NE(effect, SoundKit::kFreeChannel);
    // The stream is still open and once played on this voice, so both ways to it are tried: the
    // stream's own handle and its old channel. A mix of 1000 shows that the effect was neither
    // stopped nor turned down.
    kit.stopStream(stream);
    kit.stopSound(streamChannel);
    kit.setVolumeAbsolute(streamChannel, 0);
    EXPECT_TRUE(kit.isPlaying(effect));
    EXPECT_EQ(manual.mix(1)[0], 1000);
}

TEST(SoundKit, LevelPitchAndPanOfTheMix)
{
    constexpr int kDefaultPan = -2;
    // Levels are 16000 scaled by n / 255 with the fraction dropped: volume 128 gives 16000 * 128 /
    // 255 = 8031. Pan 64 gives 16000 * 191 / 255 = 11984 on the left and 16000 * 64 / 255 = 4015
    // on the right. Periods are in output frames, so doubling the frequency turns 50 into 25; an
    // expected period of 0 marks a silent case with no pitch to measure.
    struct Case {
        const char* what;
        int sampleRate;
        double hertz; // of the sine in the sample
        int frequency; // set on the channel; 0 keeps the sample's own
        int absoluteVolume; // -1: not set
        int masterVolume;
        int pan; // kDefaultPan: not set
        int expectedLeft;
        int expectedRight;
        double expectedPeriod;
    } cases[] = {
        { "as recorded", kRate, kHertz, 0, -1, 255, SoundKit::kStereoPan, kAmplitude, kAmplitude, 50 },
        { "half-rate sample resampled", 11025, kHertz, 0, -1, 255, SoundKit::kStereoPan, kAmplitude, kAmplitude, 50 },
        { "double frequency", kRate, kHertz, 2 * kRate, -1, 255, SoundKit::kStereoPan, kAmplitude, kAmplitude, 25 },
        { "half frequency", kRate, kHertz, kRate / 2, -1, 255, SoundKit::kStereoPan, kAmplitude, kAmplitude, 100 },
        { "absolute 128", kRate, kHertz, 0, 128, 255, SoundKit::kStereoPan, 8031, 8031, 50 },
        { "master 128 scales unset volume", kRate, kHertz, 0, -1, 128, SoundKit::kStereoPan, 8031, 8031, 50 },
        { "master does not scale absolute", kRate, kHertz, 0, 255, 128, SoundKit::kStereoPan, kAmplitude, kAmplitude, 50 },
        { "volume above 255 is clamped", kRate, kHertz, 0, 300, 255, SoundKit::kStereoPan, kAmplitude, kAmplitude, 50 },
        { "negative volume is clamped", kRate, kHertz, 0, -5, 255, SoundKit::kStereoPan, 0, 0, 0 },
        { "hard left", kRate, kHertz, 0, -1, 255, 0, kAmplitude, 0, 50 },
        { "hard right", kRate, kHertz, 0, -1, 255, 255, 0, kAmplitude, 50 },
        { "stereo pan", kRate, kHertz, 0, -1, 255, SoundKit::kStereoPan, kAmplitude, kAmplitude, 50 },
        // The default middle pan splits a mono sound by the linear law:
        // (255 - 128) / 255 to the left, 128 / 255 to the right.
        { "default middle pan", kRate, kHertz, 0, -1, 255, kDefaultPan, 7968, 8031, 50 },
        { "middle pan set", kRate, kHertz, 0, -1, 255, 128, 7968, 8031, 50 },
        { "a quarter from the left", kRate, kHertz, 0, -1, 255, 64, 11984, 4015, 50 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ManualKit manual;
        SoundKit& kit = manual.kit;
        SoundKit::Handle sample = manual.sample(sineWave(100, c.sampleRate, c.hertz));
        EXPECT_EQ(kit.sampleDefaultFrequency(sample), c.sampleRate);
        kit.setEffectsMasterVolume(c.masterVolume);
        // Played directly and not through playFull, which would set the stereo pan and hide the
        // default middle pan that one case is about.
        int channel = kit.playSample(SoundKit::kFreeChannel, sample);
        if (c.frequency)
            kit.setFrequency(channel, c.frequency);
        if (c.absoluteVolume != -1)
            kit.setVolumeAbsolute(channel, c.absoluteVolume);
        if (c.pan != kDefaultPan)
            kit.setPan(channel, c.pan);
        auto out = manual.mix(4000);
        auto left = channelOf(out, 0);
        auto right = channelOf(out, 1);
        // The tolerance is half a percent plus 2: 82 for 16000, 42 for 8031 and only 2 for
        // silence. It has to cover the 32 by which the sampled sine stays below its nominal 16000.
        EXPECT_NEAR(peakOf(left), c.expectedLeft, c.expectedLeft / 200 + 2);
        EXPECT_NEAR(peakOf(right), c.expectedRight, c.expectedRight / 200 + 2);
        if (c.expectedPeriod > 0) {
            // A hard pan leaves one side silent, so the period is measured on a side that carries
            // sound.
            EXPECT_NEAR(periodOf(c.expectedLeft == 0 ? right : left), c.expectedPeriod, 0.05);
        }
    }
}

TEST(SoundKit, TheSumSaturatesInsteadOfWrapping)
{
    ManualKit manual;
    // Two voices of 30000 make 60000, which would wrap to -5536 in 16 bits and must give 32767.
    // Three of 10000 make 30000, which fits and must pass unchanged, so the limit may act only on
    // sums that are out of range.
    struct Case {
        int16_t value;
        int voices;
        int16_t expected;
    } cases[] = { { 30000, 2, 32767 }, { -30000, 2, -32768 }, { 10000, 3, 30000 } };
    for (const Case& c : cases) {
        SoundKit::Handle sample = manual.sample(constantWave(100, c.value));
        for (int i = 0; i < c.voices; ++i)
            playFull(manual.kit, SoundKit::kFreeChannel, sample);
        auto out = manual.mix(10);
        EXPECT_EQ(out[0], c.expected) << c.value << " x " << c.voices;
        EXPECT_EQ(out[1], c.expected);
        // Only 10 of the 100 frames were mixed, so the voices are still playing when their sample
        // is freed. Freeing must silence them, also because the next case uses the same kit and
        // would otherwise hear them in its sum.
        manual.kit.freeSample(sample);
        EXPECT_EQ(manual.mix(1)[0], 0);
    }
}

TEST(SoundKit, PauseHoldsThePlaceAndASampleEndsOrLoops)
{
    ManualKit manual;
    SoundKit& kit = manual.kit;
    // Frame i has the value 100 * i, so a mixed value tells which frame it came from.
    std::vector<int16_t> ramp(100);
    for (int i = 0; i < 100; ++i)
        ramp[i] = static_cast<int16_t>(i * 100);
    SoundKit::Handle sample = manual.sample(makeWave(kRate, 1, ramp));

    int channel = playFull(kit, SoundKit::kFreeChannel, sample);
    // Index 18 is the left side of frame 9, the last of the ten mixed.
    EXPECT_EQ(manual.mix(10)[18], 900);
    kit.setPaused(channel, true);
    EXPECT_TRUE(kit.isPaused(channel));
    // A paused voice still counts as playing: it keeps its voice and its place.
    EXPECT_TRUE(kit.isPlaying(channel));
    EXPECT_EQ(peakOf(manual.mix(50)), 0);
    kit.setPaused(channel, false);
    // Frame 10 follows frame 9, although 50 silent frames were mixed during the pause.
    EXPECT_EQ(manual.mix(1)[0], 1000);
    // Eleven frames are used up and 89 remain, so 100 more run past the end and the voice is
    // released.
    manual.mix(100);
    EXPECT_FALSE(kit.isPlaying(channel));

    // Looping goes round without a gap: frame 100 is frame 0 again.
    kit.setSampleLoopMode(sample, SoundKit::LoopMode::Normal);
    channel = playFull(kit, SoundKit::kFreeChannel, sample);
    auto out = manual.mix(250);
    for (int i = 0; i < 250; ++i)
        ASSERT_EQ(out[2 * i], ramp[i % 100]) << i;
    EXPECT_TRUE(kit.isPlaying(channel));
    // The mode is read at the end, so a loop can be let run out.
    kit.setSampleLoopMode(sample, SoundKit::LoopMode::Off);
    // After 250 frames the voice stands at frame 50 of its third round. Fifty more reach the end,
    // where the mode is now Off.
    manual.mix(100);
    EXPECT_FALSE(kit.isPlaying(channel));
}

TEST(SoundKit, EachDecoderGivesTheSoundAtItsRateAndPitch)
{
    // The tolerance follows what each format loses. One step of an 8-bit sample is 256 in 16-bit
    // units, hence 260; Vorbis and MP3 are lossy and get far more room. The 11025 Hz case has 5512
    // frames because the half frame is dropped.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int rate;
        int channels;
        int frames;
        int peakTolerance;
    } cases[] = {
        { "WAVE 16-bit mono", sineWave(50), kRate, 1, 11025, 2 },
        { "WAVE 16-bit stereo", sineWave(50, kRate, kHertz, kAmplitude, 2), kRate, 2, 11025, 2 },
        { "WAVE 8-bit mono", sineWave(50, kRate, kHertz, kAmplitude, 1, 8), kRate, 1, 11025, 260 },
        { "WAVE 16-bit at 11025 Hz", sineWave(50, 11025, kHertz), 11025, 1, 5512, 2 },
        { "Ogg Vorbis (oggenc)", readTestData("sine441.ogg"), kRate, 1, 11025, 1200 },
        { "MPEG Layer III (lame)", readTestData("sine441.mp3"), kRate, 1, 11025, 1500 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto decoder = SoundDecoder::open(c.bytes.data(), c.bytes.size());
        ASSERT_TRUE(decoder);
        EXPECT_EQ(decoder->rate(), c.rate);
        EXPECT_EQ(decoder->channels(), c.channels);
        // Room for 100000 frames, about nine times the longest case.
        std::vector<int16_t> frames(100000 * c.channels);
        int total = 0;
        // The decoder counts in frames, not values, so the write position is total * channels.
        // Reading in pieces of 1000 also checks that nothing is lost or repeated where one read
        // ends and the next begins.
        for (int read; (read = decoder->read(frames.data() + total * c.channels, 1000)) > 0;)
            total += read;
        EXPECT_EQ(total, c.frames);
        // The decoder has just run to its end, so a full read of 1000 frames shows that rewind
        // really starts it over.
        ASSERT_TRUE(decoder->rewind());
        // Room for 1000 frames of two channels, the widest case.
        int16_t first[2000];
        EXPECT_EQ(decoder->read(first, 1000), 1000);

        ManualKit manual;
        SoundKit::Handle sample = manual.sample(c.bytes);
        EXPECT_EQ(manual.kit.sampleDefaultFrequency(sample), c.rate);
        playFull(manual.kit, SoundKit::kFreeChannel, sample);
        auto out = manual.mix(2000);
        // Frames 1000 to 1999 are measured, twenty periods of 50. The kit resamples to its own
        // rate, so the 11025 Hz file must show the same period. Its own period is 25 frames, and
        // frame 6 of those also sits at 86.4 degrees, so kPeak holds for it as well.
        auto left = channelOf(std::vector<int16_t>(out.begin() + 1000 * 2, out.end()), 0);
        EXPECT_NEAR(peakOf(left), kPeak, c.peakTolerance);
        EXPECT_NEAR(periodOf(left), 50, 0.2);
    }
}

TEST(SoundKit, BadSoundDataIsRefused)
{
    auto good = sineWave(1);
    // Overwrites one 16-bit little-endian field of a valid file, so that each such case differs
    // from good data in a single point. In a WAVE header, 20 is the format, 22 the channel count,
    // 24 the rate, 32 the block size and 34 the bits per sample. The rate field has 32 bits, but
    // 22050 fits the low half, so writing 10 there makes the whole rate 10.
    auto withField = [&](size_t offset, uint16_t value) {
        auto bytes = good;
        bytes[offset] = static_cast<uint8_t>(value);
        bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
        return bytes;
    };
    auto ogg = readTestData("sine441.ogg");
    auto mp3 = readTestData("sine441.mp3");
    // The cuts follow the WAVE layout: 12 bytes are the RIFF header, 30 end inside the fmt chunk,
    // and 36 end just after it, before any data chunk. A block size of 4 contradicts 16-bit mono,
    // whose frames take 2 bytes.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        { "empty", {} },
        { "noise", std::vector<uint8_t>(64, 0x5A) },
        { "RIFF header only", std::vector<uint8_t>(good.begin(), good.begin() + 12) },
        { "cut inside fmt", std::vector<uint8_t>(good.begin(), good.begin() + 30) },
        { "no data chunk", std::vector<uint8_t>(good.begin(), good.begin() + 36) },
        { "compressed format", withField(20, 2) },
        { "no channels", withField(22, 0) },
        { "three channels", withField(22, 3) },
        { "rate too low", withField(24, 10) },
        { "12-bit samples", withField(34, 12) },
        { "block size disagrees", withField(32, 4) },
        { "Ogg cut short", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 40) },
        { "ID3 tag alone", { 'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0 } },
        { "MP3 frame header alone", std::vector<uint8_t>(mp3.begin(), mp3.begin() + 4) },
    };
    ManualKit manual;
    for (const Case& c : cases) {
        // The same bytes go through each way in, since samples, streams and songs must all refuse
        // them with handle 0.
        EXPECT_FALSE(SoundDecoder::open(c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_EQ(manual.kit.loadSample(c.bytes.data(), c.bytes.size()), 0u) << c.what;
        EXPECT_EQ(manual.kit.openStream(c.bytes.data(), c.bytes.size(), SoundKit::LoopMode::Off), 0u) << c.what;
        EXPECT_EQ(manual.kit.loadSong(c.bytes.data(), c.bytes.size()), 0u) << c.what;
    }
    // A data chunk that claims more than the file holds plays what is there.
    auto truncated = std::vector<uint8_t>(good.begin(), good.end() - 20);
    auto decoder = SoundDecoder::open(truncated.data(), truncated.size());
    ASSERT_TRUE(decoder);
    int16_t frames[400];
    // The file had 22050 / 100 = 220 frames, and the 20 bytes cut off are 10 frames of 16-bit
    // mono. Asking for 400 must return the 210 that remain.
    EXPECT_EQ(decoder->read(frames, 400), 220 - 10);
}

// A sample is decoded whole into memory, so one longer than five minutes is
// refused (a long sound is a stream, which decodes as it plays).
TEST(SoundKit, SamplesLongerThanFiveMinutesAreRefused)
{
    constexpr int kSlowRate = 1000; // the lowest rate keeps the fixtures small
    // The limit itself is allowed: 300 seconds load and 301 do not.
    struct Case {
        int seconds;
        bool loads;
    } cases[] = { { 1, true }, { 300, true }, { 301, false }, { 2 * 3600, false } };
    ManualKit manual;
    for (const Case& c : cases) {
        // At 8 bits mono and 1000 Hz a second takes 1000 bytes, so even the two-hour file stays
        // near 7 MB.
        auto bytes = makeWave(kSlowRate, 1, std::vector<int16_t>(static_cast<size_t>(c.seconds) * kSlowRate, 0), 8);
        SoundKit::Handle sample = manual.kit.loadSample(bytes.data(), bytes.size());
        EXPECT_EQ(sample != 0, c.loads) << c.seconds << " s";
        // For a refused sample this passes handle 0.
        manual.kit.freeSample(sample);
        SoundKit::Handle stream = manual.kit.openStream(bytes.data(), bytes.size(), SoundKit::LoopMode::Off);
        EXPECT_NE(stream, 0u) << c.seconds << " s as a stream";
        manual.kit.closeStream(stream);
    }
}

TEST(SoundKit, StreamsLoopWithoutAGapAndEndWhenDrained)
{
    ManualKit manual;
    SoundKit& kit = manual.kit;
    // Longer than a ring, so the loop runs across several refills.
    constexpr int kFrames = 7000;
    // Values climb by 4 from -14000 to 13996, so no two frames are alike. A frame that is skipped,
    // repeated or left silent at a refill shows up as a wrong value at a known place.
    std::vector<int16_t> ramp(kFrames);
    for (int i = 0; i < kFrames; ++i)
        ramp[i] = static_cast<int16_t>(i * 4 - 14000);
    auto bytes = makeWave(kRate, 1, ramp);

    for (SoundKit::LoopMode mode : { SoundKit::LoopMode::Normal, SoundKit::LoopMode::Off }) {
        SoundKit::Handle stream = kit.openStream(bytes.data(), bytes.size(), mode);
        ASSERT_NE(stream, 0u);
        EXPECT_EQ(kit.streamDefaultFrequency(stream), kRate);
        int channel = playFullStream(kit, SoundKit::kFreeChannel, stream);
        ASSERT_NE(channel, SoundKit::kFreeChannel);
        // Five whole rounds of 7000 and 5000 frames of a sixth.
        constexpr int kMixed = 40000;
        auto out = manual.mix(kMixed);
        bool looping = mode == SoundKit::LoopMode::Normal;
        for (int i = 0; i < kMixed; ++i) {
            // The condition is the whole `looping || i < kFrames`: a looping stream repeats the
            // ramp, and one that plays once must give exact silence from frame 7000 on.
            int16_t expected = looping || i < kFrames ? ramp[i % kFrames] : 0;
            ASSERT_EQ(out[2 * i], expected) << "frame " << i << (looping ? " looping" : " once");
        }
        EXPECT_EQ(kit.isPlaying(channel), looping);

        // Stop and play again starts from the first frame.
        kit.stopStream(stream);
        EXPECT_FALSE(kit.isPlaying(channel));
        // The channel passed here is stale after the stop, so this also shows that a stream can be
        // played again on its old handle.
        channel = playFullStream(kit, channel, stream);
        // Index 4 is the left side of frame 2.
        EXPECT_EQ(manual.mix(3)[4], ramp[2]);
        kit.closeStream(stream);
        // The stream was still playing, so closing it has to end its voice as well.
        EXPECT_FALSE(kit.isPlaying(channel));
        EXPECT_EQ(manual.mix(1)[0], 0);
    }

    // Switching a draining stream to looping carries it into its next round.
    SoundKit::Handle stream = kit.openStream(bytes.data(), bytes.size(), SoundKit::LoopMode::Off);
    int channel = playFullStream(kit, SoundKit::kFreeChannel, stream);
    // Stops 100 frames before the end, late enough that the end has to be handled soon but before
    // the voice has finished.
    manual.mix(kFrames - 100);
    kit.setStreamLoopMode(stream, SoundKit::LoopMode::Normal);
    auto out = manual.mix(200);
    // 100 of the 200 frames finish the first round, so output frame 150 is frame 50 of the next
    // one.
    EXPECT_EQ(out[2 * 150], ramp[50]);
    EXPECT_TRUE(kit.isPlaying(channel));
}

TEST(SoundKit, StreamsDecodeOggAndMp3FromFilesAndMemory)
{
    TempFolder folder;
    for (const char* name : { "sine441.ogg", "sine441.mp3" }) {
        SCOPED_TRACE(name);
        auto bytes = readTestData(name);
        std::string path = folder.write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        ManualKit manual;
        SoundKit& kit = manual.kit;
        SoundKit::Handle fromFile = kit.openStream(path.c_str(), SoundKit::LoopMode::Normal);
        SoundKit::Handle fromMemory = kit.openStream(bytes.data(), bytes.size(), SoundKit::LoopMode::Normal);
        for (SoundKit::Handle stream : { fromFile, fromMemory }) {
            ASSERT_NE(stream, 0u);
            int channel = playFullStream(kit, SoundKit::kFreeChannel, stream);
            auto left = channelOf(manual.mix(30000), 0); // well past one round of 11025 frames
            EXPECT_TRUE(kit.isPlaying(channel));
            EXPECT_NEAR(peakOf(left), kAmplitude, 1500);
            // The window of 9000 frames lies inside the first round. One round is 11025 / 50 =
            // 220.5 periods, so the sine jumps by half a period where the loop joins, and a window
            // across the join would spoil the measured period.
            EXPECT_NEAR(periodOf(std::vector<int16_t>(left.begin() + 1000, left.begin() + 10000)), 50, 0.2);
            // Stopped so that the second stream is measured alone.
            kit.stopStream(stream);
        }
        EXPECT_EQ(kit.openStream((path + ".missing").c_str(), SoundKit::LoopMode::Off), 0u);
        EXPECT_NE(kit.loadSample(path.c_str()), 0u);
    }
}

TEST(SoundKit, SongsPlayLoopPauseAndTakeTheirOwnVolume)
{
    ManualKit manual;
    SoundKit& kit = manual.kit;
    auto module = makeModule();
    SoundKit::Handle song = kit.loadSong(module.data(), module.size());
    ASSERT_NE(song, 0u);
    EXPECT_FALSE(kit.isSongPlaying(song));
    // The handle is a song's, so asking for it as a sample finds nothing and gives 0.
    EXPECT_EQ(kit.sampleDefaultFrequency(song), 0);
    ASSERT_TRUE(kit.playSong(song));
    EXPECT_GT(peakOf(manual.mix(kRate / 2)), 1000);

    kit.setSongPaused(song, true);
    EXPECT_TRUE(kit.isSongPaused(song));
    EXPECT_TRUE(kit.isSongPlaying(song));
    EXPECT_EQ(peakOf(manual.mix(1000)), 0);
    kit.setSongPaused(song, false);
    // The effects master is now at zero and stays there, so whatever is heard from here on shows
    // that songs do not follow it.
    kit.setEffectsMasterVolume(0);
    int loud = peakOf(manual.mix(2000));
    EXPECT_GT(loud, 1000);
    kit.setSongVolume(song, 128);
    // 128 / 255 is about one half. The tolerance is a twentieth of the loud level, because the two
    // measurements cover different stretches of the song.
    EXPECT_NEAR(peakOf(manual.mix(2000)), loud / 2, loud / 20);
    kit.setSongVolume(song, 0);
    EXPECT_EQ(peakOf(manual.mix(2000)), 0);
    kit.setSongVolume(song, 255);

    // The pattern lasts 64 rows of one tick: ten seconds is several rounds.
    manual.mix(10 * kRate);
    EXPECT_TRUE(kit.isSongPlaying(song));
    EXPECT_GT(peakOf(manual.mix(2000)), 1000);
    kit.stopSong(song);
    EXPECT_FALSE(kit.isSongPlaying(song));
    EXPECT_EQ(peakOf(manual.mix(1000)), 0);
    kit.freeSong(song);
    // A freed song's handle must be refused, not played.
    EXPECT_FALSE(kit.playSong(song));
}

TEST(SoundKit, AClosedKitIsSilentAndForgetsItsSounds)
{
    SoundKit kit;
    auto wave = sineWave(10);
    // Nothing can be loaded before init.
    EXPECT_EQ(kit.loadSample(wave.data(), wave.size()), 0u);
    // Filled with 7 so that the check can tell a mix that writes silence from one that leaves the
    // buffer alone.
    std::vector<int16_t> out(20, 7);
    kit.mix(out.data(), 10);
    EXPECT_EQ(peakOf(out), 0);

    kit.setOutput(SoundKit::Output::Manual);
    ASSERT_TRUE(kit.init(kRate, 32));
    // Opening a kit that is already open with the same settings succeeds.
    EXPECT_TRUE(kit.init(kRate, 32));
    SoundKit::Handle sample = kit.loadSample(wave.data(), wave.size());
    int channel = playFull(kit, SoundKit::kFreeChannel, sample);
    kit.close();
    EXPECT_FALSE(kit.isOpen());
    EXPECT_FALSE(kit.isPlaying(channel));
    ASSERT_TRUE(kit.init(kRate, 32));
    // The kit is open again, yet the handle from before close must still be unknown. A handle does
    // not outlive the session it was made in.
    EXPECT_EQ(kit.sampleDefaultFrequency(sample), 0);
    EXPECT_EQ(playFull(kit, SoundKit::kFreeChannel, sample), SoundKit::kFreeChannel);

    // 257 voices would not fit in the low eight bits that tell voices apart in a channel handle. A
    // new kit is used for each count, since one already open could answer true for that reason
    // alone.
    for (int voices : { 0, 257 }) {
        SoundKit other;
        other.setOutput(SoundKit::Output::Manual);
        EXPECT_FALSE(other.init(kRate, voices));
    }
}

TEST(SoundKit, TheDummyDriverOpensAndStreamsRunOnTheDecoderThread)
{
    // Without setOutput the kit plays to a device, so no test code pulls the mix. The stream can
    // end only if the device callback and the decoder move it along by themselves.
    SoundKit kit;
    ASSERT_TRUE(kit.init(kRate, 32));
    auto bytes = sineWave(10);
    SoundKit::Handle stream = kit.openStream(bytes.data(), bytes.size(), SoundKit::LoopMode::Off);
    int channel = playFullStream(kit, SoundKit::kFreeChannel, stream);
    EXPECT_TRUE(kit.isPlaying(channel));
    // The sound lasts a tenth of a second. The deadline turns a stream that never ends into a
    // failed check instead of a hung test.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (kit.isPlaying(channel) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(kit.isPlaying(channel));
    kit.close();
}

// Records the real output path (device callback, decoder thread) with SDL's
// disk driver: a looping stream must come out at its level and pitch, whole.
TEST(SoundKit, ARecordedMixHasTheSoundsLevelAndPitch)
{
    TempFolder folder;
    std::string file = folder.path() + "/mix.raw";
    const char* driverBefore = std::getenv("SDL_AUDIODRIVER");
    // Copied into a string before setenv, which may invalidate the pointer that getenv returned.
    std::string restore = driverBefore ? driverBefore : "dummy";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);

    {
        SoundKit kit;
        bool opened = kit.init(kRate, 32);
        // Restored right after init and before the assertion, which leaves the test when it fails.
        // Later tests would otherwise also open the disk driver.
        setenv("SDL_AUDIODRIVER", restore.c_str(), 1);
        ASSERT_TRUE(opened);
        // 220 whole periods at 11025 Hz: resampled to the mix rate, looped
        // seamlessly, and played for longer than a ring holds.
        auto bytes = makeWave(11025, 1, makeSine(5500, 11025, kHertz, kAmplitude));
        SoundKit::Handle stream = kit.openStream(bytes.data(), bytes.size(), SoundKit::LoopMode::Normal);
        kit.setEffectsMasterVolume(128);
        playFullStream(kit, SoundKit::kFreeChannel, stream);
        // The disk driver writes in real time: wait for 1.3 s of output.
        constexpr long kWantedBytes = kRate * 4 * 13 / 10;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            // Opened at its end, so that tellg gives the size. It is opened anew each time round
            // because the file is still growing.
            std::ifstream growing(file, std::ios::binary | std::ios::ate);
            if (growing && growing.tellg() >= kWantedBytes)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Closed before the file is read below, so that nothing is still being written to it.
        kit.close();
    }
    unsetenv("SDL_DISKAUDIOFILE");

    std::ifstream in(file, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> recorded(raw.size() / 2);
    // Copied and not cast, as a char buffer may not be read through an int16_t pointer. Halving
    // the size leaves out an odd last byte.
    std::memcpy(recorded.data(), raw.data(), recorded.size() * 2);
    auto left = channelOf(recorded, 0);
    auto right = channelOf(recorded, 1);
    size_t start = 0;
    // The device runs before the stream starts, so the file may begin with silence. It is skipped
    // to make the measured second start with the sound.
    while (start < left.size() && left[start] == 0 && right[start] == 0)
        ++start;
    ASSERT_GT(left.size(), start + kRate) << "less than a second of sound was recorded";
    std::vector<int16_t> second(left.begin() + static_cast<long>(start), left.begin() + static_cast<long>(start) + kRate);
    // The master volume of 128 gives 16000 * 128 / 255 = 8031.
    EXPECT_NEAR(peakOf(second), 8031, 60);
    EXPECT_NEAR(periodOf(second), 50, 0.05);
    // No gap anywhere in that second: every period holds its full swing.
    for (size_t period = 0; period + 50 <= second.size(); period += 50) {
        std::vector<int16_t> piece(second.begin() + static_cast<long>(period), second.begin() + static_cast<long>(period) + 50);
        // A window of 50 frames covers a whole period wherever it begins, so it must contain a
        // crest near 8000. The average over the second could hide a short dropout; this check
        // cannot miss one that swallows a crest.
        ASSERT_GT(peakOf(piece), 7500) << "at frame " << period;
    }
    // At the stereo pan a mono sound is identical on both sides.
    EXPECT_EQ(channelOf(recorded, 1), left);
}
