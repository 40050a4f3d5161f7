// Dialogs and buttons: the shared button and text pictures, the in-game menu,
// the main menu, the level-lost, saved-game, statistics, options,
// instructions and mode-end dialogs, the win sign and the splash.
#include "tools/makedata/Makers.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace makedata {

namespace {

// A dialog's panel picture with its title.
// The panel leaves room at its right and bottom for its drop shadow, which
// would otherwise be cut square at the picture's edges.
Raster dialogPanel(const Fonts& fonts, int w, int h, const std::string& title)
{
    // The title is centred on the panel itself, not on the wider picture that includes the shadow.
    // An empty title gives a bare panel.
    Raster r(w, h);
    drawPanel(r, 0, 0, w - kPanelShadowRight, h - kPanelShadowBottom);
    if (!title.empty())
        r.text(fonts.heading, title, (w - kPanelShadowRight) / 2, 46, palette::kInk, Align::Centre);
    return r;
}

// ---------------------------------------------------------- win sign -----

// The fire dancer: 28 frames (7 by 4) of 100 x 160, twirling two torches on
// an ellipse around (50, 58); torch A leads, torch B is opposite.
constexpr int kDancerWidth = 100, kDancerHeight = 160, kDancerFrames = 28;

// Gives the flame's place inside one 100 x 160 cell, one full turn over the 28 frames. Frame 0
// puts torch A at (90, 58) and torch B at (10, 58); frame 7 puts A at (50, 74), lower on the
// screen. The dancer's arms and the fire paths in makeWinSign() both come from here, so a changed
// ellipse moves them together.
Point torchPosition(int frame, bool second)
{
    double angle = 2 * kPi * frame / kDancerFrames + (second ? kPi : 0);
    return { 50 + 40 * std::cos(angle), 58 + 16 * std::sin(angle) };
}

// Draws the frames into one sheet, each from back to front: hair, legs, body, skirt, head, then
// arms and flames. The order is what hides the joints, such as the arms' upper ends over the body.
Raster fireDancer()
{
    Raster sheet(kDancerWidth * 7, kDancerHeight * 4);
    const uint32_t skin = 0xFF8A5030, skinLight = 0xFFB0703E, skirt = 0xFF6A9A30, hair = 0xFF1A0A06;
    const uint32_t lei[2] = { 0xFFF04070, 0xFFFFD040 };
    for (int frame = 0; frame < kDancerFrames; ++frame) {
        // Frame 9 is column 2 of row 1, so its corner is (200, 160). Everything below adds ox and
        // oy to cell coordinates.
        double ox = (frame % 7) * kDancerWidth, oy = (frame / 7) * kDancerHeight;
        // Two full swings of 4 pixels in 28 frames. Being a whole number of swings, the last frame
        // leads back into the first without a jump.
        double sway = std::sin(2 * kPi * frame / kDancerFrames * 2) * 4;
        // The hips sway while the neck and feet stay put, which bends the body and slants the
        // legs.
        Point hip { ox + 50 + sway, oy + 104 };
        Point neck { ox + 50, oy + 46 };
        // Long hair behind the head and shoulders.
        sheet.fillContour(oriented({ { neck.x - 11, oy + 28 }, { neck.x + 11, oy + 28 }, { neck.x + 9, oy + 62 }, { neck.x - 9, oy + 62 } }), hair);
        // Legs, tapering to the ankles, with leaf anklets.
        for (int side = -1; side <= 1; side += 2) {
            Point foot { ox + 50 + side * 8.0, oy + 156 };
            // Multiplying by side mirrors the leg and thereby reverses the direction its points
            // run in, so the outline goes through oriented().
            sheet.fillContour(oriented({ { hip.x + side * 2.0, hip.y }, { hip.x + side * 11.0, hip.y }, { foot.x + side * 2.5, foot.y - 4 },
                                  { foot.x - side * 2.5, foot.y - 4 } }),
                skin);
            sheet.fillContour(ellipseContour(foot.x + side * 2, foot.y - 2, 5, 2.5), skin);
            sheet.fillPath(polylinePath({ { foot.x - 4, foot.y - 9 }, { foot.x + 4, foot.y - 9 } }, 2), palette::kPalm);
        }
        // The body: shoulders narrowing to the waist and out to the hips.
        Contour body = oriented({ { neck.x - 11, neck.y + 6 }, { neck.x + 11, neck.y + 6 }, { (neck.x + hip.x) / 2 + 7, oy + 86 },
            { hip.x + 12, hip.y }, { hip.x - 12, hip.y }, { (neck.x + hip.x) / 2 - 7, oy + 86 } });
        sheet.fillContour(body, skin);
        sheet.fillContour(oriented({ { neck.x - 9, neck.y + 8 }, { neck.x - 3, neck.y + 8 }, { (neck.x + hip.x) / 2 - 3, oy + 86 },
                              { (neck.x + hip.x) / 2 - 6, oy + 86 } }),
            withAlpha(skinLight, 150));
        sheet.fillContour(rectContour(neck.x - 3.5, oy + 40, 7, 10), skin);
        // The top: two coconut halves.
        sheet.fillContour(ellipseContour(neck.x - 5, oy + 64, 5, 4), 0xFF6A3A18);
        sheet.fillContour(ellipseContour(neck.x + 5, oy + 64, 5, 4), 0xFF6A3A18);
        sheet.fillPath(polylinePath({ { neck.x - 10, oy + 63 }, { neck.x + 10, oy + 63 } }, 1), 0xFF3A1A08);
        // The grass skirt below a waistband.
        for (int strand = 0; strand < 11; ++strand) {
            // The strands start 3.6 pixels apart, from 18 left to 18 right of the hip. At the hem
            // the outer ones flare 8 pixels further and all shift by 0.8 of the sway, so the skirt
            // swings wider than the hips.
            double x = hip.x - 18 + strand * 3.6;
            sheet.fillPath(polylinePath({ { x, hip.y - 6 }, { x + sway * 0.8 + (strand - 5) * 1.6, hip.y + 32 } }, 3),
                strand % 2 ? skirt : darken(skirt, 0.25));
        }
        // The band runs from hip.y - 9 to hip.y - 3, across the height where the strands begin, so
        // it has to be painted after them.
        sheet.fillContour(roundRectContour(hip.x - 15, hip.y - 9, 30, 6, 3), 0xFFC02040);
        // The head, with its flower, and the lei round the neck.
        sheet.fillContour(circleContour(neck.x, oy + 34, 10), skin);
        sheet.fillContour(circleContour(neck.x - 3, oy + 31, 4), withAlpha(skinLight, 120));
        // This cap of hair goes over the top of the face; the long hair painted at the start lies
        // behind it.
        sheet.fillContour(ellipseContour(neck.x, oy + 27, 11.5, 6.5), hair);
        drawHibiscus(sheet, neck.x + 9, oy + 27, 5, 0xFFF04060);
        for (int i = 0; i < 9; ++i) {
            // The angles run from 9 to 171 degrees, where the sine is positive, so the nine beads
            // hang in an arc below the neck.
            double angle = kPi * (0.05 + 0.9 * i / 8.0);
            sheet.fillContour(circleContour(neck.x + std::cos(angle) * 10, oy + 49 + std::sin(angle) * 5, 2.3), lei[i % 2]);
        }
        // Arms to the torches, bent at the elbows, and the flames.
        for (int torch = 0; torch < 2; ++torch) {
            // The torch place is relative to the cell and has to be moved by ox and oy before it
            // is joined to the shoulder.
            Point flame = torchPosition(frame, torch == 1);
            flame.x += ox;
            flame.y += oy;
            Point shoulder { neck.x + (torch ? 9.0 : -9.0), neck.y + 8 };
            // The arm is derived from the flame, with no poses stored. The hand is halfway from
            // shoulder to flame and 4 lower, the elbow halfway to the hand and 5 lower. In frame 0
            // torch A's shoulder is (41, 54) and its flame (90, 58), giving the hand (65.5, 60)
            // and the elbow (53.25, 62).
            Point hand { (shoulder.x + flame.x) / 2, (shoulder.y + flame.y) / 2 + 4 };
            Point elbow { (shoulder.x + hand.x) / 2, (shoulder.y + hand.y) / 2 + 5 };
            sheet.fillPath(polylinePath({ shoulder, elbow, hand }, 4.5), skin);
            sheet.fillContour(circleContour(hand.x, hand.y, 2.8), skin);
            sheet.fillPath(polylinePath({ hand, flame }, 3), 0xFF5A3010);
            sheet.radialGlow(flame.x, flame.y, 11, withAlpha(palette::kLavaBright, 230));
            sheet.fillContour(ellipseContour(flame.x, flame.y - 1, 4, 6), 0xFFFFE070);
            sheet.fillContour(ellipseContour(flame.x, flame.y, 2, 3), 0xFFFFFFE0);
        }
    }
    return sheet;
}

} // namespace

