// NewFontSprite: the metrics table, measuring, word wrap and drawing glyphs
// straight from the sheet through clipping.
#include "sprite/NewFontSprite.h"

#include "lang/ImageArray.h"
#include "lang/IntArray.h"
#include "lang/Synchronized.h"
#include "platform/Graphics.h"
#include "platform/Image.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// The cursor flips on frames divisible by 20, so a full on and off cycle takes 40 frames.
constexpr int kCursorBlinkFrames = 20;
constexpr unsigned char kLineBreak = '\n';
constexpr unsigned char kSpace = ' ';
constexpr unsigned char kCursorGlyph = '_';
// The metrics come from outside data: each value is held to the largest
// picture side, so sums over any text stay far from overflow.
constexpr int kMetricLimit = lang::Image::kMaxSide;
// Measured sizes are held below this.
constexpr int64_t kSizeLimit = 1 << 24;

int clampMetric(int value)
{
    return std::clamp(value, -kMetricLimit, kMetricLimit);
}

int clampSize(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, 0, kSizeLimit));
}

// Stopping at half the int range leaves drawGlyph room to subtract the glyph's sheet position from
// the pen.
int clampCoordinate(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN / 2, INT32_MAX / 2));
}

// Scale byte n (0 = blue) of a packed colour number.
int scaleByte(int packed, int byteIndex)
{
    // The cast to unsigned keeps a set top bit from smearing in the shift: for 0x80FF4020, byte 3
    // is 128 and byte 0 is 32.
    return static_cast<int>((static_cast<uint32_t>(packed) >> (8 * byteIndex)) & 0xFF);
}

} // namespace

int NewFontSprite::Glyph::overhang() const
{
    // The box starts `bearing` right of the pen, so it may reach past the advance: bearing 1,
    // width 10 and advance 9 leave 2 pixels over. Only the end of a word or line has to count
    // them.
    int extra = bearing + w - advance;
    return extra > 0 ? extra : 0;
}

NewFontSprite::NewFontSprite() = default;

NewFontSprite::~NewFontSprite()
{
    lang::release(metricsImage);
}

bool NewFontSprite::hasMetrics() const
{
    return metricsImage && metricsImage->isLoaded()
        && int64_t { metricsImage->getWidth() } * metricsImage->getHeight() >= kIntsPerGlyph;
}

// The table is read as one flat run of integers, whatever the picture's row width: 'A' (65) is
// entry 33 and starts at integer 198. A partial entry at the end is not counted. On false, `glyph`
// keeps what it held, so callers that ignore the answer rely on its zero defaults.
bool NewFontSprite::glyphOf(unsigned char code, Glyph& glyph) const
{
    if (!hasMetrics() || code < kFirstCode)
        return false;
    // Characters past the end of the table have no entry: the table's size
    // comes from the metrics picture, not from the text.
    const int64_t entries = int64_t { metricsImage->getWidth() } * metricsImage->getHeight() / kIntsPerGlyph;
    const int index = code - kFirstCode;
    if (index >= entries)
        return false;
    const auto* values = reinterpret_cast<const int32_t*>(metricsImage->getPixels()) + index * kIntsPerGlyph;
    glyph.srcX = clampMetric(values[0]);
    glyph.srcY = clampMetric(values[1]);
    glyph.w = clampMetric(values[2]);
    glyph.h = clampMetric(values[3]);
    glyph.bearing = clampMetric(values[4]);
    glyph.advance = clampMetric(values[5]);
    return true;
}

// The space's box height stands for every line, so a font whose first entry has height 0 gets
// lines without height.
int NewFontSprite::lineHeight() const
{
    Glyph space;
    return glyphOf(kSpace, space) ? space.h : 0;
}

bool NewFontSprite::setParams(lang::ImageArray* images, lang::IntArray* numbers)
{
    setImage(imageAt(images, 0));
    lang::Image* metrics = imageAt(images, 1);
    // The new reference is taken before the old one is dropped; when both are the same image, the
    // release could otherwise free it.
    if (metrics)
        metrics->addRef();
    lang::release(metricsImage);
    metricsImage = metrics;
    setLocation(numberAt(numbers, 0), numberAt(numbers, 1));
    const int count = numbers ? numbers->length : 0;
    // From here on a short list leaves the remaining settings as they were, while a missing
    // position was read through numberAt.
    if (count > 2)
        alignment = numbers->data[2];
    if (count > 3) {
        const int packed = numbers->data[3];
        setColorScale(scaleByte(packed, 3), scaleByte(packed, 2), scaleByte(packed, 1), scaleByte(packed, 0));
    }
    if (count > 4)
        lineSpacing = numbers->data[4];
    if (count > 5)
        wrapWidth = numbers->data[5];
    measure();
    // Makes the next getBounds fetch the archive text again, even over a text set earlier by
    // setText.
    textLoaded = false;
    return true;
}

