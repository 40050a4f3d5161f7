// Sound fixtures for the sound tests: sines and WAVE files made in code, a
// minimal four-channel MOD module, the encoded files of tests/data, and
// measurements of a mixed signal (peak level and period).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// `frames` frames of a sine of `hertz` at `rate`, the same value on every channel.
std::vector<int16_t> makeSine(int frames, int rate, double hertz, int amplitude, int channels = 1);

// A RIFF WAVE file holding the samples (interleaved); 8-bit files store them
// reduced to their high byte, as unsigned values.
std::vector<uint8_t> makeWave(int rate, int channels, const std::vector<int16_t>& samples, int bits = 16);

// A MOD ("M.K.") of one pattern at one tick a row: a looping square-wave
// instrument sounding from the first row, on the first channel.
std::vector<uint8_t> makeModule();

// The bytes of tests/data/<name> (made by tests/data/make-sounds.sh).
std::vector<uint8_t> readTestData(const std::string& name);

// One channel (0 left, 1 right) of interleaved stereo frames.
std::vector<int16_t> channelOf(const std::vector<int16_t>& stereo, int channel);
int peakOf(const std::vector<int16_t>& values);
// The mean distance in frames between rising zero crossings; 0 when fewer than two.
double periodOf(const std::vector<int16_t>& values);

} // namespace testsupport
