// String::loadText: a text item of the resource archive, stored as UTF-8 and
// turned into the ANSI code page.
#include "lang/String.h"

#include "host/CodePage.h"
#include "lang/ResourceFile.h"
#include "lang/ResourceItem.h"
#include "lang/Synchronized.h"

#include <cstring>
#include <string>
#include <string_view>

namespace lang {

// The text is the item's bytes up to its first zero, or all of them when it
// has none: a bound the bytes themselves cannot break, and no byte lost when
// the terminator is missing.
String String::loadText(const String& name)
{
    ObjectRef<ResourceItem> item(ResourceFile::getItem(ResourceFile::first, name));
    if (!item || !item->getData() || item->getSize() <= 0)
        return String("");

    const auto* bytes = reinterpret_cast<const char*>(item->getData());
    size_t size = static_cast<size_t>(item->getSize());
    const void* zero = std::memchr(bytes, 0, size);
    size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : size;
    std::string_view text(bytes, length);

    bool utf8 = false;
    for (char c : text) {
        if (static_cast<unsigned char>(c) & 0x80) {
            utf8 = true;
            break;
        }
    }
    if (!utf8)
        return String(bytes, 0, static_cast<int>(length));
    std::string ansi = host::CodePage::fromUtf8(text);
    return String(ansi.data(), 0, static_cast<int>(ansi.size()));
}

} // namespace lang
