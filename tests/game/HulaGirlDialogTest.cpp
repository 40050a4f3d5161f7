// The win sign: fire paths from the data numbers, the trail clones lit frame
// by frame, and the left dancer as the right one mirrored.
#include "game/HulaGirlDialog.h"
#include "lang/Vector.h"
#include "platform/Image.h"
#include "sprite/AnimateSprite.h"
#include "support/DialogFixtures.h"
#include "support/SpriteFixtures.h"

#include <gtest/gtest.h>

#include <vector>

using testdialogs::ChildScript;
using testdialogs::makeAnimated;
using testdialogs::makeSprite;

namespace {

constexpr int kFrames = HulaGirlDialog::kPathPoints;
constexpr int kDancerWidth = 4;
constexpr int kDancerHeight = 2;
constexpr int kCard1X = 20;
constexpr int kCard1Y = 30;
constexpr int kCard2X = 300;
constexpr int kCard2Y = 10;

// Path A: (i, 100 + i); path B: (50 + i, 200 + i).
std::vector<int> firePaths()
{
    std::vector<int> numbers;
    for (int i = 0; i < kFrames; ++i) {
        numbers.push_back(i);
        numbers.push_back(100 + i);
    }
    for (int i = 0; i < kFrames; ++i) {
        numbers.push_back(50 + i);
        numbers.push_back(200 + i);
    }
    return numbers;
}

struct WinSign {
    explicit WinSign(bool withData = true)
    {
        // The right dancer's sheet: 28 cells in a row, each pixel's word
        // naming its column, so that a mirror is visible.
        std::vector<uint32_t> words;
        const int sheetWidth = kDancerWidth * kFrames;
        for (int row = 0; row < kDancerHeight; ++row)
            for (int column = 0; column < sheetWidth; ++column)
                words.push_back(0xFF000000u | static_cast<uint32_t>(column));
        lang::ObjectRef<lang::Image> sheet(new lang::Image(sheetWidth, kDancerHeight, 2, false));
        std::copy(words.begin(), words.end(), sheet->getPixels());
        right = script.add("firedancer_right", makeAnimated(400, 0, kDancerWidth, kDancerHeight, kFrames));
        right->setFrameGrid(sheet.get(), kFrames, 1);
        left = script.add("firedancer_left", makeAnimated(0, 0, kDancerWidth, kDancerHeight, kFrames));
        script.add("FireDancerCard1", makeSprite(kCard1X, kCard1Y, 5, 5));
        script.add("FireDancerCard2", makeSprite(kCard2X, kCard2Y, 5, 5));
        const char* trails[] = { "rightleftfiretrail", "rightrightfiretrail", "leftleftfiretrail", "leftrightfiretrail" };
        const char* glowNames[] = { "rightleftglow", "rightrightglow", "leftleftglow", "leftrightglow" };
        for (int t = 0; t < HulaGirlDialog::kTrailCount; ++t) {
            templates[t] = script.add(trails[t], makeAnimated(0, 0, 3, 3));
            glows[t] = script.add(glowNames[t], makeSprite(0, 0, 3, 3));
        }
        if (withData)
            script.setData(firePaths());
        script.loadInto(dialog.get());
    }

    int childCount() { return dialog->children->count; }

    lang::ObjectRef<HulaGirlDialog> dialog { testdialogs::makeDialog<HulaGirlDialog>(0, 0, 800, 600) };
    AnimateSprite* right { nullptr };
    AnimateSprite* left { nullptr };
    Sprite* templates[HulaGirlDialog::kTrailCount] {};
    Sprite* glows[HulaGirlDialog::kTrailCount] {};
    ChildScript script;
};

} // namespace

TEST(HulaGirlDialog, TrailPointsFollowThePathsFromEachDancersCard)
{
    WinSign sign;
    struct Case {
        int trail;
        int f;
        int x;
        int y;
    };
    // Card 1's anchor is 10 left of the card; the left dancer's paths are
    // mirrored over its width.
    const Case cases[] = {
        { HulaGirlDialog::kRightLeft, 3, kCard2X + 3, kCard2Y + 103 },
        { HulaGirlDialog::kRightRight, 3, kCard2X + 53, kCard2Y + 203 },
        { HulaGirlDialog::kLeftLeft, 5, kCard1X - 10 + kDancerWidth - 5, kCard1Y + 105 },
        { HulaGirlDialog::kLeftRight, 27, kCard1X - 10 + kDancerWidth - 77, kCard1Y + 227 },
    };
    for (const Case& c : cases) {
        int x = 0;
        int y = 0;
        sign.dialog->trailPoint(c.trail, c.f, &x, &y);
        EXPECT_EQ(x, c.x) << c.trail;
        EXPECT_EQ(y, c.y) << c.trail;
        Sprite* clone = sign.dialog->clones[c.trail][c.f];
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->getX(), c.x);
        EXPECT_EQ(clone->getY(), c.y);
    }
}

TEST(HulaGirlDialog, LoadHidesTheTemplatesAndKeepsClonesOutOfTheChildren)
{
    WinSign sign;
    for (Sprite* prototype : sign.templates)
        EXPECT_FALSE(prototype->isVisible());
    EXPECT_EQ(sign.childCount(), 12);
    EXPECT_TRUE(sign.dialog->childImagesLoaded);
    // The left dancer has a sheet of its own with the right one's pixels.
    EXPECT_NE(sign.left->image, sign.right->image);
    EXPECT_EQ(testsupport::pixelAt(sign.left->image, 5, 0), testsupport::pixelAt(sign.right->image, 5, 0));
}

