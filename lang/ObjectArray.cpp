// ObjectArray: resizing and copying of plain pointers, and the checked access
// used where an index comes from outside data.
#include "lang/ObjectArray.h"

#include "lang/Exception.h"
#include "lang/Synchronized.h"

#include <algorithm>

namespace lang {

ObjectArray::ObjectArray() = default;

ObjectArray::~ObjectArray()
{
    delete[] items;
}

void ObjectArray::setLength(int n)
{
    Synchronized guard(this, true);
    if (n == length)
        return;
    if (n < 0)
        throw new Exception("Index out of range");
    Object** newItems = new Object*[n > 0 ? n : 1]();
    std::copy(items, items + std::min(length, n), newItems);
    delete[] items;
    items = newItems;
    length = n;
}

void ObjectArray::assign(const ObjectArray& other)
{
    Synchronized guard(this, true);
    setLength(other.length);
    std::copy(other.items, other.items + other.length, items);
}

Object* ObjectArray::get(int i) const
{
    if (i < 0 || i >= length)
        return nullptr;
    return items[i];
}

void ObjectArray::set(int i, Object* o)
{
    if (i < 0 || i >= length)
        throw new Exception("Index out of range");
    items[i] = o;
}

} // namespace lang
