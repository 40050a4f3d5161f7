// The real game's screens, rendered headless from the built archive and
// checked by their pixels: numbers read as numbers (no wide gaps between
// their digits), the Options version text stands out from what lies under
// it, text stays inside its dialog and clear of the map's buttons, and the
// map's preview miniatures sit centred in their frames.
#include "game/TavriKestruneCanvas.h"
#include "lang/ResourceFile.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"
#include "sprite/Sprite.h"
#include "tools/screens/GameScreens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using screens::GameScreens;
using screens::Picture;
using screens::Placement;
using screens::Screen;

namespace {

// A gap between two digits' ink (outline included) may be at most this
// share of a glyph's width: in set text, digits stand about this close.
constexpr double kMaxDigitGapFraction = 0.25;
// A pixel counts as ink when the sprite changes one of its channels by more
// than this.
constexpr int kInkThreshold = 40;
// The contrast ratio of text against what lies under it (WCAG's measure);
// 4.5 is the ordinary bar for legible text.
constexpr double kMinTextContrast = 4.5;
// The map's controls panel, drawn in the map's picture, and the bamboo rim
// text must stay inside of.
constexpr int kMapPanel[4] = { 410, 4, 384, 116 };
constexpr int kPanelRim = 10;
// A preview's frame is this many pixels wide on every side.
constexpr int kPreviewFrame = 4;

class GameScreensTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        lang::ResourceFile::closeResourceFiles();
        rig = std::make_unique<GameScreens>(TK_GAME_RUN_FOLDER);
    }
    static void TearDownTestSuite() { rig.reset(); }

    static std::unique_ptr<GameScreens> rig;
};

std::unique_ptr<GameScreens> GameScreensTest::rig;

// Shows or hides one sprite for the next render, leaving every other sprite
// as it stands (a whole frame step would move the animations on).
void setShown(Sprite* sprite, bool shown)
{
    sprite->setVisible(shown);
    sprite->Sprite::update(0, nullptr, nullptr);
}

bool differs(uint32_t a, uint32_t b)
{
    for (int shift : { 0, 8, 16 })
        if (std::abs(static_cast<int>(a >> shift & 255) - static_cast<int>(b >> shift & 255)) > kInkThreshold)
            return true;
    return false;
}

// The columns of the box where the sprite's own pixels are: the screen with
// the sprite against the screen without it.
std::vector<bool> inkColumns(GameScreens& screens, Sprite* sprite, const Placement& box)
{
    Picture with = screens.render();
    setShown(sprite, false);
    Picture without = screens.render();
    setShown(sprite, true);
    std::vector<bool> columns(static_cast<size_t>(box.width), false);
    for (int col = 0; col < box.width; ++col)
        for (int row = 0; row < box.height; ++row) {
            int x = box.x + col, y = box.y + row;
            if (x >= 0 && y >= 0 && x < with.width && y < with.height && differs(with.at(x, y), without.at(x, y)))
                columns[static_cast<size_t>(col)] = true;
        }
    return columns;
}

// The widest run of empty columns between the first and last ink column.
int widestInnerGap(const std::vector<bool>& columns)
{
    auto first = std::find(columns.begin(), columns.end(), true);
    auto last = std::find(columns.rbegin(), columns.rend(), true);
    if (first == columns.end())
        return -1;
    int widest = 0, run = 0;
    for (auto it = first; it != last.base(); ++it) {
        run = *it ? 0 : run + 1;
        widest = std::max(widest, run);
    }
    return widest;
}

double luminance(uint32_t c)
{
    auto channel = [](int value) {
        double v = value / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c >> 16 & 255) + 0.7152 * channel(c >> 8 & 255) + 0.0722 * channel(c & 255);
}

bool inside(const Placement& inner, int x, int y, int width, int height)
{
    return inner.x >= x && inner.y >= y && inner.x + inner.width <= x + width && inner.y + inner.height <= y + height;
}

bool overlaps(const Placement& a, const Placement& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

} // namespace

TEST_F(GameScreensTest, NumbersHaveNoWideGapsBetweenTheirDigits)
{
    // Values whose digits are all of full width (a "1" is narrow in any
    // face), on every strip a number of the play screen, the statistics and
    // the map draws from.
    struct Case {
        Screen screen;
        const char* sprite;
        int value;
    };
    const Case cases[] = {
        { Screen::Level, "Score", 808 },
        { Screen::Level, "stockpilenumber", 32 },
        { Screen::Level, "ireshufflecount", 26 },
        { Screen::Level, "Stage", 50 },
        { Screen::Level, "inarownumbers1", 38 },
        { Screen::Statistics, "GameStatsDialog/highestscorenumber", 860 },
        { Screen::Statistics, "GameStatsDialog/longestmatchrunnumber", 52 },
        { Screen::Map, "MenuMapDialog/iwintext0", 28 },
        { Screen::Map, "MenuMapDialog/istagetext0", 38 },
    };
    Screen shown = Screen::Splash;
    for (const Case& c : cases) {
        if (c.screen != shown) {
            rig->show(c.screen);
            shown = c.screen;
        }
        Sprite* sprite = rig->sprite(c.sprite);
        ASSERT_NE(sprite, nullptr) << c.sprite;
        ASSERT_TRUE(sprite->instanceOf("NumberSprite")) << c.sprite;
        auto* number = static_cast<NumberSprite*>(sprite);
        setShown(number, true);
        number->setValue(c.value);
        const int glyphWidth = number->width;
        Placement box = rig->placement(c.sprite);
        ASSERT_TRUE(box.shown) << c.sprite;
        int gap = widestInnerGap(inkColumns(*rig, sprite, box));
        ASSERT_GE(gap, 0) << c.sprite << " draws nothing";
        EXPECT_LE(gap, kMaxDigitGapFraction * glyphWidth)
            << c.sprite << " " << c.value << ": a gap of " << gap << " pixels in glyphs " << glyphWidth << " wide";
    }
}

