// The play screen: piles, the console with its buttons and HUD, the bonus
// meter, flares, signs and the tutorials, with their sprite lines.
#include "tools/makedata/Makers.h"

#include <cmath>
#include <string>
#include <vector>

namespace makedata {

namespace {

// The icon of the reveal button: an eye in a golden disc.
Raster revealIcon()
{
    // Painted from back to front: the radius 29 disc shows as a 3-pixel rim around the radius 26
    // one, and the small white glint at (29, 29) goes last so that it lies over the pupil's edge.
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
        // Rows count downwards, so angles between pi and 2 pi point up. The seven leaves run from
        // 1.1 pi to 1.88 pi; the middle one (i = 3, 1.49 pi) has its tip near (31, 20), almost
        // straight above the root at (32, 44).
        double a = kPi * (1.1 + i * 0.13);
        r.fillContour(leafContour({ 32, 44 }, { 32 + std::cos(a) * 24, 44 + std::sin(a) * 24 }, 4.5),
            i % 2 ? 0xFFF0D8FF : 0xFFFFFFFF);
    }
    // The handle comes after the leaves to cover the point where their roots meet.
    r.fillContour(rectContour(30, 42, 4, 14), 0xFF6A3A10);
    return r;
}

// The undo button: a turning-back arrow at the left, the word beside it.
Raster undoIcon(const Fonts& fonts)
{
    Raster r(76, 48);
    r.fillContour(roundRectContour(1, 1, 74, 46, 12), palette::kDarkWood);
    r.fillContour(roundRectContour(3, 3, 70, 42, 10), 0xFF2A7A9A);
    r.fillRect(8, 5, 60, 1, argb(70, 255, 255, 255));
    // The arc runs from the bottom round the right to the top, where the
    // arrowhead points back to the left.
    constexpr double kArcX = 16, kArcY = 25, kArcRadius = 7;
    std::vector<Point> arc;
    for (int i = 0; i <= 12; ++i) {
        // A half turn in 12 steps: i = 0 gives (16, 32), i = 6 gives (23, 25) and i = 12 gives
        // (16, 18).
        double a = kPi * (0.5 - i / 12.0 * 1.0);
        arc.push_back({ kArcX + std::cos(a) * kArcRadius, kArcY + std::sin(a) * kArcRadius });
    }
    r.fillPath(polylinePath(arc, 3), 0xFFFFFFFF);
    // The head's base is at x 17, one pixel right of the arc's end at (16, 18), so head and stroke
    // overlap without a gap; its tip is at (10, 18).
    r.fillContour(oriented({ { kArcX + 1, kArcY - kArcRadius - 5 }, { kArcX + 1, kArcY - kArcRadius + 5 }, { kArcX - 6, kArcY - kArcRadius } }),
        0xFFFFFFFF);
    // The arc with its 3-pixel stroke reaches to about x 24.5, so the word can start at 29 without
    // touching it.
    r.outlinedText(fonts.small, "Undo", 29, 30, palette::kCream, palette::kOutline, Align::Left, 1);
    return r;
}

// The empty place of a pile: a faint card outline with a flower, in translucent colours so that
// the table shows through. Its 90 by 108 canvas is the size of the chooser frames and of the
// reserves' click rectangles, so all of them can share the pile's position.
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
    // One state of the tray. The caller stacks the states 108 rows apart, so this height and those
    // offsets must change together. The tab spans x 7 to 43; its middle, 25, is where the count's
    // sprite line puts the number (tray at kStockX - 41, number at kStockX - 16).
    Raster r(135, 108);
    r.fillContour(roundRectContour(2, 4, 131, 102, 10), palette::kDarkWood);
    r.fillContour(roundRectContour(4, 6, 127, 98, 9), hover ? 0xFFA8703A : palette::kWood);
    r.fillContour(roundRectContour(7, 36, 36, 40, 6), 0xFF3A200C);
    r.fillContour(roundRectContour(44, 9, kCardWidth + 4, kCardHeight + 4, 7), argb(90, 0, 0, 0));
    // The grain lines, at rows 14, 38, 62 and 86, are drawn last and so also cross the tab and the
    // card's recess.
    for (int i = 0; i < 4; ++i)
        r.fillRect(6, 14 + i * 24, 122, 1, argb(50, 0, 0, 0));
    return r;
}

