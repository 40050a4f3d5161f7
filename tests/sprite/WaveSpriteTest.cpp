// WaveSprite: padding and placement, the column shifts of the wave, the
// exact undo of each step, the step interval, and the reload that starts
// the wave again on a fresh picture.
#include "sprite/WaveSprite.h"

#include "lang/ImageArray.h"
#include "lang/IntArray.h"
#include "lang/Synchronized.h"
#include "platform/Image.h"
#include "platform/Region.h"
#include "support/ArchiveFixture.h"
#include "support/ImageFixtures.h"
#include "support/SpriteFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using lang::Image;
using lang::ObjectRef;
using testsupport::flushDirty;
using testsupport::pixelAt;

namespace {

// Takes WaveSprite from its script numbers to its pixels. waveOf hands a picture and a number line
// to setParams, flushDirty then runs single frames, and the tests read back the phase, the
// position and the image. Expected pixels come from padImage, which gives the flat padded picture,
// and from applyWave, which shifts columns in place and takes a shift back when the amplitude is
// negated.
lang::IntArray* numbersOf(std::initializer_list<int> values)
{
    auto* numbers = new lang::IntArray(int(values.size()));
    std::copy(values.begin(), values.end(), numbers->data);
    return numbers;
}

// A picture whose every pixel differs, so any lost or moved pixel shows.
Image* countingPicture(int width, int height)
{
    auto* picture = new Image(width, height, 1, false);
    // Pixel i becomes i + 1 under full alpha: a 4 x 6 picture runs from 0xFF000001 to 0xFF000018,
    // and none equals the 0 of the padding.
    for (int i = 0; i < width * height; ++i)
        picture->getPixels()[i] = 0xFF000000u | uint32_t(i + 1);
    return picture;
}

// The numbers stand in the order x, y, amplitude, interval. The last two may be left out, and the
// sprite then picks them itself.
ObjectRef<WaveSprite> waveOf(Image* picture, std::initializer_list<int> numbers)
{
    ObjectRef<WaveSprite> wave(new WaveSprite());
    ObjectRef<lang::ImageArray> images(new lang::ImageArray());
    images->setLength(1);
    images->items[0] = picture;
    ObjectRef<lang::IntArray> line(numbersOf(numbers));
    wave->setParams(images.get(), line.get());
    return wave;
}

std::vector<uint32_t> pixelsOf(Image* image)
{
    return std::vector<uint32_t>(image->getPixels(), image->getPixels() + image->getWidth() * image->getHeight());
}

// The row of the one marked pixel in a column (-1 when it is gone).
int markRow(Image* image, int column)
{
    for (int row = 0; row < image->getHeight(); ++row)
        if (pixelAt(image, column, row) != 0)
            return row;
    return -1;
}

} // namespace

