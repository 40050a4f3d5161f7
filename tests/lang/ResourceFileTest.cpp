// The resource archive and chain: lookups, shadowing, the bounds checks on
// the directory and items, the archive search, streams over items and texts.
#include "lang/ByteArrayInputStream.h"
#include "lang/Exception.h"
#include "lang/FileItem.h"
#include "lang/ResourceFile.h"
#include "lang/ResourceFileHeader.h"
#include "lang/StreamTokenizer.h"
#include "lang/String.h"
#include "lang/Synchronized.h"
#include "host/Files.h"
#include "support/ArchiveFixture.h"
#include "tools/archive/ArchiveWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using lang::ObjectRef;
using lang::ResourceFile;
using lang::ResourceFileHeader;
using lang::ResourceItem;
using lang::String;
using testsupport::ArchiveFixture;
using testsupport::TempFolder;

namespace {

// The string is built from pointer and size rather than as a C string, so zero bytes inside an
// item survive and an empty item gives "". The item is dereferenced without a check, so callers
// test for null first.
std::string itemBytes(ResourceItem* item)
{
    return std::string(reinterpret_cast<const char*>(item->getData()), static_cast<size_t>(item->getSize()));
}

// The bytes of the named chain item, or "<null>".
std::string chainItem(const char* name)
{
    // ObjectRef takes over the reference that getItem hands out and drops it on return, so the
    // helper copies the bytes out while the item is still held.
    ObjectRef<ResourceItem> item(ResourceFile::getItem(ResourceFile::first, String(name)));
    // A missing item and an item of length zero must stay apart in the tables below: the first
    // gives "<null>", the second "".
    return item ? itemBytes(item.get()) : "<null>";
}

std::string asString(const std::vector<unsigned char>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The message of the Exception `action` throws, or "" if none.
template<typename Action>
std::string thrownMessage(Action action)
{
    try {
        action();
    } catch (lang::Exception* e) {
        // Exceptions are thrown as counted pointers. The text is copied into a std::string before
        // release(), because the message may go away with the exception.
        std::string message = e->getMessage().c_str();
        e->release();
        return message;
    }
    // An exception with an empty message would look the same as no exception, so tests that expect
    // a failure compare against the full text.
    return "";
}

void putU32(std::string& bytes, size_t at, uint32_t value)
{
    // Writes the low byte first, whatever the host's byte order: 1000 is 0x3E8 and becomes E8 03
    // 00 00. The caller must leave four bytes from `at` onwards, since nothing is checked here.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

} // namespace

TEST(ResourceFile, LookupIsExactAndTheLaterEntryShadows)
{
    tools::ArchiveWriter writer;
    writer.setHeaderBlock("any header");
    writer.addItem("logo", "first");
    writer.addItem("datfile", "script");
    // The second entry under the same name must hide the first one, so the lookup of "logo" below
    // expects "second".
    writer.addItem("logo", "second");
    writer.addItem("empty", "");
    writer.addItem("+x", "plus");
    ArchiveFixture archive(writer);

    struct Case {
        const char* name;
        const char* expected;
    };
    // "Logo" misses because case counts. "+x" is found under its literal name, so a chain lookup
    // does not strip the plus as the stream constructor does. "empty" gives "" while "missing"
    // gives "<null>", which keeps a zero-length item distinct from no item.
    const Case cases[] = {
        { "logo", "second" },
        { "Logo", "<null>" },
        { "datfile", "script" },
        { "empty", "" },
        { "+x", "plus" },
        { "missing", "<null>" },
        { "", "<null>" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(chainItem(c.name), c.expected) << c.name;
}

TEST(ResourceFile, EveryRequestReadsAFreshItem)
{
    tools::ArchiveWriter writer;
    writer.addItem("logo", "bytes");
    ArchiveFixture archive(writer);
    ObjectRef<ResourceItem> first(ResourceFile::getItem(ResourceFile::first, String("logo")));
    ObjectRef<ResourceItem> second(ResourceFile::getItem(ResourceFile::first, String("logo")));
    ASSERT_TRUE(first && second);
    // Both references are held at the same time. If the first were dropped before the second
    // request, the allocator could hand out the same address again and the comparison would prove
    // nothing.
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(first->getData(), second->getData());
    EXPECT_EQ(itemBytes(first.get()), itemBytes(second.get()));
    // A count of one means that the caller is the sole holder: the chain keeps no reference to an
    // item it has handed out.
    EXPECT_EQ(first->referenceCount(), 1);
    // instanceOf compares class names given as text, and a FileItem must answer to its own name
    // and to those of its bases.
    EXPECT_TRUE(first->instanceOf("FileItem"));
    EXPECT_TRUE(first->instanceOf("ResourceItem"));
    EXPECT_TRUE(first->instanceOf("Object"));
}

TEST(ResourceFile, EmptyArchiveAnswersNothing)
{
    // An archive without entries is still valid and opens; neither an ordinary name nor the empty
    // name may match in it.
    tools::ArchiveWriter writer;
    ArchiveFixture archive(writer);
    EXPECT_EQ(chainItem("logo"), "<null>");
    EXPECT_EQ(chainItem(""), "<null>");
}

TEST(ResourceFile, HeaderBlockIsKept)
{
    tools::ArchiveWriter writer;
    writer.setHeaderBlock("hdr");
    writer.addItem("a", "1");
    TempFolder folder;
    std::string path = folder.path() + "/a.bin";
    writer.writeFile(path);
    // Opens the archive directly, without the chain, so the block and the item below come from
    // this one file.
    ObjectRef<ResourceFileHeader> header(new ResourceFileHeader(String(path.c_str())));
    EXPECT_EQ(asString(header->getBlock()), "hdr");
    ObjectRef<ResourceItem> item(header->getItem(String("a")));
    ASSERT_TRUE(item);
    EXPECT_EQ(itemBytes(item.get()), "1");
}

TEST(ResourceFile, StreamsOverItems)
{
    tools::ArchiveWriter writer;
    writer.addItem("datfile", "image \"+logo\" 3");
    writer.addItem("+x", "plus");
    writer.addItem("x", "plain");
    ArchiveFixture archive(writer);

    struct Case {
        const char* name;
        const char* expected;
    };
    // The constructor takes off one leading plus and looks up the rest: "++x" reads item "+x", and
    // "+x" reads item "x". A name without a plus is used as it stands, so "x" gives the same bytes
    // as "+x". A missing item gives an empty stream instead of an exception.
    const Case cases[] = {
        { "+datfile", "image \"+logo\" 3" },
        { "++x", "plus" },
        { "+x", "plain" },
        { "x", "plain" },
        { "+missing", "" },
    };
    for (const Case& c : cases) {
        ObjectRef<lang::ByteArrayInputStream> stream(new lang::ByteArrayInputStream(String(c.name)));
        std::string read;
        // The result stays an int until it has been tested, because read() reports the end as a
        // negative value, which a char could confuse with the byte 0xFF.
        for (int b = stream->read(); b >= 0; b = stream->read())
            read.push_back(static_cast<char>(b));
        EXPECT_EQ(read, c.expected) << c.name;
    }

    // A script reader on a missing item sees the end of input at its first token, with no special
    // case of its own.
    ObjectRef<lang::ByteArrayInputStream> missing(new lang::ByteArrayInputStream(String("+missing")));
    ObjectRef<lang::StreamTokenizer> tokenizer(new lang::StreamTokenizer(missing.get()));
    EXPECT_EQ(tokenizer->nextToken(), lang::StreamTokenizer::TT_EOF);
}

TEST(ResourceFile, LoadText)
{
    tools::ArchiveWriter writer;
    writer.addText("GAMENAME", "abc");
    // The text goes in as UTF-8 and comes back with one byte per character: the pair C3 A9 is
    // loaded as E9.
    writer.addText("accent", "caf\xc3\xa9");
    // The literal is split because a hex escape takes every hex digit that follows; without the
    // split the "5" would become part of the last escape. The three bytes of the euro sign come
    // back as the single byte 0x80, its place in Windows-1252.
    writer.addText("euro", "\xe2\x82\xac" "5");
    // One character that the target character set lacks becomes one ".", not one for each of its
    // three bytes.
    writer.addText("unmappable", "a\xe4\xb8\xad" "b");
    writer.addItem("unterminated", "no zero");
    // The explicit length of 6 keeps the bytes after the inner zero. A plain C string would stop
    // at "ab", and the case would no longer show that loading ends at the first zero.
    writer.addItem("twoTexts", std::string("ab\0cd\0", 6));
    writer.addItem("empty", "");
    writer.addItem("onlyZero", std::string("\0", 1));
    writer.addItem("accentAfterZero", std::string("ok\0\xc3\xa9", 5));
    ArchiveFixture archive(writer);

    struct Case {
        const char* name;
        const char* expected;
    };
    // "+GAMENAME" gives "" because loadText does not strip the plus. A missing item also gives "",
    // so a caller cannot tell it from an empty text.
    const Case cases[] = {
        { "GAMENAME", "abc" },
        { "accent", "caf\xe9" },
        { "euro", "\x80" "5" },
        { "unmappable", "a.b" },
        { "unterminated", "no zero" },
        { "twoTexts", "ab" },
        { "empty", "" },
        { "onlyZero", "" },
        { "accentAfterZero", "ok" },
        { "missing", "" },
        { "+GAMENAME", "" },
    };
    for (const Case& c : cases) {
        String text = String::loadText(String(c.name));
        EXPECT_STREQ(text.c_str(), c.expected) << c.name;
        // EXPECT_STREQ stops at the first zero byte, so it would accept "ab" followed by a hidden
        // "cd". The length check catches that: 2 is expected for "twoTexts", not 5.
        EXPECT_EQ(text.length(), static_cast<int>(std::strlen(c.expected))) << c.name;
    }
}

TEST(ResourceFile, LoadTextWithoutChain)
{
    // The chain is static and shared by the tests, so it is emptied here rather than assumed to be
    // empty.
    ResourceFile::closeResourceFiles();
    EXPECT_STREQ(String::loadText(String("GAMENAME")).c_str(), "");
}

// Each case breaks a valid archive "itemA" = "hello" at one place; opening
// must fail with the path, never read outside the file.
TEST(ResourceFile, RejectsArchivesThatRunPastTheirEnd)
{
    tools::ArchiveWriter writer;
    writer.addItem("itemA", "hello");
    const std::string valid = asString(writer.build());
    // Layout: [0..4) ignored, [4..8) L = 0, [8..12) N = 1, [12] name length,
    // [13..18) "itemA", [18..22) offset, [22..26) size, [26..31) "hello".
    ASSERT_EQ(valid.size(), 31u);

    struct Case {
        const char* what;
        std::string bytes;
    };
    // Returns a changed copy and leaves `valid` alone, so each case differs from a good archive in
    // a single field.
    auto with = [&](size_t at, uint32_t value) {
        std::string bytes = valid;
        putU32(bytes, at, value);
        return bytes;
    };
    // The sums matter as much as the sizes. The item starts at 26, so a size of 6 ends at 32, one
    // past the 31 bytes of the file. With a size of 0xFFFFFFFF, a 32-bit sum would wrap to 25 and
    // look in range. The cuts fall inside fields: 15 bytes end after "it" of the name, 20 bytes
    // after half of the offset, and 29 bytes after "hel".
    const Case cases[] = {
        { "empty file", "" },
        { "shorter than the fixed fields", valid.substr(0, 6) },
        { "header block past the end", with(4, 1000) },
        { "header block of 4 GB", with(4, 0xFFFFFFFF) },
        { "no entry count", valid.substr(0, 10) },
        { "more entries than bytes", with(8, 0x7FFFFFFF) },
        { "directory cut in a name", valid.substr(0, 15) },
        { "directory cut in an offset", valid.substr(0, 20) },
        { "item past the end", with(22, 6) },
        { "item offset past the end", with(18, 40) },
        { "item offset near 4 GB", with(18, 0xFFFFFFF0) },
        { "item size of 4 GB", with(22, 0xFFFFFFFF) },
        { "item bytes cut", valid.substr(0, 29) },
    };
    TempFolder folder;
    for (const Case& c : cases) {
        std::string path = folder.write("broken.bin", c.bytes);
        std::string message = thrownMessage([&] {
            ObjectRef<ResourceFileHeader> header(new ResourceFileHeader(String(path.c_str())));
        });
        EXPECT_EQ(message, "Error Opening " + path) << c.what;
    }

    // The counter-check: the untouched bytes open without an exception, so the rejections above
    // come from the changes and not from the layout or the folder.
    std::string path = folder.write("valid.bin", valid);
    EXPECT_EQ(thrownMessage([&] { ObjectRef<ResourceFileHeader> h(new ResourceFileHeader(String(path.c_str()))); }), "");
}

TEST(ResourceFile, ShortReadAnswersNull)
{
    tools::ArchiveWriter writer;
    writer.addItem("first", "12345");
    writer.addItem("second", "67890");
    TempFolder folder;
    std::string path = folder.path() + "/shrinking.bin";
    writer.writeFile(path);
    ObjectRef<ResourceFileHeader> header(new ResourceFileHeader(String(path.c_str())));
    // The order matters. The header is opened while the file is whole, so its bounds checks pass,
    // and the cut happens afterwards. Three bytes less leave "67" of the last item, "67890".
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 3);
    ObjectRef<ResourceItem> cut(header->getItem(String("second")));
    // Two of five bytes are not handed out as a shorter item; the request gives null.
    EXPECT_FALSE(cut);
    // This item lies before the cut. Reading it after the failed request also shows that a short
    // read leaves the header usable.
    ObjectRef<ResourceItem> whole(header->getItem(String("first")));
    ASSERT_TRUE(whole);
    EXPECT_EQ(itemBytes(whole.get()), "12345");
}

TEST(ResourceFile, ConcurrentReadersGetWholeItems)
{
    // The items differ in both letter and length, so bytes that land in the wrong request show up
    // as a wrong string.
    tools::ArchiveWriter writer;
    writer.addItem("a", std::string(3000, 'a'));
    writer.addItem("b", std::string(5000, 'b'));
    ArchiveFixture archive(writer);
    auto reader = [](const char* name, char expected, size_t size, bool* ok) {
        for (int i = 0; i < 100; ++i) {
            ObjectRef<ResourceItem> item(ResourceFile::getItem(ResourceFile::first, String(name)));
            // The null test comes first because itemBytes dereferences its argument.
            if (!item || itemBytes(item.get()) != std::string(size, expected))
                *ok = false;
        }
    };
    // Each thread writes its own flag, and the flags are read after both joins, so they need no
    // lock.
    bool okA = true;
    bool okB = true;
    std::thread first(reader, "a", 'a', 3000, &okA);
    std::thread second(reader, "b", 'b', 5000, &okB);
    first.join();
    second.join();
    EXPECT_TRUE(okA);
    EXPECT_TRUE(okB);
}

TEST(ResourceFile, ChainOpeningAndSearch)
{
    ResourceFile::closeResourceFiles();
    ResourceFile::closeResourceFiles(); // nothing to close: no effect
    EXPECT_EQ(ResourceFile::first, nullptr);

    TempFolder folder;
    tools::ArchiveWriter writer;
    writer.addItem("logo", "beside the executable");
    writer.writeFile(folder.path() + "/Game.bin");
    // The override applies to the whole process, so it is taken back at the end of the test.
    host::Files::overrideExecutableDir(folder.path());

    // Not found: the message names the archive; the chain stays empty.
    EXPECT_EQ(thrownMessage([] { ResourceFile::addResourceFile(String("Other.bin")); }), "Error Opening Other.bin");
    EXPECT_EQ(ResourceFile::first, nullptr);
    // "x.Dll" is an archive name, not a library.
    EXPECT_EQ(thrownMessage([] { ResourceFile::addResourceFile(String("x.Dll")); }), "Error Opening x.Dll");

    // A library loads nothing and answers nothing; the search goes on to the archive.
    EXPECT_EQ(thrownMessage([] { ResourceFile::addResourceFile(String("res.dll")); }), "");
    // Both the all-lower and the all-upper ending count as a library, while the mixed "x.Dll"
    // above does not.
    EXPECT_EQ(thrownMessage([] { ResourceFile::addResourceFile(String("RES.DLL")); }), "");
    EXPECT_EQ(chainItem("logo"), "<null>");
    EXPECT_EQ(thrownMessage([] { ResourceFile::addResourceFile(String("Game.bin")); }), "");
    EXPECT_EQ(chainItem("logo"), "beside the executable");

    ResourceFile::closeResourceFiles();
    EXPECT_EQ(ResourceFile::first, nullptr);
    // Here getItem gets a null start, because `first` is null after closing; it must answer null
    // rather than follow the pointer.
    EXPECT_EQ(chainItem("logo"), "<null>");
    host::Files::overrideExecutableDir(std::nullopt);
}

TEST(ResourceFile, ArchiveInTheCurrentFolder)
{
    ResourceFile::closeResourceFiles();
    // The executable's folder stays empty, so the archive can be found through the current folder
    // alone.
    TempFolder executableDir;
    TempFolder currentDir;
    tools::ArchiveWriter writer;
    writer.addItem("logo", "current folder");
    writer.writeFile(currentDir.path() + "/Game.bin");
    host::Files::overrideExecutableDir(executableDir.path());
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(currentDir.path());
    // thrownMessage catches a failed opening, so the line that restores the current folder runs in
    // that case too.
    std::string message = thrownMessage([] { ResourceFile::addResourceFile(String("Game.bin")); });
    std::filesystem::current_path(previous);
    EXPECT_EQ(message, "");
    // The item is read after the current folder has been switched back, so an opened archive must
    // not depend on its relative name still resolving.
    EXPECT_EQ(chainItem("logo"), "current folder");
    ResourceFile::closeResourceFiles();
    host::Files::overrideExecutableDir(std::nullopt);
}