// Writes the button's picture and adds its sprite to the script. The picture's name is made from
// the button's name alone, without the dialog's, so two dialogs using one button name would also
// share one picture name.
void button(Output& out, Script& script, const Fonts& fonts, const std::string& name, const std::string& label, int x, int y,
    int w, int h, ButtonStyle style, bool shown)
{
    std::string item = "btn_" + name;
    out.image(item, makeButton(label, w, h, style == ButtonStyle::Small ? fonts.small : fonts.button, style));
    std::vector<long long> numbers { x, y, 1, 3, 1, 0, 2 };
    // A button that is not shown gets a list of seven numbers, not an eighth number of zero.
    if (shown)
        numbers.push_back(1);
    script.sprite(name, "ButtonSprite", { item }, numbers);
}

// Draws a text block, with or without a panel behind it. The height is not fitted to the text, so
// the caller has to choose an h that holds the wrapped body.
Raster textCard(const Fonts& fonts, int w, int h, const std::string& heading, const std::string& body, uint32_t ink,
    bool panel)
{
    Raster r(w, h);
    if (panel)
        drawPanel(r, 0, 0, w, h);
    int top = panel ? 14 : 0;
    // The first baseline is one ascent below the top, so the letters do not rise out of the
    // picture. With a heading the body's baseline follows 28 pixels below it; without one the
    // start is worked out again from the body font.
    int baseline = top + fonts.subheading.ascent + 4;
    if (!heading.empty()) {
        r.text(fonts.subheading, heading, w / 2, baseline, ink, Align::Centre);
        baseline += 28;
    } else {
        baseline = top + fonts.body.ascent + 2;
    }
    // The side margins are 22 pixels on a panel and 4 without: a 200-pixel card on a panel gives
    // the body 156.
    r.paragraph(fonts.body, body, panel ? 22 : 4, baseline, w - (panel ? 44 : 8), 20, ink, Align::Centre);
    return r;
}