TEST(WaveSpriteTest, PadsThePictureAndPlacesIt)
{
    struct Case {
        const char* what;
        std::initializer_list<int> numbers;
        int amplitude;
        int interval;
    };
    // Without an amplitude the sprite takes half the height: 6 rows give 3, so the padded image is
    // 6 + 2 x 3 = 12 rows high.
    const Case cases[] = {
        { "amplitude from the height", { 20, 30 }, 3, 1 },
        { "amplitude given", { 20, 30, 5 }, 5, 1 },
        { "interval given", { 20, 30, 5, 4 }, 5, 4 },
        { "an interval of 0 steps every frame", { 20, 30, 5, 0 }, 5, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectRef<Image> picture(countingPicture(4, 6));
        ObjectRef<WaveSprite> wave(waveOf(picture.get(), c.numbers));
        EXPECT_EQ(wave->amplitude, c.amplitude);
        EXPECT_EQ(wave->interval, c.interval);
        ASSERT_NE(wave->image, nullptr);
        EXPECT_NE(wave->image, picture.get());
        EXPECT_EQ(wave->image->getWidth(), 4 + 2 * WaveSprite::kMargin);
        EXPECT_EQ(wave->image->getHeight(), 6 + 2 * c.amplitude);
        EXPECT_EQ(wave->getX(), 20);
        EXPECT_EQ(wave->getY(), 30);
        // getX() and getY() answer the script's position, while x and y hold the corner of the
        // padded image: in the first case y is 30 - 3 = 27.
        EXPECT_EQ(wave->x, 20 - WaveSprite::kMargin);
        EXPECT_EQ(wave->y, 30 - c.amplitude);
        EXPECT_EQ(pixelAt(wave->image, WaveSprite::kMargin, c.amplitude), pixelAt(picture.get(), 0, 0));
        EXPECT_EQ(pixelAt(wave->image, WaveSprite::kMargin - 1, c.amplitude), 0u);
        EXPECT_EQ(pixelAt(wave->image, WaveSprite::kMargin, c.amplitude - 1), 0u);
    }
}

TEST(WaveSpriteTest, ColumnShifts)
{
    struct Case {
        int amplitude;
        int phase;
        int shifts[4];
    };
    // sin(d x 3.141592 / 180) x amplitude, truncated, with d = phase - column.
    const Case cases[] = {
        { 100, 30, { 49, 48, 46, 45 } },
        { 100, 0, { 0, -1, -3, -5 } },
        { 100, 400, { 64, 62, 61, 60 } },
        { 2, 90, { 1, 1, 1, 1 } }, // the constant's sine of 90 degrees stays below 1
        { -100, 30, { -49, -48, -46, -45 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        // The mark starts in the middle of 301 rows, so a shift of up to 100 rows either way keeps
        // it inside the image.
        constexpr int kMiddle = 150;
        ObjectRef<Image> image(new Image(4, 2 * kMiddle + 1, 1, false));
        for (int column = 0; column < 4; ++column)
            image->getPixels()[kMiddle * 4 + column] = 0xFFFFFFFFu;
        WaveSprite::applyWave(image.get(), c.amplitude, -WaveSprite::kPhaseStep, c.phase);
        // A positive shift moves the mark down: 49 takes it from row 150 to 199, and the negated
        // amplitude takes it to 101. Truncation towards zero makes the two exact opposites, which
        // the undo depends on.
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(markRow(image.get(), column), kMiddle + c.shifts[column]) << "column " << column;
    }
}

TEST(WaveSpriteTest, ShiftBeyondTheColumnEmptiesIt)
{
    ObjectRef<Image> image(testsupport::solidImage(1, 3, 0xFFFFFFFFu));
    // The sine stays just below 1, so 10 is truncated to a shift of 9. That is still more than the
    // 3 rows, and the vacated rows are filled with 0.
    WaveSprite::applyWave(image.get(), 10, -WaveSprite::kPhaseStep, 90);
    EXPECT_EQ(pixelsOf(image.get()), (std::vector<uint32_t> { 0, 0, 0 }));
}

TEST(WaveSpriteTest, EachStepUndoesTheLastExactly)
{
    ObjectRef<Image> picture(countingPicture(30, 8));
    ObjectRef<WaveSprite> wave(waveOf(picture.get(), { 0, 0 }));
    // A height of 8 gives an amplitude of 4, hence 4 rows of padding above and below.
    ObjectRef<Image> flat(WaveSprite::padImage(picture.get(), 10, 4, 10, 4));
    // Forty frames bring the phase to 400, so the run also passes a full turn; the phase keeps
    // counting instead of wrapping at 360.
    for (int frame = 0; frame < 40; ++frame) {
        flushDirty(*wave, frame);
        EXPECT_EQ(wave->phase, 10 * (frame + 1));
        // The undo works on a copy, because the next frame starts from the shifted pixels in the
        // wave's own image.
        ObjectRef<Image> undone(wave->image->copy());
        WaveSprite::applyWave(undone.get(), -wave->amplitude, -WaveSprite::kPhaseStep, wave->phase);
        ASSERT_EQ(pixelsOf(undone.get()), pixelsOf(flat.get())) << "frame " << frame;
    }
}

TEST(WaveSpriteTest, FlatWaveAndInterval)
{
    ObjectRef<Image> picture(countingPicture(12, 4));
    ObjectRef<WaveSprite> flatWave(waveOf(picture.get(), { 0, 0, 0 }));
    ObjectRef<Image> padded(WaveSprite::padImage(picture.get(), 10, 0, 10, 0));
    for (int frame = 0; frame < 5; ++frame)
        flushDirty(*flatWave, frame);
    EXPECT_EQ(pixelsOf(flatWave->image), pixelsOf(padded.get()));

    // With an interval of 3 only frames 0, 3 and 6 step and report a change; the frames between
    // keep the phase at 10 and then 20.
    ObjectRef<WaveSprite> slow(waveOf(picture.get(), { 0, 0, 2, 3 }));
    std::vector<int> phases;
    for (int frame = 0; frame < 7; ++frame) {
        const bool reported = flushDirty(*slow, frame).reported;
        EXPECT_EQ(reported, frame % 3 == 0) << "frame " << frame;
        phases.push_back(slow->phase);
    }
    EXPECT_EQ(phases, (std::vector<int> { 10, 10, 10, 20, 20, 20, 30 }));
}

TEST(WaveSpriteTest, ReloadStartsAgainOnAFreshPicture)
{
    // The picture comes from a file, so it can be loaded again by name.
    testsupport::TempFolder folder;
    fixtures::PngFixture fixture;
    fixture.width = 3;
    fixture.height = 2;
    fixture.kind = fixtures::PngKind::Rgba;
    fixture.samples = { 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 255, 8, 8, 8, 255, 7, 7, 7, 255 };
    const fixtures::Bytes png = fixtures::encodePng(fixture);
    const std::string path
        = folder.write("wave.png", std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    ObjectRef<Image> picture(new Image(lang::String(path.c_str())));
    ASSERT_TRUE(picture->isLoaded());

    ObjectRef<WaveSprite> wave(waveOf(picture.get(), { 40, 50, 1 }));
    EXPECT_STREQ(wave->sourceName.c_str(), path.c_str());
    ObjectRef<Image> flat(WaveSprite::padImage(picture.get(), 10, 1, 10, 1));
    for (int frame = 0; frame < 3; ++frame)
        flushDirty(*wave, frame);
    EXPECT_EQ(wave->phase, 30);

    // Unloaded (its dialog hidden), the padded copy gives up its pixels and
    // the wave rests: nothing to shift every frame while nobody sees it.
    wave->unloadImage();
    EXPECT_FALSE(wave->image->isLoaded());
    flushDirty(*wave, 3);
    EXPECT_EQ(wave->phase, 30);
    // The reload resets the phase together with the pixels. A phase left at 30 would make the next
    // step undo a shift the fresh picture never had.
    wave->reloadImage();
    EXPECT_EQ(wave->phase, 0);
    ASSERT_TRUE(wave->image->isLoaded());
    EXPECT_EQ(pixelsOf(wave->image), pixelsOf(flat.get()));
    EXPECT_EQ(wave->getX(), 40);
    flushDirty(*wave, 3);
    EXPECT_EQ(wave->phase, 10);
}

TEST(WaveSpriteTest, AmplitudesBeyondAnyPictureLeaveItEmptyAndKeepThePlace)
{
    // Numbers from a script may be anything: a padding no image can have
    // gives an empty picture, and the unpadded position reads back as given.
    struct Case {
        int x, y, amplitude;
    };
    // The first case makes the padded height 3 + 2 x 2000000000, beyond an int. In the second, y
    // minus the amplitude falls below the int range too. The third uses the lowest int, which has
    // no positive counterpart and is spelled as a subtraction because 2147483648 isn't an int
    // literal.
    const Case cases[] = {
        { 5, 7, 2000000000 },
        { 5, -2000000000, 2000000000 },
        { -2147483647 - 1, 2147483647, -2147483647 - 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amplitude);
        ObjectRef<Image> picture(countingPicture(4, 3));
        ObjectRef<WaveSprite> wave(waveOf(picture.get(), { c.x, c.y, c.amplitude }));
        // Either no image at all or one without pixels is accepted here.
        EXPECT_FALSE(wave->image && wave->image->isLoaded());
        EXPECT_EQ(wave->getX(), c.x);
        EXPECT_EQ(wave->getY(), c.y);
        lang::Rectangle dirty;
        lang::Region region;
        wave->update(0, &dirty, &region);
    }
}

TEST(WaveSpriteTest, APictureWithoutANameSurvivesAnUnloadAndReload)
{
    // An image pack's picture has no name to be read again by: the wave
    // keeps the picture it has.
    ObjectRef<Image> picture(countingPicture(4, 3));
    ObjectRef<WaveSprite> wave(waveOf(picture.get(), { 0, 0, 2 }));
    // No frame has run yet, so this snapshot is the flat padded picture at phase 0.
    std::vector<uint32_t> before = pixelsOf(wave->image);
    wave->unloadImage();
    wave->reloadImage();
    ASSERT_TRUE(wave->image && wave->image->isLoaded());
    EXPECT_EQ(pixelsOf(wave->image), before);
}
