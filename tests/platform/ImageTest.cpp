// Image: decode dispatch, names (archive items, files, missing ones), flush
// and reload, masks, clearRect, copy, blank images and the DIB section state.
#include "platform/Image.h"

#include "lang/Synchronized.h"
#include "platform/CDC.h"
#include "platform/Color.h"
#include "platform/Graphics.h"
#include "platform/Region.h"
#include "support/ArchiveFixture.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <string_view>

using fixtures::Bytes;
using fixtures::PngKind;
using lang::Image;
using lang::ObjectRef;
using lang::String;

namespace {

// Borrows the bytes. A temporary lives to the end of the full expression, so view(rgbPng(...))
// works as an argument but must not be kept in a variable.
std::string_view view(const Bytes& bytes)
{
    return { reinterpret_cast<const char*>(bytes.data()), bytes.size() };
}

Bytes rgbPng(int width, int height, uint8_t red, uint8_t green, uint8_t blue)
{
    fixtures::PngFixture png;
    png.width = width;
    png.height = height;
    png.kind = PngKind::Rgb;
    png.samples = fixtures::solidRgb(width, height, red, green, blue);
    return fixtures::encodePng(png);
}

// The size is left at the fixture's defaults. The four samples make one pixel with alpha 4, enough
// for the image to count as transparent.
Bytes rgbaPng()
{
    fixtures::PngFixture png;
    png.kind = PngKind::Rgba;
    png.samples = { 1, 2, 3, 4 };
    return fixtures::encodePng(png);
}

// Two pixels with indices 1 and 2. Passing -1 means no transparent index, and passing 1 makes the
// first pixel transparent.
Bytes smallGif(int transparentIndex)
{
    fixtures::GifFixture gif;
    gif.screenWidth = gif.width = 2;
    gif.globalTable = fixtures::rampTable(4);
    gif.rootSize = 2;
    gif.indices = { 1, 2 };
    gif.transparentIndex = transparentIndex;
    return fixtures::encodeGif(gif);
}

// A blank image whose pixels are the given words, row by row.
Image* imageOf(int width, int height, std::initializer_list<uint32_t> words)
{
    auto* image = new Image(width, height, 1, false);
    // The list must not hold more words than the image has pixels, as the loop does not check. A
    // shorter list leaves the rest at 0, the value a blank image starts with.
    int i = 0;
    for (uint32_t word : words)
        image->getPixels()[i++] = word;
    return image;
}

} // namespace

