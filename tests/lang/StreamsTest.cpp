// The byte streams: files (paths with "\", things that are not regular
// files), memory blocks with clamped positions, and the growing output block.
#include "lang/ByteArray.h"
#include "lang/ByteArrayInputStream.h"
#include "lang/ByteArrayOutputStream.h"
#include "lang/Exception.h"
#include "lang/FileInputStream.h"
#include "lang/ResourceFile.h"
#include "lang/String.h"
#include "lang/Synchronized.h"
#include "support/ArchiveFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <sys/stat.h>

using lang::ByteArrayInputStream;
using lang::ByteArrayOutputStream;
using lang::FileInputStream;
using lang::ObjectRef;
using lang::String;

namespace {

// The message of the Exception that opening `open` throws, or "" if none.
template<typename Open>
std::string openError(Open open)
{
    try {
        open();
    } catch (lang::Exception* e) {
        // Copied before the release below, because the exception owns the message text.
        std::string message = e->getMessage().c_str();
        e->release();
        return message;
    }
    // Openings that work give "", which no expected message equals, since each begins with "Error
    // Opening ".
    return "";
}

} // namespace

TEST(FileInputStream, ReadsRawBytes)
{
    testsupport::TempFolder folder;
    // The length of 11 is explicit because the data holds a zero byte. The literal is split after
    // \xff since "BCDEF" are hex digits and would be taken into the escape.
    std::string path = folder.write("data.bin", std::string("A\r\n\0\xff" "BCDEFG", 11));
    ObjectRef<FileInputStream> stream(new FileInputStream(path.c_str()));
    // Bytes come back as 0 to 255, so 0xFF is 255 and cannot be mistaken for the -1 at the end.
    // The carriage return and line feed arrive unchanged, with no text conversion.
    const int firstBytes[] = { 'A', '\r', '\n', 0, 255 };
    for (int expected : firstBytes)
        EXPECT_EQ(stream->read(), expected);

    char buffer[8] = {};
    // The second argument is an offset into the buffer, not into the file: "BCD" lands in
    // buffer[2] to buffer[4].
    EXPECT_EQ(stream->read(buffer, 2, 3), 3);
    EXPECT_EQ(std::string(buffer + 2, 3), "BCD");
    // Passes over "E", so the next byte is "F" and just "G" is left for the block read.
    EXPECT_EQ(stream->skip(1), 1);
    EXPECT_EQ(stream->read(), 'F');
    EXPECT_EQ(stream->read(buffer, 0, 8), 1) << "a short read at the end";
    EXPECT_EQ(stream->read(), -1);
    // At the end a block read gives 0, where the single-byte read gives -1; callers must test for
    // the right one.
    EXPECT_EQ(stream->read(buffer, 0, 8), 0);

    stream->reset();
    EXPECT_EQ(stream->read(), 'A');
    stream->close();
    // A closed stream behaves like one at its end: no exception, -1 for a byte, and 0 for a block
    // or a skip.
    EXPECT_EQ(stream->read(), -1);
    EXPECT_EQ(stream->read(buffer, 0, 8), 0);
    EXPECT_EQ(stream->skip(3), 0);
}

TEST(FileInputStream, BackslashPathsAndJoinedNames)
{
    testsupport::TempFolder folder;
    folder.write("sub/a.txt", "xyz");
    std::string windowsDir = folder.path() + "\\sub";
    // With and without the trailing separator the joined name must lead to the same file.
    for (const std::string& dir : { windowsDir, windowsDir + "\\" }) {
        ObjectRef<FileInputStream> stream(new FileInputStream(String("a.txt"), String(dir.c_str())));
        EXPECT_EQ(stream->read(), 'x') << dir;
    }
    // The separators inside a complete path are converted too, not just the one used for joining.
    ObjectRef<FileInputStream> direct(new FileInputStream(String((windowsDir + "\\a.txt").c_str())));
    EXPECT_EQ(direct->read(), 'x');
}

