// The mixer's cost: 32 voices (mono and stereo samples at several rates, so
// every voice resamples) mixed for one second of 22050 Hz stereo output. One
// second of audio must cost well under 1% of a second (10 ms) on one core.
#include "host/SoundKit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kMixRate = 22050;
constexpr int kVoices = 32;

void putU16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t value)
{
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

// Two seconds of a sine as a 16-bit PCM WAVE.
std::vector<uint8_t> sineWave(int rate, int channels)
{
    int frames = rate * 2;
    uint32_t dataSize = static_cast<uint32_t>(frames * channels * 2);
    std::vector<uint8_t> out { 'R', 'I', 'F', 'F' };
    putU32(out, 36 + dataSize);
    out.insert(out.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
    putU32(out, 16);
    putU16(out, 1);
    putU16(out, channels);
    putU32(out, rate);
    putU32(out, rate * channels * 2);
    putU16(out, channels * 2);
    putU16(out, 16);
    out.insert(out.end(), { 'd', 'a', 't', 'a' });
    putU32(out, dataSize);
    for (int i = 0; i < frames; ++i) {
        auto value = static_cast<int16_t>(3000 * std::sin(i * 0.05));
        for (int c = 0; c < channels; ++c)
            putU16(out, static_cast<uint16_t>(value));
    }
    return out;
}

void BM_Mix32VoicesOneSecond(benchmark::State& state)
{
    host::SoundKit kit;
    kit.setOutput(host::SoundKit::Output::Manual);
    kit.init(kMixRate, kVoices);
    const int rates[] = { 11025, 22050, 44100, 32000 };
    std::vector<host::SoundKit::Handle> samples;
    for (int rate : rates) {
        for (int channels : { 1, 2 }) {
            auto bytes = sineWave(rate, channels);
            host::SoundKit::Handle sample = kit.loadSample(bytes.data(), bytes.size());
            kit.setSampleLoopMode(sample, host::SoundKit::LoopMode::Normal);
            samples.push_back(sample);
        }
    }
    for (int voice = 0; voice < kVoices; ++voice) {
        int channel = kit.playSample(host::SoundKit::kFreeChannel, samples[voice % samples.size()]);
        kit.setVolumeAbsolute(channel, 64 + voice * 4);
        kit.setPan(channel, voice * 8);
        kit.setFrequency(channel, 9000 + voice * 1000); // every voice off the mix rate
    }
    constexpr int kDeviceFrames = 1024; // one device callback's worth at a time
    std::vector<int16_t> out(kDeviceFrames * 2);
    for (auto _ : state) {
        for (int done = 0; done < kMixRate; done += kDeviceFrames)
            kit.mix(out.data(), std::min(kDeviceFrames, kMixRate - done));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = kVoices;
}

} // namespace

BENCHMARK(BM_Mix32VoicesOneSecond)->Unit(benchmark::kMillisecond);
