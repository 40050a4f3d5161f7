// The six table backgrounds, their miniatures, and the play field's shadow
// colour and masks.
#include "tools/makedata/Makers.h"

#include <cmath>
#include <string>
#include <vector>

namespace makedata {

namespace {

// Paints from y 452 down over what the caller has already drawn. The scenes in background() reach
// y 460, so the sand has to come after them or they would cover its top 8 rows. The noise is the
// caller's own, taken by reference, so the grains carry on from the numbers the scene has used up.
void sandBand(Raster& r, uint32_t top, uint32_t bottom, Noise& noise)
{
    r.verticalGradient(0, 452, kScreenWidth, kScreenHeight - 452, top, bottom);
    // The grains start at y 456 because the wavy edge drawn next swings between 449 and 455.
    for (int i = 0; i < 900; ++i)
        r.blend(static_cast<int>(noise.range(0, kScreenWidth)), static_cast<int>(noise.range(456, kScreenHeight)),
            argb(60, 255, 255, 255));
    std::vector<Point> edge;
    // At x 20 the edge lies at 452 + sin(0.6) * 3, about 453.7.
    for (int x = 0; x <= kScreenWidth; x += 20)
        edge.push_back({ static_cast<double>(x), 452 + std::sin(x * 0.03) * 3 });
    r.fillPath(polylinePath(edge, 4), argb(120, 255, 255, 255));
}

// Paints one picture from back to front. The seed depends on the number alone, so adding or
// removing a noise call shifts whatever is drawn at random after it in the same case and leaves
// the other pictures as they were. A number outside 1 to 5 gives the tiki grove.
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
        // Even leaves root at x -10 and odd ones at 810, 13 a side. The sign turns the tips
        // inwards, so left tips end between x 110 and 220.
        for (int i = 0; i < 26; ++i) {
            bool left = i % 2 == 0;
            Point base { left ? -10.0 : 810.0, noise.range(-20, 470) };
            Point tip { base.x + (left ? 1 : -1) * noise.range(120, 230), base.y + noise.range(-80, 80) };
            r.fillContour(leafContour(base, tip, noise.range(18, 34)), argb(200, 20, static_cast<int>(noise.range(80, 130)), 40));
        }
        for (int i = 0; i < 5; ++i) {
            std::vector<Point> vine;
            double x = noise.range(80, 720);
            // Adding i to the sine's phase keeps the vines from bending in step.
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
        // The sea starts at y 236 and is painted after the sun, whose disc is centred at 235 with
        // radius 46, so it hides the lower half. Drawn earlier, it would leave a full disc in
        // front of the water.
        r.verticalGradient(0, 236, kScreenWidth, 224, 0xFF3A4A90, 0xFF12204A);
        // The reflection narrows as it nears the shore: 120 pixels wide at y 240, 26 wide at y 442
        // for i = 39.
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
            // The point is stored before the step, so a crack begins at its random start and then
            // runs 25 to 125 pixels down. One that starts at y 440 may pass the shore; the sand
            // painted later covers that part.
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
        // A cane is a 2-pixel seam and 22 pixels of wood, so the knots fill the 24-pixel pitch
        // exactly. The random first y keeps the knots of neighbouring canes from lining up.
        for (int x = 0; x < kScreenWidth; x += 24) {
            r.fillRect(x, 0, 2, 452, argb(70, 30, 15, 5));
            for (int y = static_cast<int>(noise.range(0, 60)); y < 452; y += 70)
                r.fillRect(x + 2, y, 22, 2, argb(60, 20, 10, 0));
        }
        drawTiki(r, 2, 40, 40, 90, 0xFF8A5A30);
        drawTiki(r, 758, 40, 40, 90, 0xFF8A5A30);
        // The torch glows sit at x 22 and 778, the middles of the 40-pixel posts at 2 and 758.
        r.radialGlow(22, 30, 40, argb(160, 255, 170, 60));
        r.radialGlow(778, 30, 40, argb(160, 255, 170, 60));
        sandBand(r, 0xFF8A6A40, 0xFF5A4224, noise);
        break;
    }
    }
    return r;
}

// Shadow masks: white is clear, grey lets the shadow colour through. The
// leaves' shadows are light and blurred, so the cards under them stay clean
// and no hard edge crosses them.
Raster shadowMask(bool palm)
{
    // The leaves are all filled with the same opaque grey, so where they overlap the shadow gets
    // no darker. Blurring comes last and softens the finished shape as a whole.
    Raster r(kScreenWidth, kScreenHeight, 0xFFFFFFFF);
    constexpr uint32_t kShade = 0xFFDCDCDC;
    constexpr int kFeather = 9;
    Noise noise(palm ? 7 : 8);
    if (palm) {
        // Seven leaves fan out from a root beyond each top corner. With y growing downwards, the
        // left fan turns from 9 to about 50 degrees and the right one from 99 to about 140, so the
        // two are not mirror images.
        for (int side = 0; side < 2; ++side) {
            Point root { side ? 830.0 : -30.0, -30 };
            for (int i = 0; i < 7; ++i) {
                double angle = (side ? kPi * 0.55 : kPi * 0.05) + i * 0.12;
                Point tip { root.x + std::cos(angle) * 330, root.y + std::sin(angle) * 330 };
                r.fillContour(leafContour(root, tip, 34), kShade);
            }
        }
    } else {
        // Odd leaves hang from the top with tips at y 80 to 180, even ones rise from y 470 with
        // tips at 270 to 370.
        for (int i = 0; i < 22; ++i) {
            Point base { noise.range(-40, 840), i % 2 ? -20.0 : 470.0 };
            Point tip { base.x + noise.range(-120, 120), base.y + (i % 2 ? 1 : -1) * noise.range(100, 200) };
            r.fillContour(leafContour(base, tip, noise.range(25, 45)), kShade);
        }
    }
    return r.blurred(kFeather);
}

} // namespace

void makeBackgrounds(Output& out)
{
    // The division comes before the multiplication, so the strip is a whole number of cells high
    // and matches the offsets used for pasting.
    Raster miniStrip(kScreenWidth / 8, kScreenHeight / 8 * kBackgrounds);
    // Raising kBackgrounds without adding a case to background() yields further tiki groves.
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

} // namespace makedata
