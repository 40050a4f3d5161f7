// The music: the instruments, the three songs, and the stream under the game
// (the island theme over the surf).
#include "tools/makedata/Makers.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace makedata {

namespace {

// Every struck note rises over this long and ends on its release ramp, so
// that no note starts or stops with a click.
constexpr double kAttack = 0.006;

// The note is its fundamental plus two quieter overtones, at four times and twice the pitch. These
// fade sooner, so the strike is bright and the ring after it plain.
Instrument marimba()
{
    Instrument instrument;
    instrument.name = "marimba";
    instrument.sampleSeconds = 0.9;
    instrument.volume = 56;
    instrument.play = [](Sound& s, double start, double length, double f, double amp) {
        // Long notes are cut to 1.2 seconds, and the overtones to 0.25 and 0.6. A note of 0.2
        // seconds is below all three limits, so each part then lasts 0.2.
        double tail = std::min(length, 1.2);
        s.tone(start, tail, f, f, amp * 0.8, { kAttack, 0.32, 0.05 });
        s.tone(start, std::min(tail, 0.25), f * 4, f * 4, amp * 0.25, { kAttack, 0.05, 0.02 });
        s.tone(start, std::min(tail, 0.6), f * 2, f * 2, amp * 0.15, { kAttack, 0.15, 0.03 });
    };
    return instrument;
}

// Both voices have a decay of 0, so they hold their level until the release 0.3 seconds before the
// end. The slow attacks mean that a note shorter than attack and release together never reaches
// full loudness.
Instrument pad()
{
    Instrument instrument;
    instrument.name = "pad";
    instrument.sustained = true;
    instrument.volume = 30;
    instrument.play = [](Sound& s, double start, double length, double f, double amp) {
        s.tone(start, length, f, f, amp * 0.35, { 0.35, 0, 0.3 }, Waveform::Soft, 0.004, 4);
        // The second voice is 0.3 percent sharp, so the two drift in and out of step: at 440 Hz it
        // sounds at 441.32, a slow beat of about 1.3 times a second.
        s.tone(start, length, f * 1.003, f * 1.003, amp * 0.2, { 0.5, 0, 0.3 }, Waveform::Sine);
    };
    return instrument;
}

Instrument bass()
{
    Instrument instrument;
    instrument.name = "bass";
    instrument.sampleSeconds = 0.8;
    // The bass parts of the three songs run from MIDI note 36 to 50; this is the only instrument
    // here that sets its own base note.
    instrument.baseMidi = 48;
    instrument.volume = 50;
    instrument.play = [](Sound& s, double start, double length, double f, double amp) {
        s.tone(start, std::min(length, 0.9), f, f, amp * 0.9, { 0.015, 0.4, 0.05 }, Waveform::Soft);
    };
    return instrument;
}

// The play function ignores length and pitch, so the note number given in a song does not change
// what it makes. The fixed seed makes every hit the same noise.
Instrument shaker()
{
    Instrument instrument;
    instrument.name = "shaker";
    instrument.sampleSeconds = 0.12;
    instrument.volume = 24;
    instrument.play = [](Sound& s, double start, double, double, double amp) {
        s.noise(start, 0.1, 6000, 4000, amp * 0.25, { 0.01, 0.03, 0.02 }, 11);
    };
    return instrument;
}

Instrument ukulele()
{
    Instrument instrument;
    instrument.name = "ukulele";
    instrument.sampleSeconds = 0.8;
    instrument.volume = 44;
    instrument.play = [](Sound& s, double start, double length, double f, double amp) {
        // The length is held between 0.4 and 0.9 seconds, so that a short strum still rings. The
        // seed comes from the pitch: 261.6 Hz gives 2616, so a repeated note sounds the same and
        // another pitch starts from other noise.
        s.pluck(start, std::min(std::max(length, 0.4), 0.9), f, amp * 0.7, static_cast<uint32_t>(f * 10));
    };
    return instrument;
}

Instrument steelDrum()
{
    Instrument instrument;
    instrument.name = "steel drum";
    instrument.sampleSeconds = 0.9;
    instrument.volume = 56;
    instrument.play = [](Sound& s, double start, double length, double f, double amp) {
        // The drum rings for at least half a second however short the note: 0.1 becomes 0.5, and 3
        // becomes 1.0.
        double tail = std::min(std::max(length, 0.5), 1.0);
        s.tone(start, tail, f, f, amp * 0.7, { kAttack, 0.35, 0.05 });
        s.tone(start, tail, f * 2, f * 2, amp * 0.3, { kAttack, 0.2, 0.05 });
        // At 3.9 times the pitch this partial lies just off the fourth harmonic, which gives the
        // ring a metallic edge.
        s.tone(start, tail * 0.5, f * 3.9, f * 3.9, amp * 0.12, { kAttack, 0.08, 0.03 });
    };
    return instrument;
}

Instrument bongo()
{
    Instrument instrument;
    instrument.name = "bongo";
    instrument.sampleSeconds = 0.25;
    instrument.volume = 48;
    instrument.play = [](Sound& s, double start, double, double f, double amp) {
        // The pitch drops during the hit, from 1.2 to 0.9 times the note: MIDI note 69, 440 Hz,
        // falls from 528 to 396. The note's length is ignored.
        s.tone(start, 0.22, f * 1.2, f * 0.9, amp * 0.8, { kAttack, 0.06, 0.02 });
        s.noise(start, 0.03, 3000, 1500, amp * 0.2, { kAttack, 0.01, 0.01 }, 5);
    };
    return instrument;
}

// Adds a bar's notes: (row within the bar, MIDI note) pairs.
void addNotes(Song& song, int bar, int channel, int instrument, int volume, std::initializer_list<std::pair<int, int>> notes,
    int rowsPerBar = 16)
{
    // Rows are stored counted from the start of the song: bar 2, row 6 becomes 2 * 16 + 6 = 38.
    // The songs give each channel the instrument of the same number, so the order of their
    // instrument lists matters.
    for (auto [row, midi] : notes)
        song.notes.push_back({ bar * rowsPerBar + row, channel, midi, instrument, volume });
}

// The calm island theme of the stream "audiowaves": sixteen bars, the tune
// and then its answer over the same chords, about 48 seconds.
Song islandTheme()
{
    Song song;
    song.title = "Island Breeze";
    // In tracker timing a row lasts speed * 2.5 / tempo seconds: 6 * 2.5 / 80 = 0.1875, and 256
    // rows make 48 seconds.
    song.speed = 6;
    song.tempo = 80;
    song.rows = 256;
    song.instruments = { marimba(), pad(), bass(), shaker() };
    // One list for each bar. Rows must stay below 16, since a larger one would land in the next
    // bar.
    const std::initializer_list<std::pair<int, int>> melody[16] = {
        { { 0, 76 }, { 6, 74 }, { 8, 72 }, { 12, 74 } },
        { { 0, 76 }, { 8, 69 }, { 12, 72 } },
        { { 0, 69 }, { 4, 72 }, { 8, 77 }, { 12, 76 } },
        { { 0, 74 }, { 8, 67 }, { 12, 71 } },
        { { 0, 72 }, { 4, 76 }, { 8, 79 }, { 14, 76 } },
        { { 0, 81 }, { 6, 79 }, { 8, 76 }, { 12, 72 } },
        { { 0, 74 }, { 4, 77 }, { 8, 74 }, { 12, 71 } },
        { { 0, 72 }, { 8, 67 } },
        { { 0, 79 }, { 4, 76 }, { 8, 74 }, { 12, 76 } },
        { { 0, 72 }, { 6, 74 }, { 8, 76 }, { 12, 79 } },
        { { 0, 77 }, { 4, 76 }, { 8, 74 }, { 12, 72 } },
        { { 0, 71 }, { 4, 74 }, { 8, 79 } },
        { { 0, 84 }, { 6, 83 }, { 8, 81 }, { 12, 79 } },
        { { 0, 81 }, { 4, 77 }, { 8, 76 }, { 12, 72 } },
        { { 0, 74 }, { 6, 72 }, { 8, 71 }, { 12, 74 } },
        { { 0, 72 }, { 8, 76 }, { 12, 74 } },
    };
    const std::initializer_list<std::pair<int, int>> chords[8] = {
        { { 0, 64 } }, { { 0, 64 } }, { { 0, 65 } }, { { 0, 62 } }, { { 0, 67 } }, { { 0, 69 } }, { { 0, 65 }, { 8, 62 } }, { { 0, 64 } },
    };
    const std::initializer_list<std::pair<int, int>> roots[8] = {
        { { 0, 36 }, { 8, 43 } }, { { 0, 45 }, { 8, 40 } }, { { 0, 41 }, { 8, 48 } }, { { 0, 43 }, { 8, 50 } },
        { { 0, 36 }, { 8, 43 } }, { { 0, 45 }, { 8, 40 } }, { { 0, 38 }, { 8, 43 } }, { { 0, 36 }, { 8, 43 } },
    };
    // The chords and roots cover eight bars and are used twice through bar % 8, so bar 10 takes
    // entry 2 again under a new melody.
    for (int bar = 0; bar < 16; ++bar) {
        addNotes(song, bar, 0, 0, 48, melody[bar]);
        addNotes(song, bar, 1, 1, 34, chords[bar % 8]);
        addNotes(song, bar, 2, 2, 44, roots[bar % 8]);
        // The shaker falls halfway between the beats, which are on rows 0, 4, 8 and 12.
        addNotes(song, bar, 3, 3, 18, { { 2, 84 }, { 6, 84 }, { 10, 84 }, { 14, 84 } });
    }
    return song;
}

} // namespace

