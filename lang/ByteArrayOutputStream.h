// A stream that collects what is written into a ByteArray, growing it exactly
// to what each write needs. Readers take buffer.data up to count.
#pragma once

#include "lang/ByteArray.h"
#include "lang/OutputStream.h"

namespace lang {

class ByteArrayOutputStream : public OutputStream {
public:
    // A buffer of `capacity` bytes; 0 gives 100.
    explicit ByteArrayOutputStream(int capacity);

    void flush() override;
    void close() override;
    void write(int b) override;
    int write(const void* buf, int len) override;
    int write(const ByteArray& a) override;
    void write(const String& s) override;

    LANG_CLASS(ByteArrayOutputStream, OutputStream)

    // The bytes written are buffer.data[0] to buffer.data[count - 1];
    // buffer.length is the capacity.
    ByteArray buffer;
    int count { 0 };

private:
    static constexpr int kDefaultCapacity = 100;

    void ensureRoom(int more);
};

} // namespace lang
