// ByteArray: resizing that always makes a new zero-filled block, and the
// checked access used where an index comes from outside data.
#include "lang/ByteArray.h"

#include "lang/Exception.h"

#include <algorithm>

namespace lang {

ByteArray::ByteArray() = default;

ByteArray::~ByteArray()
{
    delete[] data;
}

void ByteArray::setLength(int n)
{
    if (n < 0)
        throw new Exception("Index out of range");
    unsigned char* newData = new unsigned char[n > 0 ? n : 1]();
    std::copy(data, data + std::min(length, n), newData);
    delete[] data;
    data = newData;
    length = n;
}

unsigned char ByteArray::get(int i) const
{
    if (i < 0 || i >= length)
        throw new Exception("Index out of range");
    return data[i];
}

void ByteArray::set(int i, unsigned char value)
{
    if (i < 0 || i >= length)
        throw new Exception("Index out of range");
    data[i] = value;
}

} // namespace lang
