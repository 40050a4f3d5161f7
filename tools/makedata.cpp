// makedata: makes every item of the game's resource archive from scratch into
// a folder, which mkarchive then packs into TavriKestrune.bin:
//   makedata FOLDER
// Pictures are drawn in code (PNG), sounds synthesised (WAVE), the songs
// written as music modules or rendered, and the data scripts written with
// the sprite positions the pictures were drawn for.
#include "tools/makedata/Art.h"
#include "tools/makedata/Music.h"
#include "tools/makedata/Output.h"
#include "tools/makedata/Raster.h"
#include "tools/makedata/Sound.h"

#include <array>
#include <cmath>
#include <iostream>
#include <map>
#include <string>
#include <vector>

using namespace makedata;

namespace {

// The data numbers the game reads from the main script (in this order).
constexpr int kPileRowY = 458;
constexpr int kStockX = 300;
constexpr int kWasteX = 400;
constexpr int kReserveX[3] = { 300, 400, 500 };
constexpr int kPileTextX12 = 305;
constexpr int kPileTextX13 = 355;
constexpr int kPileTextX23 = 405;
// The bonus meter: the lava column is this high, and these are the values
// at which the multiplier becomes 2x, 3x and 4x.
constexpr int kMeterHeight = 120;
constexpr int kMeterThresholds[3] = { 40, 75, 105 };
constexpr int kMeterX = 14;
constexpr int kMeterY = 466;

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kBackgrounds = 6;

// A colour-scale word that leaves a text sprite's glyphs as drawn.
const long long kNeutralScale = Script::word(0x80808080u);

struct Fonts {
    Font logo = openFont(58, true);
    Font heading = openFont(26, true);
    Font subheading = openFont(19, true);
    Font button = openFont(16, true);
    Font small = openFont(13, true);
    Font body = openFont(15, false);
    Font bodyBold = openFont(15, true);
    Font corner = openFont(16, true);
    Font cardBig = openFont(20, true);
};

// One labelled button line: a picture of its three states and the sprite.
void button(Output& out, Script& script, const Fonts& fonts, const std::string& name, const std::string& label, int x, int y,
    int w, int h, ButtonStyle style = ButtonStyle::Wood, bool shown = true)
{
    std::string item = "btn_" + name;
    out.image(item, makeButton(label, w, h, style == ButtonStyle::Small ? fonts.small : fonts.button, style));
    std::vector<long long> numbers { x, y, 1, 3, 1, 0, 2 };
    if (shown)
        numbers.push_back(1);
    script.sprite(name, "ButtonSprite", { item }, numbers);
}

// A picture with a block of text, for the hints and the tutorials.
Raster textCard(const Fonts& fonts, int w, int h, const std::string& heading, const std::string& body, uint32_t ink,
    bool panel)
{
    Raster r(w, h);
    if (panel)
        drawPanel(r, 0, 0, w, h);
    int top = panel ? 14 : 0;
    int baseline = top + fonts.subheading.ascent + 4;
    if (!heading.empty()) {
        r.text(fonts.subheading, heading, w / 2, baseline, ink, Align::Centre);
        baseline += 28;
    } else {
        baseline = top + fonts.body.ascent + 2;
    }
    r.paragraph(fonts.body, body, panel ? 22 : 4, baseline, w - (panel ? 44 : 8), 20, ink, Align::Centre);
    return r;
}

// ---------------------------------------------------------------- cards --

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

// ---------------------------------------------------------- backgrounds --

void sandBand(Raster& r, uint32_t top, uint32_t bottom, Noise& noise)
{
    r.verticalGradient(0, 452, kScreenWidth, kScreenHeight - 452, top, bottom);
    for (int i = 0; i < 900; ++i)
        r.blend(static_cast<int>(noise.range(0, kScreenWidth)), static_cast<int>(noise.range(456, kScreenHeight)),
            argb(60, 255, 255, 255));
    std::vector<Point> edge;
    for (int x = 0; x <= kScreenWidth; x += 20)
        edge.push_back({ static_cast<double>(x), 452 + std::sin(x * 0.03) * 3 });
    r.fillPath(polylinePath(edge, 4), argb(120, 255, 255, 255));
}

Raster background(int number)
{
    Raster r(kScreenWidth, kScreenHeight);
    Noise noise(static_cast<uint32_t>(1000 + number));
    switch (number) {
    case 1: { // the lagoon: clear turquoise water
        r.verticalGradient(0, 0, kScreenWidth, 460, 0xFF1C9AA8, 0xFF0E5C78);
        for (int i = 0; i < 140; ++i) {
            double x = noise.range(0, kScreenWidth), y = noise.range(0, 450), w = noise.range(20, 70);
            r.strokeContour(ellipseContour(x, y, w, w * 0.25), 1.5, argb(40, 220, 255, 255));
        }
        for (int i = 0; i < 6; ++i)
            drawHibiscus(r, noise.range(40, 760), noise.range(40, 420), 10, argb(90, 255, 150, 190));
        sandBand(r, 0xFFD9C088, 0xFFB8985C, noise);
        break;
    }
    case 2: { // the jungle: deep greens and big leaves at the edges
        r.verticalGradient(0, 0, kScreenWidth, 460, 0xFF1F5A2A, 0xFF0C2E14);
        for (int i = 0; i < 26; ++i) {
            bool left = i % 2 == 0;
            Point base { left ? -10.0 : 810.0, noise.range(-20, 470) };
            Point tip { base.x + (left ? 1 : -1) * noise.range(120, 230), base.y + noise.range(-80, 80) };
            r.fillContour(leafContour(base, tip, noise.range(18, 34)), argb(200, 20, static_cast<int>(noise.range(80, 130)), 40));
        }
        for (int i = 0; i < 5; ++i) {
            std::vector<Point> vine;
            double x = noise.range(80, 720);
            for (int y = 0; y <= 140; y += 10)
                vine.push_back({ x + std::sin(y * 0.05 + i) * 10, static_cast<double>(y) });
            r.fillPath(polylinePath(vine, 3), argb(160, 60, 110, 40));
        }
        sandBand(r, 0xFF6A5030, 0xFF4A3520, noise);
        break;
    }
    case 3: { // the sunset beach
        r.verticalGradient(0, 0, kScreenWidth, 240, 0xFF5A2A70, 0xFFF08A40);
        r.radialGlow(400, 235, 160, withAlpha(0xFFFFE090, 200));
        r.fillContour(circleContour(400, 235, 46), 0xFFFFD870);
        r.verticalGradient(0, 236, kScreenWidth, 224, 0xFF3A4A90, 0xFF12204A);
        for (int i = 0; i < 40; ++i) {
            double y = 240 + i * 5.2, w = 60 - i * 1.2;
            r.fillRect(static_cast<int>(400 - w), static_cast<int>(y), static_cast<int>(w * 2), 2, argb(90, 255, 210, 120));
        }
        drawPalm(r, 40, 452, 300, 0.35, 0xFF2A1A20, 0xFF20142A);
        drawPalm(r, 770, 452, 260, -0.3, 0xFF2A1A20, 0xFF20142A);
        sandBand(r, 0xFFC08A60, 0xFF8A5A40, noise);
        break;
    }
    case 4: { // the lava fields
        r.verticalGradient(0, 0, kScreenWidth, 460, 0xFF3A1410, 0xFF1A0806);
        drawVolcano(r, 400, 40, 520, 160, 0xFF24100C, palette::kLava, true);
        for (int i = 0; i < 18; ++i) {
            std::vector<Point> crack;
            double x = noise.range(0, kScreenWidth), y = noise.range(200, 440);
            for (int k = 0; k < 6; ++k) {
                crack.push_back({ x, y });
                x += noise.range(-40, 40);
                y += noise.range(5, 25);
            }
            r.fillPath(polylinePath(crack, 2.5), argb(170, 255, 110, 30));
        }
        sandBand(r, 0xFF3A2A26, 0xFF1E1614, noise);
        break;
    }
    case 5: { // the night sea
        r.verticalGradient(0, 0, kScreenWidth, 460, 0xFF0A1438, 0xFF06203A);
        for (int i = 0; i < 220; ++i)
            r.blend(static_cast<int>(noise.range(0, kScreenWidth)), static_cast<int>(noise.range(0, 300)),
                argb(static_cast<int>(noise.range(90, 255)), 255, 255, 230));
        r.radialGlow(640, 90, 90, argb(120, 200, 220, 255));
        r.fillContour(circleContour(640, 90, 30), 0xFFF4F0D8);
        for (int i = 0; i < 30; ++i)
            r.fillRect(static_cast<int>(640 - 30 + noise.range(-10, 10)), 300 + i * 5, static_cast<int>(noise.range(30, 70)), 2,
                argb(70, 230, 230, 200));
        sandBand(r, 0xFF4A4A5A, 0xFF2A2A38, noise);
        break;
    }
    default: { // the tiki grove: a bamboo mat between carved posts
        r.verticalGradient(0, 0, kScreenWidth, 460, 0xFF6A4424, 0xFF3A2210);
        for (int x = 0; x < kScreenWidth; x += 24) {
            r.fillRect(x, 0, 2, 452, argb(70, 30, 15, 5));
            for (int y = static_cast<int>(noise.range(0, 60)); y < 452; y += 70)
                r.fillRect(x + 2, y, 22, 2, argb(60, 20, 10, 0));
        }
        drawTiki(r, 2, 40, 40, 90, 0xFF8A5A30);
        drawTiki(r, 758, 40, 40, 90, 0xFF8A5A30);
        r.radialGlow(22, 30, 40, argb(160, 255, 170, 60));
        r.radialGlow(778, 30, 40, argb(160, 255, 170, 60));
        sandBand(r, 0xFF8A6A40, 0xFF5A4224, noise);
        break;
    }
    }
    return r;
}

// Shadow masks: white is clear, grey lets the shadow colour through.
Raster shadowMask(bool palm)
{
    Raster r(kScreenWidth, kScreenHeight, 0xFFFFFFFF);
    constexpr uint32_t kShade = 0xFFD2D2D2;
    Noise noise(palm ? 7 : 8);
    if (palm) {
        for (int side = 0; side < 2; ++side) {
            Point root { side ? 830.0 : -30.0, -30 };
            for (int i = 0; i < 7; ++i) {
                double angle = (side ? kPi * 0.55 : kPi * 0.05) + i * 0.12 * (side ? 1 : 1);
                Point tip { root.x + std::cos(angle) * 380 * (side ? 1 : 1), root.y + std::sin(angle) * 380 };
                r.fillContour(leafContour(root, tip, 40), kShade);
            }
        }
    } else {
        for (int i = 0; i < 22; ++i) {
            Point base { noise.range(-40, 840), i % 2 ? -20.0 : 470.0 };
            Point tip { base.x + noise.range(-120, 120), base.y + (i % 2 ? 1 : -1) * noise.range(100, 200) };
            r.fillContour(leafContour(base, tip, noise.range(25, 45)), kShade);
        }
    }
    return r;
}

void makeBackgrounds(Output& out)
{
    Raster miniStrip(kScreenWidth / 8, kScreenHeight / 8 * kBackgrounds);
    for (int number = 1; number <= kBackgrounds; ++number) {
        Raster picture = background(number);
        out.image("bkg" + std::to_string(number), picture);
        miniStrip.paste(shrink(picture, 8), 0, (number - 1) * (kScreenHeight / 8));
    }
    out.image("mini_bkgs", miniStrip);
    out.image("gra_shadowcolor", Raster(kScreenWidth, kScreenHeight, 0xFF081808));
    out.image("gra_palmshadow", shadowMask(true));
    out.image("gra_jungleshadow", shadowMask(false));
}

// ------------------------------------------------------------- typefaces --

void makeTypefaces(Output& out, const Fonts& fonts)
{
    BitmapFont title = makeBitmapFont(openFont(19, true), palette::kInk);
    out.image("fnt_title", title.sheet);
    out.image("fnt_title_metrics", title.metrics);
    BitmapFont text = makeBitmapFont(openFont(14, false), palette::kInk, 0, 3);
    out.image("fnt_text", text.sheet);
    out.image("fnt_text_metrics", text.metrics);

    Font hud = openFont(18, true);
    out.image("num_hud", makeDigitStrip(hud, 14, 22, palette::kCream, palette::kOutline));
    out.image("num_big", makeDigitStrip(openFont(42, true), 44, 50, palette::kLavaBright, 0xFF801A00));
    Font map = openFont(14, true);
    out.image("num_map", makeDigitStrip(map, 12, 18, palette::kCream, palette::kOutline));
    out.image("num_maplevel", makeDigitStrip(map, 20, 18, palette::kCream, palette::kOutline, true, "-"));
    out.image("num_win", makeDigitStrip(map, 12, 18, 0xFF80FF80, 0xFF0A3A0A));
    out.image("num_loss", makeDigitStrip(map, 12, 18, 0xFFFF9080, 0xFF4A0A0A));
    out.image("num_stats", makeDigitStrip(openFont(20, true), 16, 26, palette::kInk, 0));
    (void)fonts;
}

} // namespace

