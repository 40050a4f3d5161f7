// The pictures the game's screens share: the palette, suit symbols, card
// faces and backs, bamboo panels, labelled buttons with their three states,
// island scenery, and the two kinds of glyph sheet the text and number
// sprites draw from.
#pragma once

#include "tools/makedata/Raster.h"

#include <string>
#include <vector>

namespace makedata {

namespace palette {
constexpr uint32_t kSand = 0xFFE8D3A0;
constexpr uint32_t kWood = 0xFF8B5A2B;
constexpr uint32_t kDarkWood = 0xFF4A2A12;
constexpr uint32_t kBamboo = 0xFFC9A54E;
constexpr uint32_t kBambooDark = 0xFF8E6B22;
constexpr uint32_t kParchment = 0xFFF6EAC8;
constexpr uint32_t kInk = 0xFF3A2210;
constexpr uint32_t kCream = 0xFFFFF3D6;
constexpr uint32_t kLava = 0xFFFF5A1F;
constexpr uint32_t kLavaBright = 0xFFFFC040;
constexpr uint32_t kSea = 0xFF1E7FB8;
constexpr uint32_t kDeepSea = 0xFF0B3C66;
constexpr uint32_t kPalm = 0xFF2E8B3E;
constexpr uint32_t kDarkPalm = 0xFF1B5A28;
constexpr uint32_t kRed = 0xFFC81E1E;
constexpr uint32_t kBlack = 0xFF1A1A1A;
constexpr uint32_t kGold = 0xFFF2C230;
constexpr uint32_t kOutline = 0xFF2A1506;
} // namespace palette

// Card geometry the layouts are made for.
constexpr int kCardWidth = 64;
constexpr int kCardHeight = 88;
constexpr int kBackDesigns = 6;

// ---- suits ----

// Suit 0 clubs, 1 spades, 2 hearts, 3 diamonds, centred on (cx, cy), s high.
inline Path suitPath(int suit, double cx, double cy, double s)
{
    Path path;
    switch (suit) {
    case 0: // clubs
        path.push_back(circleContour(cx, cy - 0.24 * s, 0.22 * s));
        path.push_back(circleContour(cx - 0.24 * s, cy + 0.06 * s, 0.22 * s));
        path.push_back(circleContour(cx + 0.24 * s, cy + 0.06 * s, 0.22 * s));
        path.push_back(oriented({ { cx, cy - 0.05 * s }, { cx + 0.16 * s, cy + 0.5 * s }, { cx - 0.16 * s, cy + 0.5 * s } }));
        break;
    case 1: // spades
        path.push_back(circleContour(cx - 0.23 * s, cy + 0.08 * s, 0.25 * s));
        path.push_back(circleContour(cx + 0.23 * s, cy + 0.08 * s, 0.25 * s));
        path.push_back(oriented({ { cx - 0.47 * s, cy + 0.02 * s }, { cx, cy - 0.5 * s }, { cx + 0.47 * s, cy + 0.02 * s } }));
        path.push_back(oriented({ { cx, cy + 0.05 * s }, { cx + 0.16 * s, cy + 0.5 * s }, { cx - 0.16 * s, cy + 0.5 * s } }));
        break;
    case 2: // hearts
        path.push_back(circleContour(cx - 0.23 * s, cy - 0.17 * s, 0.26 * s));
        path.push_back(circleContour(cx + 0.23 * s, cy - 0.17 * s, 0.26 * s));
        path.push_back(oriented({ { cx - 0.48 * s, cy - 0.1 * s }, { cx + 0.48 * s, cy - 0.1 * s }, { cx, cy + 0.48 * s } }));
        break;
    default: // diamonds
        path.push_back(oriented({ { cx, cy - 0.5 * s }, { cx + 0.36 * s, cy }, { cx, cy + 0.5 * s }, { cx - 0.36 * s, cy } }));
        break;
    }
    return path;
}

inline uint32_t suitColour(int suit) { return suit >= 2 ? palette::kRed : palette::kBlack; }

inline std::string rankText(int rank)
{
    static const char* const kNames[] = { "", "A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "*" };
    return kNames[rank];
}

// ---- scenery ----

inline void drawPalm(Raster& r, double baseX, double baseY, double height, double lean, uint32_t trunk, uint32_t leaves)
{
    std::vector<Point> spine;
    for (int i = 0; i <= 12; ++i) {
        double t = i / 12.0;
        spine.push_back({ baseX + lean * t * t * height, baseY - height * t });
    }
    for (size_t i = 0; i + 1 < spine.size(); ++i) {
        double width = 14 - 7 * (static_cast<double>(i) / spine.size());
        r.fillPath(polylinePath({ spine[i], spine[i + 1] }, width * height / 200), trunk);
    }
    Point top = spine.back();
    for (int i = 0; i < 7; ++i) {
        double angle = kPi * (1.05 + i * 0.15) + lean * 0.2;
        double length = height * (0.42 + 0.05 * (i % 2));
        Point tip { top.x + std::cos(angle) * length, top.y + std::sin(angle) * length * 0.7 + length * 0.25 };
        r.fillContour(leafContour(top, tip, height * 0.07), leaves);
    }
    r.fillPath({ circleContour(top.x - 4, top.y + 6, height * 0.03), circleContour(top.x + 5, top.y + 7, height * 0.03) },
        darken(trunk, 0.3));
}

// A volcano cone with its apex at (cx, apexY).
inline void drawVolcano(Raster& r, double cx, double apexY, double width, double height, uint32_t body, uint32_t crater,
    bool lava)
{
    double crown = width * 0.16;
    Contour cone = oriented({ { cx - width / 2, apexY + height }, { cx - crown, apexY }, { cx + crown, apexY },
        { cx + width / 2, apexY + height } });
    r.fillContour(cone, body);
    Contour shade = oriented({ { cx + crown * 0.2, apexY }, { cx + crown, apexY }, { cx + width / 2, apexY + height },
        { cx + width * 0.12, apexY + height } });
    r.fillContour(shade, darken(body, 0.25));
    r.fillContour(ellipseContour(cx, apexY, crown, crown * 0.35), crater);
    if (lava) {
        std::vector<Point> flow { { cx - crown * 0.3, apexY + 1 }, { cx - crown * 0.7, apexY + height * 0.3 },
            { cx - crown * 0.2, apexY + height * 0.55 }, { cx - crown * 0.9, apexY + height * 0.8 } };
        r.fillPath(polylinePath(flow, std::max(2.0, width * 0.028)), palette::kLava);
        r.radialGlow(cx, apexY, crown * 2.2, withAlpha(palette::kLavaBright, 150));
    }
}

inline void drawHibiscus(Raster& r, double cx, double cy, double radius, uint32_t petal)
{
    for (int i = 0; i < 5; ++i) {
        double angle = -kPi / 2 + i * 2 * kPi / 5;
        r.fillContour(ellipseContour(cx + std::cos(angle) * radius * 0.5, cy + std::sin(angle) * radius * 0.5, radius * 0.5,
                          radius * 0.5),
            petal);
    }
    r.fillContour(circleContour(cx, cy, radius * 0.3), darken(petal, 0.35));
    r.fillPath(polylinePath({ { cx, cy }, { cx + radius * 0.55, cy - radius * 0.45 } }, std::max(1.0, radius * 0.08)),
        palette::kGold);
}

// A carved tiki face in a box.
inline void drawTiki(Raster& r, double x, double y, double w, double h, uint32_t wood)
{
    r.fillContour(roundRectContour(x, y, w, h, w * 0.2), wood);
    uint32_t carve = darken(wood, 0.55);
    r.fillContour(ellipseContour(x + w * 0.3, y + h * 0.3, w * 0.13, h * 0.09), carve);
    r.fillContour(ellipseContour(x + w * 0.7, y + h * 0.3, w * 0.13, h * 0.09), carve);
    r.fillContour(ellipseContour(x + w * 0.3, y + h * 0.3, w * 0.05, h * 0.04), palette::kCream);
    r.fillContour(ellipseContour(x + w * 0.7, y + h * 0.3, w * 0.05, h * 0.04), palette::kCream);
    r.fillContour(oriented({ { x + w * 0.5, y + h * 0.35 }, { x + w * 0.6, y + h * 0.55 }, { x + w * 0.4, y + h * 0.55 } }), carve);
    r.fillContour(roundRectContour(x + w * 0.22, y + h * 0.65, w * 0.56, h * 0.16, h * 0.05), carve);
    for (int i = 0; i < 4; ++i)
        r.fillContour(rectContour(x + w * (0.28 + i * 0.12), y + h * 0.66, w * 0.06, h * 0.14), palette::kCream);
}

// ---- cards ----

inline Contour cardOutline(double x, double y) { return roundRectContour(x + 0.5, y + 0.5, kCardWidth - 1, kCardHeight - 1, 6); }

// The blank face: white, a thin border, rounded corners.
inline void drawBlankFace(Raster& r, int x, int y)
{
    r.fillContour(cardOutline(x, y), 0xFF7A7060);
    r.fillContour(roundRectContour(x + 1.5, y + 1.5, kCardWidth - 3, kCardHeight - 3, 5), 0xFFFFFDF6);
}

// The six back designs, each on a white-rimmed card.
inline void drawCardBack(Raster& r, int x, int y, int design)
{
    static const uint32_t kTops[] = { 0xFF8A1A10, 0xFF1060A0, 0xFF1E7A32, 0xFF5A2A80, 0xFFD06010, 0xFF108080 };
    static const uint32_t kBottoms[] = { 0xFF3A0A06, 0xFF082C50, 0xFF0C3A18, 0xFF2A1040, 0xFF803008, 0xFF064040 };
    r.fillContour(cardOutline(x, y), 0xFF7A7060);
    r.fillContour(roundRectContour(x + 1.5, y + 1.5, kCardWidth - 3, kCardHeight - 3, 5), 0xFFFFFDF6);
    Raster inner(kCardWidth - 8, kCardHeight - 8);
    inner.verticalGradient(0, 0, inner.width(), inner.height(), kTops[design], kBottoms[design]);
    double cx = inner.width() / 2.0, cy = inner.height() / 2.0;
    switch (design) {
    case 0:
        drawVolcano(inner, cx, cy - 10, 46, 34, 0xFF2A1A14, palette::kLava, true);
        break;
    case 1:
        for (int row = 0; row < 7; ++row) {
            std::vector<Point> wave;
            for (int i = 0; i <= 14; ++i)
                wave.push_back({ i * 4.0, 8 + row * 11 + std::sin(i * 0.9 + row) * 2.5 });
            inner.fillPath(polylinePath(wave, 1.6), 0xA0FFFFFF);
        }
        break;
    case 2:
        for (int i = 0; i < 5; ++i)
            inner.fillContour(leafContour({ cx, cy + 26 }, { cx + (i - 2) * 11.0, cy - 26 + std::abs(i - 2) * 8.0 }, 4.5),
                lighten(palette::kPalm, 0.25));
        break;
    case 3:
        drawTiki(inner, cx - 15, cy - 20, 30, 40, 0xFFC08850);
        break;
    case 4:
        for (int i = 0; i < 12; ++i) {
            double angle = i * kPi / 6;
            inner.fillContour(oriented({ { cx, cy }, { cx + std::cos(angle - 0.12) * 40, cy + std::sin(angle - 0.12) * 40 },
                                  { cx + std::cos(angle + 0.12) * 40, cy + std::sin(angle + 0.12) * 40 } }),
                0x70FFE080);
        }
        inner.fillContour(circleContour(cx, cy, 11), palette::kGold);
        break;
    default:
        drawHibiscus(inner, cx, cy, 16, 0xFFF05070);
        break;
    }
    inner.strokeContour(roundRectContour(2, 2, inner.width() - 4, inner.height() - 4, 3), 1.2, 0xB0FFFFFF);
    // Only the rounded inner area shows.
    Raster mask(inner.width(), inner.height());
    mask.fillContour(roundRectContour(0, 0, inner.width(), inner.height(), 4), 0xFFFFFFFF);
    for (int row = 0; row < inner.height(); ++row)
        for (int col = 0; col < inner.width(); ++col)
            r.blend(x + 4 + col, y + 4 + row, inner.at(col, row), alphaOf(mask.at(col, row)) / 255.0);
}

// ---- panels and buttons ----

// A bamboo-framed parchment panel with a soft drop shadow. The shadow
// reaches this far right and down; where the picture ends sooner, the panel
// goes without it rather than show it cut square at the picture's edge.
constexpr int kPanelShadowReachX = 6;
constexpr int kPanelShadowReachY = 8;

inline void drawPanel(Raster& r, int x, int y, int w, int h, uint32_t inside = palette::kParchment)
{
    if (x + w + kPanelShadowReachX <= r.width() && y + h + kPanelShadowReachY <= r.height())
        for (int i = 6; i >= 1; --i)
            r.fillContour(roundRectContour(x + 3 + i * 0.5, y + 5 + i * 0.5, w, h, 14), argb(22, 0, 0, 0));
    r.fillContour(roundRectContour(x, y, w, h, 14), palette::kBambooDark);
    r.fillContour(roundRectContour(x + 2, y + 2, w - 4, h - 4, 12), palette::kBamboo);
    for (int nx = x + 30; nx < x + w - 20; nx += 48) {
        r.fillRect(nx, y + 2, 2, 8, palette::kBambooDark);
        r.fillRect(nx, y + h - 10, 2, 8, palette::kBambooDark);
    }
    for (int ny = y + 30; ny < y + h - 20; ny += 48) {
        r.fillRect(x + 2, ny, 8, 2, palette::kBambooDark);
        r.fillRect(x + w - 10, ny, 8, 2, palette::kBambooDark);
    }
    r.fillContour(roundRectContour(x + 10, y + 10, w - 20, h - 20, 8), darken(palette::kBambooDark, 0.2));
    r.fillContour(roundRectContour(x + 11, y + 11, w - 22, h - 22, 7), inside);
}

enum class ButtonStyle { Wood, Lava, Sea, Small };

// The look of one button state: a rounded plank with its label.
inline void drawButtonFace(Raster& r, int y, int w, int h, const std::string& label, const Font& font, ButtonStyle style,
    bool hover)
{
    uint32_t top = 0xFFA8703A, bottom = 0xFF6A3C18;
    if (style == ButtonStyle::Lava) {
        top = 0xFFF07020;
        bottom = 0xFF9A2A08;
    } else if (style == ButtonStyle::Sea) {
        top = 0xFF3A9AD0;
        bottom = 0xFF145A90;
    }
    if (hover) {
        top = lighten(top, 0.25);
        bottom = lighten(bottom, 0.2);
    }
    Raster face(w, h);
    face.verticalGradient(0, 0, w, h, top, bottom);
    Raster shape(w, h);
    shape.fillContour(roundRectContour(1, 1, w - 2, h - 2, std::min(h / 2.0, 12.0)), 0xFFFFFFFF);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            r.blend(col, y + row, face.at(col, row), alphaOf(shape.at(col, row)) / 255.0);
    r.strokeContour(roundRectContour(1.5, y + 1.5, w - 3, h - 3, std::min(h / 2.0, 12.0)), 1.5,
        hover ? palette::kGold : palette::kOutline);
    r.fillRect(8, y + 3, w - 16, 1, argb(70, 255, 255, 255));
    int baseline = y + (h + font.ascent - font.descent) / 2;
    r.outlinedText(font, label, w / 2, baseline, hover ? 0xFFFFFFFF : palette::kCream, palette::kOutline, Align::Centre, 1);
}

// A button image: three cells stacked, normal, hover and disabled (the
// script gives hover 1, normal 0, disabled 2).
inline Raster makeButton(const std::string& label, int w, int h, const Font& font, ButtonStyle style = ButtonStyle::Wood)
{
    Raster sheet(w, h * 3);
    drawButtonFace(sheet, 0, w, h, label, font, style, false);
    drawButtonFace(sheet, h, w, h, label, font, style, true);
    Raster normal = sheet.crop(0, 0, w, h);
    sheet.paste(normal.greyed(), 0, h * 2);
    return sheet;
}

// Three cells from one picture: as drawn, brightened with a glow, greyed.
inline Raster makeIconButton(const Raster& icon)
{
    int w = icon.width(), h = icon.height();
    Raster sheet(w, h * 3);
    sheet.paste(icon, 0, 0);
    Raster hover(w, h);
    hover.radialGlow(w / 2.0, h / 2.0, std::min(w, h) / 2.0, withAlpha(palette::kLavaBright, 170));
    Raster bright = icon;
    bright.mapColours([](uint32_t c) { return lighten(c, 0.2); });
    hover.draw(bright, 0, 0);
    sheet.paste(hover, 0, h);
    sheet.paste(icon.greyed(), 0, h * 2);
    return sheet;
}

// ---- glyph sheets ----

// A bitmap font: a glyph sheet and its metrics image, six integers a glyph
// (source x, source y, width, height, bearing, advance) for the characters
// 32 to 126, held as the words of the metrics image's pixels.
struct BitmapFont {
    Raster sheet;
    Raster metrics;
};

// `leading` adds empty rows below every glyph, for texts drawn with a
// negative line spacing.
inline BitmapFont makeBitmapFont(const Font& font, uint32_t colour, uint32_t outline = 0, int leading = 0)
{
    constexpr int kFirst = 32, kLast = 126, kSheetWidth = 512;
    int pad = outline ? 2 : 1;
    int lineHeight = font.height + (outline ? 2 : 0) + leading;
    struct Placed {
        int x, y, w, bearing, advance;
        host::GlyphBox box;
        std::vector<uint8_t> coverage;
    };
    std::vector<Placed> glyphs;
    int penX = 0, penY = 0;
    for (int code = kFirst; code <= kLast; ++code) {
        Placed glyph {};
        bool drawn = host::Fonts::renderGlyph(font.face, static_cast<unsigned char>(code), glyph.box, glyph.coverage);
        int advance = host::Fonts::advance(font.face, static_cast<unsigned char>(code));
        glyph.advance = advance;
        if (!drawn || glyph.box.width == 0 || code == ' ') {
            glyph.w = 0;
            glyph.bearing = 0;
        } else {
            glyph.w = glyph.box.width + (outline ? 2 : 0);
            glyph.bearing = glyph.box.originX - (outline ? 1 : 0);
        }
        if (penX + glyph.w + pad > kSheetWidth) {
            penX = 0;
            penY += lineHeight + pad;
        }
        glyph.x = penX;
        glyph.y = penY;
        penX += glyph.w + pad;
        glyphs.push_back(std::move(glyph));
    }
    BitmapFont result;
    result.sheet = Raster(kSheetWidth, penY + lineHeight + pad);
    result.metrics = Raster(6, kLast - kFirst + 1);
    int baselineOffset = font.ascent + (outline ? 1 : 0);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Placed& glyph = glyphs[i];
        if (glyph.w > 0) {
            Raster cell(glyph.w, lineHeight);
            int left = outline ? 1 : 0;
            for (int row = 0; row < glyph.box.height; ++row)
                for (int col = 0; col < glyph.box.width; ++col) {
                    uint8_t level = glyph.coverage[static_cast<size_t>(row * glyph.box.width + col)];
                    if (level)
                        cell.blend(left + col, baselineOffset - glyph.box.originY + row, 0xFF000000u, level / 255.0);
                }
            Raster coloured(glyph.w, lineHeight);
            if (outline) {
                for (int y = 0; y < lineHeight; ++y)
                    for (int x = 0; x < glyph.w; ++x) {
                        int best = 0;
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx)
                                if (cell.inside(x + dx, y + dy))
                                    best = std::max(best, alphaOf(cell.at(x + dx, y + dy)));
                        if (best)
                            coloured.blend(x, y, outline, best / 255.0);
                    }
            }
            for (int y = 0; y < lineHeight; ++y)
                for (int x = 0; x < glyph.w; ++x)
                    if (alphaOf(cell.at(x, y)))
                        coloured.blend(x, y, colour, alphaOf(cell.at(x, y)) / 255.0);
            result.sheet.paste(coloured, glyph.x, glyph.y);
        }
        const int values[6] = { glyph.x, glyph.y, glyph.w, lineHeight, glyph.bearing, glyph.advance };
        for (int k = 0; k < 6; ++k)
            result.metrics.set(k, static_cast<int>(i), static_cast<uint32_t>(values[k]));
    }
    return result;
}

