// Reading encoded image bytes from memory, a file or any stream.
#include "platform/EncodedBytes.h"

#include "lang/Exception.h"
#include "lang/FileInputStream.h"
#include "lang/Synchronized.h"

#include <climits>

namespace lang {

namespace {
constexpr size_t kInitialReadBuffer = 8192;
}

// A positive length borrows the caller's memory, which must stay valid while m_data is used.
// Length 0 takes `bytes` as a file's name and reads it into m_file, so m_data then points into
// that vector.
EncodedBytes::EncodedBytes(const void* bytes, int length)
{
    if (!bytes || length < 0)
        return;
    if (length > 0) {
        m_data = static_cast<const uint8_t*>(bytes);
        m_size = size_t(length);
        m_ok = true;
        return;
    }
    try {
        ObjectRef<FileInputStream> stream(new FileInputStream(static_cast<const char*>(bytes)));
        m_ok = readStream(*stream, m_file);
        stream->close();
    } catch (Exception* e) {
        e->release();
        m_ok = false;
    }
    if (!m_ok) {
        m_file.clear();
        return;
    }
    m_data = m_file.data();
    m_size = m_file.size();
}

bool EncodedBytes::readStream(InputStream& stream, std::vector<uint8_t>& bytes)
{
    bytes.assign(kInitialReadBuffer, 0);
    size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            // Sizes double from 8192 and must fit read's int arguments; a buffer filled at
            // 1073741824 bytes cannot double again, so the read fails.
            if (bytes.size() > size_t(INT_MAX) / 2) {
                bytes.clear();
                return false;
            }
            bytes.resize(bytes.size() * 2);
        }
        int got = stream.read(bytes.data(), int(used), int(bytes.size() - used));
        // Zero and negative counts both end the data; a stream with none still succeeds, with no
        // bytes.
        if (got < 1)
            break;
        used += size_t(got);
    }
    bytes.resize(used);
    return true;
}

} // namespace lang
