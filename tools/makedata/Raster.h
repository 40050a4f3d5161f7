// The drawing kit of the data generator: a 32-bit ARGB picture (0xAARRGGBB,
// rows top-down, colours not premultiplied, as the game's images hold them)
// with anti-aliased filled paths, gradients, text through host::Fonts, and a
// PNG writer. Every picture of the game's archive is drawn with it.
#pragma once

#include "host/Fonts.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace makedata {

constexpr double kPi = 3.14159265358979323846;

// Channels outside 0 to 255 are clamped rather than wrapped, so rounding or arithmetic in a caller
// cannot spill into a neighbouring channel: argb(300, -5, 0, 0) gives 0xFF000000.
inline uint32_t argb(int a, int r, int g, int b)
{
    auto clamp = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return clamp(a) << 24 | clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}
inline uint32_t rgb(int r, int g, int b) { return argb(255, r, g, b); }
inline int alphaOf(uint32_t c) { return static_cast<int>(c >> 24); }
inline int redOf(uint32_t c) { return static_cast<int>(c >> 16 & 255); }
inline int greenOf(uint32_t c) { return static_cast<int>(c >> 8 & 255); }
inline int blueOf(uint32_t c) { return static_cast<int>(c & 255); }
inline uint32_t withAlpha(uint32_t c, int a) { return (c & 0x00FFFFFFu) | static_cast<uint32_t>(std::clamp(a, 0, 255)) << 24; }

// t = 0 gives a, t = 1 gives b; every channel, alpha included.
inline uint32_t mix(uint32_t a, uint32_t b, double t)
{
    // The clamp keeps t from extrapolating, so callers may pass a ratio that runs slightly past
    // either end. Halves round away from zero: halfway between 0 and 255 is 127.5, stored as 128.
    t = std::clamp(t, 0.0, 1.0);
    auto channel = [&](int shift) {
        double va = a >> shift & 255, vb = b >> shift & 255;
        return static_cast<int>(std::lround(va + (vb - va) * t));
    };
    return argb(channel(24), channel(16), channel(8), channel(0));
}
// The white target takes c's own alpha, so mixing changes the colour only. For instance
// lighten(0x80204060, 0.5) moves red from 32 to 144 and leaves alpha at 0x80; darken does the same
// towards black.
inline uint32_t lighten(uint32_t c, double t) { return mix(c, withAlpha(0xFFFFFFFFu, alphaOf(c)), t); }
inline uint32_t darken(uint32_t c, double t) { return mix(c, withAlpha(0xFF000000u, alphaOf(c)), t); }

struct Point {
    double x;
    double y;
};
using Contour = std::vector<Point>;
// A shape of one or more contours, filled with the non-zero rule; the
// constructors below all wind the same way, so overlapping parts unite.
using Path = std::vector<Contour>;