void NewFontSprite::setText(const char* newText)
{
    // Set before anything else, because getBounds loads the archive text while this is false and
    // that load comes back into setText.
    textLoaded = true;
    invalidate();
    text = newText ? newText : "";
    measure();
    invalidate();
}

void NewFontSprite::setLineSpacing(int spacing)
{
    // The area is marked once with the old size and once with the new, so both the text that goes
    // and the text that comes are repainted.
    invalidate();
    lineSpacing = spacing;
    measure();
    invalidate();
}

// Follows the same pen rules as paint, and the two must change together. The first glyph of a line
// gives up its bearing and the last adds its overhang: two glyphs of bearing 1, width 10 and
// advance 9 measure 8 + 9 + 2 = 19.
void NewFontSprite::measure()
{
    if (!hasMetrics()) {
        width = 0;
        height = 0;
        return;
    }
    const int lineHigh = lineHeight();
    if (text.isEmpty()) {
        width = 0;
        height = lineHigh;
        return;
    }
    int64_t widest = 0;
    int64_t lineWidth = 0;
    int64_t lines = 1;
    bool lineStart = true;
    Glyph last;
    bool lastIsSpace = false;
    // A line ending in a space adds no overhang, since paint draws nothing for a space; an empty
    // line counts as width 0.
    auto endLine = [&] {
        if (!lineStart && !lastIsSpace)
            lineWidth += last.overhang();
        widest = std::max(widest, lineWidth);
        lineWidth = 0;
        lineStart = true;
    };
    for (int index = 0; index < text.length(); ++index) {
        const auto code = static_cast<unsigned char>(text.charAt(index));
        if (code == kLineBreak) {
            endLine();
            ++lines;
            continue;
        }
        Glyph glyph;
        // A character without an entry takes no room and does not end the line-start state, so the
        // next known glyph still counts as first.
        if (!glyphOf(code, glyph))
            continue;
        lineWidth += lineStart ? glyph.advance - glyph.bearing : glyph.advance;
        lineStart = false;
        last = glyph;
        lastIsSpace = code == kSpace;
    }
    endLine();
    width = clampSize(widest);
    // Spacing lies only between lines: three lines of 12 with spacing 2 give 40. A strongly
    // negative spacing is held at height 0.
    height = clampSize(lines * lineHigh + int64_t { lineSpacing } * (lines - 1));
}

// Greedy wrap that turns spaces into line feeds, so the text keeps its length. With every advance
// 10, no bearings or overhangs and maxWidth 50, "aaa bbb cc" reaches 70 at the second space,
// breaks at the first, then reaches 60 at the end and breaks at the second.
void NewFontSprite::wrapText(int maxWidth)
{
    // Relies on `width` being measured for the current text.
    if (width < maxWidth)
        return;
    std::string wrapped(text.c_str(), static_cast<size_t>(text.length()));
    Glyph space;
    glyphOf(kSpace, space);
    int64_t lineWidth = 0;
    int lastSpace = -1;
    size_t lineBegin = 0;
    size_t index = 0;
    while (index < wrapped.size()) {
        const auto code = static_cast<unsigned char>(wrapped[index]);
        if (code != kSpace && code != kLineBreak) {
            Glyph glyph;
            if (glyphOf(code, glyph))
                lineWidth += index == lineBegin ? glyph.advance - glyph.bearing : glyph.advance;
            ++index;
            continue;
        }
        Glyph before;
        if (index > lineBegin && glyphOf(static_cast<unsigned char>(wrapped[index - 1]), before))
            lineWidth += before.overhang();
        // A word is judged only when the space or line feed after it is reached. With no earlier
        // space on the line, an overlong word stays whole and sticks out. Clearing lastSpace on a
        // break means each rescan starts further on, so the loop ends.
        if (lineWidth > maxWidth && lastSpace >= 0) {
            // The line's last space becomes its end; what follows is scanned
            // again as the start of the next line.
            wrapped[static_cast<size_t>(lastSpace)] = static_cast<char>(kLineBreak);
            index = static_cast<size_t>(lastSpace) + 1;
            lineBegin = index;
            lineWidth = 0;
            lastSpace = -1;
            continue;
        }
        if (code == kSpace) {
            lineWidth += space.advance;
            lastSpace = static_cast<int>(index);
        } else {
            lineWidth = 0;
            lastSpace = -1;
            lineBegin = index + 1;
        }
        ++index;
    }
    // The last word has no space after it to trigger the check; one break is enough, as only that
    // word follows lastSpace.
    if (lineWidth > maxWidth && lastSpace >= 0)
        wrapped[static_cast<size_t>(lastSpace)] = static_cast<char>(kLineBreak);
    invalidate();
    text = wrapped.c_str();
    measure();
    invalidate();
}

