// The byte-stream writing interface; ByteArrayOutputStream collects what is
// written into a growing block.
#pragma once

#include "lang/Object.h"

namespace lang {

class ByteArray;
class String;

class OutputStream : public Object {
public:
    ~OutputStream() override = default;

    virtual void flush() = 0;
    virtual void close() = 0;
    // Writes the low byte of b.
    virtual void write(int b) = 0;
    // Writes len bytes from buf; answers the number written.
    virtual int write(const void* buf, int len) = 0;
    virtual int write(const ByteArray& a) = 0;
    // The text's bytes without its terminator.
    virtual void write(const String& s) = 0;

    LANG_CLASS(OutputStream, Object)
};

} // namespace lang