TEST(ImageTest, DecodeDispatchesOnTheSignature)
{
    struct Case {
        const char* name;
        Bytes bytes;
        bool loaded;
        bool hasDIB;
        bool transparent;
        int width;
    };
    Bytes jpeg = fixtures::encodeJpeg(3, 2, fixtures::JpegKind::Rgb, fixtures::solidRgb(3, 2, 5, 6, 7));
    // The storage differs by decoder: a GIF arrives in a DIB section, while PNG and JPEG pixels do
    // not. Bytes with neither a GIF nor a PNG signature reach the JPEG decoder, whose failure
    // gives an empty image of width 0.
    const Case cases[] = {
        { "nothing", Bytes {}, false, false, false, 0 },
        { "a GIF signature alone", Bytes { 'G', 'I', 'F', '8', '9', 'a' }, false, false, false, 0 },
        { "a GIF screen and trailer", Bytes { 'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B }, false, false,
            false, 0 },
        { "GIF", smallGif(-1), true, true, false, 2 },
        { "GIF with a transparent index", smallGif(1), true, true, true, 2 },
        { "PNG", rgbPng(4, 1, 1, 2, 3), true, false, false, 4 },
        { "PNG with alpha", rgbaPng(), true, false, true, 1 },
        { "JPEG", jpeg, true, false, false, 3 },
        { "anything else goes to the JPEG decoder and fails", Bytes(32, 'x'), false, false, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectRef<Image> image(new Image(c.bytes.data(), int(c.bytes.size())));
        EXPECT_EQ(image->isLoaded(), c.loaded);
        EXPECT_EQ(image->getPixels() != nullptr, c.loaded);
        EXPECT_EQ(image->hasDIB(), c.hasDIB);
        EXPECT_EQ(image->isTransparent(), c.transparent);
        EXPECT_EQ(image->getWidth(), c.width);
        // Four bytes per pixel without padding between rows, which also holds for the empty
        // images, at 0.
        EXPECT_EQ(image->getStride(), c.width * 4);
        EXPECT_TRUE(image->getName().isEmpty());
    }
}

TEST(ImageTest, DecodingAgainReplacesThePixels)
{
    Bytes first = rgbPng(2, 2, 1, 1, 1);
    Bytes second = smallGif(1);
    ObjectRef<Image> image(new Image(first.data(), int(first.size())));
    // The second picture differs from the first in height, transparency and storage, so something
    // left over from the first would show in the checks.
    image->decode(second.data(), int(second.size()));
    EXPECT_TRUE(image->hasDIB());
    EXPECT_TRUE(image->isTransparent());
    EXPECT_EQ(image->getWidth(), 2);
    EXPECT_EQ(image->getHeight(), 1);
    // Three bytes are not a whole signature. The failed decode drops the previous picture, size
    // included, whereas flush keeps the size.
    image->decode(second.data(), 3);
    EXPECT_FALSE(image->isLoaded());
    EXPECT_EQ(image->getWidth(), 0);
}

TEST(ImageTest, NamesReadArchiveItemsAndFiles)
{
    testsupport::TempFolder folder;
    std::string file = folder.write("picture.png", view(rgbPng(3, 2, 0x10, 0x20, 0x30)));
    folder.write("a|b", view(rgbPng(5, 1, 0, 0, 0)));
    tools::ArchiveWriter writer;
    writer.addItem("picture", view(rgbPng(2, 2, 0x40, 0x50, 0x60)));
    writer.addItem("+odd", view(rgbPng(1, 1, 0, 0, 0)));
    // An Image is given a name and no archive, so names with a + can be resolved just while this
    // fixture is alive. It has to be declared before the images are made.
    testsupport::ArchiveFixture archive(writer);

    struct Case {
        const char* name;
        std::string resource;
        int width; // 0: an empty image
        uint32_t firstPixel;
    };
    // A leading + selects the archive and the rest is the item's name, so "++odd" asks for "+odd".
    // The constructor takes a bar as part of a file name, although load, in the archive mask test
    // below, reads it as the separator before a mask.
    const Case cases[] = {
        { "an archive item", "+picture", 2, 0xFF405060u },
        { "one leading + is removed", "++odd", 1, 0xFF000000u },
        { "a missing archive item", "+nothing", 0, 0 },
        { "a file", file, 3, 0xFF102030u },
        { "a missing file", folder.path() + "/missing.png", 0, 0 },
        { "a folder", folder.path(), 0, 0 },
        { "a bar is part of the name here", folder.path() + "/a|b", 5, 0xFF000000u },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectRef<Image> image(new Image(String(c.resource.c_str())));
        // The name is kept as given, + included, even when nothing was found under it.
        EXPECT_STREQ(image->getName().c_str(), c.resource.c_str());
        EXPECT_EQ(image->getWidth(), c.width);
        EXPECT_EQ(image->isLoaded(), c.width > 0);
        if (c.width > 0) {
            EXPECT_EQ(image->getPixels()[0], c.firstPixel);
        }
    }
}

TEST(ImageTest, FlushKeepsNameAndSizeAndLoadReads)
{
    testsupport::TempFolder folder;
    std::string file = folder.write("p.gif", view(smallGif(1)));
    ObjectRef<Image> image(new Image(String(file.c_str())));
    ASSERT_TRUE(image->isLoaded());
    // Creates the memory context first, so that flush has one to give up as well.
    image->getCDC();
    image->flush();
    // The pixels go, and with them the transparent flag and the section, while size and name stay.
    // load then decodes from the name again, which brings the flag and the section back.
    EXPECT_FALSE(image->isLoaded());
    EXPECT_FALSE(image->isTransparent());
    EXPECT_FALSE(image->hasDIB());
    EXPECT_EQ(image->getWidth(), 2);
    EXPECT_EQ(image->getHeight(), 1);
    EXPECT_STREQ(image->getName().c_str(), file.c_str());
    image->load();
    EXPECT_TRUE(image->isLoaded());
    EXPECT_TRUE(image->isTransparent());
    EXPECT_TRUE(image->hasDIB());

    // Made from bytes, an image has no name to reload from.
    Bytes bytes = rgbPng(1, 1, 1, 1, 1);
    ObjectRef<Image> fromBytes(new Image(bytes.data(), int(bytes.size())));
    fromBytes->flush();
    fromBytes->load();
    EXPECT_FALSE(fromBytes->isLoaded());
}

TEST(ImageTest, MaskIsTiledAndInvertsTheBlueByte)
{
    // A 2 x 2 mask over a 3 x 3 image: tiles at (0, 0), (2, 0), (0, 2), (2, 2).
    ObjectRef<Image> image(new Image(3, 3, 1, false));
    for (int i = 0; i < 9; ++i)
        image->getPixels()[i] = 0xFF000000u | uint32_t(i) * 0x010101u;
    ObjectRef<Image> mask(imageOf(2, 2, { 0xFFFFFFFFu, 0xFF000000u, 0x00000080u, 0x123456C0u }));
    image->applyMask(mask.get());
    // The new alpha is 255 minus the mask's blue byte: 0xFF gives 0x00, 0x00 gives 0xFF, 0x80
    // gives 0x7F and 0xC0 gives 0x3F. The mask's alpha, red and green do not count.
    const uint32_t maskAlpha[4] = { 0x00, 0xFF, 0x7F, 0x3F };
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            int i = y * 3 + x;
            // The remainders repeat the mask over the image. Pixel (2, 1) has i = 5 and mask entry
            // 2, so it becomes 0x7F050505: a new alpha over the old colour.
            uint32_t expected = maskAlpha[(y % 2) * 2 + x % 2] << 24 | uint32_t(i) * 0x010101u;
            EXPECT_EQ(image->getPixels()[i], expected) << x << "," << y;
        }
    }
    EXPECT_TRUE(image->isTransparent());
}

