// WaveSprite: padding, the column shifts of the wave, and its undo.
#include "sprite/WaveSprite.h"

#include "lang/IntArray.h"
#include "lang/Synchronized.h"
#include "platform/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// The wave's own value of pi, as the picture has always moved with it.
constexpr double kWavePi = 3.141592;
constexpr int kDegreesPerTurn = 360;
// Column angles are computed in tenths of a step.
constexpr int kAngleScale = 10;
constexpr char kMaskSeparator = '|';

// A size held inside 0..INT_MAX.
int clampToInt(int64_t size)
{
    return static_cast<int>(std::clamp<int64_t>(size, 0, std::numeric_limits<int>::max()));
}

// The position moved forward or back by an offset, wrapping as 32-bit
// coordinates do, so that moving back by the same offset gives the position
// again whatever numbers a script gave.
int offsetBy(int position, int offset)
{
    return static_cast<int>(static_cast<uint32_t>(position) + static_cast<uint32_t>(offset));
}

int offsetBack(int position, int offset)
{
    return static_cast<int>(static_cast<uint32_t>(position) - static_cast<uint32_t>(offset));
}

} // namespace

WaveSprite::WaveSprite() = default;

WaveSprite::~WaveSprite() = default;

lang::Image* WaveSprite::padImage(lang::Image* source, int left, int top, int right, int bottom)
{
    const int sourceWidth = source->getWidth();
    const int sourceHeight = source->getHeight();
    // Paddings come from scripts: the sizes are summed in 64 bits, and one
    // that no image can have leaves the padded image empty.
    const int paddedWidth = clampToInt(int64_t { sourceWidth } + left + right);
    const int paddedHeight = clampToInt(int64_t { sourceHeight } + top + bottom);
    auto* padded = new lang::Image(paddedWidth, paddedHeight, 1, false);
    padded->setTransparent(true);
    const uint32_t* from = source->getPixels();
    uint32_t* to = padded->getPixels();
    if (!from || !to)
        return padded;
    // Copy the part of the source that lands inside the padded image.
    const int firstColumn = std::max(0, -left);
    const int lastColumn = std::min(sourceWidth, paddedWidth - left);
    for (int row = std::max(0, -top); row < std::min(sourceHeight, paddedHeight - top); ++row) {
        if (lastColumn <= firstColumn)
            break;
        std::memcpy(to + size_t(row + top) * size_t(paddedWidth) + size_t(firstColumn + left),
            from + size_t(row) * size_t(sourceWidth) + size_t(firstColumn),
            size_t(lastColumn - firstColumn) * sizeof(uint32_t));
    }
    return padded;
}

void WaveSprite::applyWave(lang::Image* img, int amp, int step, int wavePhase)
{
    if (!img || !img->isLoaded())
        return;
    const int imageWidth = img->getWidth();
    const int imageHeight = img->getHeight();
    uint32_t* pixels = img->getPixels();
    for (int column = 0; column < imageWidth; ++column) {
        int64_t degrees = (int64_t { wavePhase } * kAngleScale + int64_t { column } * step) / kAngleScale;
        degrees %= kDegreesPerTurn;
        const int shift = static_cast<int>(std::sin(degrees * kWavePi / 180) * amp);
        if (shift == 0)
            continue;
        // A shift of the whole column or more leaves nothing of it.
        const int distance = std::min(std::abs(shift), imageHeight);
        uint32_t* top = pixels + column;
        auto at = [&](int row) -> uint32_t& { return top[size_t(row) * size_t(imageWidth)]; };
        if (shift > 0) {
            for (int row = imageHeight - 1; row >= distance; --row)
                at(row) = at(row - distance);
            for (int row = 0; row < distance; ++row)
                at(row) = 0;
        } else {
            for (int row = 0; row < imageHeight - distance; ++row)
                at(row) = at(row + distance);
            for (int row = imageHeight - distance; row < imageHeight; ++row)
                at(row) = 0;
        }
    }
}

void WaveSprite::takePicture(lang::Image* source)
{
    lang::ObjectRef<lang::Image> padded(padImage(source, margin, amplitude, margin, amplitude));
    setImage(padded.get());
    phase = 0;
}

bool WaveSprite::setParams(lang::ImageArray* images, lang::IntArray* numbers)
{
    Sprite::setParams(images, numbers);
    const int count = numbers ? numbers->length : 0;
    lang::Image* source = image;
    margin = kMargin;
    // A step every 0 frames would divide by zero: it counts as every frame.
    interval = count >= 4 && numberAt(numbers, 3) > 0 ? numberAt(numbers, 3) : 1;
    if (count >= 3)
        amplitude = numberAt(numbers, 2);
    else if (lang::Image* first = imageAt(images, 0))
        amplitude = first->getHeight() / 2;
    if (source) {
        sourceName = source->getName();
        takePicture(source);
    }
    setLocation(numberAt(numbers, 0), numberAt(numbers, 1));
    return true;
}

void WaveSprite::setLocation(int newX, int newY)
{
    Sprite::setLocation(offsetBack(newX, margin), offsetBack(newY, amplitude));
}

int WaveSprite::getX()
{
    return offsetBy(x, margin);
}

int WaveSprite::getY()
{
    return offsetBy(y, amplitude);
}

void WaveSprite::unloadImage()
{
    // The padded copy has no name of its own, but reloadImage makes it anew
    // from the source's name: then its pixels go like those of any picture
    // that can be read again, and a hidden wave stops shifting them.
    if (!sourceName.isEmpty() && image) {
        image->flush();
        return;
    }
    Sprite::unloadImage();
}

void WaveSprite::reloadImage()
{
    // A source without a name (an image pack's picture) cannot be read
    // again; its padded copy was kept and stays as it is.
    if (sourceName.isEmpty())
        return;
    const int separator = sourceName.indexOf(kMaskSeparator);
    lang::ObjectRef<lang::Image> source(new lang::Image(separator < 0 ? sourceName : sourceName.substring(0, separator)));
    if (separator >= 0) {
        lang::ObjectRef<lang::Image> mask(new lang::Image(sourceName.substring(separator + 1)));
        source->setMask(mask.get());
    }
    takePicture(source.get());
}

bool WaveSprite::isAtRest()
{
    return !(visible && image && image->isLoaded()) && Sprite::isAtRest();
}

bool WaveSprite::update(int frame, lang::Rectangle* dirtyOut, lang::Region* dirtyRegion)
{
    if (frame % interval == 0 && visible && image && image->isLoaded()) {
        if (phase != 0)
            applyWave(image, -amplitude, -kPhaseStep, phase);
        phase += kPhaseStep;
        applyWave(image, amplitude, -kPhaseStep, phase);
        invalidate();
    }
    return Sprite::update(frame, dirtyOut, dirtyRegion);
}
