// The byte-stream reading interface: files, archive items and memory blocks
// all read through it, and the tokenizer reads from any of them.
#pragma once

#include "lang/Object.h"

namespace lang {

class InputStream : public Object {
public:
    ~InputStream() override = default;

    // Reads up to len bytes into buf + off; answers the number read, 0 at the end.
    virtual int read(void* buf, int off, int len) = 0;
    // The next byte (0 to 255), or -1 at the end.
    virtual int read() = 0;
    virtual void close() = 0;
    // Back to the first byte.
    virtual void reset() = 0;
    // Moves forward by n; answers the distance actually moved.
    virtual int skip(int n) = 0;

    LANG_CLASS(InputStream, Object)
};

} // namespace lang