TEST(ImageTest, MaskWithoutPixelsChangesNothing)
{
    // A flushed mask keeps its width and height; only its pixels count.
    testsupport::TempFolder folder;
    std::string maskFile = folder.write("m.png", view(rgbPng(2, 2, 0xFF, 0xFF, 0xFF)));
    ObjectRef<Image> mask(new Image(String(maskFile.c_str())));
    // The mask still reports 2 x 2 after this, so testing its size would let it through to pixels
    // that are gone.
    mask->flush();
    ASSERT_EQ(mask->getWidth(), 2);
    ObjectRef<Image> image(imageOf(2, 1, { 0xFF112233u, 0xFF445566u }));
    image->applyMask(mask.get());
    EXPECT_EQ(image->getPixels()[0], 0xFF112233u);
    EXPECT_EQ(image->getPixels()[1], 0xFF445566u);
    EXPECT_FALSE(image->isTransparent());

    // An image without pixels and a null pointer are both accepted and ignored.
    ObjectRef<Image> empty(new Image(0, 0, 1, false));
    image->applyMask(empty.get());
    image->applyMask(nullptr);
    EXPECT_EQ(image->getPixels()[0], 0xFF112233u);

    // Without pixels of its own, the image ignores any mask.
    ObjectRef<Image> live(imageOf(1, 1, { 0xFF000000u }));
    ObjectRef<Image> flushed(new Image(String(maskFile.c_str())));
    flushed->flush();
    flushed->applyMask(live.get());
    EXPECT_FALSE(flushed->isLoaded());
    EXPECT_FALSE(flushed->isTransparent());
}

TEST(ImageTest, SetMaskRecordsTheMaskInTheName)
{
    testsupport::TempFolder folder;
    std::string a = folder.write("A", view(rgbPng(2, 2, 1, 2, 3)));
    std::string m = folder.write("M", view(rgbPng(1, 1, 0, 0, 0)));
    std::string n = folder.write("N", view(rgbPng(1, 1, 0xFF, 0xFF, 0xFF)));
    ObjectRef<Image> image(new Image(String(a.c_str())));
    ObjectRef<Image> maskM(new Image(String(m.c_str())));
    ObjectRef<Image> maskN(new Image(String(n.c_str())));
    // The black mask has blue 0, hence alpha 0xFF, and its name is added after a bar. The white
    // mask that follows replaces the part after the bar and does not add a second one.
    image->setMask(maskM.get());
    EXPECT_EQ(std::string(image->getName().c_str()), a + "|" + m);
    EXPECT_EQ(image->getPixels()[0] >> 24, 0xFFu);
    image->setMask(maskN.get());
    EXPECT_EQ(std::string(image->getName().c_str()), a + "|" + n);
    EXPECT_EQ(image->getPixels()[0] >> 24, 0x00u);

    // A mask without a name is applied but not recorded.
    ObjectRef<Image> unnamed(imageOf(1, 1, { 0xFF000080u }));
    image->setMask(unnamed.get());
    EXPECT_EQ(std::string(image->getName().c_str()), a + "|" + n);
    // Going from 0x00 to 0x7F shows that a mask overwrites the alpha. Multiplying the two would
    // have left 0.
    EXPECT_EQ(image->getPixels()[0] >> 24, 0x7Fu);
}

