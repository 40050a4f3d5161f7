// A plain block of 32-bit ints; users read and write data[i] directly.
#pragma once

#include "lang/Object.h"

namespace lang {

class IntArray : public Object {
public:
    IntArray();
    // n zeros.
    explicit IntArray(int n);
    ~IntArray() override;

    IntArray(const IntArray&) = delete;
    IntArray& operator=(const IntArray&) = delete;

    // Always a new zero-filled block of n ints keeping the first min(length, n)
    // values. Not synchronized. A negative n throws "Index out of range" and
    // changes nothing.
    void setLength(int n);
    // Copies other's values, synchronized on this array.
    void assign(const IntArray& other);

    // Checked access for indices that come from outside data: both throw
    // "Index out of range" unless 0 <= i < length.
    int get(int i) const;
    void set(int i, int value);

    LANG_CLASS(IntArray, Object)

    int* data { nullptr };
    int length { 0 };
};

} // namespace lang
