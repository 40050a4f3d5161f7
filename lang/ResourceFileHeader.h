// One opened resource archive: the open file, its header block and its
// directory from item name to where the item's bytes lie.
//
// File layout, integers 32-bit little-endian, offsets from the file's start:
//   0      4  not interpreted
//   4      4  L, the length of the header block
//   8      L  the header block
//   8+L    4  N, the number of directory entries
//   12+L      N entries: name length n (1 byte), name (n bytes), offset, size
#pragma once

#include "lang/FileInputStream.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"

#include <vector>

namespace lang {

class ResourceItem;
class String;

class ResourceFileHeader : public Object {
public:
    // Opens the archive and reads its directory. Throws Exception
    // "Error Opening " + path when the file cannot be opened, or when its
    // header block, directory or any item runs past the end of the file.
    explicit ResourceFileHeader(const String& path);
    ~ResourceFileHeader() override;

    ResourceFileHeader(const ResourceFileHeader&) = delete;
    ResourceFileHeader& operator=(const ResourceFileHeader&) = delete;

    // A new item holding the bytes of the newest entry named exactly `name`,
    // read afresh from the file; null when there is none or the read falls
    // short. Safe to call from several threads.
    ResourceItem* getItem(const String& name);

    const std::vector<unsigned char>& getBlock() const { return m_block; }

    LANG_CLASS(ResourceFileHeader, Object)

private:
    void readDirectory(const String& path);

    FileInputStream m_stream;
    std::vector<unsigned char> m_block;
    Hashtable m_directory;
};

} // namespace lang