// One state of the frame that marks a pile the player can choose. Hovering adds a faint yellow
// fill and a thicker, brighter border; the outer size stays the same, so the states can be stacked
// as frames of one image.
Raster chooserFrame(bool hover)
{
    Raster r(90, 108);
    if (hover)
        r.fillContour(roundRectContour(9, 6, 72, 96, 10), argb(60, 255, 230, 80));
    r.strokeContour(roundRectContour(9, 6, 72, 96, 10), hover ? 5 : 3, hover ? 0xFFFFE060 : 0xFFFFB020);
    // A small arrowhead over the top border, its tip at (45, 10) pointing down at the pile.
    r.fillContour(oriented({ { 35, 0 }, { 55, 0 }, { 45, 10 } }), 0xFFFFD030);
    return r;
}

// The console's base with its fixed labels. The image is shown at screen row 454, so a screen row
// less 454 is a row in here, and its 146 rows end at screen row 600.
Raster console(const Fonts& fonts)
{
    Raster r(kScreenWidth, 146);
    // A block with a 2-pixel dark rim and a faint joint line each 12 rows, kept 4 pixels in from
    // the sides so that the lines stay off the rim.
    auto bamboo = [&](int x, int y, int w, int h) {
        r.fillContour(roundRectContour(x, y, w, h, 10), palette::kBambooDark);
        r.fillContour(roundRectContour(x + 2, y + 2, w - 4, h - 4, 9), 0xFF7A5420);
        for (int stripe = y + 6; stripe < y + h - 4; stripe += 12)
            r.fillRect(x + 4, stripe, w - 8, 1, argb(60, 0, 0, 0));
    };
    // The low strip goes first and the two taller blocks over its ends. Between x 252 and 588
    // nothing is painted above row 124, which leaves the middle open for the waste pile's
    // surroundings and the streak.
    bamboo(0, 124, kScreenWidth, 22);
    bamboo(0, 6, 252, 140);
    bamboo(588, 6, 212, 140);
    // The bonus meter is drawn below the console (the HUD goes to the top of
    // the display list), so the console leaves a window for it.
    r.clearRect(kMeterX, kMeterY - 454, 54, kMeterHeight);
    // The captions are centred on the buttons above them: a 64-pixel icon placed at x 78 has its
    // middle at 110, and one at 152 has it at 184. The counts' sprite lines use the same two x
    // values.
    r.outlinedText(fonts.small, "Reveal", 110, 116, palette::kCream, palette::kOutline, Align::Centre, 1);
    r.outlinedText(fonts.small, "Fan-away", 184, 116, palette::kCream, palette::kOutline, Align::Centre, 1);
    // The baselines 28, 54 and 84 belong to the HUD numbers at screen rows 466, 492 and 522, which
    // are rows 12, 38 and 68 in here. A label sits 16 rows below its number's top, so moving one
    // means moving the other.
    const int labelX = 600;
    r.outlinedText(fonts.button, "Stage", labelX, 28, palette::kCream, palette::kOutline, Align::Left, 1);
    r.outlinedText(fonts.button, "Level", labelX, 54, palette::kCream, palette::kOutline, Align::Left, 1);
    r.outlinedText(fonts.button, "Score", labelX, 84, palette::kCream, palette::kOutline, Align::Left, 1);
    return r;
}

// The meter's well: a recessed dark wooden panel with a carved tiki. The
// lava tube's glass (columns 3 to 21) shows it as a dark backing.
Raster meterWell()
{
    Raster r(54, kMeterHeight);
    // Square at its edges: it fills the console's square window.
    r.fill(0xFF2A1A0C);
    r.fillContour(roundRectContour(3, 3, 48, kMeterHeight - 6, 6), 0xFF3E2610);
    for (int y = 10; y < kMeterHeight - 6; y += 12)
        r.fillRect(5, y, 44, 1, argb(60, 0, 0, 0));
    drawTiki(r, 24, 30, 26, 56, 0xFF7A4A22);
    r.strokeContour(roundRectContour(3.5, 3.5, 47, kMeterHeight - 7, 6), 1, argb(90, 255, 220, 160));
    return r;
}

