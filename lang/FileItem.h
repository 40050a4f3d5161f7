// An item of an archive file: its bytes once read, and where they lie in the
// file. A directory record is a FileItem without data.
#pragma once

#include "lang/ResourceItem.h"

namespace lang {

class FileItem : public ResourceItem {
public:
    // Takes over `data` (allocated with malloc, or null).
    FileItem(unsigned char* data, int size, int offset);
    ~FileItem() override;

    FileItem(const FileItem&) = delete;
    FileItem& operator=(const FileItem&) = delete;

    const unsigned char* getData() override { return m_data; }
    int getSize() override { return m_size; }
    int getOffset() const { return m_offset; }

    LANG_CLASS(FileItem, ResourceItem)

private:
    unsigned char* m_data;
    int m_size;
    int m_offset;
};

} // namespace lang
