// Scaling and rotation in 16.16 fixed point. Sums of weighted channels are
// 64-bit: a large reduction or a small rotation scale overflows 32 bits.
#include "platform/BitmapScaler.h"

#include "platform/Image.h"

#include <algorithm>
#include <cmath>

namespace lang {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kOne = 65536.0;
constexpr int64_t kHalf = 32768;

int channel(uint32_t pixel, int shift)
{
    return static_cast<int>((pixel >> shift) & 0xFF);
}

// The 16.16 length of the overlap of [start, start + span) with the cell [cell, cell + 1).
int64_t overlap(int64_t start, int64_t span, int64_t cell)
{
    // A box from 1.5 (98304) with span 1.0 (65536) covers 32768 of cell 1 and 32768 of cell 2. A
    // cell the box misses gives high <= low and so 0.
    int64_t low = std::max(start, cell << 16);
    int64_t high = std::min(start + span, (cell + 1) << 16);
    return high > low ? high - low : 0;
}

// The weight of a cell covered ox x oy, as 16.16: ((ox >> 1)(oy >> 1)) >> 14.
int64_t cellWeight(int64_t ox, int64_t oy)
{
    // Halving both lengths first keeps a full cell's product at 2^30; shifted by 14 it is 65536,
    // the weight 1.0. A cell half covered on one axis gets 32768. A sliver one unit wide halves to
    // 0 and weighs nothing, which is why the callers check their totals before dividing.
    return ((ox >> 1) * (oy >> 1)) >> 14;
}

// Floor of a 16.16 value to its cell, and the cell just past its end.
int64_t firstCell(int64_t start)
{
    return start >> 16;
}

// An exclusive bound, rounded up: an end of 131072 gives 2, so a box that stops on a cell border
// doesn't visit the next cell, while 131073 gives 3.
int64_t endCell(int64_t end)
{
    return (end + 65535) >> 16;
}

int clampChannel(int64_t value)
{
    return static_cast<int>(std::min<int64_t>(value, 255));
}

} // namespace

BitmapScaler::BitmapScaler(Image* image)
    : source(image)
{
    source->addRef();
    readSource();
}

// The source's pixels move when it gets a DIB section (makeDIB, getCDC) and
// go when it is flushed, so each operation reads them afresh: a pointer kept
// from construction would read freed memory.
void BitmapScaler::readSource()
{
    srcPixels = source->getPixels();
    // The stride is in bytes and a pixel takes 4, so srcSize.width counts a whole row with its
    // padding and serves to step between rows. m_sourceWidth is the count of real pixels, and
    // sourceAt checks its bounds against that.
    srcSize.width = source->getStride() / 4;
    srcSize.height = source->getHeight();
    m_sourceWidth = source->getWidth();
    srcRowPad = srcSize.width - m_sourceWidth;
}

BitmapScaler::~BitmapScaler()
{
    lang::release(result);
    lang::release(source);
}

Image* BitmapScaler::takeResult()
{
    Image* taken = result;
    result = nullptr;
    return taken;
}

// Applies the matrix left by the last rotate that computed one; until then all four terms are 0.
// That matrix leads from result offsets to source offsets, and the answers stay in 16.16. Exact
// turns and scale leave it as it was.
void BitmapScaler::transformPoint(int x, int y, int* outX, int* outY) const
{
    *outX = static_cast<int>(static_cast<int64_t>(m00) * x + static_cast<int64_t>(m01) * y);
    *outY = static_cast<int>(static_cast<int64_t>(m10) * x + static_cast<int64_t>(m11) * y);
}

// A blank, fully transparent result in plain pixel memory, blended when drawn.
// A size of 0 gives an empty image.
Image* BitmapScaler::newResult(int width, int height)
{
    // The previous result loses the scaler's reference here, so a caller that wants to keep it
    // must use takeResult, or hold a reference of its own, before the next scale or rotate.
    lang::release(result);
    width = std::max(width, 0);
    height = std::max(height, 0);
    result = new Image(width, height, 1, false);
    result->setTransparent(true);
    dstSize.width = result->getWidth();
    dstSize.height = result->getHeight();
    return result;
}

