// The cards: the face sheet, the blank face, the backs, the power-up sashes,
// the pile chooser's placing card and the miniatures of the map's previews.
#include "tools/makedata/Makers.h"

#include <cmath>

namespace makedata {

void makeCards(Output& out, const Fonts& fonts)
{
    // The card sheet: 14 columns (Ace to King, then the joker) by 4 rows
    // (clubs, spades, hearts, diamonds); the backs come from their own strip.
    Raster sheet(kCardWidth * 14, kCardHeight * 4);
    for (int suit = 0; suit < 4; ++suit)
        for (int rank = 1; rank <= 14; ++rank)
            drawCardFront(sheet, (rank - 1) * kCardWidth, suit * kCardHeight, suit, rank, fonts.corner, fonts.cardBig);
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
