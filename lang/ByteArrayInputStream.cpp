// ByteArrayInputStream: reading a memory block with a position that never
// leaves it.
#include "lang/ByteArrayInputStream.h"

#include "lang/ResourceFile.h"
#include "lang/ResourceItem.h"
#include "lang/String.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace lang {

ByteArrayInputStream::ByteArrayInputStream(const void* data, int size)
    : m_data(static_cast<const unsigned char*>(data))
    , m_size(data && size > 0 ? size : 0)
{
}

ByteArrayInputStream::ByteArrayInputStream(const String& name)
{
    String itemName = name.startsWith("+") ? name.substring(1) : name;
    m_item = ResourceFile::getItem(ResourceFile::first, itemName);
    if (m_item) {
        m_data = m_item->getData();
        m_size = m_data ? std::max(m_item->getSize(), 0) : 0;
    }
}

ByteArrayInputStream::~ByteArrayInputStream()
{
    lang::release(m_item);
}

int ByteArrayInputStream::read(void* buf, int off, int len)
{
    if (!buf || len <= 0 || off < 0)
        return 0;
    int count = std::min(len, m_size - m_position);
    if (count <= 0)
        return 0;
    std::memcpy(static_cast<unsigned char*>(buf) + off, m_data + m_position, static_cast<size_t>(count));
    m_position += count;
    return count;
}

int ByteArrayInputStream::read()
{
    if (m_position >= m_size)
        return -1;
    return m_data[m_position++];
}

void ByteArrayInputStream::close()
{
}

void ByteArrayInputStream::reset()
{
    m_position = 0;
}

// Clamped to the block in 64 bits, so a negative or huge count can neither
// overflow nor move the position outside the data.
int ByteArrayInputStream::skip(int n)
{
    int64_t target = std::clamp<int64_t>(int64_t(m_position) + n, 0, m_size);
    int moved = static_cast<int>(target - m_position);
    m_position = static_cast<int>(target);
    return moved;
}

} // namespace lang