// The level-won loop: a bright strum with bongos.
Song winSong()
{
    Song song;
    song.title = "Lava Luau";
    // A row lasts 5 * 2.5 / 125 = 0.1 seconds, so the 64 rows loop after 6.4 seconds.
    song.speed = 5;
    song.tempo = 125;
    song.rows = 64;
    song.instruments = { steelDrum(), ukulele(), bass(), bongo() };
    const std::initializer_list<std::pair<int, int>> melody[4] = {
        { { 0, 79 }, { 2, 81 }, { 4, 79 }, { 6, 76 }, { 8, 72 }, { 12, 76 } },
        { { 0, 77 }, { 4, 81 }, { 8, 79 }, { 12, 77 } },
        { { 0, 74 }, { 2, 76 }, { 4, 77 }, { 6, 79 }, { 8, 71 }, { 12, 74 } },
        { { 0, 72 }, { 4, 76 }, { 8, 79 }, { 12, 72 } },
    };
    const int chordTones[4][3] = { { 60, 64, 67 }, { 65, 69, 72 }, { 67, 71, 74 }, { 60, 64, 67 } };
    const int roots[4] = { 36, 41, 43, 36 };
    for (int bar = 0; bar < 4; ++bar) {
        addNotes(song, bar, 0, 0, 50, melody[bar]);
        // The strum runs through the three chord tones and starts again at the lowest in every
        // bar, with the off-beats softer. In bar 1, beat 5 is row 26, tone 72, volume 30.
        for (int beat = 0; beat < 8; ++beat)
            song.notes.push_back({ bar * 16 + beat * 2, 1, chordTones[bar][beat % 3], 1, beat % 2 ? 30 : 40 });
        // Seven semitones up is a fifth, so a root of 36 is answered by 43 in the middle of the
        // bar.
        addNotes(song, bar, 2, 2, 46, { { 0, roots[bar] }, { 8, roots[bar] + 7 } });
        addNotes(song, bar, 3, 3, 40, { { 0, 62 }, { 3, 69 }, { 6, 69 }, { 8, 62 }, { 10, 69 }, { 12, 62 }, { 14, 69 } });
    }
    return song;
}

