// ResourceFileHeader: reading an archive's directory with every count and
// offset checked against the file's size, and reading items under the
// header's monitor because all requests share one file position.
#include "lang/ResourceFileHeader.h"

#include "host/Files.h"
#include "lang/Exception.h"
#include "lang/FileItem.h"
#include "lang/String.h"
#include "lang/Synchronized.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace lang {

namespace {

// The smallest directory entry: the name length byte, offset and size.
constexpr int64_t kMinimumEntrySize = 1 + 4 + 4;

// Reads the archive's fixed fields in order, knowing how many bytes the file
// has left; every read answers false when it would run past the end.
class ArchiveReader {
public:
    ArchiveReader(FileInputStream& stream, int64_t fileSize)
        : m_stream(stream)
        , m_remaining(fileSize)
    {
    }

    int64_t remaining() const { return m_remaining; }

    // Checks the count before touching the stream, then loops because one read may deliver less
    // than asked. A count of zero succeeds without a read. After a failure the stream may have
    // moved though the remaining count has not, so the caller has to give up.
    bool readBytes(void* buffer, int64_t count)
    {
        if (count < 0 || count > m_remaining)
            return false;
        int64_t done = 0;
        while (done < count) {
            int got = m_stream.read(buffer, static_cast<int>(done), static_cast<int>(count - done));
            if (got <= 0)
                return false;
            done += got;
        }
        m_remaining -= count;
        return true;
    }

    bool readU32(uint32_t& value)
    {
        unsigned char bytes[4];
        if (!readBytes(bytes, 4))
            return false;
        // Lowest byte first: 10 02 00 00 in hex gives 0x210, or 528.
        value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
        return true;
    }

private:
    FileInputStream& m_stream;
    int64_t m_remaining;
};

} // namespace

ResourceFileHeader::ResourceFileHeader(const String& path)
    : m_stream(path)
{
    readDirectory(path);
}

ResourceFileHeader::~ResourceFileHeader() = default;

void ResourceFileHeader::readDirectory(const String& path)
{
    int64_t fileSize = host::Files::fileSize(path.c_str());
    // A size that can't be determined counts as zero, so the first field read fails and the
    // archive is rejected.
    ArchiveReader reader(m_stream, fileSize < 0 ? 0 : fileSize);
    auto reject = [&path]() { return new Exception(String("Error Opening ") + path); };

    uint32_t ignored = 0;
    uint32_t blockLength = 0;
    // The length is compared with what is left before the resize, so a damaged value can't ask for
    // a huge block.
    if (!reader.readU32(ignored) || !reader.readU32(blockLength) || blockLength > reader.remaining())
        throw reject();
    m_block.resize(blockLength);
    if (!reader.readBytes(m_block.data(), blockLength))
        throw reject();

    uint32_t entryCount = 0;
    // Dividing avoids a product that could overflow: with 900 bytes left, at most 100 entries are
    // accepted.
    if (!reader.readU32(entryCount) || entryCount > reader.remaining() / kMinimumEntrySize)
        throw reject();

    for (uint32_t i = 0; i < entryCount; ++i) {
        unsigned char nameLength = 0;
        char name[256];
        uint32_t offset = 0;
        uint32_t size = 0;
        // The tests run left to right in the order of the fields on disk. A length byte is at most
        // 255, so the name fits its buffer; it has no terminator, hence the explicit length below.
        if (!reader.readBytes(&nameLength, 1) || !reader.readBytes(name, nameLength)
            || !reader.readU32(offset) || !reader.readU32(size))
            throw reject();
        // The sum is taken in 64 bits so that it can't wrap. In a file of 1000 bytes, offset 900
        // with size 100 passes and size 101 does not. The INT_MAX tests keep the casts below
        // exact.
        if (int64_t(offset) + size > fileSize || offset > INT_MAX || size > INT_MAX)
            throw reject();
        ObjectRef<FileItem> record(new FileItem(nullptr, static_cast<int>(size), static_cast<int>(offset)));
        // The table adds its own reference and the local one ends with the loop body. If a name
        // occurs twice, the later entry is the one found.
        m_directory.put(String(name, 0, nameLength), record.get());
    }
}

ResourceItem* ResourceFileHeader::getItem(const String& name)
{
    Synchronized guard(this, true);
    auto* record = static_cast<FileItem*>(m_directory.get(const_cast<String*>(&name)));
    if (!record)
        return nullptr;
    if (record->getData()) {
        record->addRef();
        return record;
    }

    int size = record->getSize();
    int offset = record->getOffset();
    // At least one byte is requested, so null means failure even for an empty item.
    auto* data = static_cast<unsigned char*>(std::malloc(size > 0 ? size : 1));
    if (!data)
        return nullptr;
    // A separate item: the directory record stays without data, so the next request reads the file
    // again. The early returns below release it through the ObjectRef.
    ObjectRef<FileItem> item(new FileItem(data, size, offset));
    // Offsets count from the start of the file, while the position is wherever the previous read
    // stopped.
    m_stream.reset();
    if (m_stream.skip(offset) != offset)
        return nullptr;
    int done = 0;
    while (done < size) {
        int got = m_stream.read(data, done, size - done);
        if (got <= 0)
            return nullptr;
        done += got;
    }
    // Hands the reference to the caller instead of releasing it here.
    return item.take();
}

} // namespace lang