TEST(HulaGirlDialog, EachFrameLightsTheDancersTrailClonesOnTop)
{
    WinSign sign;
    sign.right->setFrame(5);
    sign.left->setFrame(7);
    testsupport::flushDirty(*sign.dialog);

    struct Case {
        int trail;
        int f;
    };
    const Case lit[] = { { HulaGirlDialog::kRightLeft, 5 }, { HulaGirlDialog::kRightRight, 5 },
        { HulaGirlDialog::kLeftLeft, 7 }, { HulaGirlDialog::kLeftRight, 7 } };
    EXPECT_EQ(sign.childCount(), 12 + 4);
    for (const Case& c : lit) {
        auto* clone = static_cast<AnimateSprite*>(sign.dialog->clones[c.trail][c.f]);
        EXPECT_GE(sign.dialog->children->indexOf(clone), 12) << c.trail;
        EXPECT_TRUE(clone->isVisible());
        EXPECT_EQ(clone->getTargetAlpha(), 0);
        int x = 0;
        int y = 0;
        sign.dialog->trailPoint(c.trail, c.f, &x, &y);
        EXPECT_EQ(sign.glows[c.trail]->getX(), x - 10);
        EXPECT_EQ(sign.glows[c.trail]->getY(), y - 10);
    }
    // The right dancer's trails go first, so the left ones end on top.
    EXPECT_EQ(sign.dialog->children->indexOf(sign.dialog->clones[HulaGirlDialog::kLeftRight][7]), 15);

    // The same frame again lights the same clones without adding more.
    testsupport::flushDirty(*sign.dialog);
    EXPECT_EQ(sign.childCount(), 16);
}

TEST(HulaGirlDialog, AHiddenSignLightsNothing)
{
    WinSign sign;
    sign.dialog->setVisible(false);
    testsupport::flushDirty(*sign.dialog);
    EXPECT_EQ(sign.childCount(), 12);
}

TEST(HulaGirlDialog, ReloadingMirrorsTheLeftDancersWholeSheet)
{
    WinSign sign;
    const int sheetWidth = kDancerWidth * kFrames;
    sign.dialog->reloadChildImages();
    for (int column : { 0, 5, sheetWidth - 1 }) {
        EXPECT_EQ(testsupport::pixelAt(sign.left->image, column, 1),
            testsupport::pixelAt(sign.right->image, sheetWidth - 1 - column, 1))
            << column;
    }
}

TEST(HulaGirlDialog, WithoutDataNumbersTheSignStaysInert)
{
    WinSign sign(false);
    EXPECT_EQ(sign.dialog->namedChildren, nullptr);
    EXPECT_EQ(sign.dialog->clones[0][0], nullptr);
    sign.right->setFrame(3);
    testsupport::flushDirty(*sign.dialog);
    EXPECT_EQ(sign.childCount(), 12);
}

TEST(HulaGirlDialog, DancersRestWhileHiddenAndShowWhereTheirDanceWouldBe)
{
    // One sign stays shown and updated every frame; the other is hidden for
    // a while, left out of the walk once it rests as the canvas does, then
    // shown again: from that frame on its dancers and their trails match.
    for (const int hiddenFrames : { 1, 2, 13, 27, 28, 29, 60, 500 }) {
        WinSign shown;
        WinSign hidden;
        for (WinSign* sign : { &shown, &hidden }) {
            for (AnimateSprite* dancer : { sign->right, sign->left }) {
                dancer->setFrameDelay(1, 0);
                dancer->setAnimation(1, true);
            }
            // The left dancer a few cells ahead, so the two differ.
            sign->left->setFrame(3);
        }
        int frame = 0;
        const auto run = [&frame](WinSign& sign) {
            if (sign.dialog->isAtRest())
                return false;
            testsupport::flushDirty(*sign.dialog, frame);
            return true;
        };
        hidden.dialog->setVisible(false);
        int updatesWhileHidden = 0;
        for (int i = 0; i < hiddenFrames; ++i, ++frame) {
            run(shown);
            if (run(hidden))
                ++updatesWhileHidden;
        }
        if (hiddenFrames > 2) {
            EXPECT_TRUE(hidden.dialog->isAtRest()) << hiddenFrames;
            EXPECT_LE(updatesWhileHidden, 2) << hiddenFrames;
        }
        hidden.dialog->setVisible(true);
        for (int i = 0; i < 40; ++i, ++frame) {
            run(shown);
            ASSERT_TRUE(run(hidden)) << hiddenFrames;
            for (int d = 0; d < 2; ++d) {
                AnimateSprite* mine = d == 0 ? hidden.right : hidden.left;
                AnimateSprite* twin = d == 0 ? shown.right : shown.left;
                ASSERT_EQ(mine->getFrame(), twin->getFrame()) << hiddenFrames << ", frame " << i;
            }
            // Each trail's glow stands at the point of the frame it lit.
            for (int trail = 0; trail < HulaGirlDialog::kTrailCount; ++trail) {
                ASSERT_EQ(hidden.glows[trail]->getX(), shown.glows[trail]->getX()) << hiddenFrames << ", " << trail;
                ASSERT_EQ(hidden.glows[trail]->getY(), shown.glows[trail]->getY()) << hiddenFrames << ", " << trail;
            }
        }
    }
}