// The bonus meter: a lava column in its left 24 columns (the 30 columns to
// its right stay clear), and a glass tube with the multiplier marks.
Raster meterLava()
{
    Raster r(54, kMeterHeight);
    // Bright at the top and dark red towards the bottom. The 18 columns from x 3 are the same ones
    // that meterFrame cuts out of its stand.
    for (int y = 0; y < kMeterHeight; ++y) {
        uint32_t c = mix(palette::kLavaBright, 0xFFB01800, static_cast<double>(y) / kMeterHeight);
        r.fillRect(3, y, 18, 1, c);
    }
    Noise noise(5);
    // Bubble centres stay within x 5 to 19 with radii up to 2.5, so a bubble passes the tube's
    // edge by half a pixel at most, and the glass drawn over it covers that.
    for (int i = 0; i < 40; ++i)
        r.fillContour(circleContour(noise.range(5, 19), noise.range(0, kMeterHeight), noise.range(1, 2.5)), argb(150, 255, 240, 140));
    return r;
}

// The front layer of the meter: an opaque stand with a hole, through which the lava drawn before
// it is seen.
Raster meterFrame(const Fonts& fonts)
{
    Raster r(54, kMeterHeight);
    // A dark stand around the glass; the tube's inside stays clear for the lava.
    r.fillContour(roundRectContour(0, 0, 54, kMeterHeight, 8), 0xFF2A1A0C);
    // The hole is cut after the stand is filled and before the glass is drawn. The 3-pixel stroke
    // below then covers columns 0 to 3 and 21 to 24, just outside the hole, so neither the stand
    // nor the glass hides the lava.
    r.clearRect(3, 3, 18, kMeterHeight - 6);
    r.strokeContour(roundRectContour(1.5, 1.5, 21, kMeterHeight - 3, 9), 3, 0xFFE8E0D0);
    r.fillRect(5, 6, 3, kMeterHeight - 12, argb(90, 255, 255, 255));
    const char* const labels[3] = { "2x", "3x", "4x" };
    for (int i = 0; i < 3; ++i) {
        // A threshold counts pixels up from the meter's bottom, while rows count down from its
        // top: a threshold of 50 would put its mark 50 rows above the lower edge.
        int y = kMeterHeight - kMeterThresholds[i];
        r.fillRect(20, y, 8, 2, palette::kGold);
        r.outlinedText(fonts.small, labels[i], 30, y + 5, palette::kGold, palette::kOutline, Align::Left, 1);
    }
    return r;
}

// The sign for one multiplier: white text on a glow of the given colour, outlined in a darker
// shade of it so that the text stays readable on the glow.
Raster multiplier(const Fonts& fonts, const std::string& label, uint32_t colour)
{
    Raster r(80, 50);
    r.radialGlow(40, 25, 38, withAlpha(colour, 170));
    r.outlinedText(fonts.heading, label, 40, 35, 0xFFFFFFFF, darken(colour, 0.5), Align::Centre, 2);
    return r;
}

// A glow with a star on it. All measures follow from size, so the middle stays at size / 2, which
// the sprite lines count on to centre a flare on its target.
Raster flare(int size, uint32_t colour)
{
    Raster r(size, size);
    r.radialGlow(size / 2.0, size / 2.0, size / 2.0, withAlpha(colour, 230), 1.2);
    r.fillContour(starContour(size / 2.0, size / 2.0, size * 0.45, size * 0.08, 8), withAlpha(lighten(colour, 0.6), 200));
    return r;
}

