// A stream over a file's raw bytes. Paths may use "\" as the system's data
// does; the file system layer turns it into "/".
#pragma once

#include "lang/InputStream.h"
#include "lang/String.h"

#include <cstdio>

namespace lang {

class FileInputStream : public InputStream {
public:
    // Throws Exception "Error Opening " + path when the path names no
    // regular file that can be read.
    explicit FileInputStream(const char* path);
    explicit FileInputStream(const String& path);
    // Opens dir + "\" + name; no separator is added when dir is empty or
    // already ends with one.
    FileInputStream(const String& name, const String& dir);
    ~FileInputStream() override;

    int read(void* buf, int off, int len) override;
    // Throws Exception "File error" when the file reports a read error.
    int read() override;
    void close() override;
    void reset() override;
    int skip(int n) override;

    LANG_CLASS(FileInputStream, InputStream)

private:
    void open(const char* path);

    std::FILE* m_file { nullptr };
};

} // namespace lang
