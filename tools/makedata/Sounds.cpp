// The sound effects and ambient sounds, the music items, and the sound table
// of the main script.
#include "tools/makedata/Makers.h"

#include <cmath>
#include <string>
#include <utility>

namespace makedata {

// Synthesises the effects and ambient sounds, writes them and the music to the Output, and lists
// the playable ones in the main script. Each effect is built in a Sound that starts empty and
// grows as tones and noise are added, then passes through a helper that sets its peak and writes
// it. The noise seeds are fixed, so a sound's noise is the same on every run. The table at the end
// repeats the item names by hand with a plus sign in front, so a renamed item must be changed in
// both places.
void makeSounds(Output& out, Script& script)
{
    // The sound is taken by value, so scaling it leaves the caller's untouched. The peak sets the
    // final loudness, and the amplitudes given to the tones and noise matter only against each
    // other within one sound.
    auto save = [&](const std::string& item, Sound sound, double peak = 0.8) {
        sound.normalise(peak);
        out.sound(item, sound);
    };
    // The streak chimes: a rising arpeggio, one step higher every five plays.
    for (int step = 0; step < 15; ++step) {
        Sound s;
        // Each step raises the root by one semitone, from MIDI note 67 to 81.
        double root = midiFrequency(67 + step);
        // The offsets are 0, 4 and 7 semitones, a major chord: the third note would be 2 * 4 = 8
        // and loses 1. The same pitch is given as start and end, so that the notes do not glide.
        for (int i = 0; i < 3; ++i)
            s.tone(i * 0.07, 0.5, root * std::pow(2.0, (i * 4 - (i == 2 ? 1 : 0)) / 12.0), root * std::pow(2.0, (i * 4 - (i == 2 ? 1 : 0)) / 12.0),
                0.5, { 0.003, 0.18, 0.05 });
        save("snd_streak" + std::to_string(step + 1), s, 0.7);
    }
    {
        Sound s;
        // The pitch rises two octaves, 400 to 1600 Hz, while the noise opens up from 2000 to 8000
        // Hz.
        s.tone(0, 0.6, 400, 1600, 0.5, { 0.02, 0, 0.2 }, Waveform::Triangle, 0.02, 12);
        s.noise(0, 0.6, 2000, 8000, 0.2, { 0.05, 0, 0.3 }, 1);
        save("snd_reveal", s);
    }
    {
        Sound s;
        s.tone(0, 0.08, 1200, 900, 0.6, { 0.001, 0.02, 0.02 });
        save("snd_preview", s, 0.5);
    }
    {
        Sound s;
        s.noise(0, 0.14, 1200, 5000, 0.6, { 0.02, 0.05, 0.04 }, 2);
        save("snd_deal", s, 0.5);
    }
    {
        Sound s;
        // Two bursts with a gap of 0.01 seconds: the first brightens and the second darkens.
        s.noise(0, 0.05, 3000, 6000, 0.6, { 0.002, 0.02, 0.01 }, 3);
        s.noise(0.06, 0.05, 5000, 3000, 0.5, { 0.002, 0.02, 0.01 }, 4);
        save("snd_flip", s, 0.55);
    }
    {
        Sound s;
        s.tone(0, 0.18, 220, 120, 0.7, { 0.001, 0.05, 0.03 }, Waveform::Soft);
        s.noise(0, 0.03, 2500, 1200, 0.3, { 0.001, 0.01, 0.01 }, 6);
        save("snd_play", s, 0.7);
    }
    {
        Sound s;
        s.tone(0, 0.22, 140, 110, 0.6, { 0.005, 0.1, 0.03 }, Waveform::Square);
        save("snd_refuse", s, 0.45);
    }
    {
        Sound s;
        s.noise(0, 0.5, 500, 6000, 0.7, { 0.05, 0, 0.2 }, 7);
        s.tone(0, 0.5, 300, 900, 0.15, { 0.05, 0, 0.2 });
        save("snd_fanaway", s, 0.65);
    }
    {
        Sound s;
        s.noise(0, 0.08, 2000, 4000, 0.5, { 0.005, 0.03, 0.02 }, 8);
        save("snd_stockdeal", s, 0.4);
    }
    // Each click drops to 0.7 of its pitch, so the first falls from 900 to 630 Hz.
    const double clickPitch[3] = { 900, 1100, 750 };
    for (int i = 0; i < 3; ++i) {
        Sound s;
        s.tone(0, 0.06, clickPitch[i], clickPitch[i] * 0.7, 0.7, { 0.0005, 0.012, 0.01 });
        s.noise(0, 0.02, 4000, 3000, 0.2, { 0.0005, 0.005, 0.005 }, 9 + static_cast<uint32_t>(i));
        save("snd_click" + std::to_string(i + 1), s, 0.5);
    }
    {
        Sound s;
        s.tone(0, 0.05, 2000, 1800, 0.4, { 0.0005, 0.01, 0.01 });
        save("snd_tick", s, 0.3);
    }
    // Notes start 0.09 seconds apart but last 0.7, so they pile up into a chord. Five notes start
    // at 0 to 0.36 seconds and end at 1.06. The faint tone at three times the pitch adds a short
    // sparkle to each strike.
    auto chime = [&](const std::string& item, std::initializer_list<int> notes) {
        Sound s;
        double t = 0;
        for (int midi : notes) {
            s.tone(t, 0.7, midiFrequency(midi), midiFrequency(midi), 0.5, { 0.003, 0.25, 0.1 });
            s.tone(t, 0.4, midiFrequency(midi) * 3, midiFrequency(midi) * 3, 0.1, { 0.002, 0.08, 0.05 });
            t += 0.09;
        }
        save(item, s, 0.7);
    };
    chime("snd_revealaward", { 72, 76, 79, 84, 88 });
    chime("snd_fanaward", { 74, 79, 83, 86 });
    {
        Sound s;
        // Three falling notes, of which only the last also slides down, from 294 to about 250 Hz.
        const double notes[3] = { 392, 349, 294 };
        for (int i = 0; i < 3; ++i)
            s.tone(i * 0.25, 0.45, notes[i], notes[i] * (i == 2 ? 0.85 : 1), 0.5, { 0.01, 0.3, 0.1 }, Waveform::Soft, 0.01, 6);
        save("snd_nomoves", s, 0.6);
    }
    // Ambient sounds of the island.
    {
        Sound s; // a gull
        for (int i = 0; i < 3; ++i)
            s.tone(i * 0.3, 0.25, 1800, 1100, 0.4, { 0.02, 0, 0.1 }, Waveform::Triangle, 0.03, 30);
        save("amb_gull", s, 0.35);
    }
    {
        Sound s; // a wave breaking on the beach
        // The noise swells for 0.6 seconds, holds for 0.4 and runs out over the last 1.2.
        s.noise(0, 2.2, 300, 2500, 0.8, { 0.6, 0, 1.2 }, 12);
        save("amb_wave", s, 0.4);
    }
    {
        Sound s; // a songbird
        // The start pitch climbs while the end pitch sinks, so the calls turn over: the first
        // rises from 2600 to 3400 Hz and the last falls from 3400 to 3000.
        for (int i = 0; i < 5; ++i)
            s.tone(i * 0.12, 0.09, 2600 + i * 200, 3400 - i * 100, 0.4, { 0.005, 0, 0.03 });
        save("amb_bird", s, 0.3);
    }
    {
        Sound s; // wind in the palms
        s.noise(0, 3.0, 200, 800, 0.7, { 1.0, 0, 1.5 }, 13);
        save("amb_wind", s, 0.3);
    }
    {
        Sound s; // a frog
        // A vibrato of a fifth of the pitch, 40 times a second, is too quick to hear as a waver
        // and roughens the tone into a croak.
        for (int i = 0; i < 2; ++i)
            s.tone(i * 0.35, 0.2, 180, 140, 0.6, { 0.01, 0.1, 0.05 }, Waveform::Square, 0.2, 40);
        save("amb_frog", s, 0.3);
    }
    {
        Sound s; // crickets
        // Each chirp fills 0.05 of its 0.08 seconds, and the short gaps make the trill.
        for (int i = 0; i < 12; ++i)
            s.tone(i * 0.08, 0.05, 4200, 4200, 0.3, { 0.005, 0, 0.02 });
        save("amb_cricket", s, 0.2);
    }
    {
        Sound s; // a parrot
        s.tone(0, 0.3, 900, 1500, 0.5, { 0.01, 0, 0.1 }, Waveform::Square, 0.05, 25);
        s.tone(0.35, 0.25, 1400, 800, 0.5, { 0.01, 0, 0.1 }, Waveform::Square, 0.05, 25);
        save("amb_parrot", s, 0.3);
    }
    {
        Sound s; // the volcano rumbles far away
        // The noise and the low tone share one envelope, so they swell and fade as a single sound.
        s.noise(0, 3.5, 60, 120, 1.0, { 0.8, 0, 1.5 }, 14);
        s.tone(0, 3.5, 45, 38, 0.3, { 0.8, 0, 1.5 }, Waveform::Soft);
        save("amb_rumble", s, 0.5);
    }
    {
        Sound s; // a distant drum
        // Every second beat comes 0.1 seconds late, at 0, 0.4, 0.6, 1.0, 1.2 and 1.6 seconds,
        // which gives an uneven, long-short rhythm.
        for (int i = 0; i < 6; ++i)
            s.tone(i * 0.3 + (i % 2) * 0.1, 0.3, 110, 80, 0.7, { 0.002, 0.1, 0.05 });
        save("amb_drum", s, 0.35);
    }
    {
        Sound s; // a conch shell
        s.tone(0, 1.6, 233, 233, 0.5, { 0.3, 0, 0.5 }, Waveform::Soft, 0.006, 5);
        s.noise(0, 1.6, 600, 600, 0.1, { 0.3, 0, 0.5 }, 15);
        save("amb_conch", s, 0.3);
    }
    {
        Sound s; // bubbles in a rock pool
        // One seeded generator supplies both the pitch and the delay of each bubble, in turn. An
        // extra draw in the loop would change all the bubbles after it.
        Noise bubbles(16);
        for (int i = 0; i < 8; ++i) {
            double f = bubbles.range(500, 1200);
            s.tone(i * 0.1 + bubbles.range(0, 0.05), 0.06, f, f * 1.6, 0.4, { 0.002, 0.02, 0.01 });
        }
        save("amb_bubble", s, 0.25);
    }
    {
        Sound s; // wind chimes of bamboo
        const int notes[4] = { 84, 88, 91, 86 };
        for (int i = 0; i < 4; ++i)
            s.tone(i * 0.22, 0.8, midiFrequency(notes[i]), midiFrequency(notes[i]), 0.3, { 0.002, 0.3, 0.1 });
        save("amb_chime", s, 0.25);
    }
    {
        Sound s; // an eruption
        s.noise(0, 4.0, 80, 400, 1.0, { 0.2, 0, 2.0 }, 17);
        // A brighter burst enters 0.2 seconds after the low roar and is over by 1.7, while the
        // roar goes on to 4.
        s.noise(0.2, 1.5, 800, 3000, 0.4, { 0.05, 0.5, 0.5 }, 18);
        save("amb_eruption", s, 0.6);
    }
    {
        Sound s; // a gentle shore
        s.noise(0, 3.0, 400, 1200, 0.6, { 1.2, 0, 1.2 }, 19);
        save("amb_shore", s, 0.25);
    }
    {
        Sound s; // the great volcano wakes
        s.noise(0, 3.0, 50, 300, 1.0, { 0.3, 0, 1.5 }, 20);
        s.tone(0, 3.0, 55, 70, 0.4, { 0.3, 0, 1.5 }, Waveform::Soft);
        s.noise(0.5, 1.2, 1500, 5000, 0.4, { 0.05, 0.4, 0.4 }, 21);
        save("snd_volcano", s, 0.7);
    }
    // Written directly and not through the helper, since the theme already comes back scaled to a
    // peak of 0.7.
    out.sound("audiowaves", oceanTheme());
    out.module("music_win.mod", winSong());
    out.module("music_final.mod", finalSong());

    // The sound table, by the numbers the game plays them by.
    for (int step = 1; step <= 15; ++step)
        script.sound("+snd_streak" + std::to_string(step), "streak of " + std::to_string(step * 5));
    // The order counts: these entries follow the fifteen streak chimes, so the first is the
    // sixteenth. The entries marked as not played still hold their places, snd_tick two of them,
    // and taking one out would shift everything after it.
    const std::pair<const char*, const char*> table[] = {
        { "+snd_reveal", "reveal used" },
        { "+snd_preview", "preview clicked" },
        { "+snd_deal", "card dealt or moved" },
        { "+snd_flip", "card turned over" },
        { "+snd_tick", "(not played)" },
        { "+snd_play", "card played" },
        { "+snd_refuse", "refused" },
        { "+snd_fanaway", "fan-away" },
        { "+snd_stockdeal", "stock card dealt" },
        { "+snd_click1", "click" },
        { "+snd_click2", "click" },
        { "+snd_click3", "click" },
        { "+snd_tick", "(not played)" },
        { "+snd_revealaward", "reveal awarded" },
        { "+snd_fanaward", "fan-away awarded" },
        { "+snd_nomoves", "no more moves" },
        { "+music_win.mod", "level won, looped" },
        { "+amb_gull", "ambient" },
        { "+amb_wave", "ambient" },
        { "+amb_bird", "ambient" },
        { "+amb_wind", "ambient" },
        { "+amb_frog", "ambient" },
        { "+amb_cricket", "ambient" },
        { "+amb_parrot", "ambient" },
        { "+amb_rumble", "rare ambient" },
        { "+amb_drum", "ambient" },
        { "+amb_conch", "ambient" },
        { "+amb_bubble", "ambient" },
        { "+amb_chime", "(not played; follows the music volume)" },
        { "+amb_eruption", "rare ambient" },
        { "+music_final.mod", "after the last level, looped" },
        { "+amb_shore", "(not played; follows the music volume)" },
        { "+snd_volcano", "the great volcano lights up" },
    };
    for (const auto& [name, note] : table)
        script.sound(name, note);
}

} // namespace makedata