TEST_F(GameScreensTest, MapLevelNumberReadsAsOneWord)
{
    // "Level 13-6": the stage number and the level within it are two number
    // sprites side by side; together they read as one word.
    rig->show(Screen::Map);
    Placement stage = rig->placement("MenuMapDialog/istagetext5");
    Placement level = rig->placement("MenuMapDialog/ileveltext5");
    ASSERT_TRUE(stage.shown && level.shown);
    Placement both;
    both.x = std::min(stage.x, level.x);
    both.y = std::min(stage.y, level.y);
    both.width = std::max(stage.x + stage.width, level.x + level.width) - both.x;
    both.height = std::max(stage.y + stage.height, level.y + level.height) - both.y;
    std::vector<bool> stageInk = inkColumns(*rig, rig->sprite("MenuMapDialog/istagetext5"), both);
    std::vector<bool> levelInk = inkColumns(*rig, rig->sprite("MenuMapDialog/ileveltext5"), both);
    std::vector<bool> ink(stageInk.size());
    for (size_t i = 0; i < ink.size(); ++i)
        ink[i] = stageInk[i] || levelInk[i];
    const int glyphWidth = rig->sprite("MenuMapDialog/istagetext5")->width;
    int gap = widestInnerGap(ink);
    EXPECT_LE(gap, kMaxDigitGapFraction * glyphWidth) << "a gap of " << gap << " pixels in \"13-6\" of glyphs " << glyphWidth << " wide";
}

TEST_F(GameScreensTest, OptionsVersionTextStandsOutFromWhatIsUnderIt)
{
    rig->show(Screen::Options);
    Sprite* version = rig->sprite("Options/version");
    ASSERT_NE(version, nullptr);
    Placement box = rig->placement("Options/version");
    ASSERT_TRUE(box.shown);
    Picture with = rig->render();
    setShown(version, false);
    Picture without = rig->render();
    setShown(version, true);
    // The text's own pixels, and what they cover.
    double textLight = 0, underLight = 0;
    int count = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x)
            if (differs(with.at(x, y), without.at(x, y))) {
                textLight += luminance(with.at(x, y));
                underLight += luminance(without.at(x, y));
                ++count;
            }
    ASSERT_GT(count, 0) << "the version text draws nothing";
    textLight /= count;
    underLight /= count;
    double contrast = (std::max(textLight, underLight) + 0.05) / (std::min(textLight, underLight) + 0.05);
    EXPECT_GE(contrast, kMinTextContrast);
}

TEST_F(GameScreensTest, TextsStayInsideTheirDialogs)
{
    // The longest ranking title (every stage's points, a "+" for each beyond
    // the last title) is the widest text the statistics and the map show.
    struct Case {
        Screen screen;
        const char* dialog;
        const char* child;
    };
    const Case cases[] = {
        { Screen::Statistics, "GameStatsDialog", "rankingtextsprite" },
        { Screen::Statistics, "GameStatsDialog", "highestscorenumber" },
        { Screen::Statistics, "GameStatsDialog", "overallwinningpercentnumber" },
        { Screen::Options, "Options", "version" },
    };
    for (const Case& c : cases) {
        rig->show(c.screen);
        Placement dialog = rig->placement(c.dialog);
        Placement text = rig->placement(std::string(c.dialog) + "/" + c.child);
        ASSERT_TRUE(dialog.shown && text.shown) << c.child;
        EXPECT_TRUE(inside(text, dialog.x + kPanelRim, dialog.y + kPanelRim, dialog.width - 2 * kPanelRim,
            dialog.height - 2 * kPanelRim))
            << c.child << " at " << text.x << "," << text.y << " " << text.width << " x " << text.height << " in " << c.dialog
            << " at " << dialog.x << "," << dialog.y << " " << dialog.width << " x " << dialog.height;
    }

    rig->show(Screen::Map);
    Placement rank = rig->placement("MenuMapDialog/txtrank");
    ASSERT_TRUE(rank.shown);
    EXPECT_TRUE(inside(rank, kMapPanel[0] + kPanelRim, kMapPanel[1] + kPanelRim, kMapPanel[2] - 2 * kPanelRim,
        kMapPanel[3] - 2 * kPanelRim))
        << "the ranking title at " << rank.x << "," << rank.y << " is " << rank.width << " x " << rank.height;
    for (const char* button : { "MenuMapDialog/bstartgame", "MenuMapDialog/bbacktomainmenu", "MenuMapDialog/hardtab" }) {
        Placement control = rig->placement(button);
        ASSERT_TRUE(control.shown) << button;
        EXPECT_FALSE(overlaps(rank, control)) << "the ranking title runs under " << button;
    }
}