TEST(ImageTest, ReloadAppliesTheArchiveMaskAgain)
{
    tools::ArchiveWriter writer;
    writer.addItem("X", view(rgbPng(2, 2, 0x11, 0x22, 0x33)));
    writer.addItem("Y", view(rgbPng(1, 1, 0x00, 0x00, 0x40)));
    testsupport::ArchiveFixture archive(writer);
    ObjectRef<Image> image(new Image(String("+X")));
    ObjectRef<Image> mask(new Image(String("+Y")));
    image->setMask(mask.get());
    EXPECT_STREQ(image->getName().c_str(), "+X|+Y");
    image->flush();
    // load splits "+X|+Y" at the bar, decodes the first item and applies the second as its mask.
    // The mask's blue 0x40 gives 255 - 64 = 191, or 0xBF, and its one pixel is tiled over all
    // four.
    image->load();
    ASSERT_TRUE(image->isLoaded());
    EXPECT_TRUE(image->isTransparent());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(image->getPixels()[i], 0xBF112233u) << i;
}

TEST(ImageTest, ClearRectIsClippedToTheImage)
{
    struct Case {
        const char* name;
        int x, y, width, height;
        // right and bottom are exclusive, and four zeros mean that nothing is cleared.
        int left, top, right, bottom; // the cleared area
    };
    // Over the corner, -5 + 10 leaves columns and rows 0 to 4. Adding 1 and INT_MAX does not fit
    // in an int, so the far edge must be found without that plain sum. INT_MIN + 10 still lies far
    // to the left of the image.
    const Case cases[] = {
        { "over the top-left corner", -5, -5, 10, 10, 0, 0, 5, 5 },
        { "inside", 2, 3, 2, 1, 2, 3, 4, 4 },
        { "past the bottom-right corner", 6, 6, 100, 100, 6, 6, 8, 8 },
        { "huge sizes do not overflow", 1, 1, INT_MAX, INT_MAX, 1, 1, 8, 8 },
        { "wholly outside", 8, 0, 4, 4, 0, 0, 0, 0 },
        { "negative size", 4, 4, -2, 3, 0, 0, 0, 0 },
        { "far left", INT_MIN, 0, 10, 10, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectRef<Image> image(new Image(8, 8, 1, false));
        for (int i = 0; i < 64; ++i)
            image->getPixels()[i] = 0xFFFFFFFFu;
        image->clearRect(c.x, c.y, c.width, c.height);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                bool cleared = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                EXPECT_EQ(image->getPixels()[y * 8 + x], cleared ? 0u : 0xFFFFFFFFu) << x << "," << y;
            }
        }
    }
}

TEST(ImageTest, CopyIsIndependent)
{
    testsupport::TempFolder folder;
    std::string file = folder.write("t.gif", view(smallGif(1)));
    // The two rounds cover both kinds of storage: the GIF from a file has a section, a name and
    // transparency, and imageOf has none of them.
    for (bool fromDIB : { true, false }) {
        SCOPED_TRACE(fromDIB);
        ObjectRef<Image> image(fromDIB ? new Image(String(file.c_str())) : imageOf(2, 1, { 1, 2 }));
        ObjectRef<Image> copy(image->copy());
        EXPECT_EQ(copy->hasDIB(), image->hasDIB());
        EXPECT_EQ(copy->isTransparent(), image->isTransparent());
        EXPECT_STREQ(copy->getName().c_str(), image->getName().c_str());
        ASSERT_EQ(copy->getWidth(), 2);
        ASSERT_NE(copy->getPixels(), image->getPixels());
        EXPECT_EQ(copy->getPixels()[1], image->getPixels()[1]);
        // Changes the original after the copy was made. If the two shared memory, the value would
        // show up in the copy.
        image->getPixels()[1] = 0x12345678u;
        EXPECT_NE(copy->getPixels()[1], 0x12345678u);
    }
}