TEST(FileInputStream, FailuresCarryThePath)
{
    testsupport::TempFolder folder;
    std::string fifo = folder.path() + "/fifo";
    // On POSIX systems a plain open of a FIFO for reading waits for a writer. None exists here, so
    // an opening that did not guard against this would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string missing = folder.path() + "/missing.txt";

    struct Case {
        const char* what;
        std::string name;
        std::string dir;
        std::string expected;
    };
    // The message shows the name as joined with "\", not a converted path, and a separator is
    // added only when the folder has none at its end. An empty folder adds nothing, so the name
    // stays as given.
    const Case cases[] = {
        { "joined with a separator", "a.txt", "C:\\data", "Error Opening C:\\data\\a.txt" },
        { "dir already ends with one", "a.txt", "C:\\data\\", "Error Opening C:\\data\\a.txt" },
        { "empty dir", "nothing-here.txt", "", "Error Opening nothing-here.txt" },
        { "missing file", missing, "", "Error Opening " + missing },
        { "a folder", folder.path(), "", "Error Opening " + folder.path() },
        { "a FIFO, without blocking", fifo, "", "Error Opening " + fifo },
    };
    for (const Case& c : cases) {
        std::string message = openError([&] {
            ObjectRef<FileInputStream> stream(new FileInputStream(String(c.name.c_str()), String(c.dir.c_str())));
        });
        EXPECT_EQ(message, c.expected) << c.what;
    }
    // The cast gives the null the type of a C string path. The result is the usual exception with
    // an empty path.
    EXPECT_EQ(openError([] { ObjectRef<FileInputStream> s(new FileInputStream(static_cast<const char*>(nullptr))); }),
        "Error Opening ");
}

TEST(ByteArrayInputStream, ReadsAndClampsItsPosition)
{
    // 200 lies above 127, so it would come back negative if the bytes were read as signed.
    const unsigned char bytes[] = { 1, 200, 3 };
    ObjectRef<ByteArrayInputStream> stream(new ByteArrayInputStream(bytes, 3));
    EXPECT_EQ(stream->read(), 1);
    EXPECT_EQ(stream->read(), 200);
    // skip() returns the distance really moved: from position 2 a step of -10 stops at 0 and gives
    // -2.
    EXPECT_EQ(stream->skip(-10), -2) << "clamped at the start";
    EXPECT_EQ(stream->getPosition(), 0);
    EXPECT_EQ(stream->skip(10), 3);
    EXPECT_EQ(stream->read(), -1);
    stream->reset();
    EXPECT_EQ(stream->skip(1), 1);
    // From position 1, adding INT_MAX would overflow an int. The step has to be limited to the 2
    // bytes that are left, and INT_MIN is cut to -3 in the same way.
    EXPECT_EQ(stream->skip(INT_MAX), 2) << "no overflow";
    EXPECT_EQ(stream->skip(INT_MIN), -3);
    EXPECT_EQ(stream->getPosition(), 0);

    unsigned char buffer[5] = {};
    EXPECT_EQ(stream->read(buffer, 1, 2), 2);
    EXPECT_EQ(buffer[1], 1);
    EXPECT_EQ(buffer[2], 200);
    // Two of the three bytes are already read, so a request for five gives one, and the next gives
    // 0.
    EXPECT_EQ(stream->read(buffer, 0, 5), 1);
    EXPECT_EQ(stream->read(buffer, 0, 5), 0);
    stream->close();
}

TEST(ByteArrayInputStream, SkipOnAFreshBlock)
{
    const unsigned char bytes[] = { 1, 2, 3 };
    ObjectRef<ByteArrayInputStream> stream(new ByteArrayInputStream(bytes, 3));
    // The skip is the very first call, so the clamp must know the size without a read before it.
    EXPECT_EQ(stream->skip(10), 3);
}

