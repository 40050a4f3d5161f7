// ResourceFile: opening sources, keeping them in one chain and answering item
// requests from the first archive on the way.
#include "lang/ResourceFile.h"

#include "host/Files.h"
#include "lang/ResourceFileHeader.h"
#include "lang/String.h"

namespace lang {

ResourceFile* ResourceFile::first = nullptr;

ResourceFile::ResourceFile(const String& name)
{
    if (name.endsWith(".dll") || name.endsWith(".DLL")) {
        m_kind = kLibrary;
        return;
    }
    m_kind = kArchive;
    // A name found nowhere is opened as given, so the error names it.
    std::string found = host::Files::search(name.c_str()).value_or(name.c_str());
    m_header = new ResourceFileHeader(String(found.c_str()));
}

ResourceFile::~ResourceFile()
{
    lang::release(m_header);
    lang::release(m_next);
}

void ResourceFile::addResourceFile(const String& name)
{
    auto* source = new ResourceFile(name);
    if (!first) {
        first = source;
        return;
    }
    ResourceFile* last = first;
    while (last->m_next)
        last = last->m_next;
    last->m_next = source;
}

void ResourceFile::closeResourceFiles()
{
    if (!first)
        return;
    ResourceFile* head = first;
    first = nullptr;
    head->release();
}

ResourceItem* ResourceFile::getItem(ResourceFile* from, const String& name)
{
    for (ResourceFile* source = from; source; source = source->m_next) {
        if (source->m_kind == kArchive && source->m_header)
            return source->m_header->getItem(name);
    }
    return nullptr;
}

} // namespace lang
