// Songs of the data generator: a song is a list of notes on four channels of
// a row grid. It can be written byte by byte as a four-channel ProTracker
// module ("M.K.", 31 samples), which the sound kit plays as a music module,
// or rendered to a seamless loop of samples for a stream.
#pragma once

#include "tools/makedata/Sound.h"

#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace makedata {

struct Note {
    int row;
    int channel; // 0 to 3
    int midi;    // MIDI note number
    int instrument; // index into the song's instruments
    int volume;  // 0 to 64
};

// One instrument: how it sounds at any pitch (for the rendered stream), and
// the sample the module carries (taken at the module's base pitch).
struct Instrument {
    std::string name;
    // Adds one note to the sound: start and length in seconds, frequency in
    // Hz, amplitude 0..1.
    std::function<void(Sound&, double, double, double, double)> play;
    double sampleSeconds { 0.6 };
    // A looped sustain for the module: the sample's frequency is tuned so
    // that the loop holds a whole number of cycles.
    bool sustained { false };
    int volume { 64 };
    // The MIDI note the sample sounds at period 428 (ProTracker's C-2).
    int baseMidi { 60 };
};

struct Song {
    std::string title;
    int speed { 6 }; // ticks a row
    int tempo { 125 }; // beats a minute, as ProTracker counts them
    int rows { 64 }; // a multiple of 64
    std::vector<Instrument> instruments;
    std::vector<Note> notes;

    double rowSeconds() const { return speed * 2.5 / tempo; }
};