inline double signedArea(const Contour& contour)
{
    // This is the shoelace sum, with the modulo joining the last point back to the first. The
    // square (0,0), (1,0), (1,1), (0,1) adds up to 2 and gives 1. As y grows downwards, positive
    // means clockwise on the picture. An empty contour gives 0.
    double area = 0;
    for (size_t i = 0; i < contour.size(); ++i) {
        const Point& a = contour[i];
        const Point& b = contour[(i + 1) % contour.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area / 2;
}

// Every contour turned to positive area, so that a union of shapes fills
// without holes under the non-zero rule.
inline Contour oriented(Contour contour)
{
    if (signedArea(contour) < 0)
        std::reverse(contour.begin(), contour.end());
    return contour;
}

// Without an explicit segment count the polygon gets finer with the larger radius: radius 5 is
// raised to 12 segments, 100 gives 150, and 200 is held at 160.
inline Contour ellipseContour(double cx, double cy, double rx, double ry, int segments = 0)
{
    if (segments <= 0)
        segments = std::clamp(static_cast<int>(std::max(rx, ry) * 1.5), 12, 160);
    Contour contour;
    for (int i = 0; i < segments; ++i) {
        double angle = 2 * kPi * i / segments;
        contour.push_back({ cx + rx * std::cos(angle), cy + ry * std::sin(angle) });
    }
    return oriented(contour);
}
inline Contour circleContour(double cx, double cy, double r) { return ellipseContour(cx, cy, r, r); }

inline Contour rectContour(double x, double y, double w, double h)
{
    return oriented({ { x, y }, { x + w, y }, { x + w, y + h }, { x, y + h } });
}

inline Contour roundRectContour(double x, double y, double w, double h, double radius)
{
    // The radius is held to half the shorter side so that opposite arcs cannot cross: a 20 by 10
    // box asked for radius 8 gets 5. Zero or less falls back to a plain rectangle.
    radius = std::min({ radius, w / 2, h / 2 });
    if (radius <= 0)
        return rectContour(x, y, w, h);
    Contour contour;
    // The centres must stay in the order top right, bottom right, bottom left, top left, because
    // corner k starts its quarter turn at -90 + 90k degrees. The straight sides come from joining
    // the end of one arc to the start of the next, 36 points in all.
    const Point centres[4] = { { x + w - radius, y + radius }, { x + w - radius, y + h - radius },
        { x + radius, y + h - radius }, { x + radius, y + radius } };
    constexpr int kArcSteps = 8;
    for (int corner = 0; corner < 4; ++corner) {
        double start = -kPi / 2 + corner * kPi / 2;
        for (int step = 0; step <= kArcSteps; ++step) {
            double angle = start + (kPi / 2) * step / kArcSteps;
            contour.push_back({ centres[corner].x + radius * std::cos(angle), centres[corner].y + radius * std::sin(angle) });
        }
    }
    return oriented(contour);
}

// A thick straight stroke from a to b (square ends).
inline Contour lineContour(Point a, Point b, double width)
{
    double dx = b.x - a.x, dy = b.y - a.y;
    double length = std::hypot(dx, dy);
    // With no length there is no direction to take a normal from, so a square of side width
    // centred on the point is returned instead of dividing by zero.
    if (length <= 0)
        return rectContour(a.x - width / 2, a.y - width / 2, width, width);
    // (nx, ny) is the normal scaled to half the width. From (0,0) to (10,0) with width 2 it is (0,
    // 1), so the stroke covers y from -1 to 1 and stops exactly at both end points.
    double nx = -dy / length * width / 2, ny = dx / length * width / 2;
    return oriented({ { a.x + nx, a.y + ny }, { b.x + nx, b.y + ny }, { b.x - nx, b.y - ny }, { a.x - nx, a.y - ny } });
}

// A stroke along the points with round joints and ends.
inline Path polylinePath(const std::vector<Point>& points, double width)
{
    // The pieces overlap at every joint, which works because they all have positive winding and
    // are filled as one path. Filling them one by one would make a translucent stroke darker at
    // the joints. A single point yields just a disc, an empty list an empty path.
    Path path;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        path.push_back(lineContour(points[i], points[i + 1], width));
    for (const Point& p : points)
        path.push_back(circleContour(p.x, p.y, width / 2));
    return path;
}

// A regular star of `points` tips.
inline Contour starContour(double cx, double cy, double outer, double inner, int points, double rotation = -kPi / 2)
{
    Contour contour;
    // Even steps are tips and odd steps the notches between them, half a tip apart: five tips give
    // ten points at 36 degrees each. The default rotation puts the first tip straight up.
    for (int i = 0; i < points * 2; ++i) {
        double r = i % 2 ? inner : outer;
        double angle = rotation + kPi * i / points;
        contour.push_back({ cx + r * std::cos(angle), cy + r * std::sin(angle) });
    }
    return oriented(contour);
}

// A leaf (two arcs) from base to tip with the given half width.
inline Contour leafContour(Point base, Point tip, double halfWidth)
{
    double dx = tip.x - base.x, dy = tip.y - base.y;
    double length = std::hypot(dx, dy);
    // A leaf whose base and tip coincide gets a zero normal, so its points collapse onto one spot
    // and it fills nothing.
    double nx = length > 0 ? -dy / length : 0, ny = length > 0 ? dx / length : 0;
    Contour contour;
    constexpr int kSteps = 16;
    for (int i = 0; i <= kSteps; ++i) {
        double t = static_cast<double>(i) / kSteps;
        // The half-sine is 0 at the base and tip and reaches halfWidth at the middle, so both
        // sides meet in a point.
        double bulge = std::sin(t * kPi) * halfWidth;
        contour.push_back({ base.x + dx * t + nx * bulge, base.y + dy * t + ny * bulge });
    }
    // The way back along the other side leaves out both ends, which the first loop has already
    // added.
    for (int i = kSteps - 1; i > 0; --i) {
        double t = static_cast<double>(i) / kSteps;
        double bulge = std::sin(t * kPi) * halfWidth;
        contour.push_back({ base.x + dx * t - nx * bulge, base.y + dy * t - ny * bulge });
    }
    return oriented(contour);
}

inline Contour translated(Contour contour, double dx, double dy)
{
    for (Point& p : contour) {
        p.x += dx;
        p.y += dy;
    }
    return contour;
}

// A small deterministic generator, so that every build draws the same
// pictures and synthesises the same sounds.
class Noise {
public:
    // Zero is a fixed point of the xorshift below and would yield zeros for ever, so it is
    // replaced by a non-zero constant.
    explicit Noise(uint32_t seed) : m_state(seed ? seed : 0x9E3779B9u) { }
    uint32_t next()
    {
        // The three shifts form a 32-bit xorshift step. Their amounts and order determine the
        // whole sequence, so changing them changes whatever is made from a given seed. unit()
        // drops the low 8 bits and divides the remaining 24 by 2^24, which keeps it below 1.
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // [0, 1)
    double unit() { return (next() >> 8) / 16777216.0; }
    // [-1, 1)
    double signedUnit() { return unit() * 2 - 1; }
    // Like unit() and signedUnit(), this uses up one step of the sequence. An added, removed or
    // reordered call therefore shifts every later value from the same Noise object.
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }

private:
    uint32_t m_state;
};

// The metrics are read once by openFont and kept beside the handle. Copies of a Font share the
// same face, and the struct itself does not close it.
struct Font {
    host::FontHandle face { nullptr };
    int ascent { 0 };
    int descent { 0 };
    int height { 0 };
};

// Liberation Sans stands in for Arial, the face the game asks for.
inline Font openFont(int pixelSize, bool bold)
{
    Font font;
    font.face = host::Fonts::open("Liberation Sans", host::FontStyle { bold, false, false }, pixelSize);
    // Throwing here means that a Font returned by this function has a non-null face, which the
    // text functions pass on without checking.
    if (!font.face)
        throw std::runtime_error("no font: Liberation Sans");
    host::TextMetrics metrics = host::Fonts::metrics(font.face);
    font.ascent = metrics.ascent;
    font.descent = metrics.descent;
    font.height = metrics.height;
    return font;
}

// The length passed is in bytes, matching text(), which also walks the string byte by byte. The
// two must agree for alignment to come out right.
inline int textWidth(const Font& font, const std::string& text)
{
    return host::Fonts::stringWidth(font.face, text.data(), static_cast<int>(text.size()));
}

enum class Align { Left, Centre, Right };

class Raster {
public:
    // A default Raster is 0 by 0, so inside() is false everywhere and the drawing methods leave it
    // empty.
    Raster() = default;
    Raster(int width, int height, uint32_t fill = 0)
        : m_width(width)
        , m_height(height)
        , m_pixels(static_cast<size_t>(width) * static_cast<size_t>(height), fill)
    {
    }

    int width() const { return m_width; }
    int height() const { return m_height; }
    // There is no bounds check here: callers must know that (x, y) is inside. set() and blend(),
    // by contrast, ignore points outside, which is what lets shapes hang over the edges.
    uint32_t at(int x, int y) const { return m_pixels[index(x, y)]; }
    void set(int x, int y, uint32_t c)
    {
        if (inside(x, y))
            m_pixels[index(x, y)] = c;
    }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    const std::vector<uint32_t>& pixels() const { return m_pixels; }

    // Source-over of colour c with its alpha scaled by coverage (0..1).
    void blend(int x, int y, uint32_t c, double coverage = 1.0)
    {
        if (!inside(x, y) || coverage <= 0)
            return;
        // Coverage above 1 is capped, since summed fractions may exceed it slightly through
        // rounding. Past the next test sa is positive, so outA is too and the division below is
        // defined.
        double sa = alphaOf(c) / 255.0 * std::min(coverage, 1.0);
        if (sa <= 0)
            return;
        uint32_t& d = m_pixels[index(x, y)];
        double da = alphaOf(d) / 255.0;
        double outA = sa + da * (1 - sa);
        // As colours are not premultiplied, each is weighted by its alpha and the sum divided by
        // the resulting alpha. Red at coverage 0.5 over opaque blue gives 0xFF800080; over a fully
        // transparent pixel it gives 0x80FF0000, pure red at half alpha, with no tint from the
        // pixel's hidden colour.
        auto channel = [&](int shift) {
            double s = c >> shift & 255, t = d >> shift & 255;
            return static_cast<int>(std::lround((s * sa + t * da * (1 - sa)) / outA));
        };
        d = argb(static_cast<int>(std::lround(outA * 255)), channel(16), channel(8), channel(0));
    }

    void fill(uint32_t c) { std::fill(m_pixels.begin(), m_pixels.end(), c); }

    // The loops are clipped to the picture, and a zero or negative size draws nothing. Pixels go
    // through blend(), so a colour with alpha 0 leaves them unchanged; erasing needs clearRect().
    void fillRect(int x, int y, int w, int h, uint32_t c)
    {
        for (int row = std::max(0, y); row < std::min(m_height, y + h); ++row)
            for (int col = std::max(0, x); col < std::min(m_width, x + w); ++col)
                blend(col, row, c);
    }

    // Replaces pixels instead of blending.
    void clearRect(int x, int y, int w, int h, uint32_t c = 0)
    {
        for (int row = std::max(0, y); row < std::min(m_height, y + h); ++row)
            for (int col = std::max(0, x); col < std::min(m_width, x + w); ++col)
                m_pixels[index(col, row)] = c;
    }

    void verticalGradient(int x, int y, int w, int h, uint32_t top, uint32_t bottom)
    {
        for (int row = 0; row < h; ++row) {
            // Dividing by h - 1 makes the first row exactly top and the last exactly bottom: with
            // h = 5, row 2 is the even mix. A single row would divide by zero, so it takes top.
            uint32_t c = mix(top, bottom, h > 1 ? static_cast<double>(row) / (h - 1) : 0);
            fillRect(x, y + row, w, 1, c);
        }
    }

    // A soft round glow: colour c at the centre fading to nothing at radius.
    void radialGlow(double cx, double cy, double radius, uint32_t c, double power = 1.5)
    {
        int x0 = static_cast<int>(std::floor(cx - radius)), x1 = static_cast<int>(std::ceil(cx + radius));
        int y0 = static_cast<int>(std::floor(cy - radius)), y1 = static_cast<int>(std::ceil(cy + radius));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                // Distance is measured from the pixel's centre, hence the 0.5. At half the radius
                // the default power gives 0.5^1.5, about 0.35 of c's alpha; a larger power draws
                // the glow in tighter. The square is not clipped here, since blend() drops what
                // lies outside.
                double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
                if (d < 1)
                    blend(x, y, c, std::pow(1 - d, power));
            }
    }

    // Anti-aliased fill of the path under the non-zero winding rule, with
    // four sub-scanlines a row and exact horizontal coverage.
    void fillPath(const Path& path, uint32_t c)
    {
        // The bounds start inverted, so a path without points leaves minY above maxY and returns
        // before these huge values would be converted to int.
        double minY = 1e18, maxY = -1e18, minX = 1e18, maxX = -1e18;
        for (const Contour& contour : path)
            for (const Point& p : contour) {
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
            }
        if (minY > maxY)
            return;
        int y0 = std::max(0, static_cast<int>(std::floor(minY)));
        int y1 = std::min(m_height - 1, static_cast<int>(std::ceil(maxY)));
        int x0 = std::max(0, static_cast<int>(std::floor(minX)));
        int x1 = std::min(m_width - 1, static_cast<int>(std::ceil(maxX)));
        if (x0 > x1 || y0 > y1)
            return;
        constexpr int kSubLines = 4;
        // One cell per column of the clipped box, holding the covered share of that pixel for the
        // current row. The whole path is summed here before anything is blended, so overlapping
        // contours do not apply a translucent colour twice.
        std::vector<double> coverage(static_cast<size_t>(x1 - x0 + 2), 0.0);
        struct Crossing {
            double x;
            int winding;
        };
        std::vector<Crossing> crossings;
        for (int y = y0; y <= y1; ++y) {
            std::fill(coverage.begin(), coverage.end(), 0.0);
            bool any = false;
            for (int sub = 0; sub < kSubLines; ++sub) {
                // The samples lie in the middle of each quarter row: for y = 10 they are 10.125,
                // 10.375, 10.625 and 10.875.
                double sy = y + (sub + 0.5) / kSubLines;
                crossings.clear();
                for (const Contour& contour : path) {
                    for (size_t i = 0; i < contour.size(); ++i) {
                        const Point& a = contour[i];
                        const Point& b = contour[(i + 1) % contour.size()];
                        // The test is half open: an end point lying exactly on the sample line
                        // counts for one of its two edges when the outline passes through, not for
                        // both. Horizontal edges fail both halves, so the division below never has
                        // a zero divisor.
                        if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy)) {
                            double t = (sy - a.y) / (b.y - a.y);
                            crossings.push_back({ a.x + (b.x - a.x) * t, b.y > a.y ? 1 : -1 });
                        }
                    }
                }
                // Edges are met in contour order, but the winding sum only makes sense from left
                // to right.
                std::sort(crossings.begin(), crossings.end(), [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
                int winding = 0;
                for (size_t i = 0; i + 1 < crossings.size(); ++i) {
                    // The sum tells how many times the gap up to the next crossing is enclosed.
                    // Two overlapping shapes of the same winding give 1, 2, 1, 0: the three inner
                    // gaps are filled once each, and the 0 ends the shape. Opposite windings would
                    // cancel and leave a hole.
                    winding += crossings[i].winding;
                    if (winding == 0)
                        continue;
                    addSpan(coverage, x0, x1, crossings[i].x, crossings[i + 1].x, 1.0 / kSubLines);
                    any = true;
                }
            }
            if (!any)
                continue;
            for (int x = x0; x <= x1; ++x)
                if (coverage[static_cast<size_t>(x - x0)] > 0)
                    blend(x, y, c, coverage[static_cast<size_t>(x - x0)]);
        }
    }
    void fillContour(const Contour& contour, uint32_t c) { fillPath(Path { contour }, c); }

    // An outline of the contour's edges (closed).
    void strokeContour(const Contour& contour, double width, uint32_t c)
    {
        // The first point is repeated at the end so that polylinePath also draws the closing edge.
        // The stroke is centred on the outline, with half its width on each side.
        std::vector<Point> points(contour.begin(), contour.end());
        if (!points.empty())
            points.push_back(points.front());
        fillPath(polylinePath(points, width), c);
    }

    // Draws src with its top-left corner at (x, y), source-over, its alpha
    // scaled by opacity.
    void draw(const Raster& src, int x, int y, double opacity = 1.0)
    {
        // Fully transparent source pixels are skipped because they would change nothing. paste()
        // differs in that it copies them too, erasing what was there.
        for (int row = 0; row < src.height(); ++row)
            for (int col = 0; col < src.width(); ++col) {
                uint32_t c = src.at(col, row);
                if (alphaOf(c))
                    blend(x + col, y + row, c, opacity);
            }
    }

    // Copies src's pixels unblended (used to assemble sheets).
    void paste(const Raster& src, int x, int y)
    {
        for (int row = 0; row < src.height(); ++row)
            for (int col = 0; col < src.width(); ++col)
                set(x + col, y + row, src.at(col, row));
    }

    Raster crop(int x, int y, int w, int h) const
    {
        // The result is w by h even if the rectangle hangs over the edge; the part beyond the
        // picture stays fully transparent.
        Raster out(w, h);
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                if (inside(x + col, y + row))
                    out.set(col, row, at(x + col, y + row));
        return out;
    }

    // Every pixel's colour mapped, alpha kept.
    template <typename F> void mapColours(F function)
    {
        // The function receives the full ARGB value, but whatever alpha it returns is replaced by
        // the pixel's own.
        for (uint32_t& p : m_pixels)
            p = withAlpha(function(p), alphaOf(p));
    }

    // The picture as it looks disabled: grey, lighter and half as strong.
    // A soft copy: each channel (alpha weighted) averaged over a box of
    // 2 x radius + 1 pixels, twice, which is close to a Gaussian blur.
    // Pixels beyond the edges count as the nearest edge pixel.
    Raster blurred(int radius) const
    {
        Raster out = *this;
        // A row pass followed by a column pass equals averaging over a square, at far less cost.
        // The picture keeps its size, so a shape needs a transparent margin if its blur is not to
        // be cut off at the edges.
        for (int pass = 0; pass < 2; ++pass) {
            out = out.boxBlur(radius, true);
            out = out.boxBlur(radius, false);
        }
        return out;
    }

    // Turned half round (upside down and mirrored), as the lower half of a
    // card shows its upper half.
    Raster rotated180() const
    {
        Raster out(m_width, m_height);
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                out.m_pixels[out.index(m_width - 1 - x, m_height - 1 - y)] = at(x, y);
        return out;
    }

    // Grey is weighted 3:6:1 for red, green and blue, then squeezed into 70 to 197, so black turns
    // to 70 and white to 197. Alpha falls to three quarters: 255 becomes 191.
    Raster greyed() const
    {
        Raster out = *this;
        for (uint32_t& p : out.m_pixels) {
            int grey = (redOf(p) * 3 + greenOf(p) * 6 + blueOf(p)) / 10;
            grey = grey / 2 + 70;
            p = argb(alphaOf(p) * 3 / 4, grey, grey, grey);
        }
        return out;
    }

    // Draws one line of text with its baseline at y; x is the left edge, the
    // centre or the right edge by align. Answers the width.
    int text(const Font& font, const std::string& line, int x, int baseline, uint32_t c, Align align = Align::Left)
    {
        int width = textWidth(font, line);
        // The pen starts at the left edge whatever the alignment. Centring uses integer division,
        // so a width of 7 starts 3 pixels left of x. outlinedText() repeats this formula and must
        // stay in step with it.
        int pen = align == Align::Left ? x : align == Align::Centre ? x - width / 2 : x - width;
        host::GlyphBox box;
        std::vector<uint8_t> coverage;
        // Each byte is one character code; unsigned char keeps codes above 127 from turning
        // negative. box and coverage are declared outside the loop and refilled for each glyph.
        for (unsigned char byte : line) {
            if (host::Fonts::renderGlyph(font.face, byte, box, coverage)) {
                for (int row = 0; row < box.height; ++row)
                    for (int col = 0; col < box.width; ++col) {
                        uint8_t level = coverage[static_cast<size_t>(row * box.width + col)];
                        // The glyph's 0 to 255 level becomes the coverage for blend(), so smoothed
                        // edges also respect c's own alpha. originY counts upwards from the
                        // baseline and is therefore subtracted.
                        if (level)
                            blend(pen + box.originX + col, baseline - box.originY + row, c, level / 255.0);
                    }
            }
            // The pen moves on even when no glyph was rendered, so a character without a picture
            // still takes its space.
            pen += host::Fonts::advance(font.face, byte);
        }
        return width;
    }

    // Text with a soft outline of `outlineWidth` pixels around it.
    void outlinedText(const Font& font, const std::string& line, int x, int baseline, uint32_t c, uint32_t outline,
        Align align = Align::Left, int outlineWidth = 2)
    {
        int width = textWidth(font, line);
        int left = align == Align::Left ? x : align == Align::Centre ? x - width / 2 : x - width;
        // The scratch layer is larger than the text by the outline plus a few pixels, leaving room
        // for strokes that reach beyond the measured width. Only its alpha is used, as a mask, so
        // the black it is drawn with does not show.
        int boxX = left - outlineWidth - 4, boxY = baseline - font.ascent - outlineWidth - 2;
        int boxW = width + 2 * outlineWidth + 8, boxH = font.height + 2 * outlineWidth + 4;
        Raster layer(boxW, boxH);
        layer.text(font, line, left - boxX, baseline - boxY, 0xFF000000u);
        for (int y = 0; y < boxH; ++y)
            for (int x2 = 0; x2 < boxW; ++x2) {
                int best = 0;
                // Each pixel takes the strongest text alpha within a disc around it, which
                // thickens the glyphs and keeps their soft edges. The + 1 rounds the disc out: at
                // width 2 the limit is 5, so offset (2, 1) counts and (2, 2) does not. The search
                // ends early once 255 is found.
                for (int dy = -outlineWidth; dy <= outlineWidth && best < 255; ++dy)
                    for (int dx = -outlineWidth; dx <= outlineWidth; ++dx) {
                        if (dx * dx + dy * dy > outlineWidth * outlineWidth + 1 || !layer.inside(x2 + dx, y + dy))
                            continue;
                        best = std::max(best, alphaOf(layer.at(x2 + dx, y + dy)));
                    }
                if (best)
                    blend(boxX + x2, boxY + y, outline, best / 255.0);
            }
        // The text comes last because the outline mask also covers the glyphs themselves.
        text(font, line, x, baseline, c, align);
    }

    // Word-wrapped text in a box of the given width, from the top line's
    // baseline down; "\n" breaks a line. Answers the number of lines.
    int paragraph(const Font& font, const std::string& body, int x, int baseline, int width, int lineHeight, uint32_t c,
        Align align = Align::Left)
    {
        std::vector<std::string> lines = wrap(font, body, width);
        // text() aligns around a single x, so the box is turned into its left edge, middle or
        // right edge.
        int anchor = align == Align::Left ? x : align == Align::Centre ? x + width / 2 : x + width;
        for (size_t i = 0; i < lines.size(); ++i)
            text(font, lines[i], anchor, baseline + static_cast<int>(i) * lineHeight, c, align);
        // The count is at least 1, even for an empty body, because wrap() then returns one empty
        // line. The next free baseline is baseline + count * lineHeight.
        return static_cast<int>(lines.size());
    }

    static std::vector<std::string> wrap(const Font& font, const std::string& body, int width)
    {
        std::vector<std::string> lines;
        size_t start = 0;
        // The comparison includes the end of the string so that an empty body and a trailing "\n"
        // still produce a line: "a\n" gives "a" and an empty line.
        while (start <= body.size()) {
            size_t end = body.find('\n', start);
            std::string block = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
            std::string line;
            size_t pos = 0;
            while (pos <= block.size()) {
                size_t space = block.find(' ', pos);
                std::string word = block.substr(pos, space == std::string::npos ? std::string::npos : space - pos);
                std::string candidate = line.empty() ? word : line + " " + word;
                // Words are added greedily until the next would exceed the width. The test for an
                // empty line lets a word wider than the box stand alone, unbroken, rather than
                // push an empty line before it. Spaces at the start of a line vanish, while
                // doubled spaces inside one are kept.
                if (!line.empty() && textWidth(font, candidate) > width) {
                    lines.push_back(line);
                    line = word;
                } else {
                    line = candidate;
                }
                if (space == std::string::npos)
                    break;
                pos = space + 1;
            }
            lines.push_back(line);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return lines;
    }

    // Writes the picture as an 8-bit RGBA PNG.
    void writePng(const std::string& path) const
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            throw std::runtime_error("cannot write " + path);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        if (!png || !info) {
            // This also copes with a null png or info, so one branch handles both failures.
            png_destroy_write_struct(&png, &info);
            std::fclose(file);
            throw std::runtime_error("libpng: out of memory");
        }
        std::vector<uint8_t> bytes(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4);
        for (size_t i = 0; i < m_pixels.size(); ++i) {
            uint32_t p = m_pixels[i];
            // PNG wants the bytes in the order R, G, B, A. Shifting them out of the integer makes
            // this independent of the machine's byte order, and PNG alpha is not premultiplied
            // either, so the colours go in as they are.
            bytes[i * 4 + 0] = static_cast<uint8_t>(p >> 16);
            bytes[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
            bytes[i * 4 + 2] = static_cast<uint8_t>(p);
            bytes[i * 4 + 3] = static_cast<uint8_t>(p >> 24);
        }
        std::vector<png_bytep> rows(static_cast<size_t>(m_height));
        for (int y = 0; y < m_height; ++y)
            rows[static_cast<size_t>(y)] = bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(m_width) * 4;
        // libpng reports errors by jumping back here. bytes and rows are built before this point
        // so that the jump skips no destructor; keep objects that need destroying out of the code
        // between here and the end of writing.
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            std::fclose(file);
            throw std::runtime_error("libpng failed writing " + path);
        }
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(m_width), static_cast<png_uint_32>(m_height), 8,
            PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, 9);
        png_write_info(png, info);
        png_write_image(png, rows.data());
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        // Buffered data may only reach the disk on closing, so a full disk can first show up here.
        if (std::fclose(file) != 0)
            throw std::runtime_error("cannot write " + path);
    }

    // One pass of the box blur along rows or columns.
    Raster boxBlur(int radius, bool horizontal) const
    {
        Raster out(m_width, m_height);
        int length = horizontal ? m_width : m_height, lines = horizontal ? m_height : m_width;
        int window = 2 * radius + 1;
        for (int line = 0; line < lines; ++line) {
            // Reads beyond either end return the edge pixel. At i = 0 with radius 2 the first
            // pixel is therefore counted three times, which stops the edges fading towards
            // transparent.
            auto pixel = [&](int i) {
                i = std::clamp(i, 0, length - 1);
                return horizontal ? at(i, line) : at(line, i);
            };
            double sums[4] = { 0, 0, 0, 0 };
            // Colours are summed weighted by alpha, so transparent pixels do not drag their hidden
            // colour into the result. The sums are whole numbers that a double holds exactly, so
            // adding and later subtracting a pixel leaves no drift.
            auto add = [&](uint32_t c, double sign) {
                double a = alphaOf(c);
                sums[0] += sign * a;
                sums[1] += sign * redOf(c) * a;
                sums[2] += sign * greenOf(c) * a;
                sums[3] += sign * blueOf(c) * a;
            };
            for (int i = -radius; i <= radius; ++i)
                add(pixel(i), 1);
            for (int i = 0; i < length; ++i) {
                uint32_t c = 0;
                // A window of fully transparent pixels sums to 0 and must not be divided by.
                // Otherwise alpha is averaged over the window and colour over the alpha: with
                // radius 1, one opaque red pixel between transparent ones gives alpha 85 and still
                // pure red.
                if (sums[0] > 0.5)
                    c = argb(static_cast<int>(std::lround(sums[0] / window)), static_cast<int>(std::lround(sums[1] / sums[0])),
                        static_cast<int>(std::lround(sums[2] / sums[0])), static_cast<int>(std::lround(sums[3] / sums[0])));
                if (horizontal)
                    out.m_pixels[out.index(i, line)] = c;
                else
                    out.m_pixels[out.index(line, i)] = c;
                // The window slides by dropping its leftmost pixel and taking in the next on the
                // right, so the cost per pixel does not depend on the radius. Results go to out,
                // because the source must still be readable in its old state.
                add(pixel(i - radius), -1);
                add(pixel(i + radius + 1), 1);
            }
        }
        return out;
    }

private:
    size_t index(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x); }

    // Adds one sub-scanline's span to the row, cell 0 standing for column x0. With weight 0.25, a
    // span from 2.25 to 4.5 adds 0.1875 to column 2, 0.25 to column 3 and 0.125 to column 4.
    static void addSpan(std::vector<double>& coverage, int x0, int x1, double from, double to, double weight)
    {
        from = std::max(from, static_cast<double>(x0));
        to = std::min(to, static_cast<double>(x1 + 1));
        if (to <= from)
            return;
        int first = static_cast<int>(std::floor(from));
        int last = static_cast<int>(std::floor(to));
        // A span within a single pixel needs its own case, since the two partial ends below would
        // be added to the same cell and count too much.
        if (first == last) {
            coverage[static_cast<size_t>(first - x0)] += (to - from) * weight;
            return;
        }
        coverage[static_cast<size_t>(first - x0)] += (first + 1 - from) * weight;
        for (int x = first + 1; x < last; ++x)
            coverage[static_cast<size_t>(x - x0)] += weight;
        // When the span ends exactly at the clipped right edge, last is x1 + 1, a column outside
        // the box with nothing left to add.
        if (last <= x1)
            coverage[static_cast<size_t>(last - x0)] += (to - last) * weight;
    }

    // m_pixels holds m_width * m_height values row by row, and index() relies on that, so the
    // three must change together.
    int m_width { 0 };
    int m_height { 0 };
    std::vector<uint32_t> m_pixels;
};

} // namespace makedata