namespace {

// ----------------------------------------------------------- play screen --

// The icon of the reveal button: an eye in a golden disc.
Raster revealIcon()
{
    Raster r(64, 64);
    r.fillContour(circleContour(32, 32, 29), 0xFF8A5A10);
    r.fillContour(circleContour(32, 32, 26), 0xFFE8B020);
    r.fillContour(ellipseContour(32, 32, 19, 11), 0xFFFFFFFF);
    r.fillContour(circleContour(32, 32, 8), 0xFF1A3A80);
    r.fillContour(circleContour(32, 32, 3.5), 0xFF000000);
    r.fillContour(circleContour(29, 29, 2), 0xFFFFFFFF);
    return r;
}

// The fan-away button: a palm-leaf fan in a purple disc.
Raster fanIcon()
{
    Raster r(64, 64);
    r.fillContour(circleContour(32, 32, 29), 0xFF4A1A6A);
    r.fillContour(circleContour(32, 32, 26), 0xFF9040C0);
    for (int i = 0; i < 7; ++i) {
        double a = kPi * (1.1 + i * 0.13);
        r.fillContour(leafContour({ 32, 44 }, { 32 + std::cos(a) * 24, 44 + std::sin(a) * 24 }, 4.5),
            i % 2 ? 0xFFF0D8FF : 0xFFFFFFFF);
    }
    r.fillContour(rectContour(30, 42, 4, 14), 0xFF6A3A10);
    return r;
}

Raster undoIcon(const Fonts& fonts)
{
    Raster r(76, 48);
    r.fillContour(roundRectContour(1, 1, 74, 46, 12), palette::kDarkWood);
    r.fillContour(roundRectContour(3, 3, 70, 42, 10), 0xFF2A7A9A);
    std::vector<Point> arc;
    for (int i = 0; i <= 12; ++i) {
        double a = kPi * (1.0 + i / 12.0 * 1.1);
        arc.push_back({ 24 + std::cos(a) * -10, 24 + std::sin(a) * 10 });
    }
    r.fillPath(polylinePath(arc, 4), 0xFFFFFFFF);
    r.fillContour(oriented({ { 26, 8 }, { 26, 22 }, { 16, 15 } }), 0xFFFFFFFF);
    r.outlinedText(fonts.button, "Undo", 52, 30, palette::kCream, palette::kOutline, Align::Centre, 1);
    return r;
}

Raster pileMarker()
{
    Raster r(90, 108);
    r.fillContour(roundRectContour(13, 10, kCardWidth, kCardHeight, 7), argb(60, 0, 0, 0));
    r.strokeContour(roundRectContour(14, 11, kCardWidth - 2, kCardHeight - 2, 6), 2, argb(160, 255, 240, 200));
    drawHibiscus(r, 45, 54, 12, argb(110, 255, 200, 210));
    return r;
}

// The stock's base: a wooden tray with a tab on its left for the count.
Raster stockHolder(bool hover)
{
    Raster r(135, 108);
    r.fillContour(roundRectContour(2, 4, 131, 102, 10), palette::kDarkWood);
    r.fillContour(roundRectContour(4, 6, 127, 98, 9), hover ? 0xFFA8703A : palette::kWood);
    r.fillContour(roundRectContour(7, 36, 36, 40, 6), 0xFF3A200C);
    r.fillContour(roundRectContour(44, 9, kCardWidth + 4, kCardHeight + 4, 7), argb(90, 0, 0, 0));
    for (int i = 0; i < 4; ++i)
        r.fillRect(6, 14 + i * 24, 122, 1, argb(50, 0, 0, 0));
    return r;
}

Raster chooserFrame(bool hover)
{
    Raster r(90, 108);
    if (hover)
        r.fillContour(roundRectContour(9, 6, 72, 96, 10), argb(60, 255, 230, 80));
    r.strokeContour(roundRectContour(9, 6, 72, 96, 10), hover ? 5 : 3, hover ? 0xFFFFE060 : 0xFFFFB020);
    r.fillContour(oriented({ { 35, 0 }, { 55, 0 }, { 45, 10 } }), 0xFFFFD030);
    return r;
}

Raster console(const Fonts& fonts)
{
    Raster r(kScreenWidth, 146);
    auto bamboo = [&](int x, int y, int w, int h) {
        r.fillContour(roundRectContour(x, y, w, h, 10), palette::kBambooDark);
        r.fillContour(roundRectContour(x + 2, y + 2, w - 4, h - 4, 9), 0xFF7A5420);
        for (int stripe = y + 6; stripe < y + h - 4; stripe += 12)
            r.fillRect(x + 4, stripe, w - 8, 1, argb(60, 0, 0, 0));
    };
    bamboo(0, 124, kScreenWidth, 22);
    bamboo(0, 6, 252, 140);
    bamboo(588, 6, 212, 140);
    // The bonus meter is drawn below the console (the HUD goes to the top of
    // the display list), so the console leaves a window for it.
    r.clearRect(kMeterX, kMeterY - 454, 54, kMeterHeight);
    r.outlinedText(fonts.small, "Reveal", 110, 116, palette::kCream, palette::kOutline, Align::Centre, 1);
    r.outlinedText(fonts.small, "Fan-away", 184, 116, palette::kCream, palette::kOutline, Align::Centre, 1);
    const int labelX = 600;
    r.outlinedText(fonts.button, "Stage", labelX, 28, palette::kCream, palette::kOutline, Align::Left, 1);
    r.outlinedText(fonts.button, "Level", labelX, 54, palette::kCream, palette::kOutline, Align::Left, 1);
    r.outlinedText(fonts.button, "Score", labelX, 84, palette::kCream, palette::kOutline, Align::Left, 1);
    return r;
}

// The bonus meter: a lava column in its left 24 columns (the 30 columns to
// its right stay clear), and a glass tube with the multiplier marks.
Raster meterLava()
{
    Raster r(54, kMeterHeight);
    for (int y = 0; y < kMeterHeight; ++y) {
        uint32_t c = mix(palette::kLavaBright, 0xFFB01800, static_cast<double>(y) / kMeterHeight);
        r.fillRect(3, y, 18, 1, c);
    }
    Noise noise(5);
    for (int i = 0; i < 40; ++i)
        r.fillContour(circleContour(noise.range(5, 19), noise.range(0, kMeterHeight), noise.range(1, 2.5)), argb(150, 255, 240, 140));
    return r;
}

Raster meterFrame(const Fonts& fonts)
{
    Raster r(54, kMeterHeight);
    // A dark stand around the glass; the tube's inside stays clear for the lava.
    r.fillContour(roundRectContour(0, 0, 54, kMeterHeight, 8), 0xFF2A1A0C);
    r.clearRect(3, 3, 18, kMeterHeight - 6);
    r.strokeContour(roundRectContour(1.5, 1.5, 21, kMeterHeight - 3, 9), 3, 0xFFE8E0D0);
    r.fillRect(5, 6, 3, kMeterHeight - 12, argb(90, 255, 255, 255));
    const char* const labels[3] = { "2x", "3x", "4x" };
    for (int i = 0; i < 3; ++i) {
        int y = kMeterHeight - kMeterThresholds[i];
        r.fillRect(20, y, 8, 2, palette::kGold);
        r.outlinedText(fonts.small, labels[i], 30, y + 5, palette::kGold, palette::kOutline, Align::Left, 1);
    }
    return r;
}

Raster multiplier(const Fonts& fonts, const std::string& label, uint32_t colour)
{
    Raster r(80, 50);
    r.radialGlow(40, 25, 38, withAlpha(colour, 170));
    r.outlinedText(fonts.heading, label, 40, 35, 0xFFFFFFFF, darken(colour, 0.5), Align::Centre, 2);
    return r;
}

Raster flare(int size, uint32_t colour)
{
    Raster r(size, size);
    r.radialGlow(size / 2.0, size / 2.0, size / 2.0, withAlpha(colour, 230), 1.2);
    r.fillContour(starContour(size / 2.0, size / 2.0, size * 0.45, size * 0.08, 8), withAlpha(lighten(colour, 0.6), 200));
    return r;
}

Raster fanPointer()
{
    Raster r(48 * 4, 48);
    for (int frame = 0; frame < 4; ++frame) {
        double spread = 0.1 + 0.03 * frame;
        double ox = frame * 48;
        r.fillContour(circleContour(ox + 24, 24, 22), argb(120, 144, 64, 192));
        for (int i = 0; i < 7; ++i) {
            double a = kPi * (1.5 + (i - 3) * spread);
            r.fillContour(leafContour({ ox + 24, 34 }, { ox + 24 + std::cos(a) * 20, 34 + std::sin(a) * 20 }, 3.5),
                i % 2 ? 0xFFF0D8FF : 0xFFFFFFFF);
        }
        r.fillContour(rectContour(ox + 22, 32, 4, 12), 0xFF6A3A10);
    }
    return r;
}

void makePlayScreen(Output& out, const Fonts& fonts, Script& script)
{
    script.comment("The play screen: background, piles, controls and the HUD, back to front.");
    script.sprite("bkg1", "Sprite", { "bkg1" }, { 0, 0 });
    script.sprite("card", "Sprite", { "icardface" }, { 0, 0 });

    out.image("pilemarker", pileMarker());
    script.sprite("reservepilemarkers", "Sprite", { "pilemarker" }, { kWasteX, kPileRowY });

    Raster holder(135, 108 * 3);
    holder.paste(stockHolder(false), 0, 0);
    holder.paste(stockHolder(true), 0, 108);
    holder.paste(stockHolder(false).greyed(), 0, 216);
    out.image("stockholder", holder);
    script.sprite("stockpileholder", "ButtonSprite", { "stockholder" }, { kStockX - 41, kPileRowY, 1, 3, 1, 0, 2 });
    script.sprite("stockpilenumber", "NumberSprite", { "num_hud" }, { kStockX - 16, kPileRowY + 45, 1, 0, 0, 0 });
    script.sprite("stockpilerect", "RectButtonSprite", {}, { kStockX, kPileRowY, kCardWidth + 20, kCardHeight + 20 });
    for (int i = 1; i <= 4; ++i)
        script.sprite("reserve" + std::to_string(i) + "rect", "RectButtonSprite", {}, { 0, kPileRowY, 90, 108 });

    // The game hides a chooser by disabling it, so the disabled state has no
    // picture (frame -1): a greyed frame would stay on the piles after a choice.
    Raster chooser(90, 108 * 2);
    chooser.paste(chooserFrame(false), 0, 0);
    chooser.paste(chooserFrame(true), 0, 108);
    out.image("chooser", chooser);
    for (int p = 1; p <= 3; ++p)
        script.sprite("cardchooser" + std::to_string(p), "ButtonSprite", { "chooser" },
            { kReserveX[p - 1], kPileRowY, 1, 2, 1, 0, -1 });

    Raster prompt(180, 26);
    prompt.fillContour(roundRectContour(0, 0, 180, 26, 12), argb(200, 40, 20, 6));
    prompt.outlinedText(fonts.button, "Choose a pile", 90, 19, palette::kLavaBright, palette::kOutline, Align::Centre, 1);
    out.image("txt_choosepile", prompt);
    script.sprite("sixthleveltextforpiles", "Sprite", { "txt_choosepile" }, { kPileTextX13, kPileRowY - 32 });

    script.comment("The play field's shadow; the game swaps its mask between palm and jungle.");
    script.sprite("igameshadow", "Sprite", { "gra_shadowcolor", "gra_palmshadow" }, { 0, 0 });

    out.image("console", console(fonts));
    script.sprite("bottomconsole", "Sprite", { "console" }, { 0, 454 });

    out.image("meterlava", meterLava());
    out.image("meterframe", meterFrame(fonts));
    script.sprite("bonusmeterlava", "Sprite", { "meterlava" }, { kMeterX, kMeterY });
    script.sprite("ibonusmeter", "Sprite", { "meterframe" }, { kMeterX, kMeterY });
    const uint32_t multiplierColours[3] = { 0xFFFF9020, 0xFFFF5020, 0xFFFF2060 };
    for (int i = 0; i < 3; ++i) {
        std::string item = "mult" + std::to_string(i + 2) + "x";
        out.image(item, multiplier(fonts, std::to_string(i + 2) + "x", multiplierColours[i]));
        script.sprite("bonusmultiplier" + std::to_string(i + 2) + "x", "AnimateSprite", { item }, { 60, 408, 1, 1, -1 });
    }

    script.comment("The streak: its count (digits overlap by 17 pixels) and caption.");
    script.sprite("inarownumbers1", "NumberSprite", { "num_big" }, { 545, 462, 1, 0, 0, 0 });
    Raster inARow(90, 24);
    inARow.outlinedText(fonts.button, "in a row!", 45, 18, palette::kLavaBright, palette::kOutline, Align::Centre, 2);
    out.image("txt_inarow", inARow);
    script.sprite("inarowtext", "AnimateSprite", { "txt_inarow" }, { 500, 520, 1, 1 });

    script.comment("The HUD: numbers right-aligned beside their labels on the console.");
    script.sprite("Stage", "NumberSprite", { "num_hud" }, { 690, 466, 2, 1, 0, 0 });
    script.sprite("Level", "NumberSprite", { "num_hud" }, { 690, 492, 2, 1, 0, 0 });
    script.sprite("Score", "NumberSprite", { "num_hud" }, { 788, 522, 2, 0, 0, 0 });

    Raster mode(90, 22 * 3);
    const char* const modeNames[3] = { "HARD", "EASY", "HARD" };
    const uint32_t modeColours[3] = { 0xFFFF7050, 0xFF90F090, 0xFFFF7050 };
    for (int i = 0; i < 3; ++i)
        mode.outlinedText(fonts.button, modeNames[i], 45, i * 22 + 17, modeColours[i], palette::kOutline, Align::Centre, 1);
    out.image("txt_mode", mode);
    script.sprite("imodetext", "AnimateSprite", { "txt_mode" }, { 596, 574, 1, 3, 1 });
    Raster warning(320, 30 * 3);
    for (int i = 0; i < 3; ++i) {
        warning.fillContour(roundRectContour(0, i * 30, 320, 30, 12), argb(210, 90, 10, 0));
        warning.outlinedText(fonts.button, "Hard mode: Ace and King do not connect", 160, i * 30 + 21, 0xFFFFFFFF,
            palette::kOutline, Align::Centre, 1);
    }
    out.image("txt_hardwarn", warning);
    script.sprite("imodetexthard", "AnimateSprite", { "txt_hardwarn" }, { 240, 418, 1, 3, 2 });

    out.image("btn_reveal", makeIconButton(revealIcon()));
    out.image("btn_fan", makeIconButton(fanIcon()));
    out.image("btn_undo", makeIconButton(undoIcon(fonts)));
    script.sprite("reshufflebtn", "ButtonSprite", { "btn_reveal" }, { 78, 464, 1, 3, 1, 0, 2, 0 });
    script.sprite("ireshufflecount", "NumberSprite", { "num_hud" }, { 110, 530, 1, 0, 0, 0 });
    script.sprite("ifanbutton", "ButtonSprite", { "btn_fan" }, { 152, 464, 1, 3, 1, 0, 2, 0 });
    script.sprite("ifancountnumber", "NumberSprite", { "num_hud" }, { 184, 530, 1, 0, 0, 0 });
    script.sprite("undobtn", "ButtonSprite", { "btn_undo" }, { 712, 462, 1, 3, 1, 0, 2, 0 });

    out.image("flare_blue", flare(96, 0xFF40A0FF));
    out.image("flare_purple", flare(96, 0xFFC060FF));
    out.image("flare_fan", flare(110, 0xFFE070FF));
    script.sprite("blueflare", "AnimateSprite", { "flare_blue" }, { 62, 448, 1, 1, -1 });
    script.sprite("purpleflare", "AnimateSprite", { "flare_purple" }, { 136, 448, 1, 1, -1 });
    script.sprite("flare6thLevelfreefan", "AnimateSprite", { "flare_fan" }, { kReserveX[1] - 10, kPileRowY - 1, 1, 1, -1 });

    out.image("txt_unwantedfans", textCard(fonts, 340, 44, "", "Click a table card to fan it away,\nor the fan button to stop.",
                                      0xFFFFFFFF, false));
    script.sprite("unwantedfanstext", "Sprite", { "txt_unwantedfans" }, { 230, 404 });
    out.image("fanpointer", fanPointer());
    script.sprite("ifananimation", "AnimateSprite", { "fanpointer" }, { 7, 557, 4, 1, 0, 4, 0, 1 });

    Raster debug(160, 20);
    debug.text(fonts.small, "layout", 2, 15, 0xFFFFFFFF);
    out.image("txt_debug", debug);
    script.sprite("idebuglayoutname", "Sprite", { "txt_debug" }, { 8, 8 });

    Raster sign(300, 120);
    drawPanel(sign, 0, 0, 300, 120, 0xFF5A1A0A);
    sign.outlinedText(fonts.heading, "No more moves!", 150, 72, palette::kLavaBright, palette::kOutline, Align::Centre, 2);
    out.image("sign_nomoves", sign);
    script.sprite("signnomoves", "AnimateSprite", { "sign_nomoves" }, { 250, 200, 1, 1 });

    script.comment("Tutorials of the first and the sixth level, and of the power-ups.");
    Raster tutorialPanel(440, 260);
    drawPanel(tutorialPanel, 0, 0, 440, 260);
    out.image("tut_panel", tutorialPanel);
    out.image("tut_text", textCard(fonts, 400, 120, "Welcome to the island!",
                              "Click a face-up card one higher or one lower than the card on the waste pile. "
                              "Stuck? Click the stock to turn over a new card.",
                              palette::kInk, false));
    out.image("tut_hardtext", textCard(fonts, 400, 40, "", "Hard mode: Ace and King do not connect.", 0xFFA02000, false));
    out.image("tut_nostock", textCard(fonts, 400, 150, "A sixth level!",
                                 "There is no stock here. Every card you play goes onto one of the three reserve piles "
                                 "and must be one higher or lower than the card on top of it.",
                                 palette::kInk, false));
    script.sprite("tutorialdialog", "Sprite", { "tut_panel" }, { 180, 150 });
    script.sprite("tutorialtext", "Sprite", { "tut_text" }, { 200, 170 });
    script.sprite("tutorialhardtext", "Sprite", { "tut_hardtext" }, { 200, 292 });
    script.sprite("tutorialtextnostockpile", "Sprite", { "tut_nostock" }, { 200, 170 });
    button(out, script, fonts, "tutorialbutton", "OK", 340, 348, 120, 36, ButtonStyle::Lava);

    Raster powerBack(360, 150);
    drawPanel(powerBack, 0, 0, 360, 150);
    out.image("pu_back", powerBack);
    Raster powerPages(340, 130 * 4);
    const char* const powerTexts[2] = {
        "You found a Fan-away! Click the fan button, then a table card to blow it away.",
        "You found a Reveal! Click the eye button to see every card on the table until your next move.",
    };
    for (int frame = 0; frame < 4; ++frame) {
        Raster page = textCard(fonts, 340, 130, frame < 2 ? "Fan-away" : "Reveal", powerTexts[frame / 2], palette::kInk, false);
        powerPages.paste(page, 0, frame * 130);
    }
    out.image("pu_tutorials", powerPages);
    script.sprite("ipoweruptutorialback", "Sprite", { "pu_back" }, { 220, 250 });
    script.sprite("poweruptutorials", "AnimateSprite", { "pu_tutorials" }, { 230, 262, 1, 4, 0 });
}

} // namespace

