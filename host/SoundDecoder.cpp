// Decoders behind the sound kit: our own RIFF WAVE reader (PCM, 8 or 16 bits),
// Ogg Vorbis through libvorbisfile and MPEG Layer III through libmpg123, both
// reading from memory through callbacks so that every byte they see is ours.
#include "host/SoundDecoder.h"

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace host {

// Turns a block of sound file bytes into interleaved 16-bit samples. The open function at the end
// picks a decoder by the leading bytes, and that decoder must parse its header and pass setFormat
// before it is handed out, so callers only get one whose rate is in range and whose channel count
// is 1 or 2. After that, read delivers frames from the current position and rewind returns to the
// first. The decoders keep pointers into the caller's bytes instead of copying them, so those
// bytes must outlive the decoder.
bool SoundDecoder::setFormat(long rate, long channels)
{
    if (rate < kMinRate || rate > kMaxRate || channels < 1 || channels > 2)
        return false;
    m_rate = static_cast<int>(rate);
    m_channels = static_cast<int>(channels);
    return true;
}

namespace {

// Reads little-endian values from a byte range; every read fails on a short
// range instead of running past it.
class ByteReader {
public:
    // Borrows the range. The position never passes the size, so remaining() cannot wrap below
    // zero, and a read that fails leaves the position where it was.
    ByteReader(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    size_t remaining() const { return m_size - m_position; }
    size_t position() const { return m_position; }

    bool readU16(uint16_t& value)
    {
        if (remaining() < 2)
            return false;
        // The low byte comes first: 0x44 0xAC gives 0xAC44, which is 44100.
        value = static_cast<uint16_t>(m_data[m_position] | m_data[m_position + 1] << 8);
        m_position += 2;
        return true;
    }

    bool readU32(uint32_t& value)
    {
        if (remaining() < 4)
            return false;
        const uint8_t* bytes = m_data + m_position;
        // The bytes are widened to unsigned before shifting, because a top byte of 0x80 or more
        // shifted by 24 as an int would reach the sign bit.
        value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8
            | static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
        m_position += 4;
        return true;
    }

    // Copies four raw characters with no terminating zero, so the result must be compared with
    // memcmp, not strcmp.
    bool readTag(char tag[4])
    {
        if (remaining() < 4)
            return false;
        std::memcpy(tag, m_data + m_position, 4);
        m_position += 4;
        return true;
    }

    bool skip(size_t count)
    {
        // Comparing with what is left, instead of adding count to the position, keeps a huge count
        // from overflowing the sum.
        if (remaining() < count)
            return false;
        m_position += count;
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position { 0 };
};

bool hasPrefix(const uint8_t* data, size_t size, const char* prefix, size_t offset = 0)
{
    size_t length = std::strlen(prefix);
    // The length test comes first, so memcmp never looks past the end of a short block.
    return size >= offset + length && std::memcmp(data + offset, prefix, length) == 0;
}

// RIFF WAVE with integer PCM data (format 1, or the extensible form whose
// sub-format is PCM), 8-bit unsigned or 16-bit signed samples.
class WaveDecoder final : public SoundDecoder {
public:
    // Walks the chunks until it meets the sample data, and must succeed before read is called.
    // Unknown chunks are skipped, and the size written in the RIFF header is not consulted.
    bool parse(const uint8_t* data, size_t size)
    {
        constexpr uint16_t kFormatPcm = 1;
        constexpr uint16_t kFormatExtensible = 0xFFFE;
        constexpr size_t kRiffHeaderSize = 12;

        ByteReader reader(data, size);
        if (!reader.skip(kRiffHeaderSize))
            return false;
        bool haveFormat = false;
        uint16_t blockAlign = 0;
        while (reader.remaining() >= 8) {
            char tag[4];
            uint32_t chunkSize = 0;
            // The loop condition guarantees 8 bytes, so neither of these two reads can fail.
            reader.readTag(tag);
            reader.readU32(chunkSize);
            size_t chunkStart = reader.position();
            // A truncated last chunk is played as far as it goes.
            size_t available = std::min<size_t>(chunkSize, reader.remaining());
            if (std::memcmp(tag, "fmt ", 4) == 0) {
                // A second reader confined to this chunk keeps the format fields from running into
                // the next one, and leaves the outer reader at the chunk's start for the skip
                // below.
                ByteReader format(data + chunkStart, available);
                uint16_t formatTag = 0, channels = 0, bits = 0;
                uint32_t rate = 0, byteRate = 0;
                if (!format.readU16(formatTag) || !format.readU16(channels) || !format.readU32(rate)
                    || !format.readU32(byteRate) || !format.readU16(blockAlign) || !format.readU16(bits))
                    return false;
                if (formatTag == kFormatExtensible) {
                    uint16_t extensionSize = 0, validBits = 0, subFormat = 0;
                    uint32_t channelMask = 0;
                    if (!format.readU16(extensionSize) || !format.readU16(validBits) || !format.readU32(channelMask)
                        || !format.readU16(subFormat))
                        return false;
                    // The sub-format is a 16-byte identifier whose first two bytes carry the
                    // format number; the rest of it is not examined.
                    formatTag = subFormat;
                }
                if (formatTag != kFormatPcm || (bits != 8 && bits != 16) || !setFormat(rate, channels))
                    return false;
                // A frame must be tightly packed: 16-bit stereo needs 2 * (16 / 8) = 4. As
                // channels and bits are already checked, this also makes blockAlign nonzero for
                // the division below.
                if (blockAlign != channels * (bits / 8))
                    return false;
                m_bytesPerSample = bits / 8;
                haveFormat = true;
            } else if (std::memcmp(tag, "data", 4) == 0) {
                // Without a format the data cannot be divided into frames, so a data chunk that
                // comes first is refused.
                if (!haveFormat)
                    return false;
                m_samples = data + chunkStart;
                // Rounds down, so an incomplete last frame is dropped: 10 bytes at 4 per frame
                // give 2 frames. An empty chunk is accepted and gives 0.
                m_frameCount = available / blockAlign;
                return true;
            }
            // Chunks are padded to an even length.
            size_t padded = static_cast<size_t>(chunkSize) + (chunkSize & 1);
            // A 5-byte chunk moves the reader by 6. Limiting the step to what remains lets a
            // truncated chunk end the loop instead of failing the skip.
            if (!reader.skip(std::min(padded, reader.remaining())))
                return false;
        }
        return false;
    }

    int read(int16_t* out, int maxFrames) override
    {
        // A negative maxFrames counts as 0, and at the end of the data the count is 0 as well. The
        // out buffer needs room for maxFrames times the channel count.
        size_t count = std::min<size_t>(static_cast<size_t>(std::max(maxFrames, 0)), m_frameCount - m_frame);
        size_t values = count * m_channels;
        const uint8_t* source = m_samples + m_frame * m_channels * m_bytesPerSample;
        if (m_bytesPerSample == 1) {
            // 8-bit samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and
            // 255 becomes 32512.
            for (size_t i = 0; i < values; ++i)
                out[i] = static_cast<int16_t>((source[i] - 128) << 8);
        } else {
            // Joining the bytes by hand works at any alignment and on any byte order; 0x00 0x80
            // becomes -32768.
            for (size_t i = 0; i < values; ++i)
                out[i] = static_cast<int16_t>(source[2 * i] | source[2 * i + 1] << 8);
        }
        m_frame += count;
        return static_cast<int>(count);
    }

    bool rewind() override
    {
        m_frame = 0;
        return true;
    }

private:
    const uint8_t* m_samples { nullptr };
    size_t m_frameCount { 0 };
    size_t m_frame { 0 };
    int m_bytesPerSample { 2 };
};

// A read position over borrowed bytes, shared by the library callbacks.
struct MemorySource {
    const uint8_t* data;
    size_t size;
    size_t position { 0 };

    size_t read(void* out, size_t count)
    {
        // Position stays within size, so the subtraction cannot wrap; at the end the count becomes
        // 0, which the libraries take as end of file.
        count = std::min(count, size - position);
        std::memcpy(out, data + position, count);
        position += count;
        return count;
    }

    // lseek semantics: the new position, or -1 when it would leave the range.
    long long seek(long long offset, int whence)
    {
        long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<long long>(position)
                                                     : static_cast<long long>(size);
        if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
            return -1;
        long long target = base + offset;
        // Landing exactly on size is allowed, as libraries seek there to learn the length. A
        // refused seek leaves the position unchanged.
        if (target < 0 || target > static_cast<long long>(size))
            return -1;
        position = static_cast<size_t>(target);
        return target;
    }
};

// libvorbisfile keeps the address of m_source from open() on, so the object must stay at one place
// in memory while it is open.
class VorbisDecoder final : public SoundDecoder {
public:
    explicit VorbisDecoder(const uint8_t* data, size_t size)
        : m_source { data, size }
    {
    }

    ~VorbisDecoder() override
    {
        // Only a successful open leaves something to clear; libvorbisfile cleans up after a failed
        // one itself.
        if (m_open)
            ov_clear(&m_file);
    }

    bool open()
    {
        ov_callbacks callbacks {};
        callbacks.read_func = [](void* out, size_t size, size_t count, void* source) -> size_t {
            if (size == 0)
                return 0;
            // Follows fread in counting whole items, not bytes; the guard above avoids dividing by
            // zero.
            return static_cast<MemorySource*>(source)->read(out, size * count) / size;
        };
        callbacks.seek_func = [](void* source, ogg_int64_t offset, int whence) -> int {
            // Follows fseek, where 0 means success, so the new position is reduced to 0 or -1.
            return static_cast<MemorySource*>(source)->seek(offset, whence) < 0 ? -1 : 0;
        };
        callbacks.close_func = nullptr;
        callbacks.tell_func = [](void* source) -> long { return static_cast<long>(static_cast<MemorySource*>(source)->position); };
        if (ov_open_callbacks(&m_source, &m_file, nullptr, 0, callbacks) != 0)
            return false;
        // Set before the format check, so that a stream refused there is still cleared by the
        // destructor.
        m_open = true;
        vorbis_info* info = ov_info(&m_file, -1);
        return info && setFormat(info->rate, info->channels);
    }

    int read(int16_t* out, int maxFrames) override
    {
        constexpr int kLittleEndian = 0;
        constexpr int kWordSize = 2;
        constexpr int kSigned = 1;
        int frameBytes = m_channels * kWordSize;
        int wanted = std::max(maxFrames, 0) * frameBytes;
        int written = 0;
        // ov_read may return far less than asked for, so it is called until the buffer is full or
        // the stream ends.
        while (written < wanted) {
            int section = 0;
            long got = ov_read(&m_file, reinterpret_cast<char*>(out) + written, wanted - written, kLittleEndian,
                kWordSize, kSigned, &section);
            // A hole reports a gap or damage in the data; decoding can go on after it, so it is
            // not treated as an error.
            if (got == OV_HOLE)
                continue;
            // Frames already decoded are delivered first; -1 is returned only when this call has
            // none.
            if (got < 0)
                return written > 0 ? written / frameBytes : -1;
            if (got == 0)
                break;
            // A chained stream whose later link changes shape is not followed.
            vorbis_info* info = ov_info(&m_file, section);
            if (!info || info->channels != m_channels)
                return written / frameBytes;
            // Added only after the channel check, so samples from a link with another channel
            // count are not counted as output.
            written += static_cast<int>(got);
        }
        return written / frameBytes;
    }

    bool rewind() override { return ov_pcm_seek(&m_file, 0) == 0; }

private:
    MemorySource m_source;
    OggVorbis_File m_file {};
    bool m_open { false };
};

class Mpeg3Decoder final : public SoundDecoder {
public:
    explicit Mpeg3Decoder(const uint8_t* data, size_t size)
        : m_source { data, size }
    {
    }

    ~Mpeg3Decoder() override
    {
        // The handle exists from mpg123_new on, so this also releases it when a later step of
        // open() failed.
        if (m_handle) {
            mpg123_close(m_handle);
            mpg123_delete(m_handle);
        }
    }

    bool open()
    {
        static std::once_flag libraryStarted;
        // The library must be started before the first handle is made, and call_once keeps that to
        // one start even when several threads open sounds together.
        std::call_once(libraryStarted, [] { mpg123_init(); });
        m_handle = mpg123_new(nullptr, nullptr);
        if (!m_handle)
            return false;
        // Gapless: the encoder's delay and padding, told by its tag, are cut off.
        mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
        auto readCallback = [](void* source, void* out, size_t count) -> mpg123_ssize_t {
            return static_cast<mpg123_ssize_t>(static_cast<MemorySource*>(source)->read(out, count));
        };
        // Unlike the Vorbis callback, this one follows lseek and returns the new position itself.
        auto seekCallback = [](void* source, off_t offset, int whence) -> off_t {
            return static_cast<off_t>(static_cast<MemorySource*>(source)->seek(offset, whence));
        };
        // The reader must be replaced before the handle is opened. No cleanup callback is given,
        // since the source is a member of this object.
        if (mpg123_replace_reader_handle(m_handle, readCallback, seekCallback, nullptr) != MPG123_OK)
            return false;
        if (mpg123_open_handle(m_handle, &m_source) != MPG123_OK)
            return false;
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat(m_handle, &rate, &channels, &encoding) != MPG123_OK || !setFormat(rate, channels))
            return false;
        // Fix the output to what the first frame said, as 16-bit signed.
        mpg123_format_none(m_handle);
        // This is now the only format accepted, which read() relies on when it counts 2 bytes per
        // sample.
        return mpg123_format(m_handle, rate, channels, MPG123_ENC_SIGNED_16) == MPG123_OK;
    }

    int read(int16_t* out, int maxFrames) override
    {
        size_t frameBytes = static_cast<size_t>(m_channels) * 2;
        size_t wanted = static_cast<size_t>(std::max(maxFrames, 0)) * frameBytes;
        size_t written = 0;
        while (written < wanted) {
            size_t done = 0;
            int result = mpg123_read(m_handle, reinterpret_cast<unsigned char*>(out) + written, wanted - written, &done);
            // Counted before the result is examined, because the call can deliver bytes together
            // with an end or error result.
            written += done;
            if (result == MPG123_OK || result == MPG123_NEW_FORMAT) {
                // Success without any bytes would otherwise repeat forever. A new-format result
                // may come without bytes, so it just goes round again.
                if (done == 0 && result == MPG123_OK)
                    break;
                continue;
            }
            if (result == MPG123_DONE)
                break;
            if (written == 0)
                return -1;
            break;
        }
        return static_cast<int>(written / frameBytes);
    }

    bool rewind() override { return mpg123_seek(m_handle, 0, SEEK_SET) >= 0; }

private:
    MemorySource m_source;
    mpg123_handle* m_handle { nullptr };
};

// An ID3v2 tag, or a frame header that says MPEG audio Layer III.
bool looksLikeMpeg3(const uint8_t* data, size_t size)
{
    if (hasPrefix(data, size, "ID3"))
        return true;
    constexpr uint8_t kLayerThree = 1;
    // Checks the sync bits, the layer, the reserved version 1 and the invalid bitrate index 15.
    // For example, 0xFF 0xFB 0x90 passes with layer bits 1, version bits 3 and bitrate index 9.
    return size >= 4 && data[0] == 0xFF && (data[1] & 0xE0) == 0xE0 && ((data[1] >> 1) & 3) == kLayerThree
        && ((data[1] >> 3) & 3) != 1 && (data[2] >> 4) != 0xF;
}

template<typename Decoder>
std::unique_ptr<SoundDecoder> openWith(const uint8_t* data, size_t size)
{
    // Created on the heap before open(), so the source address given to the library stays valid
    // when the pointer is returned. On failure the destructor releases what was opened.
    auto decoder = std::make_unique<Decoder>(data, size);
    if (!decoder->open())
        return nullptr;
    return decoder;
}

} // namespace

std::unique_ptr<SoundDecoder> SoundDecoder::open(const uint8_t* data, size_t size)
{
    if (!data)
        return nullptr;
    // RIFF also holds other kinds of content, so the form name at offset 8, after the tag and the
    // 4-byte size, must match too.
    if (hasPrefix(data, size, "RIFF") && hasPrefix(data, size, "WAVE", 8)) {
        auto decoder = std::make_unique<WaveDecoder>();
        if (!decoder->parse(data, size))
            return nullptr;
        return decoder;
    }
    if (hasPrefix(data, size, "OggS"))
        return openWith<VorbisDecoder>(data, size);
    if (looksLikeMpeg3(data, size))
        return openWith<Mpeg3Decoder>(data, size);
    return nullptr;
}

} // namespace host
