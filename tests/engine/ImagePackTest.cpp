// Image packs: packs written by the pack writer read back whole, and every
// header and entry field that does not fit what is left ends the pack
// without harm, keeping the entries read before it.
#include "engine/DataLoader.h"

#include "lang/ByteArrayInputStream.h"
#include "lang/Synchronized.h"
#include "platform/Image.h"
#include "support/ArchiveFixture.h"
#include "support/ImageFixtures.h"
#include "tools/archive/ImagePackWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using lang::Image;
using lang::ObjectRef;
using lang::String;

namespace {

using Bytes = std::vector<unsigned char>;

// Encodes a PNG of a single colour and returns its file bytes. The tests tell images apart by
// width alone, so an added image should get a width of its own.
std::string png(int width, int height)
{
    fixtures::PngFixture fixture;
    fixture.width = width;
    fixture.height = height;
    fixture.samples = fixtures::solidRgb(width, height, 200, 100, 50);
    fixtures::Bytes bytes = fixtures::encodePng(fixture);
    return std::string(bytes.begin(), bytes.end());
}

// Appends the value with its highest byte first: the shift runs 24, 16, 8, 0, so 1 goes out as 0,
// 0, 0, 1. A negative count or length cast to uint32_t keeps its bits, so -1 becomes four 0xFF
// bytes.
void putInt(Bytes& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

// One entry as the pack stores it; nameLength -1 counts the name and its zero.
void putEntry(Bytes& out, int32_t length, const std::string& name, const std::string& payload, int nameLength = -1)
{
    // The length is written as given and not taken from the payload, which lets a case claim more
    // bytes than follow, or a negative number.
    putInt(out, static_cast<uint32_t>(length));
    out.push_back(static_cast<unsigned char>(nameLength < 0 ? name.size() + 1 : size_t(nameLength)));
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
    // Only the payload is scrambled; the length and the name stay plain. XOR with the same byte a
    // second time restores it.
    for (char byte : payload)
        out.push_back(static_cast<unsigned char>(byte) ^ DataLoader::kPackScramble);
}

// Eight bytes, the entry count and then the total. Neither is checked against the entries a case
// appends, so both can be false.
Bytes header(int32_t count, int32_t total)
{
    Bytes out;
    putInt(out, static_cast<uint32_t>(count));
    putInt(out, static_cast<uint32_t>(total));
    return out;
}

// Reads the bytes as a pack; answers the images table's names with widths.
std::vector<std::string> readPack(const Bytes& bytes)
{
    ObjectRef<DataLoader> loader(new DataLoader(String(""), nullptr, nullptr));
    ObjectRef<lang::ByteArrayInputStream> in(new lang::ByteArrayInputStream(bytes.data(), int(bytes.size())));
    loader->readImagePack(*in);
    std::vector<std::string> out;
    // The answer follows the order of this list, not of the pack, and a name missing from the
    // table adds nothing. An image under a name not listed here would go unnoticed.
    for (const char* name : { "one", "two", "three", "bad" }) {
        String key(name);
        if (auto* image = static_cast<Image*>(loader->images.get(&key)))
            out.push_back(std::string(name) + ":" + std::to_string(image->getWidth()));
    }
    return out;
}

TEST(ImagePackTest, WriterPacksReadBack)
{
    tools::ImagePackWriter writer;
    writer.addImage("one", png(1, 1));
    writer.addImage("two", png(2, 3));
    // These bytes are no image, yet the entry has to stay in the table with width 0 instead of
    // ending the pack.
    writer.addImage("bad", "not an image");
    Bytes bytes = writer.build();
    EXPECT_EQ(readPack(bytes), (std::vector<std::string> { "one:1", "two:2", "bad:0" }));
    static_assert(tools::ImagePackWriter::kScramble == DataLoader::kPackScramble);
}

TEST(ImagePackTest, DamagedPacks)
{
    const std::string one = png(1, 1);
    const std::string two = png(2, 2);
    const int32_t entryOne = int32_t(4 + 4 + one.size());
    // Larger than the packs built below, so in the cases that use it something other than the
    // total decides where reading ends.
    const int32_t roomy = 1000000;

    struct Case {
        const char* what;
        Bytes bytes;
        std::vector<std::string> images;
    };
    std::vector<Case> cases;
    cases.push_back({ "empty file", {}, {} });
    cases.push_back({ "half a header", { 0, 0, 0, 1 }, {} });
    cases.push_back({ "count 0", header(0, roomy), {} });
    cases.push_back({ "negative count", header(-1, roomy), {} });
    cases.push_back({ "total 3 for one entry", header(1, 3), {} });
    cases.push_back({ "total above the limit", header(1, DataLoader::kMaxPackTotal + 1), {} });
    {
        Bytes b = header(2, roomy);
        putEntry(b, int32_t(one.size()), "one", one);
        putEntry(b, int32_t(two.size()), "two", two);
        cases.push_back({ "two good entries", b, { "one:1", "two:2" } });
    }
    {
        // The total covers the first entry exactly; the second cannot fit.
        Bytes b = header(2, 8 + entryOne);
        putEntry(b, int32_t(one.size()), "one", one);
        putEntry(b, int32_t(two.size()), "two", two);
        cases.push_back({ "payload beyond the total", b, { "one:1" } });
    }
    {
        Bytes b = header(2, roomy);
        putEntry(b, int32_t(one.size()), "one", one);
        putEntry(b, -5, "two", two);
        cases.push_back({ "negative payload length", b, { "one:1" } });
    }
    {
        Bytes b = header(3, roomy);
        // A length of 0 passes over this entry only, unlike the negative length above, which ends
        // the pack.
        putEntry(b, 0, "one", "");
        putEntry(b, int32_t(two.size()), "two", two);
        cases.push_back({ "an empty entry is skipped", b, { "two:2" } });
    }
    {
        Bytes b = header(2, roomy);
        putEntry(b, int32_t(one.size()), "one", one);
        // The claimed length still fits the total, so the end of the stream has to stop it. The
        // image is dropped although its own bytes are all there.
        putEntry(b, int32_t(two.size()) + 500, "two", two);
        cases.push_back({ "payload cut short by the end of the file", b, { "one:1" } });
    }
    {
        Bytes b = header(2, roomy);
        putEntry(b, int32_t(one.size()), "one", one);
        putInt(b, 10);
        b.push_back(0);
        cases.push_back({ "a name field of length 0", b, { "one:1" } });
    }
    {
        Bytes b = header(2, roomy);
        putEntry(b, int32_t(one.size()), "one", one);
        putInt(b, 10);
        b.push_back(200);
        b.push_back('t');
        cases.push_back({ "a name cut short", b, { "one:1" } });
    }
    {
        Bytes b = header(1000, roomy);
        // 999900 is below the total of 1000000 but far past the end of the file, so the first
        // entry already ends the pack.
        putEntry(b, roomy - 100, "one", one);
        cases.push_back({ "a count far beyond the entries", b, {} });
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readPack(c.bytes), c.images);
    }
}

TEST(ImagePackTest, PackNamedByTheScript)
{
    testsupport::TempFolder folder;
    tools::ImagePackWriter writer;
    writer.addImage("three", png(3, 1));
    writer.writeFile(folder.path() + "/faces.bin");
    folder.write("main.txt", "<images> faces.bin");
    // The loader gets the folder and finds both main.txt and the pack it names there, so the pack
    // has to be written before load runs.
    ObjectRef<DataLoader> loader(new DataLoader(String(folder.path().c_str()), nullptr, nullptr));
    ASSERT_TRUE(loader->load(String("main.txt")));
    String key("three");
    auto* image = static_cast<Image*>(loader->images.get(&key));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 3);
}

} // namespace
