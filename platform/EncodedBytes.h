// The bytes a decoder works on: the caller's memory as it stands, or, when the
// length is 0, the whole file that the bytes name as a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lang {

class InputStream;

class EncodedBytes {
public:
    EncodedBytes(const void* bytes, int length);

    // False when a path could not be read (or no memory was given).
    bool ok() const { return m_ok; }
    const uint8_t* data() const { return m_data; }
    size_t size() const { return m_size; }

    // Reads a stream to its end into `bytes`: the buffer starts at 8192 bytes
    // and doubles whenever it is full; each read asks for the free remainder
    // and a result below 1 ends the stream. A stream longer than an int can
    // count is refused (false). A stream Exception passes out.
    static bool readStream(InputStream& stream, std::vector<uint8_t>& bytes);

private:
    std::vector<uint8_t> m_file;
    const uint8_t* m_data { nullptr };
    size_t m_size { 0 };
    bool m_ok { false };
};

} // namespace lang
