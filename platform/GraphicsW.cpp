// Drawing through a drawing context. Shapes are rasterised here, row by row
// into the context's visible parts, so the context's clip region always holds;
// shapes and text come out opaque in the current colour's RGB.
#include "platform/GraphicsW.h"

#include "lang/Synchronized.h"
#include "platform/CDC.h"
#include "platform/DrawingContext.h"
#include "platform/Font.h"
#include "platform/Image.h"
#include "platform/Region.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace lang {

namespace {

// The default pen of a fresh context, which the curves draw with: solid black.
constexpr uint32_t kBlackPen = 0xFF000000u;

// Saturates instead of wrapping, so a coordinate sum beyond the int range stays on its own side of
// the screen.
int clampToInt(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Replaces the alpha byte: 0x40FF0000 becomes 0xFFFF0000.
uint32_t opaqueColor(const Color& color)
{
    return 0xFF000000u | (color.value & 0x00FFFFFFu);
}

// Right and bottom are exclusive. A negative size counts as 0 and gives an empty box, which
// fillBox skips.
PixelBox boxOf(int x, int y, int width, int height)
{
    return { x, y, clampToInt(int64_t { x } + std::max(width, 0)), clampToInt(int64_t { y } + std::max(height, 0)) };
}

// Stores `word` over the visible parts of the box.
void fillBox(DrawingContext* context, const PixelBox& box, uint32_t word)
{
    if (!context || box.isEmpty())
        return;
    // The clip is applied here for all shapes: visibleParts yields only what may be drawn, and
    // each row of a part is filled as one run of words.
    for (const PixelBox& part : context->visibleParts(box))
        for (int y = part.top; y < part.bottom; ++y)
            std::fill_n(context->pixelAt(part.left, y), part.right - part.left, word);
}

// Fills one row from left up to, but not including, right.
void fillSpan(DrawingContext* context, int left, int right, int y, uint32_t word)
{
    fillBox(context, { left, y, right, clampToInt(int64_t { y } + 1) }, word);
}

// The rows worth visiting: those of the context's clip box.
void visibleRows(DrawingContext* context, int& top, int& bottom)
{
    // Narrows the range in place. It may end with top at or past bottom, in which case the
    // callers' loops do not run. This keeps a huge shape from costing time for rows nobody sees.
    const Rectangle box = context->getClipBox();
    top = std::max(top, box.y);
    bottom = std::min<int64_t>(bottom, int64_t { box.y } + box.height);
}

// Steps from (x1, y1) toward (x2, y2), calling `visit` at every point but the
// last, as a line walker does.
template<typename Visit>
void walkLine(int x1, int y1, int x2, int y2, Visit visit)
{
    // An integer error term decides when to step in x, in y or in both. From (0, 0) to (3, 1) it
    // starts at 3 - 1 = 2 and visits (0, 0), (1, 0) and (2, 1). Equal end points visit nothing.
    // The 64-bit values keep the differences and the doubled error from overflowing.
    int64_t x = x1;
    int64_t y = y1;
    const int64_t dx = std::abs(int64_t { x2 } - x1);
    const int64_t dy = -std::abs(int64_t { y2 } - y1);
    const int stepX = x1 < x2 ? 1 : -1;
    const int stepY = y1 < y2 ? 1 : -1;
    int64_t error = dx + dy;
    while (x != x2 || y != y2) {
        visit(static_cast<int>(x), static_cast<int>(y));
        const int64_t doubled = 2 * error;
        if (doubled >= dy) {
            error += dy;
            x += stepX;
        }
        if (doubled <= dx) {
            error += dx;
            y += stepY;
        }
    }
}

// A pen line: every point but the last, through the clip.
void penLine(DrawingContext* context, int x1, int y1, int x2, int y2, uint32_t word)
{
    // Since the last point is left out, joined segments do not draw their shared corner twice.
    if (!context || !context->hasPixels())
        return;
    const Rectangle box = context->getClipBox();
    // A line that misses the visible box is not walked at all.
    if (std::max(x1, x2) < box.x || std::min<int64_t>(x1, x2) >= int64_t { box.x } + box.width
        || std::max(y1, y2) < box.y || std::min<int64_t>(y1, y2) >= int64_t { box.y } + box.height)
        return;
    walkLine(x1, y1, x2, y2, [&](int x, int y) {
        // The cheap test against the box spares a visibleParts query for points outside it;
        // fillBox still applies the exact region to the others.
        if (x >= box.x && x < int64_t { box.x } + box.width && y >= box.y && y < int64_t { box.y } + box.height)
            fillBox(context, { x, y, x + 1, y + 1 }, word);
    });
}

struct PointD {
    double x;
    double y;
};

// Fills the inside of a closed outline (even-odd rule), every pixel whose
// centre lies inside.
void fillOutline(DrawingContext* context, const std::vector<PointD>& points, uint32_t word)
{
    if (!context || points.size() < 3 || !context->hasPixels())
        return;
    double minY = points[0].y;
    double maxY = points[0].y;
    for (const PointD& point : points) {
        minY = std::min(minY, point.y);
        maxY = std::max(maxY, point.y);
    }
    // Clamped before the cast, because converting a double outside the int range is undefined.
    int top = static_cast<int>(std::clamp(std::floor(minY), double { INT32_MIN }, double { INT32_MAX }));
    int bottom = static_cast<int>(std::clamp(std::ceil(maxY), double { INT32_MIN }, double { INT32_MAX }));
    visibleRows(context, top, bottom);
    std::vector<double> crossings;
    for (int y = top; y < bottom; ++y) {
        // Each row is sampled along the line through its pixel centres, so integer vertices lie on
        // pixel corners and a square from 0 to 4 fills rows 0 to 3.
        const double centre = y + 0.5;
        crossings.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            const PointD& a = points[i];
            const PointD& b = points[(i + 1) % points.size()];
            // An edge counts only if its ends lie on different sides, with a point exactly on the
            // line taken as above it. A vertex where the outline passes through is thus counted
            // once, and horizontal edges are skipped, which keeps the division below from having a
            // zero divisor.
            if ((a.y <= centre) == (b.y <= centre))
                continue;
            crossings.push_back(a.x + (centre - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        // Sorted crossings pair up as entry and exit, which is the even-odd rule; the gap between
        // two pairs stays unfilled.
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Picks the first column whose centre is at or right of the crossing. Crossings 1.2
            // and 4.5 give 1 and 4, so columns 1 to 3 are filled; the centre 4.5 lies on the right
            // edge and is left out. Shapes sharing an edge therefore do not overlap.
            const double left = std::ceil(crossings[i] - 0.5);
            const double right = std::ceil(crossings[i + 1] - 0.5);
            if (left < right)
                fillSpan(context, static_cast<int>(std::max(left, double { INT32_MIN })),
                    static_cast<int>(std::min(right, double { INT32_MAX })), y, word);
        }
    }
}

// A point of the curve of degree count - 1 at parameter t, scaled and
// truncated toward zero.
void bezierPoint(const int* points, int count, double t, double scale, int& x, int& y)
{
    // Sums the control points with Bernstein weights, carrying the binomial coefficient from term
    // to term: for degree 3 it runs 1, 3, 3, 1. At t = 0 only the first weight is nonzero, as
    // pow(0, 0) is 1, so the curve starts on its first point. The caller ensures count is at least
    // 1.
    const int degree = count - 1;
    double sumX = 0;
    double sumY = 0;
    double binomial = 1;
    for (int i = 0; i <= degree; ++i) {
        const double weight = binomial * std::pow(t, i) * std::pow(1 - t, degree - i);
        sumX += weight * points[2 * i];
        sumY += weight * points[2 * i + 1];
        binomial = binomial * (degree - i) / (i + 1);
    }
    // The clamp to 1e15 keeps the cast to int64_t defined for extreme scales; clampToInt then
    // narrows the result to int.
    x = clampToInt(static_cast<int64_t>(std::clamp(scale * sumX, -1e15, 1e15)));
    y = clampToInt(static_cast<int64_t>(std::clamp(scale * sumY, -1e15, 1e15)));
}

// Truncates toward zero exactly as bezierPoint does, so 7 at scale 0.5 gives 3.
int scaled(double scale, int64_t value)
{
    return clampToInt(static_cast<int64_t>(std::clamp(scale * static_cast<double>(value), -1e15, 1e15)));
}

} // namespace

GraphicsW::GraphicsW() = default;

GraphicsW::GraphicsW(CDC* context)
{
    attach(context);
}

// Without a window or a context from it the object stays unattached, and operations find context()
// null.
GraphicsW::GraphicsW(DCOwner* window)
{
    if (!window)
        return;
    DrawingContext* windowContext = window->getDC();
    if (!windowContext)
        return;
    auto* context = new CDC(window, windowContext);
    attach(context);
    // attach has taken its own reference, so the one from creation is dropped here and this object
    // alone keeps the new CDC.
    context->release();
}

GraphicsW::~GraphicsW()
{
    // The context gets its saved state back before the font that may be selected in it is let go.
    releaseContext();
    lang::release(font);
    lang::release(imageDC);
}

void GraphicsW::attach(CDC* context)
{
    if (!context)
        return;
    // Takes a reference and remembers the saved state's level, which releaseContext returns to. A
    // level of 0 means there is nothing to restore.
    context->addRef();
    dc = context;
    savedDC = dc->hdc ? dc->hdc->saveDC() : 0;
}

void GraphicsW::releaseContext()
{
    // The check for a held context is made under the lock too. A second call, such as the
    // destructor's after dispose, finds none and returns.
    Synchronized guard(&Graphics::dcLock);
    if (!dc)
        return;
    // Undoes the clips and selections made since attach, because the context may live on with
    // other holders.
    if (dc->hdc && savedDC > 0)
        dc->hdc->restoreDC(savedDC);
    // The members are cleared before the reference is dropped, so this object does not point at a
    // CDC that the release may destroy.
    CDC* held = dc;
    dc = nullptr;
    savedDC = 0;
    held->release();
}

// Does not make a context; operations that need one call prepare first and then test this for
// null.
DrawingContext* GraphicsW::context() const
{
    return dc ? dc->hdc : nullptr;
}

int GraphicsW::originXPlus(int x) const
{
    return clampToInt(int64_t { x } + originX);
}

int GraphicsW::originYPlus(int y) const
{
    return clampToInt(int64_t { y } + originY);
}

// False means only that there is no loaded picture. A missing target still answers true.
bool GraphicsW::drawImage(Image* image, int x, int y)
{
    if (!image || !image->isLoaded())
        return false;
    prepare();
    // The copy reads the picture from a DIB section, as a memory context would.
    image->makeDIB();
    // The pixel pointer is fetched after makeDIB, since that call may change where the pixels are
    // kept.
    DrawingContext* target = context();
    const uint32_t* pixels = image->getPixels();
    if (!target || !pixels)
        return true;
    const int left = originXPlus(x);
    const int top = originYPlus(y);
    const int width = image->getWidth();
    for (const PixelBox& part : target->visibleParts(boxOf(left, top, width, image->getHeight()))) {
        for (int row = part.top; row < part.bottom; ++row) {
            // Finds the source word that belongs to the part's left edge. With the picture at left
            // = -10 and a part starting at column 0, copying begins at source column 10.
            const uint32_t* from = pixels + static_cast<int64_t>(row - top) * width + (part.left - left);
            // memmove rather than memcpy, because an image may be drawn onto itself and the rows
            // then overlap. The words are copied with their alpha, without blending.
            std::memmove(target->pixelAt(part.left, row), from, sizeof(uint32_t) * (part.right - part.left));
        }
    }
    return true;
}

bool GraphicsW::drawShadow(Image*, int, int)
{
    return false;
}

// Goes through the virtual setPixel, so a subclass that overrides only that one also changes plot.
void GraphicsW::plot(int x, int y)
{
    setPixel(x, y, color.value);
}

void GraphicsW::setPixel(int, int, uint32_t)
{
}

uint32_t GraphicsW::getPixel(int, int)
{
    return 0;
}

// The value is stored unchecked and has no effect in this class; GraphicsI reads it when composing
// pictures.
int GraphicsW::setBlendMode(int mode)
{
    const int previous = blendMode;
    blendMode = mode;
    return previous;
}

void GraphicsW::clipRect(int x, int y, int width, int height)
{
    // Unlike its neighbours this does not call prepare: GraphicsI keeps its own clip rectangle and
    // applies it when the context is made, so a rectangular clip alone does not force one.
    if (DrawingContext* target = context())
        target->intersectClipRect(originXPlus(x), originYPlus(y), width, height);
}

void GraphicsW::excludeClipRect(int x, int y, int width, int height)
{
    // A hole cannot be expressed in a clip rectangle, so the context has to exist from here on.
    prepare();
    if (DrawingContext* target = context())
        target->excludeClipRect(originXPlus(x), originYPlus(y), width, height);
}

void GraphicsW::setClip(Region* region)
{
    prepare();
    // Our contexts have their viewport origin at (0, 0), so the region is
    // selected as it is.
    if (DrawingContext* target = context())
        target->selectClip(region);
}

Region* GraphicsW::getClip()
{
    prepare();
    DrawingContext* target = context();
    // Only a context with an explicit clip has a region to hand out. Otherwise a region is built
    // from the clip box, and it stays empty when there is no context or the box is empty.
    if (target && target->hasClip())
        return target->getClipRegion();
    auto* region = new Region();
    if (target) {
        const Rectangle box = target->getClipBox();
        if (box.width > 0 && box.height > 0)
            region->add(box);
    }
    return region;
}

Rectangle GraphicsW::getClipBounds()
{
    prepare();
    DrawingContext* target = context();
    return target ? target->getClipBox() : Rectangle();
}

// The copy shares the context through its own reference and saved state. Only the origin is
// carried over, not colour, font or blend mode.
Graphics* GraphicsW::create()
{
    prepare();
    auto* copy = dc ? new GraphicsW(dc) : new GraphicsW();
    copy->originX = originX;
    copy->originY = originY;
    return copy;
}

void GraphicsW::dispose()
{
    releaseContext();
}

void GraphicsW::fillOval(int x, int y, int width, int height)
{
    prepare();
    DrawingContext* target = context();
    if (!target || width <= 0 || height <= 0 || !target->hasPixels())
        return;
    const double radiusX = width / 2.0;
    const double radiusY = height / 2.0;
    const double centreX = x + radiusX;
    const double centreY = y + radiusY;
    int top = y;
    int bottom = clampToInt(int64_t { y } + height);
    visibleRows(target, top, bottom);
    const uint32_t word = opaqueColor(color);
    for (int row = top; row < bottom; ++row) {
        // The row centre's distance from the middle as a fraction of the vertical radius. Rows at
        // or beyond 1 are skipped, which also keeps the square root's argument positive.
        const double offset = (row + 0.5 - centreY) / radiusY;
        if (offset <= -1 || offset >= 1)
            continue;
        // Half the chord at this row, rounded by the pixel-centre rule of fillOutline. For a 4 by
        // 4 oval at (0, 0), row 0 has offset -0.75 and half about 1.32, filling columns 1 and 2;
        // row 1 has half about 1.94 and fills columns 0 to 3.
        const double half = radiusX * std::sqrt(1 - offset * offset);
        const double left = std::ceil(centreX - half - 0.5);
        const double right = std::ceil(centreX + half - 0.5);
        if (left < right)
            fillSpan(target, static_cast<int>(left), static_cast<int>(right), row, word);
    }
}

void GraphicsW::fillRect(int x, int y, int width, int height)
{
    prepare();
    fillBox(context(), boxOf(originXPlus(x), originYPlus(y), width, height), opaqueColor(color));
}

void GraphicsW::setColor(const Color& newColor)
{
    color.value = newColor.value;
}

void GraphicsW::drawString(const String& text, int x, int y)
{
    drawChars(text.c_str(), 0, text.length(), x, y);
}

void GraphicsW::drawChars(const char* chars, int offset, int count, int x, int y)
{
    prepare();
    DrawingContext* target = context();
    // The array carries no length, so the caller must make sure that offset + count stays within
    // it.
    if (!target || !chars || offset < 0 || count <= 0)
        return;
    target->drawText(originXPlus(x), originYPlus(y), chars + offset, count, color.value);
}

void GraphicsW::drawLine(int x1, int y1, int x2, int y2)
{
    // Coordinates are passed on without the origin, which GraphicsI's plot adds itself. The end
    // point is not plotted: (0, 0) to (3, 0) sets x = 0, 1 and 2.
    walkLine(x1, y1, x2, y2, [this](int x, int y) { plot(x, y); });
}

void GraphicsW::drawPolygon(const Polygon& polygon)
{
    prepare();
    DrawingContext* target = context();
    if (!target || !polygon.xs || !polygon.ys || polygon.count < 2)
        return;
    const uint32_t word = opaqueColor(color);
    for (int i = 0; i < polygon.count; ++i) {
        // The modulo closes the outline from the last point to the first. Each segment omits its
        // end point, but the next one starts there, so no corner is missing.
        const int next = (i + 1) % polygon.count;
        penLine(target, originXPlus(polygon.xs[i]), originYPlus(polygon.ys[i]), originXPlus(polygon.xs[next]),
            originYPlus(polygon.ys[next]), word);
    }
}

void GraphicsW::fillPolygon(const Polygon& polygon)
{
    prepare();
    DrawingContext* target = context();
    if (!target || !polygon.xs || !polygon.ys || polygon.count < 3)
        return;
    std::vector<PointD> points;
    points.reserve(polygon.count);
    // The origin is added here because fillOutline works in device coordinates.
    for (int i = 0; i < polygon.count; ++i)
        points.push_back({ static_cast<double>(originXPlus(polygon.xs[i])), static_cast<double>(originYPlus(polygon.ys[i])) });
    fillOutline(target, points, opaqueColor(color));
}

void GraphicsW::drawStringInRect(const String& text, const Rectangle& rect)
{
    prepare();
    DrawingContext* target = context();
    if (!target || rect.width <= 0 || rect.height <= 0)
        return;
    static constexpr char kEllipsis[] = "...";
    const host::TextMetrics metrics = target->getTextMetrics();
    const int ellipsisWidth = target->getTextExtent(kEllipsis, 3);
    // The text stays inside the rectangle: drawn through a clip of it.
    const int level = target->saveDC();
    target->intersectClipRect(rect.x, rect.y, rect.width, rect.height);
    const char* line = text.c_str();
    // Text is placed by its baseline, so the ascent is added to make the first line's top meet the
    // rectangle's top.
    int64_t baseline = int64_t { rect.y } + metrics.ascent;
    // A line is drawn while its top is above the bottom edge, and the clip cuts off a partial one.
    // With y = 10, height 30, ascent 12 and line height 16, baselines 22 and 38 are drawn; at 54
    // the top is 42, past 40, and the loop ends.
    while (baseline - metrics.ascent < int64_t { rect.y } + rect.height) {
        const char* end = std::strchr(line, '\n');
        int length = end ? static_cast<int>(end - line) : static_cast<int>(std::strlen(line));
        // A carriage return before the newline is dropped, so CRLF text does not measure or draw
        // it.
        if (length > 0 && line[length - 1] == '\r')
            --length;
        if (target->getTextExtent(line, length) <= rect.width) {
            target->drawText(rect.x, static_cast<int>(baseline), line, length, color.value);
        } else {
            // What does not fit is cut and marked with an ellipsis.
            int kept = length;
            // Shortens one char at a time until text and ellipsis fit together. If not even the
            // ellipsis fits, kept reaches 0 and the ellipsis is drawn alone, cut by the clip.
            while (kept > 0 && target->getTextExtent(line, kept) + ellipsisWidth > rect.width)
                --kept;
            std::string shortened(line, kept);
            shortened += kEllipsis;
            target->drawText(rect.x, static_cast<int>(baseline), shortened.c_str(),
                static_cast<int>(shortened.size()), color.value);
        }
        if (!end)
            break;
        line = end + 1;
        // At least 1, so the loop still moves down if the font reports a height of 0.
        baseline += std::max(metrics.height, 1);
    }
    // Takes the rectangle's clip off again; every path past saveDC must reach this line.
    target->restoreDC(level);
}

void GraphicsW::setFont(Font* newFont)
{
    prepare();
    if (DrawingContext* target = context()) {
        dc->fontSelected = true;
        target->selectFont(newFont ? newFont->getHandle() : nullptr);
    }
    // The new font gains its reference before the old one loses its own; setting the same font
    // again could otherwise destroy it.
    if (newFont)
        newFont->addRef();
    lang::release(font);
    font = newFont;
}

void GraphicsW::drawBezier(const int* points, int count, int dx, int dy, double scale)
{
    prepare();
    DrawingContext* target = context();
    if (!target || !points || count < 1)
        return;
    const int offsetX = scaled(scale, dx);
    const int offsetY = scaled(scale, dy);
    // The first and last points scale coordinate and offset as one sum, while the curve's points
    // add an offset truncated separately. The two can differ by one: at scale 0.5, coordinate 1
    // with offset 1 gives 1 in one step but 0 + 0 in two.
    int penX = originXPlus(scaled(scale, int64_t { points[0] } + dx));
    int penY = originYPlus(scaled(scale, int64_t { points[1] } + dy));
    // Draws from the pen to the new point and moves the pen there, so successive calls form one
    // connected line.
    auto lineTo = [&](int x, int y) {
        penLine(target, penX, penY, x, y, kBlackPen);
        penX = x;
        penY = y;
    };
    // t advances by repeated addition, as the steps were always counted.
    for (double t = 0; t < 1; t += 1.0 / bezierSteps) {
        int x;
        int y;
        bezierPoint(points, count, t, scale, x, y);
        lineTo(originXPlus(clampToInt(int64_t { x } + offsetX)), originYPlus(clampToInt(int64_t { y } + offsetY)));
    }
    const int last = 2 * (count - 1);
    // The loop stops short of t = 1, so the exact last control point is joined on here.
    lineTo(originXPlus(scaled(scale, int64_t { points[last] } + dx)),
        originYPlus(scaled(scale, int64_t { points[last + 1] } + dy)));
}

void GraphicsW::fillBezier(const int* points, int count, double scale)
{
    prepare();
    DrawingContext* target = context();
    if (!target || !points || count < 1)
        return;
    std::vector<PointD> outline;
    outline.reserve(bezierSteps + 2);
    auto add = [&](int x, int y) { outline.push_back({ static_cast<double>(originXPlus(x)), static_cast<double>(originYPlus(y)) }); };
    add(scaled(scale, points[0]), scaled(scale, points[1]));
    // The added steps of 0.02 are inexact and could yield one round too many. The size test caps
    // the outline at the start point plus 50 curve points; with the end point that makes the 52
    // reserved.
    for (double t = 0; t < 1 && outline.size() < bezierSteps + 1; t += 1.0 / bezierSteps) {
        int x;
        int y;
        bezierPoint(points, count, t, scale, x, y);
        add(x, y);
    }
    const int last = 2 * (count - 1);
    add(scaled(scale, points[last]), scaled(scale, points[last + 1]));
    // The stock black brush fills it; the current (black) pen outlines it.
    fillOutline(target, outline, kBlackPen);
    // The centre rule of the fill leaves out pixels on the right and bottom edges; this outline
    // covers them and also draws the closing edge from the last point to the first. The
    // coordinates came from ints, so the casts lose nothing.
    for (size_t i = 0; i < outline.size(); ++i) {
        const PointD& from = outline[i];
        const PointD& to = outline[(i + 1) % outline.size()];
        penLine(target, static_cast<int>(from.x), static_cast<int>(from.y), static_cast<int>(to.x),
            static_cast<int>(to.y), kBlackPen);
    }
}

void GraphicsW::getTranslation(int* x, int* y)
{
    if (x)
        *x = originX;
    if (y)
        *y = originY;
}

// Moves add up, and later operations use the sum; clips already set in the context stay where they
// are.
void GraphicsW::translate(int dx, int dy)
{
    originX = clampToInt(int64_t { originX } + dx);
    originY = clampToInt(int64_t { originY } + dy);
}

// Made at the first call and kept until the destructor releases it, so repeated calls return the
// same context. The caller gets no reference of its own.
CDC* GraphicsW::getImageDC()
{
    // A scratch context of no window, like a fresh memory context.
    if (!imageDC)
        imageDC = new CDC(nullptr, new DrawingContext());
    return imageDC;
}

CDC* GraphicsW::getCDC()
{
    // The result may still be null after this, and no reference is added for the caller.
    prepare();
    return dc;
}

FancyHelper* GraphicsW::getFancyHelper()
{
    return nullptr;
}

// Operations call this hook before asking for context(). Here the context was attached in the
// constructor, so nothing is left to do; GraphicsI overrides it to fetch the image's context on
// demand. An override must tolerate repeated calls.
void GraphicsW::prepare()
{
}

} // namespace lang