uint32_t BitmapScaler::sourceAt(int x, int y) const
{
    // Testing against the real width keeps row padding out. Outside the image a pixel reads as
    // transparent black, so a source rectangle may reach past the edges.
    if (x < 0 || y < 0 || x >= m_sourceWidth || y >= srcSize.height)
        return 0;
    return srcPixels[static_cast<int64_t>(y) * srcSize.width + x];
}

bool BitmapScaler::insideSourceRect(int x, int y) const
{
    return x >= srcRect.x && x < srcRect.x + srcRect.width && y >= srcRect.y && y < srcRect.y + srcRect.height;
}

// Uses the matrix twice: first as the forward turn, to size the result from the rectangle's
// corners, then as the inverse, to look up a source point for each result pixel. Filling from the
// result side leaves no holes.
Image* BitmapScaler::rotate(double radians, Rectangle* sourceRect, int mode, double scaleFactor)
{
    readSource();
    if (!srcPixels)
        return nullptr;
    if (sourceRect)
        srcRect.setBounds(*sourceRect);
    else
        srcRect = Rectangle(0, 0, srcSize.width, srcSize.height);

    int degrees = static_cast<int>(radians * 180 / kPi + 0.5);
    if (scaleFactor == 1.0 && rotateExactly(degrees))
        return result;

    double cosine = std::cos(radians);
    double sine = std::sin(radians);
    m00 = static_cast<int>(cosine * scaleFactor * kOne);
    m01 = static_cast<int>(-sine * scaleFactor * kOne);
    m10 = static_cast<int>(sine * scaleFactor * kOne);
    m11 = m00;

    // The corner (0, 0) maps to itself, so the extremes start at 0. A 10 x 10 rectangle turned by
    // 45 degrees at scale 1 has m00 = 46340: x runs from -463400 to 463400, cells -8 to 7, so the
    // width is 16; y runs from 0 to 926800, cells 0 to 14, so the height is 15.
    int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    const int corners[4][2] = { { 0, 0 }, { 0, srcRect.height }, { srcRect.width, 0 }, { srcRect.width, srcRect.height } };
    for (const auto& corner : corners) {
        int64_t x = static_cast<int64_t>(m00) * corner[0] + static_cast<int64_t>(m01) * corner[1];
        int64_t y = static_cast<int64_t>(m10) * corner[0] + static_cast<int64_t>(m11) * corner[1];
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    int width = static_cast<int>((maxX >> 16) - (minX >> 16) + 1);
    int height = static_cast<int>((maxY >> 16) - (minY >> 16) + 1);

    // The inverse: the sine changes sign and the scale divides, so at scale 2 one result pixel
    // moves half a source pixel. It must come after the size is settled, as it overwrites the
    // forward terms.
    m00 = static_cast<int>(cosine * kOne / scaleFactor);
    m01 = static_cast<int>(sine * kOne / scaleFactor);
    m10 = static_cast<int>(-sine * kOne / scaleFactor);
    m11 = m00;

    Image* image = newResult(width, height);
    uint32_t* out = image->getPixels();
    if (!out)
        return image;
    // A mode other than these two leaves the result blank.
    if (mode == kNearest)
        sampleNearest(out, image->getWidth(), image->getHeight());
    else if (mode == kFiltered)
        sampleFiltered(out, image->getWidth(), image->getHeight());
    return image;
}

// Quarter and half turns at scale 1 copy every pixel of the whole source.
bool BitmapScaler::rotateExactly(int degrees)
{
    int width = m_sourceWidth;
    int height = srcSize.height;
    bool clockwise = degrees == 90 || degrees == -270;
    bool counterClockwise = degrees == 270 || degrees == -90;
    bool halfTurn = degrees == 180 || degrees == -180;
    if (!clockwise && !counterClockwise && !halfTurn)
        return false;

    Image* image = halfTurn ? newResult(width, height) : newResult(height, width);
    uint32_t* out = image->getPixels();
    if (!out)
        return true;
    int outWidth = image->getWidth();
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            uint32_t pixel = srcPixels[static_cast<int64_t>(r) * srcSize.width + c];
            int64_t index;
            // With a source 3 wide and 2 high, a clockwise turn gives rows of 2: pixel r = 0, c =
            // 0 goes to index 1, the top right. Counter-clockwise it goes to index 4, the bottom
            // left.
            if (clockwise)
                index = static_cast<int64_t>(c) * outWidth + (height - 1 - r);
            else if (counterClockwise)
                index = static_cast<int64_t>(width - 1 - c) * outWidth + r;
            else
                index = static_cast<int64_t>(height - 1 - r) * outWidth + (width - 1 - c);
            out[index] = pixel;
        }
    }
    return true;
}

