// FileInputStream: stdio in binary mode over a path from the file system layer.
#include "lang/FileInputStream.h"

#include "host/Files.h"
#include "lang/Exception.h"

namespace lang {

FileInputStream::FileInputStream(const char* path)
{
    open(path ? path : "");
}

FileInputStream::FileInputStream(const String& path)
{
    open(path.c_str());
}

FileInputStream::FileInputStream(const String& name, const String& dir)
{
    String path(dir);
    if (!path.isEmpty() && !path.endsWith("\\"))
        path.append("\\");
    path.append(name);
    open(path.c_str());
}

FileInputStream::~FileInputStream()
{
    close();
}

// A folder or a FIFO opens like a missing file: stdio would "open" a folder
// and block on a FIFO, and neither holds bytes a reader could use.
void FileInputStream::open(const char* path)
{
    std::string hostPath = host::Files::normalizePath(path);
    if (host::Files::isRegularFile(hostPath))
        m_file = std::fopen(hostPath.c_str(), "rb");
    if (!m_file)
        throw new Exception(String("Error Opening ") + path);
}

int FileInputStream::read(void* buf, int off, int len)
{
    if (!m_file || !buf || len <= 0 || off < 0)
        return 0;
    return static_cast<int>(std::fread(static_cast<char*>(buf) + off, 1, static_cast<size_t>(len), m_file));
}

int FileInputStream::read()
{
    if (!m_file)
        return -1;
    int c = std::fgetc(m_file);
    if (c == EOF && std::ferror(m_file))
        throw new Exception("File error");
    return c == EOF ? -1 : c;
}

void FileInputStream::close()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void FileInputStream::reset()
{
    if (m_file)
        std::rewind(m_file);
}

int FileInputStream::skip(int n)
{
    if (!m_file)
        return 0;
    long before = std::ftell(m_file);
    if (before < 0)
        return 0;
    std::fseek(m_file, n, SEEK_CUR);
    long after = std::ftell(m_file);
    return after < 0 ? 0 : static_cast<int>(after - before);
}

} // namespace lang