namespace {

// --------------------------------------------------------------- dialogs --

// A dialog's panel picture with its title.
Raster dialogPanel(const Fonts& fonts, int w, int h, const std::string& title)
{
    Raster r(w, h);
    drawPanel(r, 0, 0, w, h);
    if (!title.empty())
        r.text(fonts.heading, title, w / 2, 46, palette::kInk, Align::Centre);
    return r;
}

void makePopupMenu(Output& out, const Fonts& fonts)
{
    // Closed, the panel and its items sit below the dialog's visible band
    // (0 to 200); opening slides them up by the panel's height.
    constexpr int kPanelWidth = 110, kPanelHeight = 216, kStripHeight = 16, kSlideStep = 18;
    constexpr int kClosedY = kPanelHeight;
    Script script("The in-game menu: items slide up out of the menu button.");
    script.data({ 0, kStripHeight, kSlideStep }, "slide distance beyond the panel, height of the bottom strip, pixels a frame");
    // The panel's last rows are drawn apart as the strip that stays in place.
    Raster panel(kPanelWidth, kPanelHeight);
    drawPanel(panel, 0, 0, kPanelWidth, kPanelHeight, 0xFF5A3A1C);
    Raster strip = panel.crop(0, kPanelHeight - kStripHeight, kPanelWidth, kStripHeight);
    out.image("popup_bg", panel);
    out.image("popup_bg2", strip);
    script.sprite("bg", "Sprite", { "popup_bg" }, { 5, kClosedY });
    const std::pair<const char*, const char*> items[] = {
        { "bMenuInstructions", "How to play" },
        { "bMenuOptions", "Options" },
        { "bgamestatspu", "Statistics" },
        { "bmute", "Sound off" },
        { "bgiveup", "Give up" },
        { "bmainmenupopup", "Main menu" },
        { "bMenuExit", "Exit" },
    };
    int y = kClosedY + 8;
    for (const auto& [name, label] : items) {
        button(out, script, fonts, name, label, 10, y, 100, 24, ButtonStyle::Small);
        if (std::string(name) == "bmute") {
            Raster tick(16, 16);
            tick.fillPath(polylinePath({ { 3, 8 }, { 7, 13 }, { 14, 2 } }, 3), 0xFF40FF40);
            out.image("tick", tick);
            script.sprite("muteck", "Sprite", { "tick" }, { 92, y + 4 });
        }
        y += 27;
    }
    script.sprite("bg2", "Sprite", { "popup_bg2" }, { 5, kPanelHeight - kStripHeight });
    button(out, script, fonts, "bmenu", "Menu", 11, 222, 100, 30);
    out.script("dlg_popup", script.text());
}

void makeMainMenu(Output& out, const Fonts& fonts)
{
    Script script("The main menu.");
    Raster bg(kScreenWidth, kScreenHeight);
    bg.verticalGradient(0, 0, kScreenWidth, 330, 0xFF3A1A5A, 0xFFF09050);
    bg.radialGlow(620, 300, 200, withAlpha(0xFFFFE0A0, 180));
    bg.fillContour(circleContour(620, 300, 56), 0xFFFFD070);
    bg.verticalGradient(0, 320, kScreenWidth, 280, 0xFF2A4A8A, 0xFF0A1A3A);
    for (int i = 0; i < 50; ++i)
        bg.fillRect(620 - 70 + (i * 37) % 140, 324 + i * 5, 40 + (i * 13) % 60, 2, argb(80, 255, 210, 130));
    // The island with its volcano on the left, palms on the right.
    bg.fillContour(ellipseContour(150, 420, 240, 70), 0xFF2A3A1A);
    drawVolcano(bg, 150, 200, 300, 200, 0xFF2A1A18, palette::kLava, true);
    drawPalm(bg, 700, 600, 330, -0.35, 0xFF2A1A20, 0xFF142A14);
    drawPalm(bg, 770, 600, 260, -0.2, 0xFF2A1A20, 0xFF142A14);
    drawPanel(bg, 250, 150, 300, 400, argb(235, 246, 234, 200));
    out.image("mainmenu_bg", bg);
    script.sprite("mm_bg", "Sprite", { "mainmenu_bg" }, { 0, 0 });

    Raster title(560, 120);
    title.outlinedText(fonts.logo, "Tavri Kestrune", 280, 78, palette::kLavaBright, 0xFF5A1000, Align::Centre, 3);
    title.outlinedText(fonts.subheading, "Volcano Island Solitaire", 280, 108, palette::kCream, palette::kOutline, Align::Centre, 2);
    out.image("logo_title", title);
    script.sprite("mm_title", "WaveSprite", { "logo_title" }, { 120, 20, 4, 2 });

    button(out, script, fonts, "bGoToMapMenu", "Play", 280, 176, 240, 44, ButtonStyle::Lava);
    button(out, script, fonts, "btnloadsavedgame", "Continue saved game", 280, 234, 240, 44);
    button(out, script, fonts, "binstruct", "How to play", 280, 292, 240, 44);
    button(out, script, fonts, "bsettings", "Options", 280, 350, 240, 44);
    button(out, script, fonts, "ibgamestatsmm", "Statistics", 280, 408, 240, 44);
    button(out, script, fonts, "bexit", "Exit", 280, 478, 240, 44, ButtonStyle::Sea);
    button(out, script, fonts, "link", "Quillmoor on the web", 600, 556, 190, 32, ButtonStyle::Sea);
    out.script("dlg_mainmenu", script.text());
}

void makeEndGameDialog(Output& out, const Fonts& fonts)
{
    Script script("The level-lost dialog.");
    Raster bg = dialogPanel(fonts, 420, 300, "No more moves!");
    bg.paragraph(fonts.body,
        "The lava has stopped flowing. Use a fan-away to send a card off the table, skip this level for one fan-away "
        "(after three tries), or try again.",
        34, 82, 352, 20, palette::kInk, Align::Centre);
    out.image("panel_endgame", bg);
    script.sprite("bg", "Sprite", { "panel_endgame" }, { 0, 0 });
    button(out, script, fonts, "breturntolevel", "Use a fan-away", 18, 178, 186, 38, ButtonStyle::Lava);
    button(out, script, fonts, "bnextlevel", "Skip this level", 216, 178, 186, 38);
    button(out, script, fonts, "brestart", "Try again", 18, 228, 186, 38);
    button(out, script, fonts, "bmainmenugameover", "Main menu", 216, 228, 186, 38, ButtonStyle::Sea);
    out.script("dlg_endgame", script.text());
}

void makeSavedGameDialog(Output& out, const Fonts& fonts)
{
    Script script("Leaving a game for the main menu, with or without saving it.");
    Raster bg = dialogPanel(fonts, 400, 220, "Leave this game?");
    bg.paragraph(fonts.body, "Save it to go on later from the main menu.", 30, 82, 340, 20, palette::kInk, Align::Centre);
    out.image("panel_saved", bg);
    script.sprite("bg", "Sprite", { "panel_saved" }, { 0, 0 });
    button(out, script, fonts, "bsavegame", "Save and leave", 22, 110, 170, 38, ButtonStyle::Lava);
    button(out, script, fonts, "bmainmenu", "Leave", 208, 110, 170, 38);
    button(out, script, fonts, "bcancel", "Back to the game", 100, 160, 200, 38, ButtonStyle::Sea);
    out.script("dlg_saved", script.text());
}

void makeStatisticsDialogs(Output& out, const Fonts& fonts)
{
    {
        Script script("The statistics.");
        Raster bg = dialogPanel(fonts, 460, 380, "Statistics");
        const char* const labels[4] = { "Highest score", "Levels won", "Levels completed", "Longest run" };
        for (int i = 0; i < 4; ++i)
            bg.text(fonts.subheading, labels[i], 36, 96 + i * 40, palette::kInk);
        bg.text(fonts.subheading, "%", 426, 136, palette::kInk, Align::Right);
        bg.text(fonts.body, "Your rank", 230, 262, 0xFF7A5A30, Align::Centre);
        out.image("panel_stats", bg);
        script.sprite("bg", "Sprite", { "panel_stats" }, { 0, 0 });
        script.sprite("highestscorenumber", "NumberSprite", { "num_stats" }, { 424, 76, 2, 0, 0, 0 });
        script.sprite("overallwinningpercentnumber", "NumberSprite", { "num_stats" }, { 408, 116, 2, 0, 0, 0 });
        script.sprite("completedlayoutsnumber", "NumberSprite", { "num_stats" }, { 424, 156, 2, 0, 0, 0 });
        script.sprite("longestmatchrunnumber", "NumberSprite", { "num_stats" }, { 424, 196, 2, 0, 0, 0 });
        script.sprite("rankingtextsprite", "NewFontSprite", { "fnt_title", "fnt_title_metrics" }, { 230, 270, 1, kNeutralScale });
        button(out, script, fonts, "resetgamestatsdlg", "Clear statistics", 30, 314, 190, 40, ButtonStyle::Sea);
        button(out, script, fonts, "closegamestatsdlg", "Close", 240, 314, 190, 40, ButtonStyle::Lava);
        out.script("dlg_stats", script.text());
    }
    {
        Script script("Asks before the statistics are cleared.");
        Raster bg = dialogPanel(fonts, 360, 180, "Clear statistics?");
        bg.paragraph(fonts.body, "All records go, and the saved game too.", 24, 80, 312, 20, palette::kInk, Align::Centre);
        out.image("panel_askclear", bg);
        script.sprite("bg", "Sprite", { "panel_askclear" }, { 0, 0 });
        button(out, script, fonts, "byescleargamestats", "Yes, clear", 30, 116, 140, 38, ButtonStyle::Lava);
        button(out, script, fonts, "bnocleargamestats", "No", 190, 116, 140, 38);
        out.script("dlg_askclear", script.text());
    }
}

void makeOptionsDialog(Output& out, const Fonts& fonts)
{
    constexpr int kTrackX = 150, kEffectsY = 84, kMusicY = 144, kKnobWidth = 20, kKnobHeight = 28;
    Script script("The options.");
    script.data({ kTrackX, kEffectsY, kTrackX, kMusicY }, "effects knob track x and y, music knob track x and y");
    Raster bg = dialogPanel(fonts, 460, 360, "Options");
    auto track = [&](int y, const std::string& label) {
        bg.text(fonts.subheading, label, 28, y + 21, palette::kInk);
        int centre = y + kKnobHeight / 2;
        bg.fillContour(roundRectContour(kTrackX + kKnobWidth / 2 - 4, centre - 4, 255 + 8, 8, 4), palette::kDarkWood);
        bg.fillContour(roundRectContour(kTrackX + kKnobWidth / 2 - 2, centre - 2, 255 + 4, 4, 2), 0xFFE0A040);
    };
    track(kEffectsY, "Effects");
    track(kMusicY, "Music");
    bg.text(fonts.bodyBold, "Sixth levels: pick the pile for me", 28, 202, palette::kInk);
    const int choiceX[2] = { 150, 250 };
    const char* const choices[2] = { "On", "Off" };
    for (int i = 0; i < 2; ++i) {
        bg.fillContour(roundRectContour(choiceX[i], 212, 80, 30, 8), 0xFFE8D8B0);
        bg.text(fonts.button, choices[i], choiceX[i] + 40, 233, palette::kInk, Align::Centre);
    }
    bg.text(fonts.subheading, "Full screen", 28, 277, palette::kInk);
    bg.fillContour(roundRectContour(150, 256, 28, 28, 5), palette::kDarkWood);
    bg.fillContour(roundRectContour(152, 258, 24, 24, 4), 0xFFFFF8E8);
    out.image("panel_options", bg);
    script.sprite("bg", "Sprite", { "panel_options" }, { 0, 0 });

    Raster knob(kKnobWidth, kKnobHeight);
    knob.fillContour(roundRectContour(1, 1, kKnobWidth - 2, kKnobHeight - 2, 6), palette::kOutline);
    knob.fillContour(roundRectContour(3, 3, kKnobWidth - 6, kKnobHeight - 6, 5), palette::kLava);
    knob.fillRect(kKnobWidth / 2 - 1, 6, 2, kKnobHeight - 12, palette::kLavaBright);
    out.image("knob", knob);
    script.sprite("butfxknob", "Sprite", { "knob" }, { kTrackX + 255, kEffectsY });
    script.sprite("butmuknob", "Sprite", { "knob" }, { kTrackX + 128, kMusicY });

    Raster highlight(84, 34);
    highlight.strokeContour(roundRectContour(2, 2, 80, 30, 9), 3, palette::kLava);
    out.image("choicehilite", highlight);
    script.sprite("ionhilite", "Sprite", { "choicehilite" }, { choiceX[0] - 2, 210 });
    script.sprite("ioffhilite", "Sprite", { "choicehilite" }, { choiceX[1] - 2, 210 });
    script.sprite("autopickonrect", "RectButtonSprite", {}, { choiceX[0], 212, 80, 30, 1 });
    script.sprite("autopickoffrect", "RectButtonSprite", {}, { choiceX[1], 212, 80, 30, 1 });

    Raster check(28, 28);
    check.fillPath(polylinePath({ { 6, 14 }, { 12, 21 }, { 23, 6 } }, 4), 0xFF1A8A2A);
    out.image("checkmark", check);
    script.sprite("bFullScreen", "Sprite", { "checkmark" }, { 150, 256 });
    script.sprite("fullscreenhotspot", "RectButtonSprite", {}, { 150, 256, 28, 28, 1 });
    button(out, script, fonts, "bOptionsClose", "Close", 300, 302, 140, 40, ButtonStyle::Lava);
    script.sprite("version", "TextSprite", {}, { 24, 340, 0 });
    out.script("dlg_options", script.text());
}

void makeInstructions(Output& out, const Fonts& fonts)
{
    Script script("How to play: pages turned with Back and Next.");
    out.image("panel_instruct", dialogPanel(fonts, 560, 440, "How to play"));
    script.sprite("bg", "Sprite", { "panel_instruct" }, { 0, 0 });
    const std::pair<const char*, const char*> pages[] = {
        { "Clear the table",
            "Click a face-up table card that is one rank higher or lower than the top card of the waste pile; suits do not "
            "matter. Jokers fit any card. In easy mode Ace and King connect as well.\n\nWhen no card fits, click the stock "
            "to turn over its next card. A level is won when the table is empty." },
        { "Streaks and the lava meter",
            "Every card played in a row adds to your streak; a card turned from the stock ends it.\n\nQuick plays heat up "
            "the lava meter beside the buttons. Fill it to earn 2x, 3x and 4x bonus points on every play. The lava cools "
            "a little every second." },
        { "Power-ups and undo",
            "A card with a golden sash gives you a Reveal: the eye button turns every table card face up until your next "
            "move.\n\nA card with a purple sash gives you a Fan-away: click the fan button, then any table card to blow "
            "it off the table.\n\nUndo takes back your last move." },
        { "The island",
            "The island has 13 volcanoes of six levels each. Every sixth level has no stock: each card you play goes onto "
            "one of three reserve piles instead.\n\nEasy and hard mode keep their own records. In hard mode Ace and King "
            "do not connect." },
    };
    int number = 1;
    for (const auto& [heading, body] : pages) {
        Raster page(512, 320);
        page.text(fonts.subheading, heading, 256, 24, 0xFF8A3A10, Align::Centre);
        page.paragraph(fonts.body, body, 8, 58, 496, 22, palette::kInk, Align::Left);
        std::string item = "instr_pg" + std::to_string(number);
        out.image(item, page);
        script.sprite("pg" + std::to_string(number), "AnimateSprite", { item }, { 24, 56, 1, 1 });
        ++number;
    }
    button(out, script, fonts, "bInstructionsBack", "< Back", 24, 386, 120, 38);
    button(out, script, fonts, "bInstructionsClose", "Close", 220, 386, 120, 38, ButtonStyle::Lava);
    button(out, script, fonts, "bInstructionsNext", "Next >", 416, 386, 120, 38);
    out.script("dlg_instruct", script.text());
}

Raster sparkle(int size, uint32_t colour)
{
    Raster r(size, size);
    r.radialGlow(size / 2.0, size / 2.0, size / 2.0, withAlpha(colour, 160));
    r.fillContour(starContour(size / 2.0, size / 2.0, size / 2.0 - 1, size / 8.0, 4), 0xFFFFFFF0);
    return r;
}

void makeModeEndDialog(Output& out, const Fonts& fonts)
{
    Script script("After the last level: play the island again in hard mode?");
    Raster bg(kScreenWidth, kScreenHeight);
    drawPanel(bg, 170, 150, 460, 300);
    bg.text(fonts.heading, "The island is yours!", 400, 204, 0xFF8A3A10, Align::Centre);
    bg.paragraph(fonts.body,
        "You have tamed all 78 levels and every volcano sleeps again. Play the whole island once more in hard mode, where "
        "Ace and King do not connect?",
        200, 246, 400, 22, palette::kInk, Align::Centre);
    drawHibiscus(bg, 214, 190, 16, 0xFFF05070);
    drawHibiscus(bg, 586, 190, 16, 0xFFF08030);
    out.image("modeend_panel", bg);
    script.sprite("bg", "Sprite", { "modeend_panel" }, { 0, 0 });
    button(out, script, fonts, "byesfinallevel", "Yes, hard mode", 200, 376, 190, 42, ButtonStyle::Lava);
    button(out, script, fonts, "bnofinallevel", "Main menu", 410, 376, 190, 42);
    out.image("sparkle_big", sparkle(20, 0xFFFFB040));
    for (int i = 1; i <= 36; ++i)
        script.sprite("spinner" + std::to_string(i), "SpinnerSprite", { "sparkle_big" }, { 400, 300, 270, i * 10, 1, 25 });
    out.script("dlg_modeend", script.text());
}

// ---------------------------------------------------------- win sign -----

// The fire dancer: 28 frames (7 by 4) of 100 x 160, twirling two torches on
// an ellipse around (50, 58); torch A leads, torch B is opposite.
constexpr int kDancerWidth = 100, kDancerHeight = 160, kDancerFrames = 28;

Point torchPosition(int frame, bool second)
{
    double angle = 2 * kPi * frame / kDancerFrames + (second ? kPi : 0);
    return { 50 + 40 * std::cos(angle), 58 + 16 * std::sin(angle) };
}

Raster fireDancer()
{
    Raster sheet(kDancerWidth * 7, kDancerHeight * 4);
    const uint32_t skin = 0xFF8A5030, skirt = 0xFF6A9A30, hair = 0xFF1A0A06;
    for (int frame = 0; frame < kDancerFrames; ++frame) {
        double ox = (frame % 7) * kDancerWidth, oy = (frame / 7) * kDancerHeight;
        double sway = std::sin(2 * kPi * frame / kDancerFrames * 2) * 4;
        Point hip { ox + 50 + sway, oy + 104 };
        Point neck { ox + 50, oy + 46 };
        // Legs, skirt, body, head.
        sheet.fillPath(polylinePath({ hip, { ox + 42, oy + 156 } }, 7), skin);
        sheet.fillPath(polylinePath({ hip, { ox + 58, oy + 156 } }, 7), skin);
        for (int strand = 0; strand < 9; ++strand) {
            double x = hip.x - 20 + strand * 5;
            sheet.fillPath(polylinePath({ { x, hip.y - 6 }, { x + sway * 0.8 + (strand - 4) * 1.5, hip.y + 30 } }, 3),
                strand % 2 ? skirt : darken(skirt, 0.25));
        }
        sheet.fillPath(polylinePath({ neck, hip }, 15), skin);
        sheet.fillContour(circleContour(neck.x, oy + 34, 11), skin);
        sheet.fillContour(ellipseContour(neck.x, oy + 29, 12, 8), hair);
        drawHibiscus(sheet, neck.x + 9, oy + 27, 5, 0xFFF04060);
        sheet.fillPath(polylinePath({ { neck.x - 8, oy + 60 }, { neck.x + 8, oy + 60 } }, 5), 0xFFF04060);
        // Arms to the torches, and the flames.
        for (int torch = 0; torch < 2; ++torch) {
            Point flame = torchPosition(frame, torch == 1);
            flame.x += ox;
            flame.y += oy;
            Point shoulder { neck.x + (torch ? 8.0 : -8.0), neck.y + 6 };
            Point hand { (shoulder.x + flame.x) / 2, (shoulder.y + flame.y) / 2 + 4 };
            sheet.fillPath(polylinePath({ shoulder, hand }, 5), skin);
            sheet.fillPath(polylinePath({ hand, flame }, 3), 0xFF5A3010);
            sheet.radialGlow(flame.x, flame.y, 9, withAlpha(palette::kLavaBright, 230));
            sheet.fillContour(ellipseContour(flame.x, flame.y - 1, 4, 6), 0xFFFFE070);
        }
    }
    return sheet;
}

void makeWinSign(Output& out, const Fonts& fonts)
{
    Script script("The level-won sign: two fire dancers leaving trails of fire.");
    std::vector<int> paths;
    for (int second = 0; second < 2; ++second)
        for (int frame = 0; frame < kDancerFrames; ++frame) {
            Point torch = torchPosition(frame, second == 1);
            // A trail picture is 20 pixels wide: its corner sits 10 up and left.
            paths.push_back(static_cast<int>(std::lround(torch.x)) - 10);
            paths.push_back(static_cast<int>(std::lround(torch.y)) - 10);
        }
    script.data(paths, "fire paths A and B: 28 points each, x and y, from the right dancer's corner");

    Raster banner(280, 100);
    drawPanel(banner, 0, 0, 280, 100, 0xFF5A1A0A);
    banner.outlinedText(fonts.heading, "Level complete!", 140, 60, palette::kLavaBright, palette::kOutline, Align::Centre, 2);
    drawHibiscus(banner, 26, 26, 10, 0xFFF05070);
    drawHibiscus(banner, 254, 26, 10, 0xFFF08030);
    out.image("win_banner", banner);
    script.sprite("winbanner", "Sprite", { "win_banner" }, { 120, 6 });

    // The dancers' stages: the left dancer stands 11 pixels into its card,
    // so that its mirrored torches meet the trail points.
    auto stage = [](int dancerX) {
        Raster r(112, 180);
        r.radialGlow(dancerX + 50, 160, 60, argb(150, 255, 140, 40));
        r.fillContour(ellipseContour(dancerX + 50, 162, 46, 10), argb(200, 60, 30, 10));
        return r;
    };
    out.image("dancer_stage_l", stage(11));
    out.image("dancer_stage_r", stage(0));
    script.sprite("FireDancerCard1", "Sprite", { "dancer_stage_l" }, { 10, 110 });
    script.sprite("FireDancerCard2", "Sprite", { "dancer_stage_r" }, { 398, 110 });

    Raster glow(40, 40);
    glow.radialGlow(20, 20, 20, argb(140, 255, 160, 40));
    out.image("fireglow", glow);
    for (const char* name : { "rightleftglow", "rightrightglow", "leftleftglow", "leftrightglow" })
        script.sprite(name, "Sprite", { "fireglow" }, { 0, 0 });

    out.image("firedancer", fireDancer());
    script.sprite("firedancer_left", "AnimateSprite", { "firedancer" }, { 21, 110, 7, 4, 0, 1, 0, 1 });
    script.sprite("firedancer_right", "AnimateSprite", { "firedancer" }, { 398, 110, 7, 4, 0, 1, 0, 1 });

    Raster trail(20, 20);
    trail.radialGlow(10, 10, 10, argb(230, 255, 120, 20), 1.0);
    trail.fillContour(circleContour(10, 10, 3), argb(200, 255, 240, 150));
    out.image("firetrail", trail);
    for (const char* name : { "rightleftfiretrail", "rightrightfiretrail", "leftleftfiretrail", "leftrightfiretrail" })
        script.sprite(name, "AnimateSprite", { "firetrail" }, { 0, 0, 1, 1 });
    out.script("dlg_hula", script.text());
}

// ------------------------------------------------------------ the splash --

void makeSplash(Output& out, const Fonts& fonts)
{
    Raster logo(480, 220);
    logo.radialGlow(240, 150, 150, argb(120, 255, 140, 40));
    drawVolcano(logo, 240, 40, 260, 130, 0xFF2A1A18, palette::kLava, true);
    logo.outlinedText(fonts.logo, "Tavri Kestrune", 240, 200, palette::kLavaBright, 0xFF5A1000, Align::Centre, 3);
    out.image("logo", logo);
    Raster loading(324, 40);
    loading.outlinedText(fonts.heading, "Loading the island...", 162, 30, palette::kCream, palette::kOutline, Align::Centre, 2);
    out.image("loading", loading);
}

} // namespace