// The final-level loop: a slower, proud tune.
Song finalSong()
{
    Song song;
    song.title = "Island Conquered";
    // A row lasts 6 * 2.5 / 100 = 0.15 seconds, so the 128 rows loop after 19.2 seconds.
    song.speed = 6;
    song.tempo = 100;
    song.rows = 128;
    song.instruments = { steelDrum(), pad(), bass(), bongo() };
    const std::initializer_list<std::pair<int, int>> melody[8] = {
        { { 0, 72 }, { 4, 76 }, { 8, 79 } },
        { { 0, 79 }, { 4, 77 }, { 8, 74 }, { 12, 71 } },
        { { 0, 76 }, { 4, 79 }, { 8, 81 } },
        { { 0, 77 }, { 6, 76 }, { 8, 74 } },
        { { 0, 72 }, { 4, 76 }, { 8, 79 }, { 12, 81 } },
        { { 0, 83 }, { 8, 79 } },
        { { 0, 81 }, { 4, 79 }, { 8, 77 }, { 12, 74 } },
        { { 0, 72 }, { 8, 79 }, { 12, 72 } },
    };
    const int chords[8] = { 64, 67, 69, 65, 64, 67, 65, 64 };
    const int roots[8] = { 36, 43, 45, 41, 36, 43, 41, 36 };
    for (int bar = 0; bar < 8; ++bar) {
        addNotes(song, bar, 0, 0, 52, melody[bar]);
        addNotes(song, bar, 1, 1, 32, { { 0, chords[bar] } });
        addNotes(song, bar, 2, 2, 46, { { 0, roots[bar] }, { 8, roots[bar] } });
        addNotes(song, bar, 3, 3, 36, { { 0, 62 }, { 8, 62 }, { 12, 69 } });
    }
    return song;
}