inline double midiFrequency(double midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// The Amiga's sample clock over two: a sample played at period p runs at
// kPaulaClock / p samples a second.
constexpr double kPaulaClock = 3546895.0;
constexpr int kBasePeriod = 428;

class ModuleWriter {
public:
    // Builds the module's bytes.
    static std::string build(const Song& song)
    {
        std::string out;
        auto u8 = [&](int v) { out.push_back(static_cast<char>(v & 255)); };
        auto u16be = [&](int v) {
            u8(v >> 8);
            u8(v);
        };
        auto text = [&](const std::string& s, size_t size) {
            for (size_t i = 0; i < size; ++i)
                u8(i < s.size() ? s[i] : 0);
        };

        std::vector<std::vector<int8_t>> samples;
        std::vector<std::pair<int, int>> loops; // start, length in bytes
        for (const Instrument& instrument : song.instruments) {
            auto [data, loop] = sampleOf(instrument);
            samples.push_back(data);
            loops.push_back(loop);
        }

        text(song.title, 20);
        for (size_t i = 0; i < 31; ++i) {
            if (i < song.instruments.size()) {
                text(song.instruments[i].name, 22);
                u16be(static_cast<int>(samples[i].size() / 2));
                u8(0); // finetune
                u8(song.instruments[i].volume);
                u16be(loops[i].first / 2);
                u16be(loops[i].second > 0 ? loops[i].second / 2 : 1);
            } else {
                text("", 22);
                u16be(0);
                u8(0);
                u8(0);
                u16be(0);
                u16be(1);
            }
        }
        int patterns = song.rows / 64;
        u8(patterns);
        u8(127);
        for (int i = 0; i < 128; ++i)
            u8(i < patterns ? i : 0);
        out += "M.K.";

        std::vector<std::array<uint8_t, 4>> cells(static_cast<size_t>(song.rows) * 4, { 0, 0, 0, 0 });
        for (const Note& note : song.notes) {
            if (note.row < 0 || note.row >= song.rows || note.channel < 0 || note.channel > 3)
                continue;
            int sampleNumber = note.instrument + 1;
            int period = periodOf(note.midi, song.instruments[static_cast<size_t>(note.instrument)].baseMidi);
            auto& cell = cells[static_cast<size_t>(note.row) * 4 + static_cast<size_t>(note.channel)];
            cell[0] = static_cast<uint8_t>((sampleNumber & 0xF0) | (period >> 8 & 0x0F));
            cell[1] = static_cast<uint8_t>(period & 0xFF);
            cell[2] = static_cast<uint8_t>((sampleNumber & 0x0F) << 4 | 0x0C); // set volume
            cell[3] = static_cast<uint8_t>(std::clamp(note.volume, 0, 64));
        }
        // Speed and tempo on the first row, in channels 3 and 2 (a note there
        // keeps its sample's own volume).
        setEffect(cells[3], 0x0F, song.speed);
        setEffect(cells[2], 0x0F, song.tempo);
        for (const auto& cell : cells)
            for (uint8_t byte : cell)
                u8(byte);
        for (const auto& data : samples)
            for (int8_t v : data)
                u8(v);
        return out;
    }

    static void write(const Song& song, const std::string& path)
    {
        std::string bytes = build(song);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + path);
    }

    static int periodOf(int midi, int baseMidi)
    {
        int period = static_cast<int>(std::lround(kBasePeriod * std::pow(2.0, (baseMidi - midi) / 12.0)));
        return std::clamp(period, 113, 856);
    }

private:
    static void setEffect(std::array<uint8_t, 4>& cell, int effect, int value)
    {
        cell[2] = static_cast<uint8_t>((cell[2] & 0xF0) | effect);
        cell[3] = static_cast<uint8_t>(value);
    }

    // The instrument at its base pitch, at the rate period 428 plays, as
    // signed 8-bit bytes of even length, and its loop (0 length: none).
    static std::pair<std::vector<int8_t>, std::pair<int, int>> sampleOf(const Instrument& instrument)
    {
        const double rate = kPaulaClock / kBasePeriod;
        const double frequency = midiFrequency(instrument.baseMidi);
        std::vector<double> values;
        std::pair<int, int> loop { 0, 0 };
        if (instrument.sustained) {
            // A whole number of cycles in an even number of samples: the
            // loop joins without a click.
            int cycles = 19;
            int loopLength = static_cast<int>(std::lround(cycles * rate / frequency / 2)) * 2;
            double tuned = cycles * rate / loopLength;
            int attack = loopLength * 4;
            for (int i = 0; i < attack + loopLength; ++i) {
                double phase = tuned * i / rate;
                double level = i < attack ? static_cast<double>(i) / attack : 1.0;
                values.push_back(waveValue(Waveform::Soft, phase) * level * 0.9);
            }
            loop = { attack, loopLength };
        } else {
            Sound sound(instrument.sampleSeconds);
            instrument.play(sound, 0, instrument.sampleSeconds, frequency, 1.0);
            sound.normalise(0.95);
            const auto& source = sound.samples();
            size_t count = static_cast<size_t>(instrument.sampleSeconds * rate) & ~size_t(1);
            for (size_t i = 0; i < count; ++i) {
                double position = i * static_cast<double>(kSoundRate) / rate;
                size_t at = static_cast<size_t>(position);
                double fraction = position - static_cast<double>(at);
                double a = at < source.size() ? source[at] : 0;
                double b = at + 1 < source.size() ? source[at + 1] : 0;
                values.push_back(a + (b - a) * fraction);
            }
            // The first two bytes of a non-looping sample are its idle loop.
            if (values.size() >= 2)
                values[0] = values[1] = 0;
        }
        if (values.size() % 2)
            values.push_back(0);
        std::vector<int8_t> bytes;
        for (double v : values)
            bytes.push_back(static_cast<int8_t>(std::lround(std::clamp(v, -1.0, 1.0) * 127)));
        return { bytes, loop };
    }
};

// Renders the song once through as a seamless loop: what sounds past the end
// is folded onto the start.
inline Sound renderSong(const Song& song, double gain)
{
    double rowSeconds = song.rowSeconds();
    double total = song.rows * rowSeconds;
    Sound sound(total + 4);
    for (const Note& note : song.notes) {
        // A note lasts until the next note of its channel (or the song's end).
        int nextRow = song.rows;
        for (const Note& other : song.notes)
            if (other.channel == note.channel && other.row > note.row && other.row < nextRow)
                nextRow = other.row;
        const Instrument& instrument = song.instruments[static_cast<size_t>(note.instrument)];
        double length = (nextRow - note.row) * rowSeconds;
        if (!instrument.sustained)
            length = std::max(length, instrument.sampleSeconds);
        else
            length += 0.25;
        instrument.play(sound, note.row * rowSeconds, length, midiFrequency(note.midi), note.volume / 64.0 * gain);
    }
    Sound loop(total);
    auto& out = loop.samples();
    const auto& in = sound.samples();
    for (size_t i = 0; i < in.size(); ++i)
        out[i % out.size()] += in[i];
    return loop;
}

} // namespace makedata
