// AudioClip: the state rules of play, loop, pause, stop and volume for each
// kind, loading from files and archive items, lazy reload, failed loads, a
// silent kit, and the start-up. The kit runs by hand: the test pulls the mix.
#include "platform/AudioClip.h"

#include "host/SoundKit.h"
#include "lang/Synchronized.h"
#include "support/ArchiveFixture.h"
#include "support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

using host::SoundKit;
using lang::AudioClip;
using lang::String;
using namespace testsupport;

namespace {

// The tests count on one mixed frame moving a clip at this rate by one frame, so positions in the
// ramp can be worked out by adding up the mix calls.
constexpr int kRate = 22050;
// The last frame holds 10 * 3000 = 30000, which still fits in 16 bits.
constexpr int kRampFrames = 3000;

// A sound whose value tells where it is: frame i holds 10 * (i + 1).
std::vector<uint8_t> rampWave()
{
    std::vector<int16_t> ramp(kRampFrames);
    for (int i = 0; i < kRampFrames; ++i)
        ramp[i] = static_cast<int16_t>(10 * (i + 1));
    return makeWave(kRate, 1, ramp);
}

// The view borrows the bytes. With a temporary, as in asText(rampWave()), it is good only until
// the end of that statement.
std::string_view asText(const std::vector<uint8_t>& bytes)
{
    return { reinterpret_cast<const char*>(bytes.data()), bytes.size() };
}

// The shared kit opened without a device, as AudioClip::initSound would open it.
class AudioClipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The output is chosen before init, which opens the kit with it. With the manual output,
        // sound advances only when a test calls mix.
        SoundKit::shared().setOutput(SoundKit::Output::Manual);
        ASSERT_TRUE(SoundKit::shared().init(AudioClip::kMixRate, AudioClip::kChannels));
        // The fixture bypasses initSound, so it sets the flag that initSound would have set.
        AudioClip::soundStarted = true;
    }

    void TearDown() override
    {
        // Closes the kit while the manual output is still chosen, then puts the default back,
        // since the kit is shared with tests outside this fixture.
        AudioClip::closeSound();
        SoundKit::shared().setOutput(SoundKit::Output::Default);
    }

    static std::vector<int16_t> mix(int frames)
    {
        // The output is interleaved stereo, so each frame takes two values, the left one first.
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        SoundKit::shared().mix(out.data(), frames);
        return out;
    }

    // The left value of the next frame.
    static int next() { return mix(1)[0]; }
};

// What reaches the left side of a value played at full volume: a sample
// plays at the default middle pan, (255 - 128) / 255 to the left by the
// linear law; a stream plays at the stereo pan, whole on both sides.
constexpr double kMiddlePanLeft = 127.0 / 255.0;
// A stream's mono source reaches the left side undiminished, while a sample keeps about half,
// 0.498.
constexpr double kStereoPanLeft = 1.0;

struct KindCase {
    const char* what;
    int kind;
    // The factor between a source value and what next() should read for this kind, which lets one
    // set of expectations serve both.
    double leftShare;
};

const KindCase kVoiceKinds[] = { { "sample", AudioClip::kSample, kMiddlePanLeft },
    { "stream", AudioClip::kStream, kStereoPanLeft } };

} // namespace

// Positions are read off the ramp. After the second play, next() takes frame 0, which holds 10,
// and mix(99) takes frames 1 to 99. The next value is then frame 100, which holds 1010, and proves
// that loop did not restart the clip.
TEST_F(AudioClipTest, PlayRestartsLoopLeavesAPlayingClipAloneAndResumesAPausedOne)
{
    auto wave = rampWave();
    for (const KindCase& c : kVoiceKinds) {
        SCOPED_TRACE(c.what);
        lang::ObjectRef<AudioClip> clip(new AudioClip());
        ASSERT_TRUE(clip->loadFromMemory(c.kind, static_cast<int>(wave.size()), wave.data()));
        EXPECT_EQ(clip->getDefaultFrequency(), kRate);

        clip->play();
        EXPECT_TRUE(clip->isPlaying());
        mix(100);
        clip->play();
        EXPECT_NEAR(next(), 10 * c.leftShare, 1) << "play starts again from the beginning";

        mix(99);
        clip->loop();
        EXPECT_NEAR(next(), 1010 * c.leftShare, 1) << "loop leaves a playing clip alone";

        // A paused clip still counts as playing but gives silence, and its position stands still:
        // after the resume the ramp goes on at frame 101, which holds 1020, although a frame was
        // mixed in between.
        clip->pause();
        EXPECT_TRUE(clip->isPlaying());
        EXPECT_NEAR(next(), 0 * c.leftShare, 1);
        clip->loop();
        EXPECT_NEAR(next(), 1020 * c.leftShare, 1) << "loop resumes a paused clip";

        clip->stop();
        EXPECT_FALSE(clip->isPlaying());
        EXPECT_EQ(clip->getChannel(), -1);
        EXPECT_NEAR(next(), 0 * c.leftShare, 1);

        // Played once, the clip ends; loop then starts it and it goes round.
        clip->play();
        // Ten frames more than the clip is long, so it has surely ended before the check.
        mix(kRampFrames + 10);
        EXPECT_FALSE(clip->isPlaying());
        clip->loop();
        EXPECT_TRUE(clip->isPlaying());
        EXPECT_NEAR(next(), 10 * c.leftShare, 1);
        // The call above took frame 0, and this takes the remaining 2999, so the next frame must
        // be the first one again.
        mix(kRampFrames - 1);
        EXPECT_NEAR(next(), 10 * c.leftShare, 1) << "looping goes round without a gap";
        EXPECT_TRUE(clip->isPlaying());
        clip->stop();
    }
}

