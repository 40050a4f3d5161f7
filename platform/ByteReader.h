// A cursor over encoded image bytes that knows how many are left: every read
// either succeeds whole or answers failure, so no decoder indexes past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lang {

class ByteReader {
public:
    ByteReader(const void* bytes, size_t length)
        : m_bytes(static_cast<const uint8_t*>(bytes))
        , m_length(bytes ? length : 0)
    {
    }

    size_t remaining() const { return m_length - m_position; }
    bool atEnd() const { return m_position >= m_length; }

    bool readByte(uint8_t& value)
    {
        if (atEnd())
            return false;
        value = m_bytes[m_position++];
        return true;
    }

    bool readUint16LE(uint16_t& value)
    {
        if (remaining() < 2)
            return false;
        value = uint16_t(m_bytes[m_position] | m_bytes[m_position + 1] << 8);
        m_position += 2;
        return true;
    }

    bool read(void* destination, size_t count)
    {
        if (count > remaining())
            return false;
        if (count)
            std::memcpy(destination, m_bytes + m_position, count);
        m_position += count;
        return true;
    }

    // Hands out `count` bytes in place; null when fewer are left.
    const uint8_t* take(size_t count)
    {
        if (count > remaining())
            return nullptr;
        const uint8_t* start = m_bytes + m_position;
        m_position += count;
        return start;
    }

    bool skip(size_t count)
    {
        if (count > remaining())
            return false;
        m_position += count;
        return true;
    }

private:
    const uint8_t* m_bytes;
    size_t m_length;
    size_t m_position { 0 };
};

} // namespace lang
