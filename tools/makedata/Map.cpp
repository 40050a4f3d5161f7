// The island map: its background, volcanoes, stage signs and balloons, the
// marker and path, the level previews' frames, tabs and texts.
#include "tools/makedata/Makers.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace makedata {

namespace {

// The apex of each stage's volcano on the map.
constexpr int kVolcano[kStages][2] = { { 95, 358 }, { 205, 322 }, { 315, 362 }, { 425, 320 }, { 535, 362 }, { 650, 326 },
    { 725, 256 }, { 605, 230 }, { 485, 264 }, { 350, 236 }, { 235, 266 }, { 130, 222 }, { 430, 138 } };
// Indices 1 to 57 carry the path and index 0 only mirrors index 1. The twelfth stage lands on 1 +
// 4 * 11 = 45 and twelve more steps reach 57, so a change to the spacing in stagePathIndex must
// change this count too.
constexpr int kPathPoints = 58;
// Path index of each stage's point: four steps between stages, and twelve
// from the twelfth to the great volcano (which lights at point 54).
int stagePathIndex(int stage) { return stage <= 12 ? 1 + 4 * (stage - 1) : kPathPoints - 1; }

// Where the marker (28 x 36) stands for a stage: at the volcano's foot.
std::pair<int, int> markerPoint(int stage)
{
    // Stages count from 1 and the table from 0, so a stage outside 1 to kStages would read past
    // the table.
    const int* apex = kVolcano[stage - 1];
    // The great volcano is 150 wide against 70 for the others, so its marker stands further left
    // and lower: (430 - 96, 138 + 40) = (334, 178). Stage 1 gets (95 - 54, 358 + 4) = (41, 362).
    if (stage == kStages)
        return { apex[0] - 96, apex[1] + 40 };
    return { apex[0] - 54, apex[1] + 4 };
}

// Fills the points leg by leg, each leg running from one stage's marker corner to the next. A leg
// writes both its ends, so an inner stage's point is written twice, with the same value, since the
// bend is zero at both ends.
std::vector<std::pair<int, int>> mapPath()
{
    std::vector<std::pair<int, int>> points(kPathPoints);
    for (int stage = 1; stage < kStages; ++stage) {
        int from = stagePathIndex(stage), to = stagePathIndex(stage + 1);
        auto [x0, y0] = markerPoint(stage);
        auto [x1, y1] = markerPoint(stage + 1);
        // Ordinary legs bend 14 pixels to alternating sides, so the path winds; the long last leg
        // swings out by 60.
        double bulge = stage == 12 ? 60 : (stage % 2 ? 14 : -14);
        // The length divides below, so two neighbouring stages must not share a marker point.
        double dx = x1 - x0, dy = y1 - y0, length = std::hypot(dx, dy);
        for (int i = from; i <= to; ++i) {
            double t = static_cast<double>(i - from) / (to - from);
            // Half a sine wave, zero at the ends and full in the middle, pushed at right angles to
            // the leg. Halfway from stage 1 (41, 362) to stage 2 (151, 326) the straight point
            // (96, 344) moves to (100, 357).
            double offset = std::sin(t * kPi) * bulge;
            points[static_cast<size_t>(i)] = { static_cast<int>(std::lround(x0 + dx * t - dy / length * offset)),
                static_cast<int>(std::lround(y0 + dy * t + dx / length * offset)) };
        }
    }
    // No leg reaches index 0; the copy keeps it from staying at (0, 0).
    points[0] = points[1];
    return points;
}

// A preview is its miniature: the table an eighth of its size.
constexpr int kPreviewY = 470, kPreviewWidth = kScreenWidth / 8, kPreviewHeight = kScreenHeight / 8;
// The top panels, the texts' on the left and the controls' on the right.
constexpr int kPanelTop = 4, kPanelHeight = 116;
// The great volcano's sign and balloon stand beside its summit, clear of
// the panels above it.
constexpr int kGreatSignDx = 30, kGreatSignDy = -4, kGreatBalloonDx = 74, kGreatBalloonDy = -16;
// For k from 0 to 5: the left edges run from 18 to 668, and a width of 100 leaves 30 pixels
// between previews.
int previewX(int k) { return 18 + 130 * k; }

// A sleeping volcano's cone with its apex at (cx, apexY): shaded from the
// light on the left, gullies down its flanks, speckles of trees or rocks
// (tufts of them) and a closed crater.
struct ConeLook {
    // The body's colours at the left and the right foot.
    uint32_t light, dark;
    uint32_t speckLight, speckDark;
    uint32_t crater, craterFloor;
    int specks;
    // Each cone seeds its own noise, so its specks do not depend on what was drawn before it.
    uint32_t seed;
};

// Paints from the back forwards: body, gullies, specks, then the crater over their upper ends. The
// crater rises above apexY by 0.056 of the width, so a picture needs that much room over the apex.
void drawSleepingCone(Raster& r, double cx, double apexY, double width, double height, const ConeLook& look)
{
    // Half the width of the flat top: 11.2 for a cone 70 wide, 24 for one 150 wide.
    const double crown = width * 0.16;
    Contour cone = oriented({ { cx - width / 2, apexY + height }, { cx - crown, apexY }, { cx + crown, apexY },
        { cx + width / 2, apexY + height } });
    const int left = static_cast<int>(std::floor(cx - width / 2)), right = static_cast<int>(std::ceil(cx + width / 2));
    const int top = static_cast<int>(std::floor(apexY)), bottom = static_cast<int>(std::ceil(apexY + height));
    // A mask the size of the target, so both use the same coordinates. Its alpha is the blend
    // strength below, which keeps the shading inside the outline and its edge smooth.
    Raster shape(r.width(), r.height());
    shape.fillContour(cone, 0xFFFFFFFF);
    for (int y = std::max(0, top); y <= std::min(r.height() - 1, bottom); ++y)
        for (int x = std::max(0, left); x <= std::min(r.width() - 1, right); ++x) {
            // Runs from 0 at the left foot to 1 at the right; the clamp catches the pixels that
            // rounding the bounds outwards adds. Squaring it below holds the light side longer:
            // the middle is only a quarter of the way to dark.
            double t = std::clamp((x - (cx - width / 2)) / width, 0.0, 1.0);
            r.blend(x, y, mix(look.light, look.dark, t * t), alphaOf(shape.at(x, y)) / 255.0);
        }
    // Five gullies fan out from the crown to the foot. On a cone 70 wide the outer ones start 10
    // pixels from the centre and end 27 from it, inside the half widths of 11.2 and 35.
    for (int i = -2; i <= 2; ++i)
        r.fillPath(polylinePath({ { cx + i * crown * 0.45, apexY + 3 }, { cx + i * width * 0.19, apexY + height - 2 } },
                       std::max(1.2, width * 0.017)),
            argb(70, 10, 20, 10));
    Noise noise(look.seed);
    const double speck = std::max(1.6, width * 0.014);
    for (int i = 0; i < look.specks; ++i) {
        // The height comes first because the room to either side depends on it.
        double y = noise.range(apexY + 8, apexY + height - 3);
        // The cone's half width at this height, less 3 pixels to keep the specks off the edge.
        // Halfway down a cone 70 wide that is 11.2 + 23.8 / 2 - 3 = 20.1.
        double half = crown + (width / 2 - crown) * (y - apexY) / height - 3;
        double x = cx + noise.range(-half, half);
        double light = std::clamp((x - (cx - width / 2)) / width, 0.0, 1.0);
        uint32_t tuft = mix(look.speckLight, look.speckDark, light);
        double size = noise.range(speck, speck * 1.7);
        r.fillContour(circleContour(x, y, size), tuft);
        // The highlight sits up and to the left, where the light comes from.
        r.fillContour(circleContour(x - size * 0.3, y - size * 0.3, size * 0.35), lighten(tuft, 0.3));
    }
    r.fillContour(ellipseContour(cx, apexY, crown, crown * 0.35), look.crater);
    r.fillContour(ellipseContour(cx, apexY + 0.5, crown * 0.7, crown * 0.22), look.craterFloor);
}

// A locked stage's volcano: asleep under the jungle.
Raster lockedVolcano()
{
    // The apex at (40, 4) is the offset makeMap takes off each volcano's position to lay this
    // picture over the painted cone. The 4 rows above it just hold the crater, which rises 3.92.
    Raster r(80, 54);
    drawSleepingCone(r, 40, 4, 70, 46, { 0xFF5AAA48, 0xFF1E5A24, 0xFF78C850, 0xFF184A1C, 0xFF2E6A2A, 0xFF1E4A1E, 26, 31 });
    return r;
}

// Paints in layers, each over the last: sea, island, path, volcanoes, then panels and the level
// band. The path must be the one mapPath returns, with its first entry a spare.
Raster mapBackground(const Fonts& fonts, const std::vector<std::pair<int, int>>& path)
{
    Raster r(kScreenWidth, kScreenHeight);
    r.verticalGradient(0, 0, kScreenWidth, 440, 0xFF2A8AC0, 0xFF0E4A80);
    // The waves and the jungle's blobs draw from this one sequence, so changing the number of
    // waves also moves the blobs.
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
    // Both ripples make whole turns round the circle (5 and 11), so the coast closes without a
    // step.
    for (int i = 0; i < 90; ++i) {
        double angle = 2 * kPi * i / 90;
        double wobble = 1 + 0.06 * std::sin(angle * 5) + 0.04 * std::sin(angle * 11 + 1);
        island.push_back({ 410 + std::cos(angle) * 385 * wobble, 274 + std::sin(angle) * 148 * wobble });
    }
    island = oriented(island);
    r.fillContour(island, 0xFFE8D090);
    // The same outline drawn in towards the centre (410, 274), which leaves a beach about 31
    // pixels wide at the sides and 21 at top and bottom.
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
        // Path points are the marker's top left corner; 14 across and 34 down is the foot of its
        // pole.
        double x = path[i].first + 14, y = path[i].second + 34;
        r.fillContour(circleContour(x, y, 2.6), argb(220, 120, 60, 20));
        // A smaller dot goes halfway to the next point, which the last point does not have.
        if (i + 1 < path.size()) {
            double nx = path[i + 1].first + 14, ny = path[i + 1].second + 34;
            r.fillContour(circleContour((x + nx) / 2, (y + ny) / 2, 1.6), argb(180, 120, 60, 20));
        }
    }
    // Every volcano, active; locked ones are covered by green ones, and the
    // great volcano sleeps until it is lit.
    for (int stage = 1; stage < kStages; ++stage)
        drawSleepingCone(r, kVolcano[stage - 1][0], kVolcano[stage - 1][1], 70, 46,
            { 0xFF9A6A48, 0xFF3A2016, 0xFF8A5A3C, 0xFF2A1610, 0xFF8A1A08, 0xFF5A1004, 14, static_cast<uint32_t>(100 + stage) });
    // The great volcano sleeps, bare grey rock, until it is lit.
    drawSleepingCone(r, kVolcano[12][0], kVolcano[12][1], 150, 80,
        { 0xFF8A8480, 0xFF3A3634, 0xFF7E7874, 0xFF3E3A38, 0xFF4A4442, 0xFF2A2624, 22, 57 });
    // Top panels for the texts and the controls, the bottom band for the levels.
    drawPanel(r, 6, kPanelTop, 398, kPanelHeight);
    drawPanel(r, 410, kPanelTop, 384, kPanelHeight);
    r.verticalGradient(0, 436, kScreenWidth, 164, 0xFF6A4424, 0xFF3A2210);
    r.fillRect(0, 436, kScreenWidth, 3, palette::kBambooDark);
    // The painted frames and words must line up with the previews, numbers and flowers that
    // makeMap places from the same previewX; move them together.
    for (int k = 0; k < 6; ++k) {
        int x = previewX(k);
        r.fillContour(roundRectContour(x - 4, kPreviewY - 4, kPreviewWidth + 8, kPreviewHeight + 8, 6), argb(160, 0, 0, 0));
        r.strokeContour(roundRectContour(x - 3.5, kPreviewY - 3.5, kPreviewWidth + 7, kPreviewHeight + 7, 6), 1, palette::kBambooDark);
        r.outlinedText(fonts.small, "Level", x + 2, 460, palette::kCream, palette::kOutline, Align::Left, 1);
        r.outlinedText(fonts.small, "won", x + 16, 568, 0xFF80FF80, palette::kOutline, Align::Left, 1);
        r.outlinedText(fonts.small, "lost", x + 86, 568, 0xFFFF9080, palette::kOutline, Align::Right, 1);
    }
    r.outlinedText(fonts.small, "A flower marks a level you have won. Double-click a level to play it.", 400, 592, palette::kCream,
        palette::kOutline, Align::Centre, 1);
    return r;
}

} // namespace