// The width of the ink a text leaves (the columns where it covers more than a
// faint fringe), drawn as a strip cell draws it: outlined by outlineWidth
// pixels, or plain when that is 0.
inline int inkWidth(const Font& font, const std::string& text, int outlineWidth)
{
    constexpr int kMargin = 8, kFringe = 48;
    Raster probe(textWidth(font, text) + 2 * (outlineWidth + kMargin), font.height + 2 * (outlineWidth + kMargin));
    int x = outlineWidth + kMargin, baseline = font.ascent + outlineWidth + kMargin;
    if (outlineWidth)
        probe.outlinedText(font, text, x, baseline, 0xFFFFFFFF, 0xFF000000, Align::Left, outlineWidth);
    else
        probe.text(font, text, x, baseline, 0xFFFFFFFF);
    int first = probe.width(), last = -1;
    for (int col = 0; col < probe.width(); ++col)
        for (int row = 0; row < probe.height(); ++row)
            if (alphaOf(probe.at(col, row)) > kFringe) {
                first = std::min(first, col);
                last = std::max(last, col);
                break;
            }
    return last < first ? 0 : last - first + 1;
}

// Where a text's ink begins, in columns from the pen (negative when a glyph
// reaches left of it), drawn as a strip cell draws it.
inline int inkLeft(const Font& font, const std::string& text, int outlineWidth)
{
    constexpr int kMargin = 8, kFringe = 48;
    Raster probe(textWidth(font, text) + 2 * (outlineWidth + kMargin), font.height + 2 * (outlineWidth + kMargin));
    int x = outlineWidth + kMargin, baseline = font.ascent + outlineWidth + kMargin;
    if (outlineWidth)
        probe.outlinedText(font, text, x, baseline, 0xFFFFFFFF, 0xFF000000, Align::Left, outlineWidth);
    else
        probe.text(font, text, x, baseline, 0xFFFFFFFF);
    for (int col = 0; col < probe.width(); ++col)
        for (int row = 0; row < probe.height(); ++row)
            if (alphaOf(probe.at(col, row)) > kFringe)
                return col - x;
    return 0;
}

