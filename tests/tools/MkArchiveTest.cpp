// The archive writer and the mkarchive command: the exact byte layout, text
// items with their counted zero, folders, and the errors the command reports.
#include "lang/ResourceFileHeader.h"
#include "lang/ResourceItem.h"
#include "lang/String.h"
#include "lang/Synchronized.h"
#include "support/ArchiveFixture.h"
#include "tools/archive/ArchiveWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>

using lang::ObjectRef;
using lang::ResourceFileHeader;
using lang::ResourceItem;
using lang::String;
using testsupport::TempFolder;

namespace {

// The bytes of the item, or "<null>".
std::string readItem(ResourceFileHeader& header, const char* name)
{
    // A fresh ObjectRef holds the item while its bytes are copied out; a name the archive lacks
    // gives an empty reference, reported as "<null>" so tables can list absent names beside
    // present ones.
    ObjectRef<ResourceItem> item(header.getItem(String(name)));
    if (!item)
        return "<null>";
    // The explicit size keeps embedded zeros and the counted zero at the end of a text, which a
    // plain C string conversion would drop.
    return std::string(reinterpret_cast<const char*>(item->getData()), static_cast<size_t>(item->getSize()));
}

} // namespace

TEST(ArchiveWriter, ByteLayout)
{
    tools::ArchiveWriter writer;
    writer.setHeaderBlock("H");
    writer.addItem("ab", "XYZ");
    writer.addText("t", "q");
    // Offsets count from the start of the archive: 4 + 5 + 4 bytes of preamble, then entries of 11
    // and 10 bytes, put the first data at 34 and the next at 34 + 3 = 37. The length 39 must be
    // given because the literal holds zeros.
    const std::string expected(
        "\0\0\0\0"          // not interpreted
        "\1\0\0\0" "H"      // header block
        "\2\0\0\0"          // two entries
        "\2" "ab" "\x22\0\0\0" "\3\0\0\0" // offset 34, size 3
        "\1" "t" "\x25\0\0\0" "\2\0\0\0"  // offset 37, size 2 (the zero counts)
        "XYZ" "q\0",
        39);
    std::vector<unsigned char> bytes = writer.build();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
}

TEST(ArchiveWriter, RejectsLongNames)
{
    tools::ArchiveWriter writer;
    // An entry stores its name's length in one byte, so 255 is the longest that fits. The count
    // below shows that the rejected name left no entry behind.
    EXPECT_NO_THROW(writer.addItem(std::string(255, 'n'), "x"));
    EXPECT_THROW(writer.addItem(std::string(256, 'n'), "x"), std::invalid_argument);
    EXPECT_EQ(writer.itemCount(), 1u);
}

TEST(MkArchive, PairsAndFolders)
{
    TempFolder sources;
    std::string logo = sources.write("art/logo.png", std::string("\x89PNG\0data", 9));
    sources.write("art/GAMENAME.txt", "Tavri");
    sources.write("art/.hidden", "no");
    sources.write("art/nested/inner.txt", "no");
    sources.write("art/datfile", "script");
    std::string title = sources.write("title.txt", "Title");
    // The output lies beside "art", not in it, so the folder argument can't pick it up.
    std::string output = sources.path() + "/out.bin";

    std::ostringstream err;
    // The logo goes in twice, as "logo" from the folder and as "raw" by its pair.
    int status = tools::runMkArchive({ output, sources.path() + "/art", "IDS_GAMETITLE=" + title, "raw=" + logo }, err);
    ASSERT_EQ(status, 0) << err.str();

    ObjectRef<ResourceFileHeader> header(new ResourceFileHeader(String(output.c_str())));
    struct Case {
        const char* name;
        std::string expected;
    };
    // Folder items lose their extension, and dot files and subfolders are skipped. The .txt
    // sources gain a counted zero ("Tavri" becomes 6 bytes), while "datfile", with no extension,
    // keeps its exact bytes.
    const Case cases[] = {
        { "logo", std::string("\x89PNG\0data", 9) },
        { "GAMENAME", std::string("Tavri\0", 6) },
        { "datfile", "script" },
        { "IDS_GAMETITLE", std::string("Title\0", 6) },
        { "raw", std::string("\x89PNG\0data", 9) },
        { ".hidden", "<null>" },
        { "hidden", "<null>" },
        { "inner", "<null>" },
        { "nested", "<null>" },
        { "logo.png", "<null>" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(readItem(*header, c.name), c.expected) << c.name;
}

TEST(MkArchive, ReportsErrors)
{
    TempFolder folder;
    std::string output = folder.path() + "/out.bin";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
    };
    // Status 2 means too few arguments; 1 means that an input or the output failed. The write
    // calls run while this table is built, so those sources exist before the first case.
    const Case cases[] = {
        { "no arguments", {}, 2 },
        { "no inputs", { output }, 2 },
        { "missing file", { output, "a=" + folder.path() + "/missing" }, 1 },
        { "missing folder", { output, folder.path() + "/nowhere" }, 1 },
        { "a folder given as a file", { output, "a=" + folder.path() }, 1 },
        { "name too long", { output, std::string(256, 'n') + "=" + folder.write("f", "x") }, 1 },
        { "unwritable output", { folder.path() + "/no/such/dir/out.bin", "a=" + folder.write("g", "x") }, 1 },
    };
    for (const Case& c : cases) {
        std::ostringstream err;
        EXPECT_EQ(tools::runMkArchive(c.args, err), c.status) << c.what;
        EXPECT_FALSE(err.str().empty()) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(output)) << "nothing written after a failure";
}