// Each picture is stored under a name and then placed by a script line that uses that name, so the
// two must match. The path is worked out once, so the painted dots and the points in the data
// agree.
void makeMap(Output& out, const Fonts& fonts)
{
    Script script("The island map: 13 volcanoes of 6 levels.");
    std::vector<std::pair<int, int>> path = mapPath();
    // Pairs of x and y: 13 stages, then 57 path points, 140 numbers in all. The order is what
    // tells them apart.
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

    Raster green = lockedVolcano();
    out.image("volcano_green", green);
    for (int stage = 1; stage <= 12; ++stage)
        script.sprite("greenvolcano" + std::to_string(stage), "Sprite", { "volcano_green" },
            { kVolcano[stage - 1][0] - 40, kVolcano[stage - 1][1] - 4 });
    // Drawn at the sleeping cone's size, 150 by 80, with its apex at (80, 8). Taking that off the
    // apex on the map lays it exactly over the sleeping one.
    Raster lit(160, 96);
    drawVolcano(lit, 80, 8, 150, 80, 0xFF5A3020, palette::kLava, true);
    out.image("volcano13_lit", lit);
    script.sprite("ivolcano13on", "AnimateSprite", { "volcano13_lit" }, { kVolcano[12][0] - 80, kVolcano[12][1] - 8, 1, 1 });

    // One glowing crater serves all the volcanoes; its centre (11, 5) goes on the apex.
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
    // The signs have a column for each state and a row for each stage; the balloons are a single
    // row.
    Raster signs(kSignWidth * 3, kSignHeight * kStages);
    Raster balloons(kBalloonWidth * kStages, kBalloonHeight);
    for (int stage = 1; stage <= kStages; ++stage) {
        std::string label = std::to_string(stage);
        // State 0 is plain, 1 is brighter and 2 is greyed.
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
        // Cells count along the rows, three to a stage. Stage 5 starts at 12 and passes 13, 12,
        // 14: bright, plain, greyed.
        int first = (stage - 1) * 3;
        const int* apex = kVolcano[stage - 1];
        script.sprite("numstage" + std::to_string(stage), "ButtonSprite", { "numstage" },
            { apex[0] + (stage == kStages ? kGreatSignDx : 14), apex[1] + (stage == kStages ? kGreatSignDy : -22), 3, kStages,
                first + 1, first, first + 2 });
    }
    for (int stage = 1; stage <= kStages; ++stage) {
        const int* apex = kVolcano[stage - 1];
        script.sprite("balloonnumber" + std::to_string(stage), "AnimateSprite", { "balloons" },
            { apex[0] + (stage == kStages ? kGreatBalloonDx : 10), apex[1] + (stage == kStages ? kGreatBalloonDy : -50), kStages,
                1, stage - 1 });
    }
    for (int stage = 1; stage <= kStages; ++stage) {
        const int* apex = kVolcano[stage - 1];
        // The clickable box is a little wider than the cone: 152 for 150, and 84 for 70.
        bool great = stage == kStages;
        script.sprite("volcanohotspot" + std::to_string(stage), "RectButtonSprite", {},
            { apex[0] - (great ? 76 : 42), apex[1] - 12, great ? 152 : 84, great ? 90 : 60, 1 });
    }

    // The marker: a tiki torch whose flame flickers.
    Raster marker(28 * 4, 36);
    // The flame shrinks from the top while its base stays near the bowl, and the glow widens from
    // 9 to 12, still within the frame's half width of 14.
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
    // The number sprites are named from 0 and the flowers from 1, as the previews below are.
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
    // The spinners share the first preview's centre, (68, 507), and differ only in i * 20, which
    // runs from 20 to 360.
    for (int i = 1; i <= 18; ++i)
        script.sprite("spinner" + std::to_string(i), "SpinnerSprite", { "sparkle" },
            { previewX(0) + kPreviewWidth / 2, kPreviewY + kPreviewHeight / 2, 62, i * 20, 1, 60 });

    // The mode tabs: cells selected, selected with hover, normal, hover.
    auto tab = [&](const std::string& label, uint32_t colour) {
        Raster sheet(96, 30 * 4);
        for (int cell = 0; cell < 4; ++cell) {
            bool selected = cell < 2, hover = cell % 2 == 1;
            // A tab shows its own colour only while selected; otherwise both are the same dull
            // brown.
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
    button(out, script, fonts, "bstartgame", "Start level", 646, 16, 134, 36, ButtonStyle::Lava);
    button(out, script, fonts, "bbacktomainmenu", "Main menu", 646, 56, 134, 30, ButtonStyle::Sea);
    // Two lines of 22 pixels, read by the sprite as two rows; the second baseline is the first
    // plus 22.
    Raster choose(210, 44);
    choose.text(fonts.bodyBold, "Choose a level to play", 0, 16, 0xFF8A3A10);
    choose.text(fonts.bodyBold, "On to the next level!", 0, 38, 0xFF8A3A10);
    out.image("txt_choosestart", choose);
    script.sprite("choosestartingleveltext", "AnimateSprite", { "txt_choosestart" }, { 424, 54, 1, 2, -1 });
    // The ranking title has the panel's whole width below the controls, room
    // for the longest title there is.
    script.sprite("txtrank", "NewFontSprite", { "fnt_text", "fnt_text_metrics" }, { 424, 90, 0, kNeutralScale });
    script.sprite("volcanonamefontsprite", "NewFontSprite", { "fnt_title", "fnt_title_metrics" }, { 22, 16, 0, kNeutralScale });
    script.sprite("volcanotextfontsprite", "NewFontSprite", { "fnt_text", "fnt_text_metrics" },
        { 22, 44, 0, kNeutralScale, 0, 300 });
    script.comment("Lent to the previews: a miniature card and the miniature backgrounds.");
    script.sprite("cardproto", "RotateCardSprite", { "mini_cards", "mini_backs", "mini_face", "" }, { 0, 0 });
    script.sprite("bgproto", "AnimateSprite", { "mini_bkgs" }, { 0, 0, 1, kBackgrounds, 0 });
    // Must stay last, as the text is taken here and lines added later would be left out.
    out.script("dlg_map", script.text());
}

} // namespace makedata