// The stream under the game: the theme over the sound of the surf, whose
// swell repeats three times a loop. The surf is made a little longer than
// the loop and its end crossfaded into its start, so that the loop joins
// without a step.
Sound oceanTheme()
{
    constexpr double kCrossfadeSeconds = 0.5;
    Song song = islandTheme();
    Sound music = renderSong(song, 0.55);
    // The rendered music sets the length of the loop; the surf is cut to the same number of
    // samples, so mixing it in cannot lengthen the loop.
    const size_t loopSamples = music.samples().size();
    const size_t fadeSamples = static_cast<size_t>(kCrossfadeSeconds * kSoundRate);
    const double length = music.seconds();
    Sound longSurf(static_cast<double>(loopSamples + fadeSamples) / kSoundRate);
    Noise noise(42);
    double state = 0, slow = 0;
    auto& raw = longSurf.samples();
    for (size_t i = 0; i < raw.size(); ++i) {
        double t = static_cast<double>(i) / kSoundRate;
        // The count of swells must be whole, so that the swell stands at the same point at the
        // loop's end as at its start and the crossfade joins equal loudness.
        double swell = 0.5 + 0.5 * std::sin(2 * kPi * t * 3 / length);
        // Two low-pass steps in a row take the hiss out of the noise. Both values carry over from
        // sample to sample, so the loop has to run in order.
        state += (noise.signedUnit() - state) * 0.08;
        slow += (state - slow) * 0.2;
        // The gain before the final halving runs from 0.15 to 1, so the surf never dies away
        // entirely; a swell of 0.5 gives 0.3625.
        raw[i] = static_cast<float>(slow * (0.15 + 0.85 * swell * swell) * 0.5);
    }
    Sound surf(length);
    auto& samples = surf.samples();
    // The length in seconds may lose a sample when turned back into a count, so the exact count is
    // set here.
    samples.resize(loopSamples);
    for (size_t i = 0; i < loopSamples; ++i) {
        samples[i] = raw[i];
        // At i = 0 the fade is 0 and the sample is raw[loopSamples], the one that follows the
        // loop's last sample in the long surf. The join is therefore continuous, and after half a
        // second the surf is its own start again.
        if (i < fadeSamples) {
            double fade = static_cast<double>(i) / fadeSamples;
            samples[i] = static_cast<float>(raw[i] * fade + raw[loopSamples + i] * (1 - fade));
        }
    }
    // Each part is first set to its own peak, which fixes the balance at 0.6 to 0.22. Their sum
    // cannot pass 0.82, and the last scaling brings it to 0.7 without changing the balance.
    music.normalise(0.6);
    surf.normalise(0.22);
    music.mixIn(surf, 0);
    music.normalise(0.7);
    return music;
}

} // namespace makedata
