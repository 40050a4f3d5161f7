// The drawing context's state and its text output. The clip is a pixman
// region (through Region's handle), so its parts never overlap and no pixel
// is drawn twice by one operation.
#include "platform/DrawingContext.h"

#include "platform/Region.h"

#include <pixman.h>

#include <algorithm>
#include <limits>

namespace lang {

namespace {

// Pins a 64-bit edge to the int range, so one past the end stops there instead of wrapping to the
// other side.
int clampCoordinate(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A size of zero or less gives an empty box at the corner. The far edges are added in 64 bits: x =
// 2147483000 with width 1000 ends at 2147483647, a box narrower than asked.
PixelBox boxOf(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return { x, y, x, y };
    return { x, y, clampCoordinate(int64_t { x } + width), clampCoordinate(int64_t { y } + height) };
}

PixelBox intersection(const PixelBox& a, const PixelBox& b)
{
    // Boxes that do not meet give crossed edges (0..10 with 20..30 gives left 20, right 10); these
    // become the all-zero box.
    PixelBox common { std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom) };
    return common.isEmpty() ? PixelBox {} : common;
}

Region* newRegion(const PixelBox& box)
{
    auto* handle = new pixman_region32_t;
    if (box.isEmpty()) {
        pixman_region32_init(handle);
    } else {
        pixman_box32_t extents { box.left, box.top, box.right, box.bottom };
        pixman_region32_init_with_extents(handle, &extents);
    }
    return new Region(handle);
}

// Replaces `target` by combine(target, box).
void combineWithBox(pixman_region32_t* target, const PixelBox& box,
    pixman_bool_t (*combine)(pixman_region32_t*, const pixman_region32_t*, const pixman_region32_t*))
{
    pixman_region32_t boxRegion;
    if (box.isEmpty()) {
        pixman_region32_init(&boxRegion);
    } else {
        pixman_box32_t extents { box.left, box.top, box.right, box.bottom };
        pixman_region32_init_with_extents(&boxRegion, &extents);
    }
    pixman_region32_t result;
    pixman_region32_init(&result);
    // The result is built apart, so a failed combine leaves the target as it was. On success the
    // struct copy hands the result's storage to the target, so the result must not be finished as
    // well.
    if (combine(&result, target, &boxRegion)) {
        pixman_region32_fini(target);
        *target = result;
    } else {
        pixman_region32_fini(&result);
    }
    pixman_region32_fini(&boxRegion);
}

// The stock system font, opened once.
host::FontHandle systemFont()
{
    static host::FontHandle font = host::Fonts::open("sans-serif", {}, DrawingContext::kSystemFontSize);
    return font;
}

// Moves each colour channel coverage/255 of the way to the new colour: from 0 to 255 at coverage
// 128 gives (255 * 128 + 127) / 255 = 128. The colour's top byte is not used.
uint32_t blendPixel(uint32_t destination, uint32_t color, int coverage)
{
    if (coverage >= 255)
        return 0xFF000000u | (color & 0x00FFFFFFu);
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        int source = (color >> shift) & 0xFF;
        int target = (destination >> shift) & 0xFF;
        int mixed = target + ((source - target) * coverage + 127) / 255;
        result |= static_cast<uint32_t>(mixed) << shift;
    }
    // An opaque pixel stays opaque: at coverage 128, 128 + (255 * 127 + 127) / 255 = 255. A fully
    // transparent one takes the coverage as its alpha.
    int alpha = destination >> 24;
    alpha = coverage + (alpha * (255 - coverage) + 127) / 255;
    return result | static_cast<uint32_t>(alpha) << 24;
}

} // namespace

DrawingContext::DrawingContext() = default;

DrawingContext::DrawingContext(const PixelTarget& target)
    : DrawingContext(target, 0, 0, target.width, target.height)
{
}