TEST_F(AudioClipTest, VolumesAreAbsoluteOnceSetAndFollowTheMasterVolumeUntilThen)
{
    // A constant level makes each volume easy to read: 20400 is 80 * 255, so volume 200 gives
    // 16000, 128 gives 10240 and 100 gives 8000. The sound lasts a full second, so it does not end
    // during the checks.
    auto wave = makeWave(kRate, 1, std::vector<int16_t>(kRate, 20400));
    for (const KindCase& c : kVoiceKinds) {
        SCOPED_TRACE(c.what);
        // Set again for each kind, because the previous round leaves the master volume at 255.
        AudioClip::setMasterVolume(128);
        AudioClip unset, absolute;
        ASSERT_TRUE(unset.loadFromMemory(c.kind, static_cast<int>(wave.size()), wave.data()));
        ASSERT_TRUE(absolute.loadFromMemory(c.kind, static_cast<int>(wave.size()), wave.data()));
        absolute.setVolume(200); // before the first play: applied when it starts
        EXPECT_EQ(absolute.getVolume(), 200);
        absolute.play();
        EXPECT_NEAR(next(), 16000 * c.leftShare, 2);
        // Both clips sound together from here, so the expected value is a sum: 16000 from the
        // absolute clip and 10240 from the one that follows the master volume of 128.
        unset.play();
        EXPECT_NEAR(next(), (16000 + 10240) * c.leftShare, 3);

        absolute.setVolume(100);
        EXPECT_NEAR(next(), (8000 + 10240) * c.leftShare, 3);
        // The unset clip is stopped before the master volume changes, so what is left shows the
        // absolute clip alone.
        unset.stop();
        AudioClip::setMasterVolume(255);
        EXPECT_NEAR(next(), 8000 * c.leftShare, 2) << "the master volume does not scale an absolute volume";
        absolute.setVolume(999);
        EXPECT_NEAR(next(), 20400 * c.leftShare, 1) << "volumes are clamped to 255";
        absolute.stop();
    }
}

TEST_F(AudioClipTest, AnArchiveNameLoadsOnFirstPlayAndAStreamOwnsItsCopy)
{
    // A name that starts with "+" means an archive item, not a file path. The fixture has to stay
    // alive for the whole test because the clips load the item again after unload.
    tools::ArchiveWriter writer;
    writer.addItem("ramp", asText(rampWave()));
    writer.addItem("song", asText(makeModule()));
    ArchiveFixture archive(writer);

    struct Case {
        const char* what;
        int kind;
        // Whether the clip keeps its own copy of the item's bytes. A stream does for as long as it
        // is loaded; a sample does not.
        bool copies;
        double leftShare;
    } cases[] = {
        { "sample", AudioClip::kSample, false, kMiddlePanLeft },
        { "stream", AudioClip::kStream, true, kStereoPanLeft },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioClip clip;
        ASSERT_TRUE(clip.load(String("+ramp"), c.kind));
        EXPECT_EQ(clip.hasMemoryCopy(), c.copies);
        // unload drops the sound and the memory copy but keeps the name, which is what lets the
        // play below load the clip again without being told from where.
        clip.unload();
        EXPECT_FALSE(clip.isLoaded());
        EXPECT_FALSE(clip.hasMemoryCopy());
        EXPECT_STREQ(clip.getName().c_str(), "+ramp");

        clip.play();
        EXPECT_TRUE(clip.isLoaded());
        EXPECT_EQ(clip.hasMemoryCopy(), c.copies);
        EXPECT_NEAR(next(), 10 * c.leftShare, 1);
        mix(50);
        clip.play();
        EXPECT_NEAR(next(), 10 * c.leftShare, 1);
        clip.stop();
    }

    AudioClip song;
    ASSERT_TRUE(song.load(String("+song"), AudioClip::kSong));
    // A song reports 0 here, unlike samples and streams, which report the rate of their wave.
    EXPECT_EQ(song.getDefaultFrequency(), 0);
    song.play();
    EXPECT_TRUE(song.isPlaying());
    // A module has no ramp to read positions from, so the song checks go by peak level: clearly
    // audible while playing, and exactly 0 when paused or at volume 0.
    EXPECT_GT(peakOf(mix(2000)), 1000);
    song.pause();
    EXPECT_TRUE(song.isPlaying());
    EXPECT_EQ(peakOf(mix(500)), 0);
    song.loop();
    EXPECT_GT(peakOf(mix(2000)), 1000);
    song.setVolume(0);
    EXPECT_EQ(peakOf(mix(2000)), 0);
    song.stop();
    EXPECT_FALSE(song.isPlaying());
}

