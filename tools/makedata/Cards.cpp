// The cards: the face sheet, the blank face, the backs, the power-up sashes,
// the pile chooser's placing card and the miniatures of the map's previews.
#include "tools/makedata/Makers.h"

#include <cmath>
#include <string>
#include <vector>

namespace makedata {

namespace {

// The face geometry: pip columns and the rows of the top and bottom pips,
// the court cards' frame, the corner index.
constexpr double kPipLeft = 22.5, kPipCentre = 32, kPipRight = 41.5;
constexpr double kPipTop = 17, kPipBottom = 71;
constexpr double kPipSize = 11, kSmallPipSize = 10, kAceSize = 30;
constexpr int kFrameX = 14, kFrameY = 9, kFrameWidth = 36, kFrameHeight = 70;
constexpr int kIndexX = 3, kIndexBaseline = 14;
constexpr double kIndexPipX = 8, kIndexPipY = 22, kIndexPipSize = 8;

constexpr uint32_t kSkin = 0xFFF4CCA4;
constexpr uint32_t kJokerInk = 0xFF6A2A90;

// A suit symbol, upright or turned upside down about its centre.
void drawPip(Raster& r, int suit, double cx, double cy, double size, bool inverted, uint32_t ink)
{
    Path path = suitPath(suit, cx, cy, size);
    if (inverted)
        for (Contour& contour : path)
            for (Point& p : contour)
                p = { 2 * cx - p.x, 2 * cy - p.y };
    r.fillPath(path, ink);
}

// Where the pips of a rank stand: (column, row from 0 at the top to 1 at the
// bottom), the standard arrangements.
std::vector<Point> pipPlaces(int rank)
{
    const double l = kPipLeft, c = kPipCentre, rt = kPipRight;
    switch (rank) {
    case 2: return { { c, 0 }, { c, 1 } };
    case 3: return { { c, 0 }, { c, 0.5 }, { c, 1 } };
    case 4: return { { l, 0 }, { rt, 0 }, { l, 1 }, { rt, 1 } };
    case 5: return { { l, 0 }, { rt, 0 }, { c, 0.5 }, { l, 1 }, { rt, 1 } };
    case 6: return { { l, 0 }, { rt, 0 }, { l, 0.5 }, { rt, 0.5 }, { l, 1 }, { rt, 1 } };
    case 7: return { { l, 0 }, { rt, 0 }, { c, 0.25 }, { l, 0.5 }, { rt, 0.5 }, { l, 1 }, { rt, 1 } };
    case 8: return { { l, 0 }, { rt, 0 }, { c, 0.25 }, { l, 0.5 }, { rt, 0.5 }, { c, 0.75 }, { l, 1 }, { rt, 1 } };
    case 9:
        return { { l, 0 }, { rt, 0 }, { l, 1.0 / 3 }, { rt, 1.0 / 3 }, { c, 0.5 }, { l, 2.0 / 3 }, { rt, 2.0 / 3 }, { l, 1 },
            { rt, 1 } };
    case 10:
        return { { l, 0 }, { rt, 0 }, { c, 1.0 / 6 }, { l, 1.0 / 3 }, { rt, 1.0 / 3 }, { l, 2.0 / 3 }, { rt, 2.0 / 3 },
            { c, 5.0 / 6 }, { l, 1 }, { rt, 1 } };
    default: return {};
    }
}

// The rank and a small suit in the top-left corner of a card-sized layer;
// the "10" is set a pixel tighter so that it stays in the corner.
void drawIndex(Raster& layer, int suit, int rank, const Font& font, uint32_t ink)
{
    if (rank == 10) {
        int one = layer.text(font, "1", kIndexX - 1, kIndexBaseline, ink);
        layer.text(font, "0", kIndexX - 1 + one - 1, kIndexBaseline, ink);
    } else {
        layer.text(font, rankText(rank), kIndexX, kIndexBaseline, ink);
    }
    drawPip(layer, suit, kIndexPipX, kIndexPipY, kIndexPipSize, false, ink);
}

// Puts a card-sized layer and its half-turned copy on the card.
void drawTwice(Raster& r, int x, int y, const Raster& layer)
{
    r.draw(layer, x, y);
    r.draw(layer.rotated180(), x, y);
}

// The upper half of a court card's figure (kFrameWidth x kFrameHeight / 2):
// a crowned head and shoulders in the suit's colours. 11 Jack, 12 Queen,
// 13 King.
Raster courtHalf(int suit, int rank)
{
    const int w = kFrameWidth, h = kFrameHeight / 2;
    const bool red = suit >= 2;
    const uint32_t robe = red ? 0xFFC8202A : 0xFF20305A;
    const uint32_t lining = red ? 0xFF2A48A0 : 0xFFC8202A;
    const uint32_t trim = palette::kGold;
    const uint32_t outline = 0xFF2A1A10;
    Raster half(w, h);
    half.fill(red ? 0xFFFFF0E0 : 0xFFEFF2FA);
    const double cx = w / 2.0, headY = 13;
    // Shoulders and robe, with a gold collar and a band down the front.
    Contour shoulders = oriented({ { 1, h + 1.0 }, { 3, 24 }, { 9, 20 }, { cx, 21 }, { w - 9.0, 20 }, { w - 3.0, 24 }, { w - 1.0, h + 1.0 } });
    half.fillContour(shoulders, robe);
    half.fillContour(oriented({ { 3, 24 }, { 9, 20 }, { 11, 22 }, { 6, h + 1.0 }, { 2, h + 1.0 } }), lining);
    half.fillContour(oriented({ { w - 3.0, 24 }, { w - 9.0, 20 }, { w - 11.0, 22 }, { w - 6.0, h + 1.0 }, { w - 2.0, h + 1.0 } }), lining);
    half.strokeContour(shoulders, 1, outline);
    half.fillContour(rectContour(cx - 2, 21, 4, h - 20), trim);
    half.fillContour(ellipseContour(cx, 21, 8, 2.6), trim);
    half.strokeContour(ellipseContour(cx, 21, 8, 2.6), 0.8, outline);
    // Hair behind the head: long and golden for the queen, dark for the
    // jack, and the king's white beard.
    if (rank == 12)
        half.fillContour(ellipseContour(cx, headY + 3, 7.5, 8), 0xFFE0A830);
    else if (rank == 11)
        half.fillContour(ellipseContour(cx, headY - 1, 6.5, 6), 0xFF5A3010);
    half.fillContour(ellipseContour(cx, headY, 5, 6), kSkin);
    half.strokeContour(ellipseContour(cx, headY, 5, 6), 0.8, outline);
    if (rank == 13) {
        half.fillContour(oriented({ { cx - 5, headY + 1 }, { cx + 5, headY + 1 }, { cx + 3.5, headY + 8 }, { cx, headY + 10 }, { cx - 3.5, headY + 8 } }),
            0xFFF4F0E8);
        half.strokeContour(oriented({ { cx - 5, headY + 1 }, { cx + 5, headY + 1 }, { cx + 3.5, headY + 8 }, { cx, headY + 10 }, { cx - 3.5, headY + 8 } }),
            0.7, 0xFF8A8078);
    }
    // The face: eyes and a mouth.
    half.fillContour(circleContour(cx - 2, headY - 0.5, 0.8), outline);
    half.fillContour(circleContour(cx + 2, headY - 0.5, 0.8), outline);
    if (rank != 13)
        half.fillPath(polylinePath({ { cx - 1.5, headY + 3 }, { cx + 1.5, headY + 3 } }, 0.8), 0xFFB03030);
    // The crown (the jack's is a low band with a feather).
    if (rank == 13) {
        Contour crown = oriented({ { cx - 6, headY - 5 }, { cx - 6.5, headY - 11.5 }, { cx - 3.5, headY - 8 }, { cx, headY - 13 },
            { cx + 3.5, headY - 8 }, { cx + 6.5, headY - 11.5 }, { cx + 6, headY - 5 } });
        half.fillContour(crown, trim);
        half.strokeContour(crown, 0.8, outline);
        half.fillContour(circleContour(cx, headY - 7, 1.3), lining);
    } else if (rank == 12) {
        Contour crown = oriented({ { cx - 5.5, headY - 5 }, { cx - 6, headY - 10 }, { cx - 2.5, headY - 7.5 }, { cx, headY - 11 },
            { cx + 2.5, headY - 7.5 }, { cx + 6, headY - 10 }, { cx + 5.5, headY - 5 } });
        half.fillContour(crown, trim);
        half.strokeContour(crown, 0.8, outline);
        for (double dx : { -6.0, 0.0, 6.0 })
            half.fillContour(circleContour(cx + dx, headY - (dx == 0 ? 11 : 10), 1.2), 0xFFFFFFFF);
    } else {
        Contour band = oriented({ { cx - 6, headY - 4 }, { cx - 5.5, headY - 8 }, { cx + 5.5, headY - 8 }, { cx + 6, headY - 4 } });
        half.fillContour(band, robe);
        half.strokeContour(band, 0.8, outline);
        half.fillContour(rectContour(cx - 6, headY - 5, 12, 1.5), trim);
        half.fillContour(leafContour({ cx + 4, headY - 7 }, { cx + 11, headY - 15 }, 1.8), palette::kPalm);
    }
    // What each holds at the shoulder: the king a sceptre, the queen a
    // flower, the jack a torch.
    if (rank == 13) {
        half.fillPath(polylinePath({ { w - 7.0, h + 0.0 }, { w - 7.0, 12 } }, 1.6), trim);
        half.fillContour(circleContour(w - 7.0, 11, 2), trim);
    } else if (rank == 12) {
        drawHibiscus(half, 7, 15, 4, 0xFFE83070);
    } else {
        half.fillPath(polylinePath({ { 7, h + 0.0 }, { 7, 14 } }, 1.6), 0xFF6A3A10);
        half.radialGlow(7, 11, 4.5, withAlpha(palette::kLavaBright, 230));
        half.fillContour(ellipseContour(7, 11, 1.6, 2.6), 0xFFFFE070);
    }
    return half;
}

void drawCourtFace(Raster& r, int x, int y, int suit, int rank, const Font& indexFont)
{
    const uint32_t ink = suitColour(suit);
    Raster half = courtHalf(suit, rank);
    Raster frame(kFrameWidth, kFrameHeight);
    frame.paste(half, 0, 0);
    frame.paste(half.rotated180(), 0, kFrameHeight / 2);
    frame.fillRect(0, kFrameHeight / 2, kFrameWidth, 1, argb(140, 60, 40, 20));
    // The frame's rounded window with a thin border in the suit's colour.
    Raster window(kFrameWidth, kFrameHeight);
    window.fillContour(roundRectContour(0, 0, kFrameWidth, kFrameHeight, 3), 0xFFFFFFFF);
    for (int row = 0; row < kFrameHeight; ++row)
        for (int col = 0; col < kFrameWidth; ++col)
            r.blend(x + kFrameX + col, y + kFrameY + row, frame.at(col, row), alphaOf(window.at(col, row)) / 255.0);
    r.strokeContour(roundRectContour(x + kFrameX + 0.5, y + kFrameY + 0.5, kFrameWidth - 1, kFrameHeight - 1, 3), 1, ink);
    Raster layer(kCardWidth, kCardHeight);
    drawIndex(layer, suit, rank, indexFont, ink);
    drawPip(layer, suit, kFrameX + 6, kFrameY + 6, 7, false, ink);
    drawTwice(r, x, y, layer);
}

// The joker: a jester in a frame, with "JOKER" down its corners.
void drawJokerFace(Raster& r, int x, int y, int suit, const Font& letterFont)
{
    const uint32_t accent = suitColour(suit);
    Raster layer(kCardWidth, kCardHeight);
    int baseline = 11;
    for (char letter : std::string("JOKER")) {
        layer.text(letterFont, std::string(1, letter), 7, baseline, kJokerInk, Align::Centre);
        baseline += 10;
    }
    layer.fillContour(starContour(7, baseline - 2, 4, 1.8, 5), palette::kGold);
    drawTwice(r, x, y, layer);

    const double cx = x + kCardWidth / 2.0, top = y + 14;
    // The three-pointed hat with its bells.
    const uint32_t hats[3] = { kJokerInk, palette::kGold, accent };
    const Point tips[3] = { { cx - 15, top + 6 }, { cx, top - 4 }, { cx + 15, top + 6 } };
    for (int i = 0; i < 3; ++i) {
        Contour point = oriented({ { cx - 8 + i * 5.0, top + 20 }, tips[i], { cx - 3 + i * 5.0, top + 20 } });
        r.fillContour(point, hats[i]);
        r.strokeContour(point, 0.8, 0xFF2A1A10);
        r.fillContour(circleContour(tips[i].x, tips[i].y, 2.4), palette::kGold);
        r.strokeContour(circleContour(tips[i].x, tips[i].y, 2.4), 0.7, 0xFF6A4A10);
    }
    r.fillContour(roundRectContour(cx - 10, top + 18, 20, 4, 2), palette::kGold);
    // The face, grinning.
    r.fillContour(ellipseContour(cx, top + 28, 7.5, 8), kSkin);
    r.strokeContour(ellipseContour(cx, top + 28, 7.5, 8), 0.8, 0xFF2A1A10);
    r.fillContour(circleContour(cx - 3, top + 26, 1), 0xFF2A1A10);
    r.fillContour(circleContour(cx + 3, top + 26, 1), 0xFF2A1A10);
    r.fillContour(circleContour(cx - 4.5, top + 30, 1.6), argb(120, 230, 80, 80));
    r.fillContour(circleContour(cx + 4.5, top + 30, 1.6), argb(120, 230, 80, 80));
    std::vector<Point> smile;
    for (int i = 0; i <= 8; ++i) {
        double a = kPi * (0.15 + 0.7 * i / 8.0);
        smile.push_back({ cx + std::cos(a) * 4, top + 30 + std::sin(a) * 2.5 });
    }
    r.fillPath(polylinePath(smile, 1), 0xFFB03030);
    // A ruff collar and the motley below it.
    Contour motley = oriented({ { cx - 14, top + 62 }, { cx - 13, top + 44 }, { cx, top + 38 }, { cx + 13, top + 44 }, { cx + 14, top + 62 } });
    r.fillContour(motley, kJokerInk);
    r.fillContour(oriented({ { cx, top + 38 }, { cx + 13, top + 44 }, { cx + 14, top + 62 }, { cx, top + 62 } }), accent);
    r.strokeContour(motley, 0.8, 0xFF2A1A10);
    Contour ruff;
    for (int i = 0; i <= 16; ++i) {
        double a = kPi * i / 16.0;
        double radius = i % 2 ? 6.0 : 11.0;
        ruff.push_back({ cx + std::cos(a) * radius, top + 37 + std::sin(a) * radius * 0.55 });
    }
    ruff = oriented(ruff);
    r.fillContour(ruff, 0xFFFFFFFF);
    r.strokeContour(ruff, 0.7, 0xFF8A8078);
    for (int i = 0; i < 3; ++i)
        r.fillContour(circleContour(cx, top + 47 + i * 5.0, 1.3), palette::kGold);
}

// One card of the sheet: 1 Ace to 10 with their pips, 11 to 13 the court
// cards, 14 the joker.
void drawCardFront(Raster& r, int x, int y, int suit, int rank, const Font& indexFont, const Font& jokerFont)
{
    drawBlankFace(r, x, y);
    if (rank == 14) {
        drawJokerFace(r, x, y, suit, jokerFont);
        return;
    }
    if (rank >= 11) {
        drawCourtFace(r, x, y, suit, rank, indexFont);
        return;
    }
    const uint32_t ink = suitColour(suit);
    Raster layer(kCardWidth, kCardHeight);
    drawIndex(layer, suit, rank, indexFont, ink);
    drawTwice(r, x, y, layer);
    if (rank == 1) {
        drawPip(r, suit, x + kCardWidth / 2.0, y + kCardHeight / 2.0, kAceSize, false, ink);
        return;
    }
    const double size = rank >= 9 ? kSmallPipSize : kPipSize;
    for (const Point& place : pipPlaces(rank)) {
        double py = kPipTop + (kPipBottom - kPipTop) * place.y;
        // Pips below the middle stand on their heads, as the lower half of
        // the card is the upper half turned round.
        drawPip(r, suit, x + place.x, y + py, size, place.y > 0.5, ink);
    }
}

} // namespace

void makeCards(Output& out, const Fonts& fonts)
{
    // The card sheet: 14 columns (Ace to King, then the joker) by 4 rows
    // (clubs, spades, hearts, diamonds); the backs come from their own strip.
    Raster sheet(kCardWidth * 14, kCardHeight * 4);
    for (int suit = 0; suit < 4; ++suit)
        for (int rank = 1; rank <= 14; ++rank)
            drawCardFront(sheet, (rank - 1) * kCardWidth, suit * kCardHeight, suit, rank, fonts.index, fonts.jokerLetters);
    out.image("icards", sheet);

    Raster face(kCardWidth, kCardHeight);
    drawBlankFace(face, 0, 0);
    out.image("icardface", face);

    Raster backs(kCardWidth, kCardHeight * kBackDesigns);
    for (int design = 0; design < kBackDesigns; ++design)
        drawCardBack(backs, 0, design * kCardHeight, design);
    out.image("icardbacks", backs);

    // The power-up sashes, drawn over the card: a ribbon across the lower
    // corner with the power-up's sign.
    auto sash = [&](uint32_t ribbon, bool eye) {
        Raster r(kCardWidth, kCardHeight);
        Contour band = oriented({ { 0, 52 }, { 0, 70 }, { 46, kCardHeight }, { 64, kCardHeight }, { 64, 84 }, { 10, 50 } });
        Raster layer(kCardWidth, kCardHeight);
        layer.fillContour(band, withAlpha(ribbon, 225));
        layer.strokeContour(band, 1, darken(ribbon, 0.4));
        double cx = 50, cy = 74;
        layer.fillContour(circleContour(cx, cy, 10), darken(ribbon, 0.35));
        if (eye) {
            layer.fillContour(ellipseContour(cx, cy, 8, 4.5), 0xFFFFFFFF);
            layer.fillContour(circleContour(cx, cy, 3), 0xFF1A3A80);
        } else {
            for (int i = 0; i < 5; ++i) {
                double a = kPi * (1.15 + i * 0.175);
                layer.fillContour(oriented({ { cx, cy + 4 }, { cx + std::cos(a - 0.15) * 9, cy + 4 + std::sin(a - 0.15) * 9 },
                                      { cx + std::cos(a + 0.15) * 9, cy + 4 + std::sin(a + 0.15) * 9 } }),
                    i % 2 ? 0xFFFFE0F0 : 0xFFFFFFFF);
            }
        }
        // Only on the card itself.
        Raster shape(kCardWidth, kCardHeight);
        shape.fillContour(cardOutline(0, 0), 0xFFFFFFFF);
        for (int y = 0; y < kCardHeight; ++y)
            for (int x = 0; x < kCardWidth; ++x)
                r.blend(x, y, layer.at(x, y), alphaOf(shape.at(x, y)) / 255.0);
        return r;
    };
    out.image("ireshufflepowersash", sash(0xFFE8B020, true));
    out.image("ifanawaypowersash", sash(0xFF9040C0, false));

    // The pile chooser's placing card: a glowing frame over the card it
    // stands for, on a sheet of 13 empty columns.
    Raster highlight(kCardWidth, kCardHeight);
    highlight.fillContour(cardOutline(0, 0), argb(70, 255, 230, 80));
    highlight.strokeContour(roundRectContour(1.5, 1.5, kCardWidth - 3, kCardHeight - 3, 5), 3, 0xFFFFD030);
    out.image("icardhighlight", highlight);
    out.image("ifakecards", Raster(kCardWidth * 13, kCardHeight * 4));

    // Miniature cards for the map's previews: an eighth of the size, on a
    // 13-column sheet, with the six backs in their own strip.
    constexpr int kMiniWidth = kCardWidth / 8, kMiniHeight = kCardHeight / 8;
    Raster mini(kMiniWidth * 13, kMiniHeight * 4);
    for (int suit = 0; suit < 4; ++suit)
        for (int rank = 0; rank < 13; ++rank) {
            int x = rank * kMiniWidth, y = suit * kMiniHeight;
            mini.fillRect(x, y, kMiniWidth, kMiniHeight, 0xFF7A7060);
            mini.fillRect(x + 1, y + 1, kMiniWidth - 2, kMiniHeight - 2, 0xFFFFFDF6);
            mini.fillRect(x + 3, y + 3, 2, 4, suitColour(suit));
        }
    out.image("mini_cards", mini);
    Raster miniBacks = shrink(backs, 8);
    out.image("mini_backs", miniBacks);
    out.image("mini_face", shrink(face, 8));
}

} // namespace makedata