TEST_F(GameScreensTest, GreatVolcanoBalloonStaysClearOfThePanels)
{
    rig->show(Screen::Map);
    Placement balloon = rig->placement("MenuMapDialog/balloonnumber13");
    ASSERT_TRUE(balloon.shown);
    Placement panels;
    panels.x = 0;
    panels.y = kMapPanel[1];
    panels.width = 800;
    panels.height = kMapPanel[3];
    EXPECT_FALSE(overlaps(balloon, panels)) << "the balloon at " << balloon.x << "," << balloon.y;
}

TEST_F(GameScreensTest, ConsoleIsWholeWhereTheMeterIsHidden)
{
    // On a sixth level the bonus meter is hidden: the table's background
    // does not show through the console where the meter stands.
    constexpr int kMeterBox[4] = { 14, 466, 54, 120 };
    rig->show(Screen::SixthLevel);
    ASSERT_FALSE(rig->placement("ibonusmeter").shown);
    Sprite* background = rig->sprite("bkg1");
    ASSERT_NE(background, nullptr);
    Picture with = rig->render();
    setShown(background, false);
    Picture without = rig->render();
    setShown(background, true);
    int showing = 0;
    for (int y = kMeterBox[1]; y < kMeterBox[1] + kMeterBox[3]; ++y)
        for (int x = kMeterBox[0]; x < kMeterBox[0] + kMeterBox[2]; ++x)
            showing += with.at(x, y) != without.at(x, y);
    EXPECT_EQ(showing, 0) << "pixels of the background show where the meter stands";
}

TEST_F(GameScreensTest, MapPreviewsAreCentredInTheirFrames)
{
    rig->show(Screen::Map);
    Picture with = rig->render();
    for (int k = 1; k <= 6; ++k) {
        std::string name = "MenuMapDialog/preview" + std::to_string(k);
        Sprite* preview = rig->sprite(name);
        ASSERT_NE(preview, nullptr) << name;
        Placement box = rig->placement(name);
        setShown(preview, false);
        Picture without = rig->render();
        setShown(preview, true);
        // The miniature's drawn extent.
        int left = box.x + box.width, right = box.x - 1, top = box.y + box.height, bottom = box.y - 1;
        for (int y = box.y; y < box.y + box.height; ++y)
            for (int x = box.x; x < box.x + box.width; ++x)
                if (with.at(x, y) != without.at(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_LE(left, right) << name << " draws nothing";
        // The frame around it: the darker band the map's picture draws.
        auto frameWidth = [&](int x, int y, int dx, int dy) {
            const uint32_t edge = without.at(x, y);
            int width = 0;
            for (x += dx, y += dy; width < 20 && std::abs(luminance(without.at(x, y)) - luminance(edge)) < 0.02; x += dx, y += dy)
                ++width;
            return width;
        };
        // Measured at a few places along each side (a sparkle circling the
        // selected level may cross one), the widest counting.
        int leftFrame = 0, rightFrame = 0, topFrame = 0, bottomFrame = 0;
        for (int part = 1; part <= 5; ++part) {
            const int alongX = left + (right - left) * part / 6, alongY = top + (bottom - top) * part / 6;
            leftFrame = std::max(leftFrame, frameWidth(left, alongY, -1, 0) + 1);
            rightFrame = std::max(rightFrame, frameWidth(right, alongY, 1, 0) + 1);
            topFrame = std::max(topFrame, frameWidth(alongX, top, 0, -1) + 1);
            bottomFrame = std::max(bottomFrame, frameWidth(alongX, bottom, 0, 1) + 1);
        }
        EXPECT_LE(std::abs(leftFrame - rightFrame), 1) << name << ": frame " << leftFrame << " left, " << rightFrame << " right";
        EXPECT_LE(std::abs(topFrame - bottomFrame), 1) << name << ": frame " << topFrame << " top, " << bottomFrame << " bottom";
        EXPECT_NEAR(leftFrame, kPreviewFrame, 1) << name;
    }
}

TEST_F(GameScreensTest, EveryScreenRenders)
{
    // Each screen comes up from a fresh start and shows more than one colour.
    for (const screens::ScreenInfo& info : screens::allScreens()) {
        Picture picture = rig->show(info.screen);
        ASSERT_EQ(picture.width * picture.height, static_cast<int>(picture.pixels.size())) << info.name;
        uint32_t first = picture.pixels.front();
        EXPECT_TRUE(std::any_of(picture.pixels.begin(), picture.pixels.end(), [&](uint32_t p) { return p != first; }))
            << info.name;
    }
}
