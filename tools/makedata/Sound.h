// The sound kit of the data generator: mono sample buffers with a few
// synthesis building blocks (tones with pitch glides and envelopes, filtered
// noise), written as 16-bit RIFF WAVE files at the game's mixing rate.
#pragma once

#include "tools/makedata/Raster.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace makedata {

constexpr int kSoundRate = 22050;

enum class Waveform { Sine, Triangle, Soft, Square };

inline double waveValue(Waveform form, double phase)
{
    double cycle = phase - std::floor(phase);
    switch (form) {
    case Waveform::Sine:
        return std::sin(2 * kPi * cycle);
    case Waveform::Triangle:
        return cycle < 0.5 ? 4 * cycle - 1 : 3 - 4 * cycle;
    case Waveform::Soft:
        return std::sin(2 * kPi * cycle) * 0.8 + std::sin(4 * kPi * cycle) * 0.15 + std::sin(6 * kPi * cycle) * 0.05;
    case Waveform::Square:
        return std::tanh(std::sin(2 * kPi * cycle) * 4) * 0.7;
    }
    return 0;
}

// How a sound's loudness runs over its length: an attack to full level,
// then an exponential decay (a time constant in seconds; 0 holds the level),
// and a short release at the end so that nothing clicks.
struct Envelope {
    double attack { 0.005 };
    double decay { 0.0 };
    double release { 0.01 };

    double at(double t, double length) const
    {
        double level = attack > 0 && t < attack ? t / attack : 1.0;
        if (decay > 0)
            level *= std::exp(-std::max(0.0, t - attack) / decay);
        if (release > 0 && t > length - release)
            level *= std::max(0.0, (length - t) / release);
        return level;
    }
};

class Sound {
public:
    explicit Sound(double seconds = 0) : m_samples(static_cast<size_t>(seconds * kSoundRate), 0.0f) { }

    double seconds() const { return static_cast<double>(m_samples.size()) / kSoundRate; }
    const std::vector<float>& samples() const { return m_samples; }
    std::vector<float>& samples() { return m_samples; }

    // A tone from `start` for `length` seconds gliding from f0 to f1 Hz
    // (exponentially), with the envelope and a gentle vibrato when asked.
    void tone(double start, double length, double f0, double f1, double amplitude, Envelope envelope,
        Waveform form = Waveform::Sine, double vibratoDepth = 0, double vibratoRate = 5)
    {
        ensure(start + length);
        double phase = 0;
        size_t first = static_cast<size_t>(start * kSoundRate);
        size_t count = static_cast<size_t>(length * kSoundRate);
        for (size_t i = 0; i < count; ++i) {
            double t = static_cast<double>(i) / kSoundRate;
            double frequency = f0 * std::pow(f1 / f0, t / length);
            if (vibratoDepth > 0)
                frequency *= 1 + vibratoDepth * std::sin(2 * kPi * vibratoRate * t);
            phase += frequency / kSoundRate;
            m_samples[first + i] += static_cast<float>(waveValue(form, phase) * amplitude * envelope.at(t, length));
        }
    }

    // Noise through a one-pole low-pass whose cutoff glides from c0 to c1 Hz.
    void noise(double start, double length, double c0, double c1, double amplitude, Envelope envelope, uint32_t seed)
    {
        ensure(start + length);
        Noise random(seed);
        double state = 0;
        size_t first = static_cast<size_t>(start * kSoundRate);
        size_t count = static_cast<size_t>(length * kSoundRate);
        for (size_t i = 0; i < count; ++i) {
            double t = static_cast<double>(i) / kSoundRate;
            double cutoff = c0 * std::pow(c1 / c0, t / length);
            double k = 1 - std::exp(-2 * kPi * cutoff / kSoundRate);
            state += (random.signedUnit() - state) * k;
            m_samples[first + i] += static_cast<float>(state * amplitude * envelope.at(t, length) * (1.5 + 200 / cutoff));
        }
    }

    // A plucked string (Karplus-Strong), bright at first and mellowing.
    void pluck(double start, double length, double frequency, double amplitude, uint32_t seed)
    {
        ensure(start + length);
        Noise random(seed);
        size_t period = std::max<size_t>(2, static_cast<size_t>(kSoundRate / frequency));
        std::vector<double> line(period);
        for (double& v : line)
            v = random.signedUnit();
        size_t first = static_cast<size_t>(start * kSoundRate);
        size_t count = static_cast<size_t>(length * kSoundRate);
        Envelope envelope { 0.004, 0, 0.05 };
        for (size_t i = 0; i < count; ++i) {
            size_t at = i % period;
            double value = line[at];
            line[at] = 0.996 * 0.5 * (line[at] + line[(at + 1) % period]);
            m_samples[first + i] += static_cast<float>(value * amplitude * envelope.at(static_cast<double>(i) / kSoundRate, length));
        }
    }

    // Adds the other sound from `start` on, growing this one only as far as
    // the other reaches (a sound mixed in from 0 into one as long leaves its
    // length as it was).
    void mixIn(const Sound& other, double start, double gain = 1.0)
    {
        size_t first = static_cast<size_t>(start * kSoundRate);
        if (m_samples.size() < first + other.m_samples.size())
            m_samples.resize(first + other.m_samples.size(), 0.0f);
        for (size_t i = 0; i < other.m_samples.size(); ++i)
            m_samples[first + i] += static_cast<float>(other.m_samples[i] * gain);
    }

    // Scales the loudest sample to `peak` (of full scale).
    void normalise(double peak)
    {
        float loudest = 0;
        for (float v : m_samples)
            loudest = std::max(loudest, std::fabs(v));
        if (loudest <= 0)
            return;
        for (float& v : m_samples)
            v = static_cast<float>(v / loudest * peak);
    }

    void writeWav(const std::string& path) const
    {
        std::string bytes;
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                bytes.push_back(static_cast<char>(v >> (8 * i)));
        };
        auto u16 = [&](uint16_t v) {
            bytes.push_back(static_cast<char>(v));
            bytes.push_back(static_cast<char>(v >> 8));
        };
        uint32_t dataSize = static_cast<uint32_t>(m_samples.size() * 2);
        bytes += "RIFF";
        u32(36 + dataSize);
        bytes += "WAVEfmt ";
        u32(16);
        u16(1); // PCM
        u16(1); // mono
        u32(kSoundRate);
        u32(kSoundRate * 2);
        u16(2);
        u16(16);
        bytes += "data";
        u32(dataSize);
        for (float v : m_samples)
            u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767))));
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + path);
    }

private:
    void ensure(double seconds)
    {
        size_t needed = static_cast<size_t>(seconds * kSoundRate) + 1;
        if (m_samples.size() < needed)
            m_samples.resize(needed, 0.0f);
    }

    std::vector<float> m_samples;
};

} // namespace makedata