// The glow fades out at the picture's border, and the star's points stop one pixel short of it. At
// size 20 the star's radii are 9 and 2.5. Dividing by 2.0 keeps the centre exact for odd sizes as
// well.
Raster sparkle(int size, uint32_t colour)
{
    Raster r(size, size);
    r.radialGlow(size / 2.0, size / 2.0, size / 2.0, withAlpha(colour, 160));
    r.fillContour(starContour(size / 2.0, size / 2.0, size / 2.0 - 1, size / 8.0, 4), 0xFFFFFFF0);
    return r;
}

// All coordinates are those of the closed menu, so an item's place when open is its y less 216.
// The bottom strip and the menu button are given their final places instead.
void makePopupMenu(Output& out, const Fonts& fonts)
{
    // Closed, the panel and its items sit below the dialog's visible band
    // (0 to 200); opening slides them up by the panel's height.
    constexpr int kPanelWidth = 110, kPanelHeight = 216, kStripHeight = 16, kSlideStep = 18;
    constexpr int kClosedY = kPanelHeight;
    Script script("The in-game menu: items slide up out of the menu button.");
    // The travel of 216 pixels is twelve whole steps of 18. A different panel height or step may
    // leave a remainder.
    script.data({ 0, kStripHeight, kSlideStep }, "slide distance beyond the panel, height of the bottom strip, pixels a frame");
    // The panel's last rows are drawn apart as the strip that stays in place.
    Raster panel(kPanelWidth, kPanelHeight);
    drawPanel(panel, 0, 0, kPanelWidth, kPanelHeight, 0xFF5A3A1C);
    // This copies rows 200 to 215 of the panel. The strip is placed at y 200 below, exactly where
    // those rows come to lie when the panel has slid up to 0, so the two pictures meet without a
    // seam.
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
    // Seven items 27 pixels apart take the last one to y 386. Open, it spans 170 to 194 and clears
    // the strip at 200; an eighth item would need a taller panel.
    int y = kClosedY + 8;
    for (const auto& [name, label] : items) {
        button(out, script, fonts, name, label, 10, y, 100, 24, ButtonStyle::Small);
        // The tick is added inside the loop because it needs this row's y: the button is at 305,
        // the 16-pixel tick at 309, centred in the 24-pixel height. The name is turned into a
        // string first, as comparing two const char pointers would compare addresses.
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

// Paints the scenery and the menu's panel into one picture and puts the title and buttons on top
// as sprites. The button places repeat the panel's geometry by hand: the panel spans x 250 to 550,
// so 240-pixel buttons at x 280 leave 30 on both sides.
void makeMainMenu(Output& out, const Fonts& fonts)
{
    Script script("The main menu.");
    Raster bg(kScreenWidth, kScreenHeight);
    bg.verticalGradient(0, 0, kScreenWidth, 330, 0xFF3A1A5A, 0xFFF09050);
    bg.radialGlow(620, 300, 200, withAlpha(0xFFFFE0A0, 180));
    bg.fillContour(circleContour(620, 300, 56), 0xFFFFD070);
    // The sea covers the sky from y 320 and cuts off the sun, whose disc reaches down to 356. It
    // has to be painted after the sun and before the reflection.
    bg.verticalGradient(0, 320, kScreenWidth, 280, 0xFF2A4A8A, 0xFF0A1A3A);
    // The remainders scatter the strips without a Noise. For i = 3 the strip is at x 550 + 111 =
    // 661, y 339, and is 79 wide.
    for (int i = 0; i < 50; ++i)
        bg.fillRect(620 - 70 + (i * 37) % 140, 324 + i * 5, 40 + (i * 13) % 60, 2, argb(80, 255, 210, 130));
    // The island with its volcano on the left, palms on the right.
    bg.fillContour(ellipseContour(150, 420, 240, 70), 0xFF2A3A1A);
    drawVolcano(bg, 150, 200, 300, 200, 0xFF2A1A18, palette::kLava, true);
    drawPalm(bg, 700, 600, 330, -0.35, 0xFF2A1A20, 0xFF142A14);
    drawPalm(bg, 770, 600, 260, -0.2, 0xFF2A1A20, 0xFF142A14);
    // The panel's alpha of 235 lets a little of the scenery show through.
    drawPanel(bg, 250, 150, 300, 400, argb(235, 246, 234, 200));
    out.image("mainmenu_bg", bg);
    script.sprite("mm_bg", "Sprite", { "mainmenu_bg" }, { 0, 0 });

    // The title is a picture of its own and not part of the background, so that the WaveSprite can
    // move it. At 560 wide and x 120 it is centred on x 400.
    Raster title(560, 120);
    title.outlinedText(fonts.logo, "Tavri Kestrune", 280, 78, palette::kLavaBright, 0xFF5A1000, Align::Centre, 3);
    title.outlinedText(fonts.subheading, "Volcano Island Solitaire", 280, 108, palette::kCream, palette::kOutline, Align::Centre, 2);
    out.image("logo_title", title);
    script.sprite("mm_title", "WaveSprite", { "logo_title" }, { 120, 20, 4, 2 });

    // The first five buttons are 58 pixels apart; Exit follows after 70, which sets it off from
    // the rest.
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
    // The wording states rules that are not worked out here, the three tries and the price of one
    // fan-away. If the game's rules change, this text has to be changed by hand.
    Raster bg = dialogPanel(fonts, 420, 300, "No more moves!");
    bg.paragraph(fonts.body,
        "The lava has stopped flowing. Use a fan-away to send a card off the table, skip this level for one fan-away "
        "(after three tries), or try again.",
        34, 82, 352, 20, palette::kInk, Align::Centre);
    out.image("panel_endgame", bg);
    script.sprite("bg", "Sprite", { "panel_endgame" }, { 0, 0 });
    // Two columns of 186-pixel buttons at x 18 and 216 and two rows of 38 at y 178 and 228 leave
    // the same gap of 12 both ways.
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
    // There is room for one line: a second would have its baseline at 102, just above the buttons
    // at y 110.
    bg.paragraph(fonts.body, "Save it to go on later from the main menu.", 30, 82, 340, 20, palette::kInk, Align::Centre);
    out.image("panel_saved", bg);
    script.sprite("bg", "Sprite", { "panel_saved" }, { 0, 0 });
    button(out, script, fonts, "bsavegame", "Save and leave", 22, 110, 170, 38, ButtonStyle::Lava);
    button(out, script, fonts, "bmainmenu", "Leave", 208, 110, 170, 38);
    button(out, script, fonts, "bcancel", "Back to the game", 100, 160, 200, 38, ButtonStyle::Sea);
    out.script("dlg_saved", script.text());
}

// Makes two dialogs, each in its own block with its own script. The labels are painted into the
// panel while the values are sprites, so the rows of both have to be kept in step by hand.
void makeStatisticsDialogs(Output& out, const Fonts& fonts)
{
    {
        Script script("The statistics.");
        Raster bg = dialogPanel(fonts, 460, 380, "Statistics");
        const char* const labels[4] = { "Highest score", "Levels won", "Levels completed", "Longest run" };
        // Baselines 96, 136, 176 and 216; the number sprites below sit 20 pixels higher, at 76 to
        // 196, in the same order as the labels.
        for (int i = 0; i < 4; ++i)
            bg.text(fonts.subheading, labels[i], 36, 96 + i * 40, palette::kInk);
        // The percent sign belongs to the second row. That row's number stands at x 408 and not
        // 424, which leaves room for the sign.
        bg.text(fonts.subheading, "%", 426, 136, palette::kInk, Align::Right);
        bg.text(fonts.body, "Your rank", 227, 262, 0xFF7A5A30, Align::Centre);
        out.image("panel_stats", bg);
        script.sprite("bg", "Sprite", { "panel_stats" }, { 0, 0 });
        // The num_stats and fnt_rank items are referred to by name and not written by this
        // function, so they have to be exported elsewhere under the same names.
        script.sprite("highestscorenumber", "NumberSprite", { "num_stats" }, { 424, 76, 2, 0, 0, 0 });
        script.sprite("overallwinningpercentnumber", "NumberSprite", { "num_stats" }, { 408, 116, 2, 0, 0, 0 });
        script.sprite("completedlayoutsnumber", "NumberSprite", { "num_stats" }, { 424, 156, 2, 0, 0, 0 });
        script.sprite("longestmatchrunnumber", "NumberSprite", { "num_stats" }, { 424, 196, 2, 0, 0, 0 });
        // The ranking title has a font of its own, small enough for the
        // longest title (the last one with a "+" for every point beyond it).
        script.sprite("rankingtextsprite", "NewFontSprite", { "fnt_rank", "fnt_rank_metrics" }, { 227, 270, 1, kNeutralScale });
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
    // The panel's drawing, the script's data and the knob sprites share these constants, so the
    // grooves and knobs move together when one is changed.
    constexpr int kTrackX = 150, kEffectsY = 84, kMusicY = 144, kKnobWidth = 20, kKnobHeight = 28;
    // Under the version text (its cell's bottom at y 340, 14-pixel bold).
    constexpr int kVersionPlate[4] = { 18, 322, 52, 22 };
    Script script("The options.");
    script.data({ kTrackX, kEffectsY, kTrackX, kMusicY }, "effects knob track x and y, music knob track x and y");
    Raster bg = dialogPanel(fonts, 460, 360, "Options");
    auto track = [&](int y, const std::string& label) {
        bg.text(fonts.subheading, label, 28, y + 21, palette::kInk);
        int centre = y + kKnobHeight / 2;
        // The groove follows the knob's middle, not its left edge. The knob's x runs from 150 to
        // 405, its middle from 160 to 415, and the groove from 156 to 419, 4 pixels beyond at both
        // ends. The bright bar inside leaves a 2-pixel rim.
        bg.fillContour(roundRectContour(kTrackX + kKnobWidth / 2 - 4, centre - 4, 255 + 8, 8, 4), palette::kDarkWood);
        bg.fillContour(roundRectContour(kTrackX + kKnobWidth / 2 - 2, centre - 2, 255 + 4, 4, 2), 0xFFE0A040);
    };
    track(kEffectsY, "Effects");
    track(kMusicY, "Music");
    bg.text(fonts.bodyBold, "Sixth levels: pick the pile for me", 28, 202, palette::kInk);
    const int choiceX[2] = { 150, 250 };
    const char* const choices[2] = { "On", "Off" };
    // The boxes are painted into the panel. The highlights and click areas further down repeat
    // their 80 x 30 size and y 212, so all three have to change together.
    for (int i = 0; i < 2; ++i) {
        bg.fillContour(roundRectContour(choiceX[i], 212, 80, 30, 8), 0xFFE8D8B0);
        bg.text(fonts.button, choices[i], choiceX[i] + 40, 233, palette::kInk, Align::Centre);
    }
    bg.text(fonts.subheading, "Full screen", 28, 277, palette::kInk);
    bg.fillContour(roundRectContour(150, 256, 28, 28, 5), palette::kDarkWood);
    bg.fillContour(roundRectContour(152, 258, 24, 24, 4), 0xFFFFF8E8);
    // The version text is white: it sits on a dark wooden plate.
    bg.fillContour(roundRectContour(kVersionPlate[0], kVersionPlate[1], kVersionPlate[2], kVersionPlate[3], 6), palette::kOutline);
    bg.strokeContour(roundRectContour(kVersionPlate[0] + 0.5, kVersionPlate[1] + 0.5, kVersionPlate[2] - 1, kVersionPlate[3] - 1, 6),
        1, palette::kBambooDark);
    out.image("panel_options", bg);
    script.sprite("bg", "Sprite", { "panel_options" }, { 0, 0 });

    Raster knob(kKnobWidth, kKnobHeight);
    knob.fillContour(roundRectContour(1, 1, kKnobWidth - 2, kKnobHeight - 2, 6), palette::kOutline);
    knob.fillContour(roundRectContour(3, 3, kKnobWidth - 6, kKnobHeight - 6, 5), palette::kLava);
    knob.fillRect(kKnobWidth / 2 - 1, 6, 2, kKnobHeight - 12, palette::kLavaBright);
    out.image("knob", knob);
    // The effects knob starts at the right end of its 255-pixel travel, the music knob about
    // halfway at 128.
    script.sprite("butfxknob", "Sprite", { "knob" }, { kTrackX + 255, kEffectsY });
    script.sprite("butmuknob", "Sprite", { "knob" }, { kTrackX + 128, kMusicY });

    // The picture is 2 pixels larger than a choice box on all sides and is therefore placed 2 to
    // the left and above. The line is centred on the box's edge.
    Raster highlight(84, 34);
    highlight.strokeContour(roundRectContour(2, 2, 80, 30, 9), 3, palette::kLava);
    out.image("choicehilite", highlight);
    script.sprite("ionhilite", "Sprite", { "choicehilite" }, { choiceX[0] - 2, 210 });
    script.sprite("ioffhilite", "Sprite", { "choicehilite" }, { choiceX[1] - 2, 210 });
    // These sprites have no picture of their own: they mark out the boxes already painted on the
    // panel as click areas.
    script.sprite("autopickonrect", "RectButtonSprite", {}, { choiceX[0], 212, 80, 30, 1 });
    script.sprite("autopickoffrect", "RectButtonSprite", {}, { choiceX[1], 212, 80, 30, 1 });

    // The tick has the size and place of the box painted on the panel, and is kept apart from it
    // so that the box can also be seen empty. The click area uses the same four numbers.
    Raster check(28, 28);
    check.fillPath(polylinePath({ { 6, 14 }, { 12, 21 }, { 23, 6 } }, 4), 0xFF1A8A2A);
    out.image("checkmark", check);
    script.sprite("bFullScreen", "Sprite", { "checkmark" }, { 150, 256 });
    script.sprite("fullscreenhotspot", "RectButtonSprite", {}, { 150, 256, 28, 28, 1 });
    button(out, script, fonts, "bOptionsClose", "Close", 300, 302, 140, 40, ButtonStyle::Lava);
    script.sprite("version", "TextSprite", {}, { 24, 340, 0 });
    out.script("dlg_options", script.text());
}

// Makes the frame once and one picture per page. The 512 x 320 pages at (24, 56) end at y 376, 10
// pixels above the buttons.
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
    // The page number is counted from 1 and goes into both the picture's and the sprite's name, so
    // a page added to the table gets its names by itself, while a change of order gives the old
    // names to other texts.
    for (const auto& [heading, body] : pages) {
        Raster page(512, 320);
        page.text(fonts.subheading, heading, 256, 24, 0xFF8A3A10, Align::Centre);
        // With the first baseline at 58 and 22 pixels a line, the twelfth line stands at 300 and a
        // thirteenth would fall below the 320-pixel picture.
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


// The picture is as large as the screen although the panel fills just its middle, so the sprite
// sits at 0, 0 and the buttons and spinners can use screen coordinates.
void makeModeEndDialog(Output& out, const Fonts& fonts)
{
    Script script("After the last level: play the island again in hard mode?");
    Raster bg(kScreenWidth, kScreenHeight);
    drawPanel(bg, 170, 150, 460, 300);
    bg.text(fonts.heading, "The island is yours!", 400, 204, 0xFF8A3A10, Align::Centre);
    // The 78 levels are the 13 volcanoes of six levels named in the instructions; both texts have
    // to agree.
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
    // The 36 spinners share one picture and differ in the fourth number, which goes from 10 to 360
    // in steps of 10 and so spreads them evenly over a circle.
    for (int i = 1; i <= 36; ++i)
        script.sprite("spinner" + std::to_string(i), "SpinnerSprite", { "sparkle_big" }, { 400, 300, 270, i * 10, 1, 25 });
    out.script("dlg_modeend", script.text());
}

// Lays out the two dancers and their fire. The path data is taken from the same torchPosition()
// that drew the dancer sheet, so trail point and painted flame agree frame by frame.
void makeWinSign(Output& out, const Fonts& fonts)
{
    Script script("The level-won sign: two fire dancers leaving trails of fire.");
    std::vector<int> paths;
    // Torch A's 28 points come first, then B's, 112 numbers in all. The first pair is (90, 58)
    // less 10, so (80, 48); B starts with (0, 48).
    for (int second = 0; second < 2; ++second)
        for (int frame = 0; frame < kDancerFrames; ++frame) {
            Point torch = torchPosition(frame, second == 1);
            // A trail picture is 20 pixels wide: its corner sits 10 up and left.
            paths.push_back(static_cast<int>(std::lround(torch.x)) - 10);
            paths.push_back(static_cast<int>(std::lround(torch.y)) - 10);
        }
    script.data(paths, "fire paths A and B: 28 points each, x and y, from the right dancer's corner");

    Raster banner(280 + kPanelShadowRight, 100 + kPanelShadowBottom);
    drawPanel(banner, 0, 0, 280, 100, 0xFF5A1A0A);
    // The text is centred at 140, the middle of the 280-pixel panel without its shadow, and the
    // flowers stand 26 pixels from its two edges.
    banner.outlinedText(fonts.heading, "Level complete!", 140, 60, palette::kLavaBright, palette::kOutline, Align::Centre, 2);
    drawHibiscus(banner, 26, 26, 10, 0xFFF05070);
    drawHibiscus(banner, 254, 26, 10, 0xFFF08030);
    out.image("win_banner", banner);
    script.sprite("winbanner", "Sprite", { "win_banner" }, { 120, 6 });

    // The dancers' stages: the left dancer stands 11 pixels into its card,
    // so that its mirrored torches meet the trail points.
    auto stage = [](int dancerX) {
        Raster r(112, 180);
        // A dancer cell is 100 pixels wide, so dancerX + 50 is its middle. The left card at x 10
        // and its offset of 11 give x 21, where the left dancer's sprite is placed; the right card
        // and dancer both stand at 398.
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
    // Two glows for each dancer, one per torch. They have no fixed place here and are simply put
    // at 0, 0.
    for (const char* name : { "rightleftglow", "rightrightglow", "leftleftglow", "leftrightglow" })
        script.sprite(name, "Sprite", { "fireglow" }, { 0, 0 });

    out.image("firedancer", fireDancer());
    // Both dancers use one sheet. The 7 and 4 are its columns and rows and have to match the
    // layout in fireDancer().
    script.sprite("firedancer_left", "AnimateSprite", { "firedancer" }, { 21, 110, 7, 4, 0, 1, 0, 1 });
    script.sprite("firedancer_right", "AnimateSprite", { "firedancer" }, { 398, 110, 7, 4, 0, 1, 0, 1 });

    // The fire's centre is at (10, 10), which is the 10 subtracted from the path points. Another
    // picture size needs another offset there.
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
    // The logo fills the window (the frame centres it), so the splash is a
    // whole picture: a dusk sky over the sea, the island's volcano glowing,
    // the title above the band where the loading picture pulses.
    constexpr int kLoadingX = 238, kLoadingY = 370, kLoadingWidth = 324, kLoadingHeight = 40;
    // No script is written here, so the loading picture's place at (238, 370) is known only from
    // the gap left for it; the code that shows it has to use the same numbers.
    Raster logo(kScreenWidth, kScreenHeight);
    logo.verticalGradient(0, 0, kScreenWidth, 300, 0xFF1A0E34, 0xFF9A4A50);
    logo.verticalGradient(0, 300, kScreenWidth, 300, 0xFF20305A, 0xFF060C1E);
    Noise stars(303);
    for (int i = 0; i < 120; ++i)
        logo.blend(static_cast<int>(stars.range(0, kScreenWidth)), static_cast<int>(stars.range(0, 200)),
            argb(static_cast<int>(stars.range(60, 200)), 255, 250, 230));
    logo.radialGlow(400, 150, 260, argb(110, 255, 120, 40));
    // The island's middle is at y 306, where the volcano's foot also lies (120 + 186), and it
    // overlaps the horizon at 300.
    logo.fillContour(ellipseContour(400, 306, 330, 26), 0xFF1A1410);
    drawVolcano(logo, 400, 120, 380, 186, 0xFF2A1A18, palette::kLava, true);
    drawPalm(logo, 130, 310, 150, 0.3, 0xFF1A1014, 0xFF10140E);
    drawPalm(logo, 690, 312, 130, -0.3, 0xFF1A1014, 0xFF10140E);
    // The glow's reflection on the water.
    for (int i = 0; i < 36; ++i) {
        // The reflection shrinks from 180 pixels wide at the horizon to 40 near the bottom.
        double y = 318 + i * 7.5, w = 90 - i * 2.0;
        // Strips between y 364 and 414 are left out, as they would shine through the
        // half-transparent band. That skips i = 7 to 12, from 370.5 to 408. The loop still counts
        // them, so the width below the band goes on as if the reflection passed underneath.
        if (y > kLoadingY - 6 && y < kLoadingY + kLoadingHeight + 4)
            continue;
        logo.fillRect(static_cast<int>(400 - w), static_cast<int>(y), static_cast<int>(w * 2), 2, argb(80, 255, 170, 90));
    }
    // A dark band keeps the loading text legible.
    logo.fillContour(roundRectContour(kLoadingX - 10, kLoadingY - 2, kLoadingWidth + 20, kLoadingHeight + 4, 14), argb(150, 0, 0, 0));
    logo.outlinedText(fonts.logo, "Tavri Kestrune", 400, 262, palette::kLavaBright, 0xFF5A1000, Align::Centre, 3);
    logo.outlinedText(fonts.subheading, "Volcano Island Solitaire", 400, 296, palette::kCream, palette::kOutline, Align::Centre, 2);
    out.image("logo", logo);
    // The picture is 10 pixels narrower than the band at both ends and 2 lower at top and bottom.
    Raster loading(kLoadingWidth, kLoadingHeight);
    loading.outlinedText(fonts.heading, "Loading the island...", kLoadingWidth / 2, 30, palette::kCream, palette::kOutline, Align::Centre, 2);
    out.image("loading", loading);
}

// The window's icon, 32 x 32: the glowing volcano on its island at dusk.
void makeIcon(Output& out)
{
    constexpr int kSize = 32;
    Raster icon(kSize, kSize);
    // The sky is painted on a square of its own because its gradients fill rectangles. It is then
    // copied through the rounded shape, whose alpha serves as the weight: 255 copies the pixel
    // fully, 0 in the corners leaves the icon blank, and values between smooth the edge.
    Raster sky(kSize, kSize);
    sky.verticalGradient(0, 0, kSize, 20, 0xFF2A1650, 0xFFE07040);
    sky.verticalGradient(0, 20, kSize, 12, 0xFF1E5A9A, 0xFF0B2C5A);
    Raster shape(kSize, kSize);
    shape.fillContour(roundRectContour(0.5, 0.5, kSize - 1, kSize - 1, 6), 0xFFFFFFFF);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            icon.blend(x, y, sky.at(x, y), alphaOf(shape.at(x, y)) / 255.0);
    // The island and volcano are drawn straight on the icon, past the mask, so they have to fit
    // inside the rounded corners by their own size.
    icon.fillContour(ellipseContour(16, 26, 15, 4), 0xFF2E6A2A);
    drawVolcano(icon, 16, 8, 28, 18, 0xFF3A2218, palette::kLava, true);
    // The outline comes last so that it lies over the scenery. The half-pixel inset puts the
    // 1-pixel line on whole pixels and not across two.
    icon.strokeContour(roundRectContour(0.5, 0.5, kSize - 1, kSize - 1, 6), 1, palette::kOutline);
    out.image("icon", icon);
}

} // namespace makedata