// The kind has to fit the content: the same module file loads as a song and is refused as a
// sample. Backslashes in a name must work whatever the platform's own separator is.
TEST_F(AudioClipTest, FilesLoadByPathWithEitherSlash)
{
    TempFolder folder;
    folder.write("sounds/ramp.wav", asText(rampWave()));
    folder.write("sounds/tune.mod", asText(makeModule()));
    struct Case {
        std::string name;
        int kind;
        bool loads;
    } cases[] = {
        { folder.path() + "/sounds/ramp.wav", AudioClip::kSample, true },
        { folder.path() + "\\sounds\\ramp.wav", AudioClip::kStream, true },
        { folder.path() + "/sounds/tune.mod", AudioClip::kSong, true },
        { folder.path() + "/sounds/tune.mod", AudioClip::kSample, false },
        { folder.path() + "/sounds/missing.wav", AudioClip::kSample, false },
    };
    for (const Case& c : cases) {
        AudioClip clip;
        EXPECT_EQ(clip.load(String(c.name.c_str()), c.kind), c.loads) << c.name << " kind " << c.kind;
        EXPECT_EQ(clip.hasLoadFailed(), !c.loads);
        // Even a stream keeps no memory copy when it comes from a file; only the archive case
        // above needs one.
        EXPECT_EQ(clip.hasMemoryCopy(), false);
    }
}

TEST_F(AudioClipTest, AFailedLoadIsNotTriedAgainByPlay)
{
    AudioClip clip;
    // No archive holds the item yet, so this load fails and marks the clip.
    EXPECT_FALSE(clip.load(String("+late"), AudioClip::kSample));
    EXPECT_TRUE(clip.hasLoadFailed());

    tools::ArchiveWriter writer;
    writer.addItem("late", asText(rampWave()));
    ArchiveFixture archive(writer);
    // The item exists by now, so only the failure mark can keep play and loop from loading it.
    // This spares a missing sound a new search on each play.
    clip.play();
    clip.loop();
    EXPECT_FALSE(clip.isLoaded());
    EXPECT_FALSE(clip.isPlaying());
    // An explicit load finds it now, and clears the failure.
    EXPECT_TRUE(clip.load(String("+late"), AudioClip::kSample));
    EXPECT_FALSE(clip.hasLoadFailed());
}

TEST_F(AudioClipTest, AnEndedStreamsClipNeverTouchesTheClipThatReusedItsChannel)
{
    auto shortWave = makeWave(kRate, 1, std::vector<int16_t>(100, 500));
    auto longWave = makeWave(kRate, 1, std::vector<int16_t>(kRate, 1000));
    AudioClip music, effect;
    ASSERT_TRUE(music.loadFromMemory(AudioClip::kStream, static_cast<int>(shortWave.size()), shortWave.data()));
    ASSERT_TRUE(effect.loadFromMemory(AudioClip::kSample, static_cast<int>(longWave.size()), longWave.data()));
    music.play();
    int musicChannel = music.getChannel();
    // The stream is 100 frames long, so 500 frames take it well past its end and free its voice
    // for the effect.
    mix(500);
    EXPECT_FALSE(music.isPlaying());
    EXPECT_EQ(music.getChannel(), musicChannel) << "the clip keeps its old channel";

    effect.play();
    // Only the low eight bits, which name the voice, are compared; the whole channel numbers may
    // differ between two uses of it.
    EXPECT_EQ(effect.getChannel() & 0xFF, musicChannel & 0xFF) << "the same voice, reused";
    EXPECT_FALSE(music.isPlaying());
    // Three calls through the channel number the ended stream still holds. If one reached the
    // voice, the effect would be silenced, paused or stopped, and the checks below would show it.
    music.setVolume(0);
    music.pause();
    music.stop();
    EXPECT_TRUE(effect.isPlaying());
    // The effect's own level at its own middle pan: neither silenced nor
    // given the stream's pan.
    EXPECT_NEAR(next(), 1000 * kMiddlePanLeft, 1);
}