TEST(ByteArrayInputStream, MissingItemIsEmpty)
{
    // Covers both ways an item can be missing: first with no chain at all, then with an archive
    // that lacks the name. Both give an empty stream.
    lang::ResourceFile::closeResourceFiles();
    ObjectRef<ByteArrayInputStream> withoutChain(new ByteArrayInputStream(String("+missing")));
    EXPECT_EQ(withoutChain->read(), -1);

    tools::ArchiveWriter writer;
    writer.addItem("present", "x");
    testsupport::ArchiveFixture archive(writer);
    ObjectRef<ByteArrayInputStream> stream(new ByteArrayInputStream(String("+missing")));
    EXPECT_EQ(stream->getSize(), 0);
    EXPECT_EQ(stream->read(), -1);
}

TEST(ByteArrayOutputStream, GrowsExactly)
{
    ObjectRef<ByteArrayOutputStream> stream(new ByteArrayOutputStream(0));
    // A requested size of 0 does not give an empty block; it starts with 100 bytes.
    EXPECT_EQ(stream->buffer.length, 100);
    for (int i = 0; i < 101; ++i)
        stream->write(i);
    EXPECT_EQ(stream->count, 101);
    // The 101st byte no longer fits into 100, and the block grows to exactly 101 rather than by a
    // larger step. The four bytes written below take it to 105 in the same way.
    EXPECT_EQ(stream->buffer.length, 101);
    EXPECT_EQ(stream->buffer.data[100], 100);
    EXPECT_EQ(stream->write("abcd", 4), 4);
    EXPECT_EQ(stream->buffer.length, 105);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stream->buffer.data) + 101, 4), "abcd");
}

TEST(ByteArrayOutputStream, WritesBytesTextsAndBlocks)
{
    ObjectRef<ByteArrayOutputStream> stream(new ByteArrayOutputStream(4));
    // Only the low byte of the int is written, so 0x1234 leaves 0x34.
    stream->write(0x1234);
    stream->write(String(""));
    stream->write(String("hi"));
    ObjectRef<lang::ByteArray> block(new lang::ByteArray());
    // data[1] is not set below but is expected as zero in the output, so setLength must clear the
    // new bytes.
    block->setLength(3);
    block->data[0] = 'x';
    block->data[2] = 'z';
    EXPECT_EQ(stream->write(*block), 3);
    // A null source or a negative length writes nothing and gives 0, so the count stays 6.
    EXPECT_EQ(stream->write(nullptr, 5), 0);
    EXPECT_EQ(stream->write("q", -1), 0);
    stream->flush();
    stream->close();
    // One byte, an empty text, two characters and the block of three make 6. The count and
    // contents must still be readable after close().
    ASSERT_EQ(stream->count, 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stream->buffer.data), 6), std::string("\x34hix\0z", 6));
    EXPECT_EQ(stream->buffer.length, 6);
}

TEST(Streams, ClassNames)
{
    const unsigned char byte = 0;
    ObjectRef<ByteArrayInputStream> input(new ByteArrayInputStream(&byte, 1));
    ObjectRef<ByteArrayOutputStream> output(new ByteArrayOutputStream(1));
    testsupport::TempFolder folder;
    ObjectRef<FileInputStream> file(new FileInputStream(folder.write("f", "").c_str()));
    struct Case {
        lang::Object* object;
        const char* className;
        const char* base;
    };
    // The calls go through Object pointers, so the names must come from the objects' real classes.
    // The ObjectRefs above keep the objects alive.
    const Case cases[] = {
        { input.get(), "ByteArrayInputStream", "InputStream" },
        { file.get(), "FileInputStream", "InputStream" },
        { output.get(), "ByteArrayOutputStream", "OutputStream" },
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.object->getClassName(), c.className);
        EXPECT_TRUE(c.object->instanceOf(c.className));
        EXPECT_TRUE(c.object->instanceOf(c.base));
        EXPECT_TRUE(c.object->instanceOf("Object"));
    }
    // An input stream must not answer to the name of the other stream family.
    EXPECT_FALSE(input->instanceOf("OutputStream"));
}
