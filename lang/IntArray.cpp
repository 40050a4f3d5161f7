// IntArray: resizing that always makes a new zero-filled block, and the
// checked access used where an index comes from outside data.
#include "lang/IntArray.h"

#include "lang/Exception.h"
#include "lang/Synchronized.h"

#include <algorithm>

namespace lang {

IntArray::IntArray() = default;

IntArray::IntArray(int n)
{
    setLength(n);
}

IntArray::~IntArray()
{
    delete[] data;
}

void IntArray::setLength(int n)
{
    if (n < 0)
        throw new Exception("Index out of range");
    int* newData = new int[n > 0 ? n : 1]();
    std::copy(data, data + std::min(length, n), newData);
    delete[] data;
    data = newData;
    length = n;
}

void IntArray::assign(const IntArray& other)
{
    Synchronized guard(this, true);
    setLength(other.length);
    std::copy(other.data, other.data + other.length, data);
}

int IntArray::get(int i) const
{
    if (i < 0 || i >= length)
        throw new Exception("Index out of range");
    return data[i];
}

void IntArray::set(int i, int value)
{
    if (i < 0 || i >= length)
        throw new Exception("Index out of range");
    data[i] = value;
}

} // namespace lang
