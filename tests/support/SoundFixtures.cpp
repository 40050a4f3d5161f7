// Sound fixtures built in code; see SoundFixtures.h.
#include "support/SoundFixtures.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>
#include <stdexcept>

namespace testsupport {

namespace {

// Low byte first, the order RIFF fields use: 0x1234 is written as 34 12. The casts drop whatever
// lies above bit 15.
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

void putTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// High byte first, the order of the 16-bit words in a MOD header: 16 is written as 00 10.
void putBigU16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

} // namespace

std::vector<int16_t> makeSine(int frames, int rate, double hertz, int amplitude, int channels)
{
    std::vector<int16_t> samples;
    samples.reserve(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        // The phase is computed from the frame index instead of being summed up, so rounding
        // errors don't build up over a long sine. Frame 0 is always 0. The amplitude has to stay
        // within 32767, or the cast changes the peaks.
        auto value = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hertz * i / rate)));
        for (int c = 0; c < channels; ++c)
            samples.push_back(value);
    }
    return samples;
}

std::vector<uint8_t> makeWave(int rate, int channels, const std::vector<int16_t>& samples, int bits)
{
    int bytesPerSample = bits / 8;
    uint32_t dataSize = static_cast<uint32_t>(samples.size() * bytesPerSample);
    std::vector<uint8_t> out;
    putTag(out, "RIFF");
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk with
    // its header and 8 of the data chunk's header make 36, then the samples.
    putU32(out, 36 + dataSize);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    putU32(out, 16);
    // Format tag 1 is uncompressed PCM, which needs no more than the 16 bytes of format data
    // announced above.
    putU16(out, 1);
    putU16(out, channels);
    putU32(out, rate);
    // Bytes per second, then bytes per frame: 22050 Hz in 16-bit stereo gives 88200 and 4.
    putU32(out, rate * channels * bytesPerSample);
    putU16(out, channels * bytesPerSample);
    putU16(out, bits);
    putTag(out, "data");
    putU32(out, dataSize);
    for (int16_t value : samples) {
        // 8-bit WAVE samples are unsigned with silence at 128, so the signed high byte is shifted
        // up: -32768 becomes 0, 0 becomes 128 and 32767 becomes 255.
        if (bits == 8)
            out.push_back(static_cast<uint8_t>((value >> 8) + 128));
        else
            putU16(out, static_cast<uint16_t>(value));
    }
    return out;
}

std::vector<uint8_t> makeModule()
{
    constexpr int kInstruments = 31;
    constexpr int kRows = 64;
    constexpr int kChannels = 4;
    constexpr int kSampleWords = 16;
    constexpr int kPeriodC2 = 428;
    std::vector<uint8_t> out(20, 0); // title
    for (int i = 0; i < kInstruments; ++i) {
        out.insert(out.end(), 22, 0); // name
        bool used = i == 0;
        putBigU16(out, used ? kSampleWords : 0); // length in words
        out.push_back(0); // finetune
        out.push_back(used ? 64 : 0); // volume
        putBigU16(out, 0); // loop start
        // Loop lengths are in words too. The used instrument repeats all 16 words, so its note
        // keeps sounding; a length of 1 is the MOD convention for no loop.
        putBigU16(out, used ? kSampleWords : 1); // loop length
    }
    out.push_back(1); // song length
    out.push_back(127);
    out.insert(out.end(), 128, 0); // order table: pattern 0
    putTag(out, "M.K.");
    // Four bytes a cell, so 64 rows of 4 channels take 1024 bytes; a cell of zeros plays nothing
    // new.
    std::vector<uint8_t> pattern(kRows * kChannels * 4, 0);
    // Row 0, channel 0: instrument 1 at C-2, and speed 1 tick a row.
    pattern[0] = static_cast<uint8_t>(kPeriodC2 >> 8);
    pattern[1] = static_cast<uint8_t>(kPeriodC2 & 0xFF);
    // The high half is the low digit of the instrument number (1), the low half the effect (F, set
    // speed), whose parameter is the next byte. The instrument's high digit shares the first byte
    // with the period and stays 0, since 428 >> 8 is 1.
    pattern[2] = 0x1F;
    pattern[3] = 0x01;
    out.insert(out.end(), pattern.begin(), pattern.end());
    // MOD samples are signed bytes: 16 of +96, then 16 of -96, one square-wave cycle filling the
    // 32 bytes that the header declares as 16 words.
    for (int i = 0; i < kSampleWords * 2; ++i)
        out.push_back(i < kSampleWords ? 0x60 : 0xA0);
    return out;
}

std::vector<uint8_t> readTestData(const std::string& name)
{
    std::string root;
    if (const char* source = std::getenv("TK_SOURCE_DIR"))
        root = source;
    else {
        // Without the environment variable the root is cut out of this source's own path; the last
        // match counts, so a root that itself lies below such a folder still works.
        std::string here = __FILE__; // <root>/tests/support/SoundFixtures.cpp
        root = here.substr(0, here.rfind("/tests/support/"));
    }
    std::ifstream file(root + "/tests/data/" + name, std::ios::binary);
    if (!file)
        throw std::runtime_error("missing test data " + name);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<int16_t> channelOf(const std::vector<int16_t>& stereo, int channel)
{
    std::vector<int16_t> values;
    // The step of 2 makes this right for stereo only; channel 1 reads samples 1, 3, 5 and so on.
    for (size_t i = static_cast<size_t>(channel); i < stereo.size(); i += 2)
        values.push_back(stereo[i]);
    return values;
}

int peakOf(const std::vector<int16_t>& values)
{
    int peak = 0;
    // Widened to int first, so -32768 gives 32768, which 16 bits can't hold. No samples give 0.
    for (int16_t value : values)
        peak = std::max(peak, std::abs(static_cast<int>(value)));
    return peak;
}

double periodOf(const std::vector<int16_t>& values)
{
    long first = -1, last = -1;
    int crossings = 0;
    for (size_t i = 1; i < values.size(); ++i) {
        // A zero counts as the upper side, so a run such as -5, 0, 5 is one crossing, and a signal
        // that starts at 0 has none at its start.
        if (values[i - 1] < 0 && values[i] >= 0) {
            if (first < 0)
                first = static_cast<long>(i);
            last = static_cast<long>(i);
            ++crossings;
        }
    }
    // Crossings enclose one period fewer than their count: at 100, 200 and 300 the result is 200 /
    // 2 = 100.
    return crossings < 2 ? 0 : static_cast<double>(last - first) / (crossings - 1);
}

} // namespace testsupport