void BitmapScaler::sampleNearest(uint32_t* out, int width, int height) const
{
    // The middle of the result is matched to the middle of the source rectangle, so the turn
    // pivots on the centre and the matrix needs no translation.
    int cx = srcRect.x + srcRect.width / 2;
    int cy = srcRect.y + srcRect.height / 2;
    for (int row = 0; row < height; ++row) {
        int64_t y = row - height / 2;
        for (int column = 0; column < width; ++column) {
            int64_t x = column - width / 2;
            int64_t sx = m00 * x + m01 * y;
            int64_t sy = m10 * x + m11 * y;
            int px = static_cast<int>(((sx + kHalf) >> 16) + cx);
            int py = static_cast<int>(((sy + kHalf) >> 16) + cy);
            *out++ = insideSourceRect(px, py) ? sourceAt(px, py) : 0;
        }
    }
}

// Each result pixel averages the source cells under the box that holds its
// unit square's image: alpha over all cells, colour over the opaque ones only,
// so transparent surroundings fade the edge without darkening it.
void BitmapScaler::sampleFiltered(uint32_t* out, int width, int height) const
{
    // The four values are the x offsets of the unit square's corners after the inverse turn. At 45
    // degrees and scale 1 they run from 0 to 92680, so the box spans 1.41 cells. Adding minFX
    // later moves the box's start to its leftmost corner.
    int64_t minFX = std::min({ 0, m00, m01, m00 + m01 });
    int64_t maxFX = std::max({ 0, m00, m01, m00 + m01 });
    int64_t minFY = std::min({ 0, m10, m11, m10 + m11 });
    int64_t maxFY = std::max({ 0, m10, m11, m10 + m11 });
    int64_t spanX = maxFX - minFX;
    int64_t spanY = maxFY - minFY;
    int64_t cx = (static_cast<int64_t>(srcRect.x) + srcRect.width / 2) << 16;
    int64_t cy = (static_cast<int64_t>(srcRect.y) + srcRect.height / 2) << 16;

    for (int row = 0; row < height; ++row) {
        int64_t y = row - height / 2;
        for (int column = 0; column < width; ++column) {
            int64_t x = column - width / 2;
            int64_t boxX = cx + m00 * x + m01 * y + minFX;
            int64_t boxY = cy + m10 * x + m11 * y + minFY;
            int64_t totalWeight = 0, opaqueWeight = 0, alpha = 0, red = 0, green = 0, blue = 0;
            for (int64_t cellY = firstCell(boxY); cellY < endCell(boxY + spanY); ++cellY) {
                int64_t oy = overlap(boxY, spanY, cellY);
                for (int64_t cellX = firstCell(boxX); cellX < endCell(boxX + spanX); ++cellX) {
                    int64_t weight = cellWeight(overlap(boxX, spanX, cellX), oy);
                    totalWeight += weight;
                    int px = static_cast<int>(cellX);
                    int py = static_cast<int>(cellY);
                    uint32_t pixel = insideSourceRect(px, py) ? sourceAt(px, py) : 0;
                    int a = channel(pixel, 24);
                    alpha += a * weight;
                    // The weight has already gone into the alpha average. With one opaque cell of
                    // red 255 and one transparent cell of equal weight, alpha comes to 127 while
                    // red stays 255.
                    if (a == 0)
                        continue;
                    red += channel(pixel, 16) * weight;
                    green += channel(pixel, 8) * weight;
                    blue += channel(pixel, 0) * weight;
                    opaqueWeight += weight;
                }
            }
            uint32_t pixel = 0;
            if (totalWeight > 0)
                pixel |= static_cast<uint32_t>(clampChannel(alpha / totalWeight)) << 24;
            if (opaqueWeight > 0) {
                pixel |= static_cast<uint32_t>(clampChannel(red / opaqueWeight)) << 16;
                pixel |= static_cast<uint32_t>(clampChannel(green / opaqueWeight)) << 8;
                pixel |= static_cast<uint32_t>(clampChannel(blue / opaqueWeight));
            }
            *out++ = pixel;
        }
    }
}