// The cell width that fits the widest digit of a strip (with its prefix)
// and leaves `gap` clear columns between neighbouring digits, so that a
// number reads as one word.
inline int fittedDigitCell(const Font& font, int outlineWidth, int gap, const std::string& prefix = "")
{
    int widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, inkWidth(font, prefix + digit, outlineWidth));
    return widest + gap;
}

// A number sprite's strip: 15 cells of equal width, ":" "-" "$" "," "."
// and the digits, or (plain) the ten digits only. The separators sit in the
// left half of their cells, the half the number sprite shows of them.
// A non-empty prefix is drawn before every digit (plain strips only). An
// outline colour draws an outline of outlineWidth pixels.
inline Raster makeDigitStrip(const Font& font, int cellWidth, int cellHeight, uint32_t colour, uint32_t outline,
    bool plain = false, const std::string& prefix = "", int outlineWidth = 2)
{
    std::vector<std::string> glyphs;
    if (!plain)
        glyphs = { ":", "-", "$", ",", "." };
    for (char digit = '0'; digit <= '9'; ++digit)
        glyphs.push_back(prefix + digit);
    Raster strip(cellWidth * static_cast<int>(glyphs.size()), cellHeight);
    int baseline = (cellHeight + font.ascent - font.descent) / 2;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        bool separator = !plain && (i == 3 || i == 4);
        // A prefixed glyph starts at its cell's left edge, so that it follows
        // the number before it closely.
        Align align = prefix.empty() ? Align::Centre : Align::Left;
        // A prefixed glyph's ink starts at the cell's first column.
        int anchor = static_cast<int>(i) * cellWidth
            + (!prefix.empty() ? -inkLeft(font, glyphs[i], outline ? outlineWidth : 0) : separator ? cellWidth / 4 : cellWidth / 2);
        if (outline)
            strip.outlinedText(font, glyphs[i], anchor, baseline, colour, outline, align, outlineWidth);
        else
            strip.text(font, glyphs[i], anchor, baseline, colour, align);
    }
    return strip;
}

// Shrinks by a whole factor, averaging each block (colour weighted by alpha).
inline Raster shrink(const Raster& src, int factor)
{
    Raster out(src.width() / factor, src.height() / factor);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            double a = 0, r = 0, g = 0, b = 0;
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx) {
                    uint32_t p = src.at(x * factor + dx, y * factor + dy);
                    double pa = alphaOf(p);
                    a += pa;
                    r += redOf(p) * pa;
                    g += greenOf(p) * pa;
                    b += blueOf(p) * pa;
                }
            int n = factor * factor;
            if (a > 0)
                out.set(x, y, argb(static_cast<int>(a / n), static_cast<int>(r / a), static_cast<int>(g / a), static_cast<int>(b / a)));
        }
    return out;
}

} // namespace makedata