int NewFontSprite::leftEdge() const
{
    return alignedLeft(x, width, alignment);
}

void NewFontSprite::loadArchiveText()
{
    // setText must come first: it measures the text, and wrapText decides from that width whether
    // to do anything.
    setText(lang::String::loadText(name).c_str());
    if (wrapWidth > 0)
        wrapText(wrapWidth);
}

lang::Rectangle* NewFontSprite::getBounds()
{
    // The data loader names the sprite only after setParams; until then
    // there is no item to read, and reading one would fix the text as empty.
    if (!textLoaded && !name.isEmpty())
        loadArchiveText();
    // The cursor widens the bounds to the right only; the left edge comes from the text's width,
    // so blinking does not shift the text.
    const int cursorExtra = showCursor && cursorOn ? cursorWidth : 0;
    bounds = lang::Rectangle(leftEdge(), y, width + cursorExtra, height);
    return &bounds;
}

bool NewFontSprite::isAtRest()
{
    return !showCursor && Sprite::isAtRest();
}

bool NewFontSprite::update(int frame, lang::Rectangle* dirtyOut, lang::Region* dirtyRegion)
{
    if (showCursor && frame % kCursorBlinkFrames == 0) {
        cursorOn = !cursorOn;
        invalidate();
    }
    return Sprite::update(frame, dirtyOut, dirtyRegion);
}

void NewFontSprite::drawGlyph(lang::Graphics* g, const Glyph& glyph, int penX, int penY)
{
    // The clip goes on a context made for this glyph alone, and the whole sheet is drawn shifted
    // behind it: with srcX 40 and penX 100 the sheet starts at 60, so its column 40 lands on 100.
    lang::ObjectRef<lang::Graphics> cell(g->create());
    cell->clipRect(penX, penY, glyph.w, glyph.h);
    drawWithEffects(cell.get(), image, penX - glyph.srcX, penY - glyph.srcY);
    cell->dispose();
}

void NewFontSprite::paint(lang::Graphics* g)
{
    if (!g || !drawnVisible || !image || !hasMetrics())
        return;
    const int left = leftEdge();
    const int lineStep = lineHeight() + lineSpacing;
    int64_t penX = left;
    int64_t penY = y;
    bool lineStart = true;
    // At a line start the bearing is skipped so that the first box touches the left edge. The
    // advance then takes the bearing off in both cases, leaving the pen where measure's sum has
    // it.
    auto place = [&](unsigned char code, const Glyph& glyph) {
        if (!lineStart)
            penX += glyph.bearing;
        lineStart = false;
        if (code != kSpace)
            drawGlyph(g, glyph, clampCoordinate(penX), clampCoordinate(penY));
        penX += glyph.advance - glyph.bearing;
    };
    for (int index = 0; index < text.length(); ++index) {
        const auto code = static_cast<unsigned char>(text.charAt(index));
        if (code == kLineBreak) {
            penX = left;
            penY += lineStep;
            lineStart = true;
            continue;
        }
        Glyph glyph;
        if (glyphOf(code, glyph))
            place(code, glyph);
    }
    Glyph cursor;
    // The pen still stands after the last character, or at the left edge for an empty text, so the
    // cursor lands there.
    if (showCursor && cursorOn && glyphOf(kCursorGlyph, cursor))
        place(kCursorGlyph, cursor);
}

Sprite* NewFontSprite::clone()
{
    auto* copy = new NewFontSprite();
    Sprite::copyTo(copy);
    // Both sprites release the metrics image in their destructors, so the copy needs a reference
    // of its own.
    if (metricsImage)
        metricsImage->addRef();
    copy->metricsImage = metricsImage;
    copy->text = text;
    copy->alignment = alignment;
    copy->cursorWidth = cursorWidth;
    copy->cursorOn = cursorOn;
    copy->showCursor = showCursor;
    return copy;
}
