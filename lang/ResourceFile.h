// The resource chain: the open sources (the program's archive, and resource
// libraries, which load nothing here) searched in order for an item by name.
// A resource name that begins with "+" denotes an item of this chain.
#pragma once

#include "lang/Object.h"

namespace lang {

class ResourceFileHeader;
class ResourceItem;
class String;

class ResourceFile : public Object {
public:
    // A name ending in ".dll" or ".DLL" is a resource library, which has no
    // counterpart here and answers no item. Any other name is an archive,
    // looked for beside the executable, then in the current folder; throws
    // Exception "Error Opening " + the found path (empty when not found).
    explicit ResourceFile(const String& name);
    // Releases the header and the rest of the chain.
    ~ResourceFile() override;

    ResourceFile(const ResourceFile&) = delete;
    ResourceFile& operator=(const ResourceFile&) = delete;

    // Opens a source and links it at the end of the chain. An exception from
    // the opening passes out and leaves the chain as it was.
    static void addResourceFile(const String& name);
    // Closes every source; the chain is empty afterwards.
    static void closeResourceFiles();
    // The item named exactly `name`, searched from `from` along the chain; a
    // new reference the caller releases, or null.
    static ResourceItem* getItem(ResourceFile* from, const String& name);

    // The head of the chain; null while no source is open.
    static ResourceFile* first;

    LANG_CLASS(ResourceFile, Object)

private:
    enum Kind : unsigned char { kLibrary = 0, kArchive = 1 };

    ResourceFileHeader* m_header { nullptr };
    Kind m_kind { kArchive };
    ResourceFile* m_next { nullptr };
};

} // namespace lang