// Four frames of an opening fan side by side in one row, which the sprite line describes as 4
// columns and 1 row.
Raster fanPointer()
{
    Raster r(48 * 4, 48);
    for (int frame = 0; frame < 4; ++frame) {
        // The angle between leaves, in units of pi. Six gaps lie between seven leaves, so the fan
        // opens from 108 degrees in frame 0 (0.1) to about 205 in frame 3 (0.19).
        double spread = 0.1 + 0.03 * frame;
        double ox = frame * 48;
        // A radius of 22 in a 48-pixel cell leaves 2 pixels free on both sides, so the disc does
        // not run into the next frame.
        r.fillContour(circleContour(ox + 24, 24, 22), argb(120, 144, 64, 192));
        for (int i = 0; i < 7; ++i) {
            // 1.5 pi is straight up, and i - 3 runs from -3 to 3, so the fan opens evenly to both
            // sides as the spread grows.
            double a = kPi * (1.5 + (i - 3) * spread);
            r.fillContour(leafContour({ ox + 24, 34 }, { ox + 24 + std::cos(a) * 20, 34 + std::sin(a) * 20 }, 3.5),
                i % 2 ? 0xFFF0D8FF : 0xFFFFFFFF);
        }
        r.fillContour(rectContour(ox + 22, 32, 4, 12), 0xFF6A3A10);
    }
    return r;
}

} // namespace

