// Vector: growth, the moving start, and the shorter-side moves of insertion
// and removal. Every operation but elementAtUnchecked holds the monitor.
#include "lang/Vector.h"

#include "lang/Exception.h"
#include "lang/ObjectArray.h"
#include "lang/Synchronized.h"

#include <algorithm>

namespace lang {

namespace {

const char* const kIndexOutOfRange = "Index out of range";
const char* const kIndexOutOfBounds = "Index out of bounds";

} // namespace

Vector::Vector(int capacity)
    : m_capacity(std::max(capacity, 0))
{
    // With capacity 0 the buffer stays null until the first insertion grows it to one slot.
    if (m_capacity > 0)
        m_buffer = new Object*[m_capacity]();
}

Vector::~Vector()
{
    for (int i = 0; i < count; ++i)
        lang::release(m_buffer[m_start + i]);
    delete[] m_buffer;
}

// Capacity x 3 / 2, or capacity + needed when that adds too little; the live
// elements move to the front of the new buffer.
void Vector::grow(int needed)
{
    // The product is formed in long long because three times a large int could overflow. With
    // needed 1, capacity 10 becomes 15, but capacity 1 gives 3 / 2 = 1, which adds nothing, so the
    // fallback makes it 2.
    long long grown = static_cast<long long>(m_capacity) * 3 / 2;
    if (grown - m_capacity < needed)
        grown = static_cast<long long>(m_capacity) + needed;
    int newCapacity = static_cast<int>(grown);
    Object** newBuffer = new Object*[newCapacity]();
    std::copy(m_buffer + m_start, m_buffer + m_start + count, newBuffer);
    delete[] m_buffer;
    m_buffer = newBuffer;
    m_capacity = newCapacity;
    m_start = 0;
}

// Needs m_start above 0, which holds when the live part touches the buffer's end while count is
// below capacity. With start 3 and count 5, slots 3 to 7 move to 0 to 4, and slots 5 to 7 become
// null.
void Vector::slideToFront()
{
    std::copy(m_buffer + m_start, m_buffer + m_start + count, m_buffer);
    std::fill(m_buffer + count, m_buffer + m_start + count, nullptr);
    m_start = 0;
}

void Vector::addElement(Object* o)
{
    Synchronized guard(this, true);
    if (m_capacity < count + 1)
        grow(1);
    if (m_start + count + 1 > m_capacity)
        slideToFront();
    m_buffer[m_start + count] = o;
    if (o)
        o->addRef();
    ++count;
}

Object* Vector::elementAt(int i)
{
    Synchronized guard(this, true);
    if (i < 0 || i >= count)
        throw new Exception(kIndexOutOfRange);
    return m_buffer[m_start + i];
}

void Vector::insertElementAt(Object* o, int i)
{
    Synchronized guard(this, true);
    if (i < 0 || i > count)
        throw new Exception(kIndexOutOfBounds);
    if (o)
        o->addRef();
    if (count == m_capacity)
        grow(1);
    // The second test covers a live part that touches the buffer's end; since count is below
    // capacity by now, m_start is then above 0. With start 2, count 4 and i = 1, element 0 moves
    // from slot 2 to slot 1 and o takes slot 2.
    if ((i < count - i && m_start > 0) || m_start + count >= m_capacity) {
        // Room before the live part: the first i elements step towards the front.
        --m_start;
        std::copy(m_buffer + m_start + 1, m_buffer + m_start + 1 + i, m_buffer + m_start);
    } else {
        std::copy_backward(m_buffer + m_start + i, m_buffer + m_start + count, m_buffer + m_start + count + 1);
    }
    m_buffer[m_start + i] = o;
    ++count;
}

void Vector::removeElementAt(int i)
{
    Synchronized guard(this, true);
    if (i < 0 || i >= count)
        throw new Exception(kIndexOutOfRange);
    Object* removed = m_buffer[m_start + i];
    int remaining = count - 1;
    count = remaining;
    // The shorter side moves. Of 5 elements, removing index 1 moves element 0 up one slot and
    // advances the start, as 1 < 3; removing index 3 moves element 4 down instead.
    if (i == 0) {
        m_buffer[m_start] = nullptr;
        ++m_start;
    } else if (i < remaining - i) {
        std::copy_backward(m_buffer + m_start, m_buffer + m_start + i, m_buffer + m_start + i + 1);
        m_buffer[m_start] = nullptr;
        ++m_start;
    } else {
        std::copy(m_buffer + m_start + i + 1, m_buffer + m_start + remaining + 1, m_buffer + m_start + i);
        m_buffer[m_start + remaining] = nullptr;
    }
    // Released only once the vector is consistent again, so a destructor that
    // comes back into this vector sees it whole.
    lang::release(removed);
}

bool Vector::removeElement(Object* o)
{
    Synchronized guard(this, true);
    // The monitor is held across both calls, so the index cannot go stale between search and
    // removal.
    int index = indexOf(o);
    if (index < 0)
        return false;
    removeElementAt(index);
    return true;
}

int Vector::indexOf(Object* o)
{
    Synchronized guard(this, true);
    for (int i = 0; i < count; ++i) {
        Object* element = m_buffer[m_start + i];
        if (element && element->equals(o))
            return i;
    }
    return -1;
}

void Vector::removeAllElements()
{
    Synchronized guard(this, true);
    int removedCount = count;
    // The references are set aside and the vector emptied before anything is released, so a
    // destructor that adds to this vector finds it empty and its new element is not swept away by
    // the loop.
    Object** removed = new Object*[std::max(removedCount, 1)];
    std::copy(m_buffer + m_start, m_buffer + m_start + removedCount, removed);
    std::fill(m_buffer + m_start, m_buffer + m_start + removedCount, nullptr);
    count = 0;
    m_start = 0;
    for (int i = 0; i < removedCount; ++i)
        lang::release(removed[i]);
    delete[] removed;
}

void Vector::copyInto(ObjectArray* a)
{
    Synchronized guard(this, true);
    // Only this vector's monitor is held; the caller must pass a non-null array and keep other
    // threads away from it.
    a->setLength(count);
    for (int i = 0; i < count; ++i) {
        Object* element = m_buffer[m_start + i];
        if (element)
            element->addRef();
        a->items[i] = element;
    }
}

} // namespace lang
