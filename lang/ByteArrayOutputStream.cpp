// ByteArrayOutputStream: appending to a block that grows to the exact size
// needed, which suits the small settings and saved-game blocks it builds.
#include "lang/ByteArrayOutputStream.h"

#include "lang/Exception.h"
#include "lang/String.h"

#include <climits>
#include <cstring>

namespace lang {

ByteArrayOutputStream::ByteArrayOutputStream(int capacity)
{
    buffer.setLength(capacity > 0 ? capacity : kDefaultCapacity);
}

void ByteArrayOutputStream::flush()
{
}

void ByteArrayOutputStream::close()
{
}

void ByteArrayOutputStream::ensureRoom(int more)
{
    if (more > INT_MAX - count)
        throw new Exception("Index out of range");
    if (count + more > buffer.length)
        buffer.setLength(count + more);
}

void ByteArrayOutputStream::write(int b)
{
    ensureRoom(1);
    buffer.data[count++] = static_cast<unsigned char>(b);
}

int ByteArrayOutputStream::write(const void* buf, int len)
{
    if (!buf || len <= 0)
        return 0;
    ensureRoom(len);
    std::memcpy(buffer.data + count, buf, static_cast<size_t>(len));
    count += len;
    return len;
}

int ByteArrayOutputStream::write(const ByteArray& a)
{
    write(a.data, a.length);
    return a.length;
}

void ByteArrayOutputStream::write(const String& s)
{
    write(s.c_str(), s.length());
}

} // namespace lang
