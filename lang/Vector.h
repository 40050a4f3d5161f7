// A synchronized growable array of object references. The live part may
// start anywhere in the buffer, so removing the first element (an input
// queue) never copies.
#pragma once

#include "lang/Object.h"

namespace lang {

class ObjectArray;

class Vector : public Object {
public:
    // An empty vector with a buffer of that many slots.
    explicit Vector(int capacity = 10);
    // Releases every element.
    ~Vector() override;

    Vector(const Vector&) = delete;
    Vector& operator=(const Vector&) = delete;

    // Appends o with a reference of its own (a null o is stored as null).
    void addElement(Object* o);
    // Element i, borrowed; throws "Index out of range" unless 0 <= i < count.
    Object* elementAt(int i);
    // Element i without lock or check, for callers that serialise access to
    // the vector themselves and keep 0 <= i < count.
    Object* elementAtUnchecked(int i) const { return m_buffer[m_start + i]; }
    // Inserts o before element i (i == count appends); throws "Index out of
    // bounds" unless 0 <= i <= count, before anything changes.
    void insertElementAt(Object* o, int i);
    // Releases element i and closes the gap; throws "Index out of range"
    // unless 0 <= i < count.
    void removeElementAt(int i);
    // Removes the first element equal to o; true if one was removed.
    bool removeElement(Object* o);
    // The first index whose element is not null and equals o; -1 if none.
    int indexOf(Object* o);
    // Releases every element; the buffer stays.
    void removeAllElements();
    // Sets a's length to count and stores every element in order, each with
    // a new reference that the receiver of a must release.
    void copyInto(ObjectArray* a);

    int capacity() const { return m_capacity; }
    // The slot of element 0.
    int start() const { return m_start; }

    LANG_CLASS(Vector, Object)

    // The number of elements, read directly by users.
    int count { 0 };

private:
    void grow(int needed);
    void slideToFront();

    int m_capacity { 0 };
    int m_start { 0 };
    Object** m_buffer { nullptr };
};

} // namespace lang
