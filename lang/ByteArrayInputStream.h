// A stream over a block of bytes in memory: a caller's block, or the bytes of
// a resource archive item that the stream holds for its whole life.
#pragma once

#include "lang/InputStream.h"

namespace lang {

class ResourceItem;
class String;

class ByteArrayInputStream : public InputStream {
public:
    // Reads the caller's block, which must outlive the stream.
    ByteArrayInputStream(const void* data, int size);
    // Reads the archive item named by `name` less one leading "+" ("+datfile"
    // reads the item "datfile"); empty when there is no such item.
    explicit ByteArrayInputStream(const String& name);
    ~ByteArrayInputStream() override;

    int read(void* buf, int off, int len) override;
    int read() override;
    void close() override;
    void reset() override;
    int skip(int n) override;

    int getSize() const { return m_size; }
    int getPosition() const { return m_position; }

    LANG_CLASS(ByteArrayInputStream, InputStream)

private:
    const unsigned char* m_data { nullptr };
    int m_size { 0 };
    int m_position { 0 };
    ResourceItem* m_item { nullptr };
};

} // namespace lang