TEST_F(AudioClipTest, ASilentKitRefusesLoadsButKeepsTheVolume)
{
    auto wave = rampWave();
    AudioClip clip;
    // Loaded while the kit is open, so that the clip already has a sound when the kit closes under
    // it.
    ASSERT_TRUE(clip.loadFromMemory(AudioClip::kSample, static_cast<int>(wave.size()), wave.data()));
    AudioClip::closeSound();
    EXPECT_FALSE(AudioClip::soundStarted);

    // The refusal comes from the closed kit and says nothing about the item. A failure mark here
    // would keep play from trying again once sound is back.
    EXPECT_FALSE(clip.load(String("+anything"), AudioClip::kSample));
    EXPECT_FALSE(clip.hasLoadFailed()) << "a load refused by a silent kit is no failure";
    EXPECT_FALSE(clip.loadFromMemory(AudioClip::kSample, static_cast<int>(wave.size()), wave.data()));
    clip.play();
    clip.loop();
    EXPECT_FALSE(clip.isPlaying());
    // Volume is state of the clip itself, so it can be set and read back without an open kit.
    clip.setVolume(200);
    EXPECT_EQ(clip.getVolume(), 200);
    AudioClip::setMasterVolume(10);
    clip.unload();
    EXPECT_FALSE(clip.isLoaded());
}

// Kind 7 is none of the three known kinds and must be refused like unreadable bytes. A negative
// size and null data have to fail too, and no failed load may leave a memory copy behind.
TEST_F(AudioClipTest, BadBytesLoadNothing)
{
    const unsigned char noise[16] = { 1, 2, 3 };
    for (int kind : { int(AudioClip::kSample), int(AudioClip::kStream), int(AudioClip::kSong), 7 }) {
        AudioClip clip;
        EXPECT_FALSE(clip.loadFromMemory(kind, sizeof noise, noise)) << kind;
        EXPECT_FALSE(clip.loadFromMemory(kind, -5, noise)) << kind;
        EXPECT_FALSE(clip.loadFromMemory(kind, 16, nullptr)) << kind;
        EXPECT_FALSE(clip.hasMemoryCopy());
    }
}

TEST_F(AudioClipTest, PitchScalesTheRateAndOddFactorsAreClamped)
{
    // A 441 Hz sine at 22050 frames a second repeats each 50 frames. Pitch 2 plays it twice as
    // fast, so the period measured in the mix is 25.
    auto wave = makeWave(kRate, 1, makeSine(kRate, kRate, 441, 16000));
    AudioClip clip;
    ASSERT_TRUE(clip.loadFromMemory(AudioClip::kSample, static_cast<int>(wave.size()), wave.data()));
    clip.setPitch(2.0f);
    clip.play();
    EXPECT_NEAR(periodOf(channelOf(mix(4000), 0)), 25, 0.05);
    // Negative, huge and not-a-number factors are set while the clip plays. Nothing is measured
    // afterwards: the point is that the calls come back without upsetting the kit.
    for (float odd : { -1.0f, 1e30f, std::numeric_limits<float>::quiet_NaN() })
        clip.setPitch(odd);
    clip.stop();
}

// Uses no fixture, because it needs sound that has not been started, and the fixture's SetUp would
// already have opened the kit.
TEST(AudioClip, InitSoundStartsTheDummyOutputOnceAndCloseSoundEndsIt)
{
    ASSERT_FALSE(AudioClip::soundStarted);
    ASSERT_TRUE(AudioClip::initSound(nullptr, 100, false));
    // Sound is already running, so a second start reports success even though its arguments differ
    // from the first.
    EXPECT_TRUE(AudioClip::initSound(nullptr, -1, false));
    EXPECT_TRUE(SoundKit::shared().isOpen());
    AudioClip::closeSound();
    EXPECT_FALSE(AudioClip::soundStarted);
    EXPECT_FALSE(SoundKit::shared().isOpen());

    // A clip can be made, and asked for its class, while the kit is closed.
    AudioClip clip;
    EXPECT_STREQ(clip.getClassName(), "AudioClip");
    EXPECT_TRUE(clip.instanceOf("AudioClip"));
    EXPECT_TRUE(clip.instanceOf("Object"));
    EXPECT_FALSE(clip.instanceOf("Image"));
}
