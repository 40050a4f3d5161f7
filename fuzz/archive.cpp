// Fuzzes the resource archive reader: the input is written to a file, opened
// as the resource chain, and every item its directory names is read as bytes,
// as text and through a stream.
#include "lang/ByteArrayInputStream.h"
#include "lang/Exception.h"
#include "lang/ResourceFile.h"
#include "lang/ResourceItem.h"
#include "lang/StreamTokenizer.h"
#include "lang/String.h"
#include "lang/Synchronized.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each input overwrites one scratch file, which the archive reader then opens by path. The
// directory is also parsed here, separately from the reader, only to learn which item names to
// request. An archive the reader refuses with an exception ends that input early; otherwise the
// chain is closed once the names have been tried.
char s_archivePath[] = "/tmp/tk-fuzz-archive-XXXXXX";

// One scratch file for the whole run, removed at exit.
const char* archivePath()
{
    static bool made = [] {
        // mkstemp replaces the X's in place, so the path must be a writable array and is final
        // only after this call.
        int fd = mkstemp(s_archivePath);
        if (fd < 0)
            std::abort();
        close(fd);
        std::atexit([] { unlink(s_archivePath); });
        return true;
    }();
    (void)made;
    return s_archivePath;
}

uint32_t u32At(const uint8_t* data, size_t at)
{
    return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 | uint32_t(data[at + 3]) << 24;
}

// The names the directory holds, as far as the bytes go.
std::vector<std::string> directoryNames(const uint8_t* data, size_t size)
{
    std::vector<std::string> names;
    if (size < 8)
        return names;
    // The sum is 64-bit so that a huge stored offset cannot wrap past the bounds check. An offset
    // of 10 puts the count at byte 18 and the first entry at 22.
    uint64_t at = 8 + uint64_t(u32At(data, 4));
    if (at + 4 > size)
        return names;
    uint32_t count = u32At(data, at);
    at += 4;
    for (uint32_t i = 0; i < count && at < size; ++i) {
        size_t length = data[at];
        // An entry is a length byte, the name and 8 more bytes: a 3-byte name at 22 puts the next
        // entry at 34. A cut-off entry ends the list, whatever the count claims.
        if (at + 1 + length + 8 > size)
            break;
        names.emplace_back(reinterpret_cast<const char*>(data + at + 1), length);
        at += 1 + length + 8;
    }
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = archivePath();
    FILE* file = std::fopen(path, "wb");
    if (!file)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    try {
        lang::ResourceFile::addResourceFile(lang::String(path));
    } catch (lang::Exception* e) {
        e->release();
        return 0;
    }

    std::vector<std::string> names = directoryNames(data, size);
    // Guarantees one lookup even when the directory yields no names.
    names.push_back("missing");
    for (const std::string& name : names) {
        // c_str() ends the requested name at its first zero byte.
        lang::String itemName(name.c_str());
        lang::ObjectRef<lang::ResourceItem> item(lang::ResourceFile::getItem(lang::ResourceFile::first, itemName));
        if (item && item->getSize() > 0) {
            // volatile keeps the compiler from dropping the reads.
            volatile unsigned char sum = 0;
            for (int i = 0; i < item->getSize(); ++i)
                sum = sum + item->getData()[i];
        }
        lang::String::loadText(itemName);
        lang::ObjectRef<lang::ByteArrayInputStream> stream(new lang::ByteArrayInputStream(lang::String("+") + itemName));
        lang::ObjectRef<lang::StreamTokenizer> tokenizer(new lang::StreamTokenizer(stream.get()));
        tokenizer->commentChar(';');
        tokenizer->quoteChar('"');
        tokenizer->parseNumbers();
        try {
            // The cap bounds the time spent on one item.
            for (int tokens = 0; tokens < 64 && tokenizer->nextToken() != lang::StreamTokenizer::TT_EOF; ++tokens) {
            }
        } catch (lang::Exception* e) {
            e->release();
        }
    }
    lang::ResourceFile::closeResourceFiles();
    return 0;
}