// The context keeps the size asked for, while m_surface holds the part with pixels behind it, in
// context coordinates: left = -10 and width = 50 on a target 100 wide give a surface from x = 10
// to 50.
DrawingContext::DrawingContext(const PixelTarget& target, int left, int top, int width, int height)
    : m_target(target)
    , m_left(left)
    , m_top(top)
    , m_width(std::max(0, width))
    , m_height(std::max(0, height))
{
    bool usable = target.pixels && target.width > 0 && target.height > 0 && target.stride >= target.width;
    if (!usable) {
        m_target = PixelTarget {};
        return;
    }
    PixelBox inTarget = intersection(boxOf(left, top, m_width, m_height), boxOf(0, 0, target.width, target.height));
    if (inTarget.isEmpty())
        return;
    m_surface = { inTarget.left - left, inTarget.top - top, inTarget.right - left, inTarget.bottom - top };
}

DrawingContext::~DrawingContext()
{
    lang::release(m_clip);
    for (State& state : m_saved)
        lang::release(state.clip);
}

void DrawingContext::forgetPixels()
{
    // With an empty surface pixelAt answers null and visibleParts nothing, so drawing stops before
    // it needs the buffer.
    m_target = PixelTarget {};
    m_surface = PixelBox {};
}

uint32_t* DrawingContext::pixelAt(int x, int y) const
{
    if (x < m_surface.left || x >= m_surface.right || y < m_surface.top || y >= m_surface.bottom)
        return nullptr;
    // The surface is in context coordinates, so the context's origin is added back to reach the
    // buffer; 64 bits keep row * stride from overflowing.
    int64_t row = int64_t { m_top } + y;
    int64_t column = int64_t { m_left } + x;
    return m_target.pixels + row * m_target.stride + column;
}

// The copy has its own storage, because the clip is later changed in place and that must not alter
// the caller's region or a saved one.
Region* DrawingContext::copyOf(Region* region)
{
    if (!region || !region->getHandle())
        return nullptr;
    auto* handle = new pixman_region32_t;
    pixman_region32_init(handle);
    pixman_region32_copy(handle, region->getHandle());
    return new Region(handle);
}

// Takes over the caller's reference without adding one. The old clip is released first, so the
// argument must not depend on that reference.
void DrawingContext::setClip(Region* region)
{
    lang::release(m_clip);
    m_clip = region;
}

void DrawingContext::selectClip(Region* region)
{
    setClip(copyOf(region));
}

void DrawingContext::intersectClipRect(int x, int y, int width, int height)
{
    PixelBox box = boxOf(x, y, width, height);
    // No clip means all is visible, so the box alone becomes the clip. An empty box gives an empty
    // region, which hides everything, unlike a null clip.
    if (!m_clip) {
        setClip(newRegion(box));
        return;
    }
    combineWithBox(m_clip->getHandle(), box, pixman_region32_intersect);
}

void DrawingContext::excludeClipRect(int x, int y, int width, int height)
{
    // Subtracting needs a region to start from: the whole context, even where it lies outside the
    // surface, which visibleParts cuts off later.
    if (!m_clip)
        setClip(newRegion({ 0, 0, m_width, m_height }));
    combineWithBox(m_clip->getHandle(), boxOf(x, y, width, height), pixman_region32_subtract);
}

void DrawingContext::offsetClip(int dx, int dy)
{
    if (m_clip)
        pixman_region32_translate(m_clip->getHandle(), dx, dy);
}

Region* DrawingContext::getClipRegion() const
{
    return copyOf(m_clip);
}

