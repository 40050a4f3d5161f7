// A fixed-length array of object pointers that holds no references: users
// read and write items[i] directly; the kinds StringArray, SpriteArray and
// ImageArray only name what the items are.
#pragma once

#include "lang/Object.h"

namespace lang {

class ObjectArray : public Object {
public:
    ObjectArray();
    ~ObjectArray() override;

    ObjectArray(const ObjectArray&) = delete;
    ObjectArray& operator=(const ObjectArray&) = delete;

    // Keeps the first min(length, n) pointers; new slots are null, and
    // pointers cut off are dropped without release. A negative n throws
    // "Index out of range" and changes nothing.
    void setLength(int n);
    // Copies other's pointers (no references added).
    void assign(const ObjectArray& other);

    // Checked access for indices that come from outside data: item i, or
    // null when i is outside 0..length-1.
    Object* get(int i) const;
    // Stores o as item i; throws "Index out of range" unless 0 <= i < length.
    void set(int i, Object* o);

    LANG_CLASS(ObjectArray, Object)

    Object** items { nullptr };
    int length { 0 };
};

} // namespace lang
