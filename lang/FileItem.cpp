// FileItem: owns the bytes read for one request.
#include "lang/FileItem.h"

#include <cstdlib>

namespace lang {

FileItem::FileItem(unsigned char* data, int size, int offset)
    : m_data(data)
    , m_size(size)
    , m_offset(offset)
{
}

FileItem::~FileItem()
{
    std::free(m_data);
}

} // namespace lang