Rectangle DrawingContext::getClipBox() const
{
    PixelBox bounds = m_surface;
    if (m_clip) {
        // Extents span gaps: a clip of 0..10 and 20..30 reports 0..30, so a point in the answer
        // may still be clipped away.
        const pixman_box32_t* extents = pixman_region32_extents(m_clip->getHandle());
        bounds = intersection(bounds, { extents->x1, extents->y1, extents->x2, extents->y2 });
    }
    if (bounds.isEmpty())
        return Rectangle();
    return Rectangle(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
}

std::vector<PixelBox> DrawingContext::visibleParts(const PixelBox& area) const
{
    PixelBox box = intersection(area, m_surface);
    if (box.isEmpty())
        return {};
    if (!m_clip)
        return { box };
    // A 10 x 10 surface with the 4 x 4 box at (2, 2) excluded gives four parts: the rows above,
    // the pieces left and right of the hole, and the rows below.
    pixman_region32_t visible;
    pixman_region32_init(&visible);
    pixman_region32_intersect_rect(&visible, m_clip->getHandle(), box.left, box.top,
        static_cast<unsigned>(box.right - box.left), static_cast<unsigned>(box.bottom - box.top));
    int count = 0;
    // The array belongs to `visible`, so its boxes are copied out before the region is finished.
    const pixman_box32_t* boxes = pixman_region32_rectangles(&visible, &count);
    std::vector<PixelBox> parts;
    parts.reserve(count);
    for (int i = 0; i < count; ++i)
        parts.push_back({ boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2 });
    pixman_region32_fini(&visible);
    return parts;
}

host::FontHandle DrawingContext::selectFont(host::FontHandle font)
{
    host::FontHandle previous = m_font;
    m_font = font;
    return previous;
}

host::FontHandle DrawingContext::currentFont() const
{
    return m_font ? m_font : systemFont();
}

host::TextMetrics DrawingContext::getTextMetrics() const
{
    return host::Fonts::metrics(currentFont());
}

int DrawingContext::getTextExtent(const char* text, int length) const
{
    return host::Fonts::stringWidth(currentFont(), text, length);
}

void DrawingContext::blendCoverage(const PixelBox& box, const uint8_t* coverage, int pitch, uint32_t color)
{
    for (const PixelBox& part : visibleParts(box)) {
        for (int y = part.top; y < part.bottom; ++y) {
            // Parts lie within the surface, so this is never null and one pointer serves the
            // part's whole row.
            uint32_t* row = pixelAt(part.left, y);
            // Coverage starts at the box's corner, not the part's: box (10, 20), part (13, 22) and
            // pitch 8 start at byte 2 * 8 + 3 = 19. Null coverage means solid.
            const uint8_t* levels = coverage ? coverage + static_cast<size_t>(y - box.top) * pitch + (part.left - box.left) : nullptr;
            for (int x = 0; x < part.right - part.left; ++x) {
                int level = levels ? levels[x] : 255;
                if (level)
                    row[x] = blendPixel(row[x], color, level);
            }
        }
    }
}

void DrawingContext::drawText(int x, int y, const char* text, int length, uint32_t color)
{
    host::FontHandle font = currentFont();
    if (!font || !text || length <= 0 || !hasPixels())
        return;
    int pen = x;
    host::GlyphBox glyph;
    std::vector<uint8_t> coverage;
    for (int i = 0; i < length; ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (host::Fonts::renderGlyph(font, byte, glyph, coverage) && glyph.width > 0 && glyph.height > 0) {
            PixelBox box = boxOf(pen + glyph.originX, y - glyph.originY, glyph.width, glyph.height);
            // A box cut short by the coordinate clamp no longer matches the glyph's bitmap, so
            // that glyph is left out; the pen still advances.
            if (box.right - box.left == glyph.width && box.bottom - box.top == glyph.height)
                blendCoverage(box, coverage.data(), glyph.pitch, color);
        }
        pen += host::Fonts::advance(font, byte);
    }
    host::TextMetrics metrics = host::Fonts::metrics(font);
    // Drawn last, since only now does the pen give the full width of the text.
    if (metrics.underlined)
        blendCoverage(boxOf(x, y + metrics.underlinePosition, pen - x, metrics.underlineThickness), nullptr, 0, color);
}

int DrawingContext::saveDC()
{
    m_saved.push_back({ copyOf(m_clip), m_font });
    return saveDepth();
}

bool DrawingContext::restoreDC(int level)
{
    // With three saved states -1 becomes level 3 and -3 becomes 1; -4 becomes 0 and is refused.
    int depth = saveDepth();
    if (level < 0)
        level = depth + 1 + level;
    if (level < 1 || level > depth)
        return false;
    State& restored = m_saved[level - 1];
    // The saved reference moves into m_clip and is not released below. Restoring level 2 of 3
    // releases only the third state's clip, then leaves one state on the stack.
    setClip(restored.clip);
    m_font = restored.font;
    for (int i = level; i < depth; ++i)
        lang::release(m_saved[i].clip);
    m_saved.resize(level - 1);
    return true;
}

} // namespace lang