Image* BitmapScaler::scale(int width, int height, Rectangle* sourceRect, int mode)
{
    readSource();
    if (!srcPixels)
        return nullptr;
    if (sourceRect)
        srcRect.setBounds(*sourceRect);
    else
        srcRect = Rectangle(0, 0, m_sourceWidth, srcSize.height);

    Image* image = newResult(width, height);
    uint32_t* out = image->getPixels();
    // newResult has raised negative sizes to 0 for the image, but the arguments are unchanged, so
    // they are tested here before they serve as divisors.
    if (!out || width <= 0 || height <= 0)
        return image;
    // Source pixels per result pixel, cut down: 10 to 4 gives 163840 (2.5), 10 to 3 gives 218453.
    // Because of the cut, three steps reach 655359 and stay within the 10 pixels (655360).
    int stepX = static_cast<int>((static_cast<int64_t>(srcRect.width) << 16) / width);
    int stepY = static_cast<int>((static_cast<int64_t>(srcRect.height) << 16) / height);
    if (mode == kNearest)
        scaleNearest(out, width, height, stepX, stepY);
    else if (mode == kFiltered)
        scaleFiltered(out, width, height, stepX, stepY);
    return image;
}

void BitmapScaler::scaleNearest(uint32_t* out, int width, int height, int stepX, int stepY) const
{
    for (int j = 0; j < height; ++j) {
        int py = static_cast<int>(((static_cast<int64_t>(srcRect.y) << 16) + static_cast<int64_t>(j) * stepY) >> 16);
        for (int i = 0; i < width; ++i) {
            int px = srcRect.x + static_cast<int>((static_cast<int64_t>(i) * stepX) >> 16);
            *out++ = sourceAt(px, py);
        }
    }
}

// Every pixel, transparent ones included, takes part in the average of all
// four channels.
void BitmapScaler::scaleFiltered(uint32_t* out, int width, int height, int stepX, int stepY) const
{
    for (int j = 0; j < height; ++j) {
        int64_t boxY = (static_cast<int64_t>(srcRect.y) << 16) + static_cast<int64_t>(j) * stepY;
        for (int i = 0; i < width; ++i) {
            // Going from 10 pixels to 4, column 1 covers 2.5 to 5.0. Over a fully covered row,
            // cells 2, 3 and 4 weigh 32768, 65536 and 65536, and the average divides by their sum,
            // 163840. When enlarging, a step is under one cell, so a box touches one or two.
            int64_t boxX = static_cast<int64_t>(i) * stepX + (static_cast<int64_t>(srcRect.x) << 16);
            int64_t sums[4] = { 0, 0, 0, 0 };
            int64_t totalWeight = 0;
            for (int64_t cellY = firstCell(boxY); cellY < endCell(boxY + stepY); ++cellY) {
                int64_t oy = overlap(boxY, stepY, cellY);
                for (int64_t cellX = firstCell(boxX); cellX < endCell(boxX + stepX); ++cellX) {
                    int64_t weight = cellWeight(overlap(boxX, stepX, cellX), oy);
                    uint32_t pixel = sourceAt(static_cast<int>(cellX), static_cast<int>(cellY));
                    for (int k = 0; k < 4; ++k)
                        sums[k] += (channel(pixel, 8 * k) * weight) >> 16;
                    totalWeight += weight;
                }
            }
            uint32_t pixel = 0;
            if (totalWeight > 0) {
                for (int k = 0; k < 4; ++k)
                    pixel |= static_cast<uint32_t>(clampChannel((sums[k] << 16) / totalWeight)) << (8 * k);
            }
            *out++ = pixel;
        }
    }
}

} // namespace lang