namespace {

// ------------------------------------------------------------------ map --

constexpr int kStages = 13;
// The apex of each stage's volcano on the map.
constexpr int kVolcano[kStages][2] = { { 95, 358 }, { 205, 322 }, { 315, 362 }, { 425, 320 }, { 535, 362 }, { 650, 326 },
    { 725, 256 }, { 605, 230 }, { 485, 264 }, { 350, 236 }, { 235, 266 }, { 130, 222 }, { 430, 138 } };
constexpr int kPathPoints = 58;
// Path index of each stage's point: four steps between stages, and twelve
// from the twelfth to the great volcano (which lights at point 54).
int stagePathIndex(int stage) { return stage <= 12 ? 1 + 4 * (stage - 1) : kPathPoints - 1; }

// Where the marker (28 x 36) stands for a stage: at the volcano's foot.
std::pair<int, int> markerPoint(int stage)
{
    const int* apex = kVolcano[stage - 1];
    if (stage == kStages)
        return { apex[0] - 96, apex[1] + 40 };
    return { apex[0] - 54, apex[1] + 4 };
}

std::vector<std::pair<int, int>> mapPath()
{
    std::vector<std::pair<int, int>> points(kPathPoints);
    for (int stage = 1; stage < kStages; ++stage) {
        int from = stagePathIndex(stage), to = stagePathIndex(stage + 1);
        auto [x0, y0] = markerPoint(stage);
        auto [x1, y1] = markerPoint(stage + 1);
        double bulge = stage == 12 ? 60 : (stage % 2 ? 14 : -14);
        double dx = x1 - x0, dy = y1 - y0, length = std::hypot(dx, dy);
        for (int i = from; i <= to; ++i) {
            double t = static_cast<double>(i - from) / (to - from);
            double offset = std::sin(t * kPi) * bulge;
            points[static_cast<size_t>(i)] = { static_cast<int>(std::lround(x0 + dx * t - dy / length * offset)),
                static_cast<int>(std::lround(y0 + dy * t + dx / length * offset)) };
        }
    }
    points[0] = points[1];
    return points;
}

constexpr int kPreviewY = 470, kPreviewWidth = 104, kPreviewHeight = 80;
int previewX(int k) { return 18 + 130 * k; }

Raster mapBackground(const Fonts& fonts, const std::vector<std::pair<int, int>>& path)
{
    Raster r(kScreenWidth, kScreenHeight);
    r.verticalGradient(0, 0, kScreenWidth, 440, 0xFF2A8AC0, 0xFF0E4A80);
    Noise noise(77);
    for (int i = 0; i < 90; ++i) {
        std::vector<Point> wave;
        double x = noise.range(0, kScreenWidth), y = noise.range(110, 440);
        for (int k = 0; k <= 4; ++k)
            wave.push_back({ x + k * 6, y + (k % 2 ? -2 : 0) });
        r.fillPath(polylinePath(wave, 1.2), argb(70, 255, 255, 255));
    }
    // The island: a beach ring around the jungle.
    Contour island;
    for (int i = 0; i < 90; ++i) {
        double angle = 2 * kPi * i / 90;
        double wobble = 1 + 0.06 * std::sin(angle * 5) + 0.04 * std::sin(angle * 11 + 1);
        island.push_back({ 410 + std::cos(angle) * 385 * wobble, 274 + std::sin(angle) * 148 * wobble });
    }
    island = oriented(island);
    r.fillContour(island, 0xFFE8D090);
    Contour jungle;
    for (const Point& p : island)
        jungle.push_back({ 410 + (p.x - 410) * 0.92, 274 + (p.y - 274) * 0.86 });
    r.fillContour(oriented(jungle), 0xFF3A8A3A);
    for (int i = 0; i < 70; ++i) {
        double angle = noise.range(0, 2 * kPi), radius = noise.range(0.2, 0.85);
        double x = 410 + std::cos(angle) * 360 * radius, y = 274 + std::sin(angle) * 125 * radius;
        r.fillContour(circleContour(x, y, noise.range(6, 14)), argb(150, 30, static_cast<int>(noise.range(100, 140)), 40));
    }
    drawPalm(r, 40, 330, 60, 0.3, 0xFF6A4020, palette::kPalm);
    drawPalm(r, 770, 320, 55, -0.3, 0xFF6A4020, palette::kPalm);
    // The path: dots at the marker's foot.
    for (size_t i = 1; i < path.size(); ++i) {
        double x = path[i].first + 14, y = path[i].second + 34;
        r.fillContour(circleContour(x, y, 2.6), argb(220, 120, 60, 20));
        if (i + 1 < path.size()) {
            double nx = path[i + 1].first + 14, ny = path[i + 1].second + 34;
            r.fillContour(circleContour((x + nx) / 2, (y + ny) / 2, 1.6), argb(180, 120, 60, 20));
        }
    }
    // Every volcano, active; locked ones are covered by green ones, and the
    // great volcano sleeps until it is lit.
    for (int stage = 1; stage < kStages; ++stage)
        drawVolcano(r, kVolcano[stage - 1][0], kVolcano[stage - 1][1], 70, 46, 0xFF6A4030, 0xFF8A1A08, false);
    drawVolcano(r, kVolcano[12][0], kVolcano[12][1], 150, 80, 0xFF5A5050, 0xFF3A3030, false);
    // Top panels for the texts and the controls, the bottom band for the levels.
    drawPanel(r, 6, 4, 398, 106);
    drawPanel(r, 410, 4, 384, 106);
    r.verticalGradient(0, 436, kScreenWidth, 164, 0xFF6A4424, 0xFF3A2210);
    r.fillRect(0, 436, kScreenWidth, 3, palette::kBambooDark);
    for (int k = 0; k < 6; ++k) {
        int x = previewX(k);
        r.fillContour(roundRectContour(x - 4, kPreviewY - 4, kPreviewWidth + 8, kPreviewHeight + 8, 6), argb(160, 0, 0, 0));
        r.outlinedText(fonts.small, "Level", x + 2, 460, palette::kCream, palette::kOutline, Align::Left, 1);
        r.outlinedText(fonts.small, "won", x + 16, 568, 0xFF80FF80, palette::kOutline, Align::Left, 1);
        r.outlinedText(fonts.small, "lost", x + 86, 568, 0xFFFF9080, palette::kOutline, Align::Right, 1);
    }
    r.outlinedText(fonts.small, "A flower marks a level you have won. Double-click a level to play it.", 400, 592, palette::kCream,
        palette::kOutline, Align::Centre, 1);
    return r;
}

void makeMap(Output& out, const Fonts& fonts)
{
    Script script("The island map: 13 volcanoes of 6 levels.");
    std::vector<std::pair<int, int>> path = mapPath();
    std::vector<int> numbers;
    for (int stage = 1; stage <= kStages; ++stage) {
        auto [x, y] = markerPoint(stage);
        numbers.push_back(x);
        numbers.push_back(y);
    }
    for (int i = 1; i < kPathPoints; ++i) {
        numbers.push_back(path[static_cast<size_t>(i)].first);
        numbers.push_back(path[static_cast<size_t>(i)].second);
    }
    script.data(numbers, "stage points 1 to 13 (the marker's corner), then path points 1 to 57");

    out.image("map_bg", mapBackground(fonts, path));
    script.sprite("map_bg", "Sprite", { "map_bg" }, { 0, 0 });

    Raster green(80, 54);
    drawVolcano(green, 40, 4, 70, 46, 0xFF2A7A30, 0xFF1A5A20, false);
    out.image("volcano_green", green);
    for (int stage = 1; stage <= 12; ++stage)
        script.sprite("greenvolcano" + std::to_string(stage), "Sprite", { "volcano_green" },
            { kVolcano[stage - 1][0] - 40, kVolcano[stage - 1][1] - 4 });
    Raster lit(160, 96);
    drawVolcano(lit, 80, 8, 150, 80, 0xFF5A3020, palette::kLava, true);
    out.image("volcano13_lit", lit);
    script.sprite("ivolcano13on", "AnimateSprite", { "volcano13_lit" }, { kVolcano[12][0] - 80, kVolcano[12][1] - 8, 1, 1 });

    Raster cover(22, 10);
    cover.fillContour(ellipseContour(11, 5, 10, 4), palette::kLava);
    cover.fillContour(ellipseContour(11, 4, 6, 2), palette::kLavaBright);
    out.image("smokecover", cover);
    for (int stage = 1; stage <= kStages; ++stage)
        script.sprite("volcanosmokecover" + std::to_string(stage), "Sprite", { "smokecover" },
            { kVolcano[stage - 1][0] - 11, kVolcano[stage - 1][1] - 5 });
    Raster puff(16, 16);
    puff.radialGlow(8, 8, 8, argb(200, 200, 200, 200), 0.8);
    out.image("smokepuff", puff);
    script.sprite("protosmoke", "AnimateSprite", { "smokepuff" }, { 0, 0, 1, 1 });

    // A sign with the number of each completed stage, and the balloon over
    // the stage shown.
    constexpr int kSignWidth = 26, kSignHeight = 22, kBalloonWidth = 40, kBalloonHeight = 36;
    Raster signs(kSignWidth * 3, kSignHeight * kStages);
    Raster balloons(kBalloonWidth * kStages, kBalloonHeight);
    for (int stage = 1; stage <= kStages; ++stage) {
        std::string label = std::to_string(stage);
        for (int state = 0; state < 3; ++state) {
            Raster cell(kSignWidth, kSignHeight);
            cell.fillContour(roundRectContour(1, 1, kSignWidth - 2, kSignHeight - 2, 5), state == 1 ? 0xFFFFE080 : palette::kCream);
            cell.strokeContour(roundRectContour(1.5, 1.5, kSignWidth - 3, kSignHeight - 3, 5), 1.5, palette::kDarkWood);
            cell.text(fonts.small, label, kSignWidth / 2, 16, palette::kInk, Align::Centre);
            signs.paste(state == 2 ? cell.greyed() : cell, state * kSignWidth, (stage - 1) * kSignHeight);
        }
        Raster balloon(kBalloonWidth, kBalloonHeight);
        balloon.fillContour(ellipseContour(20, 15, 18, 14), 0xFFFFFFFF);
        balloon.fillContour(oriented({ { 8, 22 }, { 16, 26 }, { 4, 35 } }), 0xFFFFFFFF);
        balloon.strokeContour(ellipseContour(20, 15, 18, 14), 1.5, palette::kDarkWood);
        balloon.text(fonts.button, label, 20, 21, 0xFFB02000, Align::Centre);
        balloons.paste(balloon, (stage - 1) * kBalloonWidth, 0);
    }
    out.image("numstage", signs);
    out.image("balloons", balloons);
    for (int stage = 1; stage <= kStages; ++stage) {
        int first = (stage - 1) * 3;
        const int* apex = kVolcano[stage - 1];
        script.sprite("numstage" + std::to_string(stage), "ButtonSprite", { "numstage" },
            { apex[0] + 14, apex[1] - 22, 3, kStages, first + 1, first, first + 2 });
    }
    for (int stage = 1; stage <= kStages; ++stage) {
        const int* apex = kVolcano[stage - 1];
        script.sprite("balloonnumber" + std::to_string(stage), "AnimateSprite", { "balloons" },
            { apex[0] + 10, apex[1] - 50, kStages, 1, stage - 1 });
    }
    for (int stage = 1; stage <= kStages; ++stage) {
        const int* apex = kVolcano[stage - 1];
        bool great = stage == kStages;
        script.sprite("volcanohotspot" + std::to_string(stage), "RectButtonSprite", {},
            { apex[0] - (great ? 76 : 42), apex[1] - 12, great ? 152 : 84, great ? 90 : 60, 1 });
    }

    // The marker: a tiki torch whose flame flickers.
    Raster marker(28 * 4, 36);
    for (int frame = 0; frame < 4; ++frame) {
        double ox = frame * 28;
        marker.fillContour(rectContour(ox + 12, 12, 4, 24), palette::kDarkWood);
        marker.fillContour(roundRectContour(ox + 8, 10, 12, 8, 2), palette::kBamboo);
        marker.radialGlow(ox + 14, 7, 9 + frame, withAlpha(palette::kLavaBright, 200));
        marker.fillContour(ellipseContour(ox + 14, 6 + frame * 0.3, 4, 6 - frame * 0.4), 0xFFFFE070);
    }
    out.image("marker", marker);
    auto [markerX, markerY] = markerPoint(1);
    script.sprite("selectedstagemarker", "AnimateSprite", { "marker" }, { markerX, markerY, 4, 1, 0, 3, 1, 1 });

    Raster flower(24, 24);
    drawHibiscus(flower, 12, 12, 11, 0xFFF04060);
    out.image("flower", flower);
    for (int k = 0; k < 6; ++k) {
        int x = previewX(k);
        std::string row = std::to_string(k);
        script.sprite("istagetext" + row, "NumberSprite", { "num_map" }, { x + 62, 446, 2, 1, 0, 0 });
        script.sprite("ileveltext" + row, "NumberSprite", { "num_maplevel" }, { x + 62, 446, 0, k + 1, 1, 0 });
        script.sprite("iwintext" + row, "NumberSprite", { "num_win" }, { x + 2, 554, 0, 0, 0, 0 });
        script.sprite("ilosetext" + row, "NumberSprite", { "num_loss" }, { x + 102, 554, 2, 0, 0, 0 });
        script.sprite("flowerwin" + std::to_string(k + 1), "Sprite", { "flower" }, { x + 84, 442 });
    }
    for (int k = 0; k < 6; ++k)
        script.sprite("preview" + std::to_string(k + 1), "LayoutPreview", {},
            { previewX(k), kPreviewY, kPreviewWidth, kPreviewHeight });
    out.image("sparkle", sparkle(12, 0xFFFFE060));
    for (int i = 1; i <= 18; ++i)
        script.sprite("spinner" + std::to_string(i), "SpinnerSprite", { "sparkle" },
            { previewX(0) + kPreviewWidth / 2, kPreviewY + kPreviewHeight / 2, 62, i * 20, 1, 60 });

    // The mode tabs: cells selected, selected with hover, normal, hover.
    auto tab = [&](const std::string& label, uint32_t colour) {
        Raster sheet(96, 30 * 4);
        for (int cell = 0; cell < 4; ++cell) {
            bool selected = cell < 2, hover = cell % 2 == 1;
            uint32_t fill = selected ? colour : 0xFF9A8A6A;
            if (hover)
                fill = lighten(fill, 0.25);
            sheet.fillContour(roundRectContour(1, cell * 30 + 1, 94, 28, 8), fill);
            sheet.strokeContour(roundRectContour(1.5, cell * 30 + 1.5, 93, 27, 8), 1.5, selected ? palette::kGold : palette::kOutline);
            sheet.outlinedText(fonts.button, label, 48, cell * 30 + 21, palette::kCream, palette::kOutline, Align::Centre, 1);
        }
        return sheet;
    };
    out.image("tab_easy", tab("Easy", 0xFF2E8B3E));
    out.image("tab_hard", tab("Hard", 0xFFB03010));
    script.sprite("normaltab", "ButtonSprite", { "tab_easy" }, { 424, 16, 1, 4, 3, 2, 2, 1 });
    script.sprite("hardtab", "ButtonSprite", { "tab_hard" }, { 526, 16, 1, 4, 3, 2, 2, 1 });
    button(out, script, fonts, "bstartgame", "Start level", 646, 18, 134, 38, ButtonStyle::Lava);
    button(out, script, fonts, "bbacktomainmenu", "Main menu", 646, 62, 134, 36, ButtonStyle::Sea);
    Raster choose(210, 44);
    choose.text(fonts.bodyBold, "Choose a level to play", 0, 16, 0xFF8A3A10);
    choose.text(fonts.bodyBold, "On to the next level!", 0, 38, 0xFF8A3A10);
    out.image("txt_choosestart", choose);
    script.sprite("choosestartingleveltext", "AnimateSprite", { "txt_choosestart" }, { 424, 78, 1, 2, -1 });
    script.sprite("txtrank", "NewFontSprite", { "fnt_text", "fnt_text_metrics" }, { 424, 56, 0, kNeutralScale });
    script.sprite("volcanonamefontsprite", "NewFontSprite", { "fnt_title", "fnt_title_metrics" }, { 22, 16, 0, kNeutralScale });
    script.sprite("volcanotextfontsprite", "NewFontSprite", { "fnt_text", "fnt_text_metrics" },
        { 22, 44, 0, kNeutralScale, 0, 300 });
    script.comment("Lent to the previews: a miniature card and the miniature backgrounds.");
    script.sprite("cardproto", "RotateCardSprite", { "mini_cards", "mini_backs", "mini_face", "" }, { 0, 0 });
    script.sprite("bgproto", "AnimateSprite", { "mini_bkgs" }, { 0, 0, 1, kBackgrounds, 0 });
    out.script("dlg_map", script.text());
}

} // namespace