// Pictures go to out under an item name, and the script lines refer to them by that name, so both
// must be changed together. The order of the image calls is free, but the sprite lines are written
// in the order they are called, and that order decides what lies in front. Some keys, such as
// num_hud, num_big and icardface, are used here without being made here.
void makePlayScreen(Output& out, const Fonts& fonts, Script& script)
{
    // The HUD's outlined digits overlap by their outlines, as the game sets
    // for the stage number and the power-up counts.
    constexpr int kHudSpacing = 2;
    script.comment("The play screen: background, piles, controls and the HUD, back to front.");
    script.sprite("bkg1", "Sprite", { "bkg1" }, { 0, 0 });
    script.sprite("card", "Sprite", { "icardface" }, { 0, 0 });

    out.image("pilemarker", pileMarker());
    script.sprite("reservepilemarkers", "Sprite", { "pilemarker" }, { kWasteX, kPileRowY });

    // Three tray states in one column, which the 1, 3 in the sprite line below describes.
    Raster holder(135, 108 * 3);
    holder.paste(stockHolder(false), 0, 0);
    holder.paste(stockHolder(true), 0, 108);
    // The tray stays enabled-looking when the game disables it: a greyed
    // tray would show all game.
    holder.paste(stockHolder(false), 0, 216);
    out.image("stockholder", holder);
    script.sprite("stockpileholder", "ButtonSprite", { "stockholder" }, { kStockX - 41, kPileRowY, 1, 3, 1, 0, 2 });
    script.sprite("stockpilenumber", "NumberSprite", { "num_hud" }, { kStockX - 16, kPileRowY + 45, 1, 0, 0, kHudSpacing });
    script.sprite("stockpilerect", "RectButtonSprite", {}, { kStockX, kPileRowY, kCardWidth + 20, kCardHeight + 20 });
    // The four lines differ in their names alone: all carry x 0, so the script gives the reserves
    // no columns of their own.
    for (int i = 1; i <= 4; ++i)
        script.sprite("reserve" + std::to_string(i) + "rect", "RectButtonSprite", {}, { 0, kPileRowY, 90, 108 });

    // The game hides a chooser by disabling it, so the disabled state has no
    // picture (frame -1): a greyed frame would stay on the piles after a choice.
    Raster chooser(90, 108 * 2);
    chooser.paste(chooserFrame(false), 0, 0);
    chooser.paste(chooserFrame(true), 0, 108);
    out.image("chooser", chooser);
    // Names count from 1 and kReserveX from 0: cardchooser1 takes kReserveX[0].
    for (int p = 1; p <= 3; ++p)
        script.sprite("cardchooser" + std::to_string(p), "ButtonSprite", { "chooser" },
            { kReserveX[p - 1], kPileRowY, 1, 2, 1, 0, -1 });

    // The prompt is 26 rows high and placed 32 above the pile row, which leaves a gap of 6.
    Raster prompt(180, 26);
    prompt.fillContour(roundRectContour(0, 0, 180, 26, 12), argb(200, 40, 20, 6));
    prompt.outlinedText(fonts.button, "Choose a pile", 90, 19, palette::kLavaBright, palette::kOutline, Align::Centre, 1);
    out.image("txt_choosepile", prompt);
    script.sprite("sixthleveltextforpiles", "Sprite", { "txt_choosepile" }, { kPileTextX13, kPileRowY - 32 });

    script.comment("The play field's shadow; the game swaps its mask between palm and jungle.");
    script.sprite("igameshadow", "Sprite", { "gra_shadowcolor", "gra_palmshadow" }, { 0, 0 });

    // Under the console's window for the bonus meter, a carved panel that
    // fills it on sixth levels, where the meter is hidden.
    out.image("meterwell", meterWell());
    // Well, console, lava and frame must keep this order: the console's window shows the well, and
    // the lava lies over both but behind the glass. Well, lava and frame share one position, the
    // one the window is cut for.
    script.sprite("bonusmeterwell", "Sprite", { "meterwell" }, { kMeterX, kMeterY });
    out.image("console", console(fonts));
    // The 454 here is the same offset that console() takes from kMeterY for its window; changing
    // just one of them would shift the window off the meter.
    script.sprite("bottomconsole", "Sprite", { "console" }, { 0, 454 });

    out.image("meterlava", meterLava());
    out.image("meterframe", meterFrame(fonts));
    script.sprite("bonusmeterlava", "Sprite", { "meterlava" }, { kMeterX, kMeterY });
    script.sprite("ibonusmeter", "Sprite", { "meterframe" }, { kMeterX, kMeterY });
    const uint32_t multiplierColours[3] = { 0xFFFF9020, 0xFFFF5020, 0xFFFF2060 };
    for (int i = 0; i < 3; ++i) {
        // Item, label and sprite name all come from i + 2: i = 0 makes mult2x with the text 2x for
        // bonusmultiplier2x.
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
    script.sprite("Level", "NumberSprite", { "num_hud" }, { 690, 492, 2, 1, 0, kHudSpacing });
    script.sprite("Score", "NumberSprite", { "num_hud" }, { 788, 522, 2, 0, 0, kHudSpacing });

    Raster mode(90, 22 * 3);
    // Frames 0 and 2 are the same picture, and frame 1 is the one that reads EASY.
    const char* const modeNames[3] = { "HARD", "EASY", "HARD" };
    const uint32_t modeColours[3] = { 0xFFFF7050, 0xFF90F090, 0xFFFF7050 };
    for (int i = 0; i < 3; ++i)
        mode.outlinedText(fonts.button, modeNames[i], 45, i * 22 + 17, modeColours[i], palette::kOutline, Align::Centre, 1);
    out.image("txt_mode", mode);
    script.sprite("imodetext", "AnimateSprite", { "txt_mode" }, { 596, 574, 1, 3, 1 });
    Raster warning(320, 30 * 3);
    // All three frames are drawn alike, so the warning reads the same whichever frame is shown.
    for (int i = 0; i < 3; ++i) {
        warning.fillContour(roundRectContour(0, i * 30, 320, 30, 12), argb(210, 90, 10, 0));
        warning.outlinedText(fonts.button, "Hard mode: Ace and King do not connect", 160, i * 30 + 21, 0xFFFFFFFF,
            palette::kOutline, Align::Centre, 1);
    }
    out.image("txt_hardwarn", warning);
    script.sprite("imodetexthard", "AnimateSprite", { "txt_hardwarn" }, { 240, 418, 1, 3, 2 });

    // The icon functions draw a single picture; the sprite lines below treat what makeIconButton
    // returns as one column of three frames.
    out.image("btn_reveal", makeIconButton(revealIcon()));
    out.image("btn_fan", makeIconButton(fanIcon()));
    out.image("btn_undo", makeIconButton(undoIcon(fonts)));
    script.sprite("reshufflebtn", "ButtonSprite", { "btn_reveal" }, { 78, 464, 1, 3, 1, 0, 2, 0 });
    script.sprite("ireshufflecount", "NumberSprite", { "num_hud" }, { 110, 530, 1, 0, 0, 0 });
    script.sprite("ifanbutton", "ButtonSprite", { "btn_fan" }, { 152, 464, 1, 3, 1, 0, 2, 0 });
    script.sprite("ifancountnumber", "NumberSprite", { "num_hud" }, { 184, 530, 1, 0, 0, 0 });
    // The 76-pixel button ends at x 788, in line with the score's right edge, and at row 510,
    // above the score at 522.
    script.sprite("undobtn", "ButtonSprite", { "btn_undo" }, { 712, 462, 1, 3, 1, 0, 2, 0 });

    // A flare is centred on its target: 62 + 48 is 110 and 448 + 48 is 496, the middle of the
    // reveal button at (78, 464). The purple one does the same for the fan button at x 184.
    out.image("flare_blue", flare(96, 0xFF40A0FF));
    out.image("flare_purple", flare(96, 0xFFC060FF));
    out.image("flare_fan", flare(110, 0xFFE070FF));
    script.sprite("blueflare", "AnimateSprite", { "flare_blue" }, { 62, 448, 1, 1, -1 });
    script.sprite("purpleflare", "AnimateSprite", { "flare_purple" }, { 136, 448, 1, 1, -1 });
    // Half of 110 is 55, so the middle falls at kReserveX[1] + 45 and kPileRowY + 54, the centre
    // of a 90 by 108 pile.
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

    // The canvas is larger than the panel to hold its shadow, but text and position go by the
    // panel alone: x 250 plus half of 300 centres it at 400. The other panels below are placed in
    // the same way.
    Raster sign(300 + kPanelShadowRight, 120 + kPanelShadowBottom);
    drawPanel(sign, 0, 0, 300, 120, 0xFF5A1A0A);
    sign.outlinedText(fonts.heading, "No more moves!", 150, 72, palette::kLavaBright, palette::kOutline, Align::Centre, 2);
    out.image("sign_nomoves", sign);
    script.sprite("signnomoves", "AnimateSprite", { "sign_nomoves" }, { 250, 200, 1, 1 });

    script.comment("Tutorials of the first and the sixth level, and of the power-ups.");
    Raster tutorialPanel(440 + kPanelShadowRight, 260 + kPanelShadowBottom);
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
    // The panel comes before its texts and the button so that they lie on it. A 400-pixel text at
    // x 200 leaves 20 pixels on both sides of the 440-pixel panel at 180, and the hard-mode line
    // at 292 starts just under the first text, which ends at 290.
    script.sprite("tutorialdialog", "Sprite", { "tut_panel" }, { 180, 150 });
    script.sprite("tutorialtext", "Sprite", { "tut_text" }, { 200, 170 });
    script.sprite("tutorialhardtext", "Sprite", { "tut_hardtext" }, { 200, 292 });
    script.sprite("tutorialtextnostockpile", "Sprite", { "tut_nostock" }, { 200, 170 });
    button(out, script, fonts, "tutorialbutton", "OK", 340, 348, 120, 36, ButtonStyle::Lava);

    Raster powerBack(360 + kPanelShadowRight, 150 + kPanelShadowBottom);
    drawPanel(powerBack, 0, 0, 360, 150);
    out.image("pu_back", powerBack);
    Raster powerPages(340, 130 * 4);
    // The order must match the titles chosen in the loop: Fan-away first, then Reveal.
    const char* const powerTexts[2] = {
        "You found a Fan-away! Click the fan button, then a table card to blow it away.",
        "You found a Reveal! Click the eye button to see every card on the table until your next move.",
    };
    // Two frames a power-up: frame / 2 gives text 0 for frames 0 and 1, and text 1 for frames 2
    // and 3, so both frames of a pair look the same.
    for (int frame = 0; frame < 4; ++frame) {
        Raster page = textCard(fonts, 340, 130, frame < 2 ? "Fan-away" : "Reveal", powerTexts[frame / 2], palette::kInk, false);
        powerPages.paste(page, 0, frame * 130);
    }
    out.image("pu_tutorials", powerPages);
    // The 340-pixel pages at x 230 sit 10 pixels inside the 360-pixel panel at 220, and their 130
    // rows from 262 end at 392, above the panel's lower edge at 400.
    script.sprite("ipoweruptutorialback", "Sprite", { "pu_back" }, { 220, 250 });
    script.sprite("poweruptutorials", "AnimateSprite", { "pu_tutorials" }, { 230, 262, 1, 4, 0 });
}

} // namespace makedata
