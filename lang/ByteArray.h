// A plain block of bytes; users read and write data[i] directly. Not
// synchronized.
#pragma once

#include "lang/Object.h"

namespace lang {

class ByteArray : public Object {
public:
    ByteArray();
    ~ByteArray() override;

    ByteArray(const ByteArray&) = delete;
    ByteArray& operator=(const ByteArray&) = delete;

    // Always a new zero-filled block of n bytes keeping the first
    // min(length, n). A negative n throws "Index out of range" and changes
    // nothing.
    void setLength(int n);

    // Checked access for indices that come from outside data: both throw
    // "Index out of range" unless 0 <= i < length.
    unsigned char get(int i) const;
    void set(int i, unsigned char value);

    LANG_CLASS(ByteArray, Object)

    unsigned char* data { nullptr };
    int length { 0 };
};

} // namespace lang