TEST(ImageTest, BlankImages)
{
    struct Case {
        const char* name;
        int width, height;
        bool withDIB;
        bool loaded;
    };
    // A refused size gives an empty image that reports width 0 instead of the requested width, and
    // no section even where one was asked for.
    const Case cases[] = {
        { "own memory", 5, 3, false, true },
        { "a DIB section", 5, 3, true, true },
        { "no size", 0, 3, false, false },
        { "negative size", -4, 3, true, false },
        { "wider than the limit", 16385, 1, false, false },
        { "over the pixel limit", 9000, 9000, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectRef<Image> image(new Image(c.width, c.height, 1, c.withDIB));
        EXPECT_EQ(image->isLoaded(), c.loaded);
        EXPECT_EQ(image->hasDIB(), c.withDIB && c.loaded);
        EXPECT_FALSE(image->isTransparent());
        if (!c.loaded) {
            EXPECT_EQ(image->getWidth(), 0);
            continue;
        }
        for (int i = 0; i < c.width * c.height; ++i)
            ASSERT_EQ(image->getPixels()[i], 0u);
    }
}

TEST(ImageTest, TransparentFlagNeedsPixels)
{
    ObjectRef<Image> image(new Image(2, 2, 1, false));
    image->setTransparent(true);
    EXPECT_TRUE(image->isTransparent());
    image->flush();
    EXPECT_FALSE(image->isTransparent());
    // Without pixels the flag does not stick, so a caller has to set it after the pixels exist.
    image->setTransparent(true);
    EXPECT_FALSE(image->isTransparent());
}

TEST(ImageTest, MakeDibAndTheMemoryContext)
{
    ObjectRef<Image> image(imageOf(3, 2, { 1, 2, 3, 4, 5, 6 }));
    EXPECT_FALSE(image->hasDIB());
    // The pixels end up in the section's memory, so a pointer taken from getPixels before this
    // call must be fetched again. The second call below finds the section in place and leaves the
    // address alone.
    image->makeDIB();
    ASSERT_TRUE(image->hasDIB());
    EXPECT_EQ(image->getPixels(), image->getDIB()->bits());
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(image->getPixels()[i], i + 1);
    uint32_t* pixels = image->getPixels();
    image->makeDIB();
    EXPECT_EQ(image->getPixels(), pixels);

    ObjectRef<Image> other(imageOf(2, 2, { 7, 8, 9, 10 }));
    // getCDC makes the section itself when the image has none, and later calls return the same
    // context.
    lang::CDC* dc = other->getCDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(other->hasDIB());
    EXPECT_EQ(other->getCDC(), dc);
    EXPECT_EQ(dc->owner, nullptr);
    ASSERT_NE(dc->hdc, nullptr);
    EXPECT_EQ(dc->hdc->width(), 2);
    EXPECT_EQ(dc->hdc->height(), 2);
    // The context works on the image's own pixels: (1, 1) at a width of 2 is index 3, the word 10.
    EXPECT_EQ(dc->hdc->pixelAt(1, 1), other->getPixels() + 3);
    EXPECT_EQ(*dc->hdc->pixelAt(1, 1), 10u);
    other->flush();
    EXPECT_FALSE(other->hasDIB());

    // An image that never had pixels gets neither a DIB section nor a context.
    ObjectRef<Image> empty(new Image(nullptr, 0));
    EXPECT_EQ(empty->getCDC(), nullptr);
    EXPECT_FALSE(empty->hasDIB());
}

TEST(ImageTest, GraphicsDrawIntoThePixels)
{
    ObjectRef<Image> image(new Image(4, 3, 1, false));
    // Drawing goes straight to the image's memory, so getPixels shows the result without a further
    // step.
    ObjectRef<lang::Graphics> graphics(image->getGraphics());
    ASSERT_NE(graphics.get(), nullptr);
    graphics->plot(0, 0);
    graphics->setColor(lang::Color(0xFF123456u));
    graphics->plot(2, 1);
    EXPECT_EQ(image->getPixels()[1 * 4 + 2], 0xFF123456u);
    graphics->dispose();
}

// A Graphics that drew shapes holds the image's context; once the image is
// flushed that context draws nothing, so its pixels are never written after
// they are freed, and the image stays unloaded.
TEST(ImageTest, GraphicsKeptAcrossAFlushDrawNothing)
{
    ObjectRef<Image> image(new Image(8, 8, 1, false));
    ObjectRef<lang::Graphics> graphics(image->getGraphics());
    graphics->setColor(lang::Color(255, 0, 0));
    // Makes the Graphics take hold of the image's context. Without a shape drawn before the flush,
    // the calls after it would not meet a context that outlived its pixels.
    graphics->fillOval(0, 0, 8, 8);
    ASSERT_EQ(image->getPixels()[4 * 8 + 4], 0xFFFF0000u);

    image->flush();
    // An opaque picture in a DIB section is copied directly and not blended, so drawImage is tried
    // on that path after the flush.
    ObjectRef<Image> opaque(new Image(2, 2, 1, true));
    graphics->fillOval(0, 0, 8, 8);
    graphics->drawString(String("Hi"), 0, 6);
    graphics->fillRect(0, 0, 8, 8);
    graphics->drawImage(opaque.get(), 1, 1);
    // getClip hands over a reference that the caller has to release.
    lang::Region* clip = graphics->getClip();
    lang::release(clip);
    EXPECT_FALSE(image->isLoaded());
    graphics->dispose();
}