namespace {

// --------------------------------------------------------------- sounds --

Instrument marimba()
{
    Instrument instrument;
    instrument.name = "marimba";
    instrument.sampleSeconds = 0.9;
    instrument.volume = 56;
    instrument.play = [](Sound& s, double start, double length, double f, double amp) {
        double tail = std::min(length, 1.2);
        s.tone(start, tail, f, f, amp * 0.8, { 0.003, 0.32, 0.05 });
        s.tone(start, std::min(tail, 0.25), f * 4, f * 4, amp * 0.25, { 0.001, 0.05, 0.02 });
        s.tone(start, std::min(tail, 0.6), f * 2, f * 2, amp * 0.15, { 0.002, 0.15, 0.03 });
    };
    return instrument;
}

Instrument pad()
{
    Instrument instrument;
    instrument.name = "pad";
    instrument.sustained = true;
    instrument.volume = 30;
    instrument.play = [](Sound& s, double start, double length, double f, double amp) {
        s.tone(start, length, f, f, amp * 0.35, { 0.35, 0, 0.3 }, Waveform::Soft, 0.004, 4);
        s.tone(start, length, f * 1.003, f * 1.003, amp * 0.2, { 0.5, 0, 0.3 }, Waveform::Sine);
    };
    return instrument;
}

Instrument bass()
{
    Instrument instrument;
    instrument.name = "bass";
    instrument.sampleSeconds = 0.8;
    instrument.baseMidi = 48;
    instrument.volume = 50;
    instrument.play = [](Sound& s, double start, double length, double f, double amp) {
        s.tone(start, std::min(length, 0.9), f, f, amp * 0.9, { 0.01, 0.4, 0.05 }, Waveform::Soft);
    };
    return instrument;
}

Instrument shaker()
{
    Instrument instrument;
    instrument.name = "shaker";
    instrument.sampleSeconds = 0.12;
    instrument.volume = 24;
    instrument.play = [](Sound& s, double start, double, double, double amp) {
        s.noise(start, 0.1, 6000, 4000, amp * 0.25, { 0.01, 0.03, 0.02 }, 11);
    };
    return instrument;
}

Instrument ukulele()
{
    Instrument instrument;
    instrument.name = "ukulele";
    instrument.sampleSeconds = 0.8;
    instrument.volume = 44;
    instrument.play = [](Sound& s, double start, double length, double f, double amp) {
        s.pluck(start, std::min(std::max(length, 0.4), 0.9), f, amp * 0.7, static_cast<uint32_t>(f * 10));
    };
    return instrument;
}

Instrument steelDrum()
{
    Instrument instrument;
    instrument.name = "steel drum";
    instrument.sampleSeconds = 0.9;
    instrument.volume = 56;
    instrument.play = [](Sound& s, double start, double length, double f, double amp) {
        double tail = std::min(std::max(length, 0.5), 1.0);
        s.tone(start, tail, f, f, amp * 0.7, { 0.004, 0.35, 0.05 });
        s.tone(start, tail, f * 2, f * 2, amp * 0.3, { 0.004, 0.2, 0.05 });
        s.tone(start, tail * 0.5, f * 3.9, f * 3.9, amp * 0.12, { 0.002, 0.08, 0.03 });
    };
    return instrument;
}

Instrument bongo()
{
    Instrument instrument;
    instrument.name = "bongo";
    instrument.sampleSeconds = 0.25;
    instrument.volume = 48;
    instrument.play = [](Sound& s, double start, double, double f, double amp) {
        s.tone(start, 0.22, f * 1.2, f * 0.9, amp * 0.8, { 0.002, 0.06, 0.02 });
        s.noise(start, 0.03, 3000, 1500, amp * 0.2, { 0.001, 0.01, 0.01 }, 5);
    };
    return instrument;
}

// Adds a bar's notes: (row within the bar, MIDI note) pairs.
void addNotes(Song& song, int bar, int channel, int instrument, int volume, std::initializer_list<std::pair<int, int>> notes,
    int rowsPerBar = 16)
{
    for (auto [row, midi] : notes)
        song.notes.push_back({ bar * rowsPerBar + row, channel, midi, instrument, volume });
}

// The calm island theme of the stream "audiowaves", eight bars.
Song islandTheme()
{
    Song song;
    song.title = "Island Breeze";
    song.speed = 6;
    song.tempo = 80;
    song.rows = 128;
    song.instruments = { marimba(), pad(), bass(), shaker() };
    const std::initializer_list<std::pair<int, int>> melody[8] = {
        { { 0, 76 }, { 6, 74 }, { 8, 72 }, { 12, 74 } },
        { { 0, 76 }, { 8, 69 }, { 12, 72 } },
        { { 0, 69 }, { 4, 72 }, { 8, 77 }, { 12, 76 } },
        { { 0, 74 }, { 8, 67 }, { 12, 71 } },
        { { 0, 72 }, { 4, 76 }, { 8, 79 }, { 14, 76 } },
        { { 0, 81 }, { 6, 79 }, { 8, 76 }, { 12, 72 } },
        { { 0, 74 }, { 4, 77 }, { 8, 74 }, { 12, 71 } },
        { { 0, 72 }, { 8, 67 } },
    };
    const std::initializer_list<std::pair<int, int>> chords[8] = {
        { { 0, 64 } }, { { 0, 64 } }, { { 0, 65 } }, { { 0, 62 } }, { { 0, 67 } }, { { 0, 69 } }, { { 0, 65 }, { 8, 62 } }, { { 0, 64 } },
    };
    const std::initializer_list<std::pair<int, int>> roots[8] = {
        { { 0, 36 }, { 8, 43 } }, { { 0, 45 }, { 8, 40 } }, { { 0, 41 }, { 8, 48 } }, { { 0, 43 }, { 8, 50 } },
        { { 0, 36 }, { 8, 43 } }, { { 0, 45 }, { 8, 40 } }, { { 0, 38 }, { 8, 43 } }, { { 0, 36 }, { 8, 43 } },
    };
    for (int bar = 0; bar < 8; ++bar) {
        addNotes(song, bar, 0, 0, 48, melody[bar]);
        addNotes(song, bar, 1, 1, 34, chords[bar]);
        addNotes(song, bar, 2, 2, 44, roots[bar]);
        addNotes(song, bar, 3, 3, 18, { { 2, 84 }, { 6, 84 }, { 10, 84 }, { 14, 84 } });
    }
    return song;
}

// The level-won loop: a bright strum with bongos.
Song winSong()
{
    Song song;
    song.title = "Lava Luau";
    song.speed = 5;
    song.tempo = 125;
    song.rows = 64;
    song.instruments = { steelDrum(), ukulele(), bass(), bongo() };
    const std::initializer_list<std::pair<int, int>> melody[4] = {
        { { 0, 79 }, { 2, 81 }, { 4, 79 }, { 6, 76 }, { 8, 72 }, { 12, 76 } },
        { { 0, 77 }, { 4, 81 }, { 8, 79 }, { 12, 77 } },
        { { 0, 74 }, { 2, 76 }, { 4, 77 }, { 6, 79 }, { 8, 71 }, { 12, 74 } },
        { { 0, 72 }, { 4, 76 }, { 8, 79 }, { 12, 72 } },
    };
    const int chordTones[4][3] = { { 60, 64, 67 }, { 65, 69, 72 }, { 67, 71, 74 }, { 60, 64, 67 } };
    const int roots[4] = { 36, 41, 43, 36 };
    for (int bar = 0; bar < 4; ++bar) {
        addNotes(song, bar, 0, 0, 50, melody[bar]);
        for (int beat = 0; beat < 8; ++beat)
            song.notes.push_back({ bar * 16 + beat * 2, 1, chordTones[bar][beat % 3], 1, beat % 2 ? 30 : 40 });
        addNotes(song, bar, 2, 2, 46, { { 0, roots[bar] }, { 8, roots[bar] + 7 } });
        addNotes(song, bar, 3, 3, 40, { { 0, 62 }, { 3, 69 }, { 6, 69 }, { 8, 62 }, { 10, 69 }, { 12, 62 }, { 14, 69 } });
    }
    return song;
}

// The final-level loop: a slower, proud tune.
Song finalSong()
{
    Song song;
    song.title = "Island Conquered";
    song.speed = 6;
    song.tempo = 100;
    song.rows = 128;
    song.instruments = { steelDrum(), pad(), bass(), bongo() };
    const std::initializer_list<std::pair<int, int>> melody[8] = {
        { { 0, 72 }, { 4, 76 }, { 8, 79 } },
        { { 0, 79 }, { 4, 77 }, { 8, 74 }, { 12, 71 } },
        { { 0, 76 }, { 4, 79 }, { 8, 81 } },
        { { 0, 77 }, { 6, 76 }, { 8, 74 } },
        { { 0, 72 }, { 4, 76 }, { 8, 79 }, { 12, 81 } },
        { { 0, 83 }, { 8, 79 } },
        { { 0, 81 }, { 4, 79 }, { 8, 77 }, { 12, 74 } },
        { { 0, 72 }, { 8, 79 }, { 12, 72 } },
    };
    const int chords[8] = { 64, 67, 69, 65, 64, 67, 65, 64 };
    const int roots[8] = { 36, 43, 45, 41, 36, 43, 41, 36 };
    for (int bar = 0; bar < 8; ++bar) {
        addNotes(song, bar, 0, 0, 52, melody[bar]);
        addNotes(song, bar, 1, 1, 32, { { 0, chords[bar] } });
        addNotes(song, bar, 2, 2, 46, { { 0, roots[bar] }, { 8, roots[bar] } });
        addNotes(song, bar, 3, 3, 36, { { 0, 62 }, { 8, 62 }, { 12, 69 } });
    }
    return song;
}

// The stream under the game: the theme over the sound of the surf, whose
// swell repeats three times a loop so that the loop joins.
Sound oceanTheme()
{
    Song song = islandTheme();
    Sound music = renderSong(song, 0.55);
    double length = music.seconds();
    Sound surf(length);
    Noise noise(42);
    double state = 0, slow = 0;
    auto& samples = surf.samples();
    for (size_t i = 0; i < samples.size(); ++i) {
        double t = static_cast<double>(i) / kSoundRate;
        double swell = 0.5 + 0.5 * std::sin(2 * kPi * t * 3 / length);
        state += (noise.signedUnit() - state) * 0.08;
        slow += (state - slow) * 0.2;
        samples[i] = static_cast<float>(slow * (0.15 + 0.85 * swell * swell) * 0.5);
    }
    music.normalise(0.6);
    surf.normalise(0.22);
    music.mixIn(surf, 0);
    music.normalise(0.7);
    return music;
}

void makeSounds(Output& out, Script& script)
{
    auto save = [&](const std::string& item, Sound sound, double peak = 0.8) {
        sound.normalise(peak);
        out.sound(item, sound);
    };
    // The streak chimes: a rising arpeggio, one step higher every five plays.
    for (int step = 0; step < 15; ++step) {
        Sound s;
        double root = midiFrequency(67 + step);
        for (int i = 0; i < 3; ++i)
            s.tone(i * 0.07, 0.5, root * std::pow(2.0, (i * 4 - (i == 2 ? 1 : 0)) / 12.0), root * std::pow(2.0, (i * 4 - (i == 2 ? 1 : 0)) / 12.0),
                0.5, { 0.003, 0.18, 0.05 });
        save("snd_streak" + std::to_string(step + 1), s, 0.7);
    }
    {
        Sound s;
        s.tone(0, 0.6, 400, 1600, 0.5, { 0.02, 0, 0.2 }, Waveform::Triangle, 0.02, 12);
        s.noise(0, 0.6, 2000, 8000, 0.2, { 0.05, 0, 0.3 }, 1);
        save("snd_reveal", s);
    }
    {
        Sound s;
        s.tone(0, 0.08, 1200, 900, 0.6, { 0.001, 0.02, 0.02 });
        save("snd_preview", s, 0.5);
    }
    {
        Sound s;
        s.noise(0, 0.14, 1200, 5000, 0.6, { 0.02, 0.05, 0.04 }, 2);
        save("snd_deal", s, 0.5);
    }
    {
        Sound s;
        s.noise(0, 0.05, 3000, 6000, 0.6, { 0.002, 0.02, 0.01 }, 3);
        s.noise(0.06, 0.05, 5000, 3000, 0.5, { 0.002, 0.02, 0.01 }, 4);
        save("snd_flip", s, 0.55);
    }
    {
        Sound s;
        s.tone(0, 0.18, 220, 120, 0.7, { 0.001, 0.05, 0.03 }, Waveform::Soft);
        s.noise(0, 0.03, 2500, 1200, 0.3, { 0.001, 0.01, 0.01 }, 6);
        save("snd_play", s, 0.7);
    }
    {
        Sound s;
        s.tone(0, 0.22, 140, 110, 0.6, { 0.005, 0.1, 0.03 }, Waveform::Square);
        save("snd_refuse", s, 0.45);
    }
    {
        Sound s;
        s.noise(0, 0.5, 500, 6000, 0.7, { 0.05, 0, 0.2 }, 7);
        s.tone(0, 0.5, 300, 900, 0.15, { 0.05, 0, 0.2 });
        save("snd_fanaway", s, 0.65);
    }
    {
        Sound s;
        s.noise(0, 0.08, 2000, 4000, 0.5, { 0.005, 0.03, 0.02 }, 8);
        save("snd_stockdeal", s, 0.4);
    }
    const double clickPitch[3] = { 900, 1100, 750 };
    for (int i = 0; i < 3; ++i) {
        Sound s;
        s.tone(0, 0.06, clickPitch[i], clickPitch[i] * 0.7, 0.7, { 0.0005, 0.012, 0.01 });
        s.noise(0, 0.02, 4000, 3000, 0.2, { 0.0005, 0.005, 0.005 }, 9 + static_cast<uint32_t>(i));
        save("snd_click" + std::to_string(i + 1), s, 0.5);
    }
    {
        Sound s;
        s.tone(0, 0.05, 2000, 1800, 0.4, { 0.0005, 0.01, 0.01 });
        save("snd_tick", s, 0.3);
    }
    auto chime = [&](const std::string& item, std::initializer_list<int> notes) {
        Sound s;
        double t = 0;
        for (int midi : notes) {
            s.tone(t, 0.7, midiFrequency(midi), midiFrequency(midi), 0.5, { 0.003, 0.25, 0.1 });
            s.tone(t, 0.4, midiFrequency(midi) * 3, midiFrequency(midi) * 3, 0.1, { 0.002, 0.08, 0.05 });
            t += 0.09;
        }
        save(item, s, 0.7);
    };
    chime("snd_revealaward", { 72, 76, 79, 84, 88 });
    chime("snd_fanaward", { 74, 79, 83, 86 });
    {
        Sound s;
        const double notes[3] = { 392, 349, 294 };
        for (int i = 0; i < 3; ++i)
            s.tone(i * 0.25, 0.45, notes[i], notes[i] * (i == 2 ? 0.85 : 1), 0.5, { 0.01, 0.3, 0.1 }, Waveform::Soft, 0.01, 6);
        save("snd_nomoves", s, 0.6);
    }
    // Ambient sounds of the island.
    {
        Sound s; // a gull
        for (int i = 0; i < 3; ++i)
            s.tone(i * 0.3, 0.25, 1800, 1100, 0.4, { 0.02, 0, 0.1 }, Waveform::Triangle, 0.03, 30);
        save("amb_gull", s, 0.35);
    }
    {
        Sound s; // a wave breaking on the beach
        s.noise(0, 2.2, 300, 2500, 0.8, { 0.6, 0, 1.2 }, 12);
        save("amb_wave", s, 0.4);
    }
    {
        Sound s; // a songbird
        for (int i = 0; i < 5; ++i)
            s.tone(i * 0.12, 0.09, 2600 + i * 200, 3400 - i * 100, 0.4, { 0.005, 0, 0.03 });
        save("amb_bird", s, 0.3);
    }
    {
        Sound s; // wind in the palms
        s.noise(0, 3.0, 200, 800, 0.7, { 1.0, 0, 1.5 }, 13);
        save("amb_wind", s, 0.3);
    }
    {
        Sound s; // a frog
        for (int i = 0; i < 2; ++i)
            s.tone(i * 0.35, 0.2, 180, 140, 0.6, { 0.01, 0.1, 0.05 }, Waveform::Square, 0.2, 40);
        save("amb_frog", s, 0.3);
    }
    {
        Sound s; // crickets
        for (int i = 0; i < 12; ++i)
            s.tone(i * 0.08, 0.05, 4200, 4200, 0.3, { 0.005, 0, 0.02 });
        save("amb_cricket", s, 0.2);
    }
    {
        Sound s; // a parrot
        s.tone(0, 0.3, 900, 1500, 0.5, { 0.01, 0, 0.1 }, Waveform::Square, 0.05, 25);
        s.tone(0.35, 0.25, 1400, 800, 0.5, { 0.01, 0, 0.1 }, Waveform::Square, 0.05, 25);
        save("amb_parrot", s, 0.3);
    }
    {
        Sound s; // the volcano rumbles far away
        s.noise(0, 3.5, 60, 120, 1.0, { 0.8, 0, 1.5 }, 14);
        s.tone(0, 3.5, 45, 38, 0.3, { 0.8, 0, 1.5 }, Waveform::Soft);
        save("amb_rumble", s, 0.5);
    }
    {
        Sound s; // a distant drum
        for (int i = 0; i < 6; ++i)
            s.tone(i * 0.3 + (i % 2) * 0.1, 0.3, 110, 80, 0.7, { 0.002, 0.1, 0.05 });
        save("amb_drum", s, 0.35);
    }
    {
        Sound s; // a conch shell
        s.tone(0, 1.6, 233, 233, 0.5, { 0.3, 0, 0.5 }, Waveform::Soft, 0.006, 5);
        s.noise(0, 1.6, 600, 600, 0.1, { 0.3, 0, 0.5 }, 15);
        save("amb_conch", s, 0.3);
    }
    {
        Sound s; // bubbles in a rock pool
        Noise bubbles(16);
        for (int i = 0; i < 8; ++i) {
            double f = bubbles.range(500, 1200);
            s.tone(i * 0.1 + bubbles.range(0, 0.05), 0.06, f, f * 1.6, 0.4, { 0.002, 0.02, 0.01 });
        }
        save("amb_bubble", s, 0.25);
    }
    {
        Sound s; // wind chimes of bamboo
        const int notes[4] = { 84, 88, 91, 86 };
        for (int i = 0; i < 4; ++i)
            s.tone(i * 0.22, 0.8, midiFrequency(notes[i]), midiFrequency(notes[i]), 0.3, { 0.002, 0.3, 0.1 });
        save("amb_chime", s, 0.25);
    }
    {
        Sound s; // an eruption
        s.noise(0, 4.0, 80, 400, 1.0, { 0.2, 0, 2.0 }, 17);
        s.noise(0.2, 1.5, 800, 3000, 0.4, { 0.05, 0.5, 0.5 }, 18);
        save("amb_eruption", s, 0.6);
    }
    {
        Sound s; // a gentle shore
        s.noise(0, 3.0, 400, 1200, 0.6, { 1.2, 0, 1.2 }, 19);
        save("amb_shore", s, 0.25);
    }
    {
        Sound s; // the great volcano wakes
        s.noise(0, 3.0, 50, 300, 1.0, { 0.3, 0, 1.5 }, 20);
        s.tone(0, 3.0, 55, 70, 0.4, { 0.3, 0, 1.5 }, Waveform::Soft);
        s.noise(0.5, 1.2, 1500, 5000, 0.4, { 0.05, 0.4, 0.4 }, 21);
        save("snd_volcano", s, 0.7);
    }
    out.sound("audiowaves", oceanTheme());
    out.module("music_win.mod", winSong());
    out.module("music_final.mod", finalSong());

    // The sound table, by the numbers the game plays them by.
    for (int step = 1; step <= 15; ++step)
        script.sound("+snd_streak" + std::to_string(step), "streak of " + std::to_string(step * 5));
    const std::pair<const char*, const char*> table[] = {
        { "+snd_reveal", "reveal used" },
        { "+snd_preview", "preview clicked" },
        { "+snd_deal", "card dealt or moved" },
        { "+snd_flip", "card turned over" },
        { "+snd_tick", "(not played)" },
        { "+snd_play", "card played" },
        { "+snd_refuse", "refused" },
        { "+snd_fanaway", "fan-away" },
        { "+snd_stockdeal", "stock card dealt" },
        { "+snd_click1", "click" },
        { "+snd_click2", "click" },
        { "+snd_click3", "click" },
        { "+snd_tick", "(not played)" },
        { "+snd_revealaward", "reveal awarded" },
        { "+snd_fanaward", "fan-away awarded" },
        { "+snd_nomoves", "no more moves" },
        { "+music_win.mod", "level won, looped" },
        { "+amb_gull", "ambient" },
        { "+amb_wave", "ambient" },
        { "+amb_bird", "ambient" },
        { "+amb_wind", "ambient" },
        { "+amb_frog", "ambient" },
        { "+amb_cricket", "ambient" },
        { "+amb_parrot", "ambient" },
        { "+amb_rumble", "rare ambient" },
        { "+amb_drum", "ambient" },
        { "+amb_conch", "ambient" },
        { "+amb_bubble", "ambient" },
        { "+amb_chime", "(not played; follows the music volume)" },
        { "+amb_eruption", "rare ambient" },
        { "+music_final.mod", "after the last level, looped" },
        { "+amb_shore", "(not played; follows the music volume)" },
        { "+snd_volcano", "the great volcano lights up" },
    };
    for (const auto& [name, note] : table)
        script.sound(name, note);
}

// ---------------------------------------------------------------- texts --

void makeTexts(Output& out)
{
    out.text("IDS_GAMETITLE", "Tavri Kestrune");
    out.text("GAMENAME", "TavriKestrune");
    const char* const volcanoes[kStages] = { "Kai Lagoon", "Palm Crest", "Coral Smoke", "Tiki Peak", "Mango Crater",
        "Whispering Ash", "Turtle Bay Fire", "Orchid Vent", "Red Reef Summit", "Thunder Drum", "Moonfire Ridge",
        "Sulphur Springs", "Tavri Kestrune" };
    const char* const places[kStages] = { "a quiet lagoon", "the palm groves", "the coral reef", "the tiki village",
        "the mango orchards", "the ash fields", "turtle bay", "the orchid jungle", "the red reef", "the drum hill",
        "the moonlit ridge", "the hot springs", "the great volcano" };
    const char* const moods[5] = { "The lava is only warming up.", "Smoke curls over the treetops.",
        "The ground hums under your feet.", "Sparks dance above the crater.", "The mountain rumbles, impatient." };
    for (int stage = 1; stage <= kStages; ++stage) {
        out.text("IDS_VOLCANO_" + std::to_string(stage), volcanoes[stage - 1]);
        for (int place = 1; place <= 6; ++place) {
            int level = (stage - 1) * 6 + place;
            std::string body = "Level " + std::to_string(stage) + "-" + std::to_string(place) + " near " + places[stage - 1] + ". ";
            if (place == 6)
                body += "No stock here: play every card onto the three reserve piles.";
            else
                body += moods[(stage + place) % 5];
            out.text("IDS_VOLCANO_" + std::to_string(stage) + "_" + std::to_string(level), body);
        }
    }
    const char* const ranks[25] = { "Beachcomber", "Shell Collector", "Sand Castle Builder", "Coconut Picker",
        "Lagoon Swimmer", "Reef Diver", "Canoe Paddler", "Fire Walker Apprentice", "Torch Bearer", "Drum Keeper",
        "Hula Dancer", "Palm Climber", "Wave Rider", "Tiki Carver", "Lava Watcher", "Ash Runner", "Crater Scout",
        "Smoke Reader", "Magma Tamer", "Island Chief", "Fire Keeper", "Keeper of the Flame", "Volcano Whisperer",
        "Lava Lord", "Master of the Island" };
    for (int i = 1; i <= 25; ++i)
        out.text("IDS_RANKING_" + std::to_string(i), ranks[i - 1]);
}

// ------------------------------------------------------------ the whole --

void makeScreens(Output& out, const Fonts& fonts)
{
    Script script("Tavri Kestrune: the main data script.");
    script.data({ kCardWidth, kCardHeight, kPileRowY, kStockX, kWasteX, kReserveX[0], kReserveX[1], kReserveX[2], kPileTextX12,
                    kPileTextX13, kPileTextX23, kMeterThresholds[0], kMeterThresholds[1], kMeterThresholds[2] },
        "card width and height, pile row y, stock x, waste and reserve pile x, pile prompt x (piles 1-2, 1-3, 2-3), "
        "meter thresholds for 2x, 3x, 4x");
    makeSounds(out, script);
    makePlayScreen(out, fonts, script);

    script.comment("Dialogs and menus, each with its own sub-script.");
    makePopupMenu(out, fonts);
    script.sprite("popupmenudlg", "PopUpMenuDialog:+dlg_popup", {}, { 678, 340, 122, 256, 0, 1 });
    makeWinSign(out, fonts);
    script.sprite("HulaGirlWinSign", "HulaGirlDialog:+dlg_hula", {}, { 140, 120, 520, 300, 0, 0 });
    makeEndGameDialog(out, fonts);
    script.sprite("EndGameDialog", "DialogSprite:+dlg_endgame", {}, { 190, 150, 420, 300, 1, 0 });
    makeSavedGameDialog(out, fonts);
    script.sprite("SavedGameDialog", "DialogSprite:+dlg_saved", {}, { 200, 190, 400, 220, 1, 0 });
    makeMainMenu(out, fonts);
    script.sprite("MainMenuDialog", "MainMenuDialog:+dlg_mainmenu", {}, { 0, 0, kScreenWidth, kScreenHeight, 0, 0 });
    makeMap(out, fonts);
    script.sprite("MenuMapDialog", "MenuMapDialog:+dlg_map", {}, { 0, 0, kScreenWidth, kScreenHeight, 0, 0 });
    script.sprite("Dim", "RectSprite", {}, { 0, 0, kScreenWidth, kScreenHeight, Script::word(0x90000000u), 0 });
    makeInstructions(out, fonts);
    script.sprite("Instructions", "InstructDialog:+dlg_instruct", {}, { 120, 80, 560, 440, 1, 0 });
    makeOptionsDialog(out, fonts);
    script.sprite("Options", "OptionsDialog:+dlg_options", {}, { 170, 120, 460, 360, 1, 0 });
    makeStatisticsDialogs(out, fonts);
    script.sprite("GameStatsDialog", "DialogSprite:+dlg_stats", {}, { 170, 110, 460, 380, 1, 0 });
    script.sprite("askDim", "RectSprite", {}, { 0, 0, kScreenWidth, kScreenHeight, Script::word(0x70000000u), 0 });
    script.sprite("GameStatsAskClearDlg", "DialogSprite:+dlg_askclear", {}, { 220, 210, 360, 180, 1, 0 });
    makeModeEndDialog(out, fonts);
    script.sprite("modeenddialog", "ModeEndDialog:+dlg_modeend", {}, { 0, 0, kScreenWidth, kScreenHeight, 1, 0 });
    out.script("datfile", script.text());
    makeSplash(out, fonts);
}

} // namespace


int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: makedata FOLDER\n";
        return 2;
    }
    try {
        Output out(argv[1]);
        Fonts fonts;
        makeCards(out, fonts);
        makeBackgrounds(out);
        makeTypefaces(out, fonts);
        makeScreens(out, fonts);
        makeTexts(out);
    } catch (const std::exception& e) {
        std::cerr << "makedata: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
