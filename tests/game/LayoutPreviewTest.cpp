// The layout preview: its blank frame from the script numbers, the
// miniature of a layout (background frame, card faces and backs at one
// eighth), locked previews dimmed and disabled, and the two LayoutManager
// operations on card sprites.
#include "game/LayoutInfo.h"
#include "game/LayoutManager.h"
#include "game/LayoutPreview.h"
#include "lang/IntArray.h"
#include "lang/Synchronized.h"
#include "platform/Image.h"
#include "platform/Rectangle.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ImageFilters.h"
#include "sprite/RotateCardSprite.h"
#include "support/SpriteFixtures.h"

#include <gtest/gtest.h>

#include <vector>

using testsupport::pixelAt;
using testsupport::solidImage;

namespace {

constexpr int kPreviewWidth = 100;
constexpr int kPreviewHeight = 75;
constexpr int kCardWidth = 8;
constexpr int kCardHeight = 10;
// One opaque colour for each frame, so a single pixel tells which background was drawn.
constexpr uint32_t kBackgrounds[3] = { 0xFFC00000, 0xFF00C000, 0xFF0000C0 };
constexpr uint32_t kBack = 0xFF203040;
constexpr uint32_t kFace = 0xFFF0F0F0;

// Builds the number list that a script would hand to setParams.
lang::ObjectRef<lang::IntArray> numbers(std::initializer_list<int> values)
{
    lang::ObjectRef<lang::IntArray> array(new lang::IntArray(static_cast<int>(values.size())));
    int i = 0;
    for (int v : values)
        array->data[i++] = v;
    return array;
}

// The colour a locked preview shows for a pixel of `word`.
uint32_t dimmed(uint32_t word)
{
    // The expected colour comes from running the same filter on a single pixel, so the tests need
    // not repeat its rounding.
    lang::ObjectRef<lang::Image> one(solidImage(1, 1, word));
    tintImage(one.get(), lang::Rectangle(0, 0, 1, 1), 0, 0, 0, 50, 50, 50);
    return pixelAt(one.get(), 0, 0);
}

// A preview with the two sprites it draws with. The members have their own initialisers, so all
// three exist before the constructor body fills them.
struct Preview {
    Preview()
    {
        // The four numbers are x, y, width and height.
        auto params = numbers({ 5, 6, kPreviewWidth, kPreviewHeight });
        // An EXPECT and not an ASSERT, because gtest's fatal checks return from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(preview->setParams(nullptr, params.get()));

        // Three background frames side by side, one colour each.
        lang::ObjectRef<lang::Image> strip(new lang::Image(3 * kPreviewWidth, kPreviewHeight, 2, false));
        // The strip is 300 pixels wide and stored row by row. Dividing x by 100 gives the frame: 0
        // to 99 is frame 0, 250 is frame 2.
        for (int y = 0; y < kPreviewHeight; ++y)
            for (int x = 0; x < 3 * kPreviewWidth; ++x)
                strip->getPixels()[y * 3 * kPreviewWidth + x] = kBackgrounds[x / kPreviewWidth];
        background->setFrameGrid(strip.get(), 3, 1);

        // A card sheet: the back in column 0, faces in columns 1 to 13.
        const int sheetWidth = CardSprite::kSheetColumnsWithBack * kCardWidth;
        const int sheetHeight = CardSprite::kSheetRows * kCardHeight;
        lang::ObjectRef<lang::Image> sheet(new lang::Image(sheetWidth, sheetHeight, 2, false));
        // Each back has one colour and each face another, whatever the row, so a pixel tells back
        // from face but not which card it is. The tests read row and column from the sprite for
        // that.
        for (int y = 0; y < sheetHeight; ++y)
            for (int x = 0; x < sheetWidth; ++x)
                sheet->getPixels()[y * sheetWidth + x] = x < kCardWidth ? kBack : kFace;
        card->setImage(sheet.get());
    }

    // A layout of (x, y, uncovered) positions.
    lang::ObjectRef<LayoutInfo> layout(int backgroundNumber, std::vector<std::vector<int>> positions)
    {
        // Fills in the fields directly, without a layout file.
        lang::ObjectRef<LayoutInfo> info(new LayoutInfo());
        info->backgroundNumber = backgroundNumber;
        info->cardCount = static_cast<int>(positions.size());
        // The array gets its length before the loop takes pointers into it. Each card has a block
        // of kIntsPerCard numbers, and the named offsets pick the field within the block.
        info->positions.setLength(info->cardCount * LayoutInfo::kIntsPerCard);
        for (int i = 0; i < info->cardCount; ++i) {
            int* p = info->positions.data + i * LayoutInfo::kIntsPerCard;
            p[LayoutInfo::kX] = positions[i][0];
            p[LayoutInfo::kY] = positions[i][1];
            p[LayoutInfo::kUncovered] = positions[i][2];
        }
        return info;
    }

    uint32_t pixel(int x, int y) { return pixelAt(preview->image, x, y); }

    lang::ObjectRef<LayoutPreview> preview { new LayoutPreview() };
    lang::ObjectRef<AnimateSprite> background { new AnimateSprite() };
    lang::ObjectRef<RotateCardSprite> card { new RotateCardSprite() };
};

} // namespace

TEST(LayoutPreview, SetParamsNeedsFourNumbersAndMakesABlankFrame)
{
    lang::ObjectRef<LayoutPreview> preview(new LayoutPreview());
    auto three = numbers({ 1, 2, 3 });
    // Too few numbers are refused before an image is made, so a caller can tell from the result
    // that there is nothing to draw on.
    EXPECT_FALSE(preview->setParams(nullptr, three.get()));
    EXPECT_EQ(preview->image, nullptr);

    Preview made;
    EXPECT_EQ(made.preview->getX(), 5);
    EXPECT_EQ(made.preview->getY(), 6);
    ASSERT_NE(made.preview->image, nullptr);
    EXPECT_EQ(made.preview->image->getWidth(), kPreviewWidth);
    EXPECT_EQ(made.preview->image->getHeight(), kPreviewHeight);
    EXPECT_EQ(made.preview->frameCount, 1);
    // Zero is fully transparent: the frame exists but nothing has been drawn on it yet.
    EXPECT_EQ(made.pixel(50, 40), 0u);
    // The button's defaults: hidden and disabled until drawn.
    EXPECT_FALSE(made.preview->isVisible());
    EXPECT_EQ(made.preview->state, ButtonSprite::kDisabled);
}

TEST(LayoutPreview, WithoutALayoutOnlyBackgroundZeroShowsLockedAndDimmed)
{
    Preview p;
    // The arguments after the sprites are whether the preview is unlocked and which back design to
    // use. A null layout is allowed and gives the background alone.
    p.preview->draw(nullptr, p.card.get(), p.background.get(), false, 3);
    EXPECT_EQ(p.pixel(0, 0), dimmed(kBackgrounds[0]));
    // The corner opposite the one above: background and dimming both have to reach the whole
    // frame.
    EXPECT_EQ(p.pixel(99, 74), dimmed(kBackgrounds[0]));
    EXPECT_EQ(p.preview->state, ButtonSprite::kDisabled);
    EXPECT_EQ(p.background->getX(), 0);
}

TEST(LayoutPreview, TheMiniatureShowsCardsAtAnEighthOnTheLevelsBackground)
{
    Preview p;
    // The centre of a miniature card is at (x / 8 + 2, y / 8 + 6): 400 / 8 + 2 is 52 and 240 / 8 +
    // 6 is 36. The same sum takes (160, 80) to (22, 16).
    p.background->setVisible(true);
    // Uncovered at (400, 240) -> centre (52, 36); covered at (160, 80) -> (22, 16).
    auto layout = p.layout(3, { { 400, 240, 1 }, { 160, 80, 0 } });
    p.preview->draw(layout.get(), p.card.get(), p.background.get(), true, -1);
    EXPECT_EQ(p.pixel(52, 36), kFace);
    EXPECT_EQ(p.pixel(22, 16), kBack);
    // This point is clear of both cards. Layout background 3 is the third frame, index 2.
    EXPECT_EQ(p.pixel(90, 70), kBackgrounds[2]);
    EXPECT_EQ(p.preview->state, ButtonSprite::kNormal);
    // The card sprite is left as the last position made it.
    EXPECT_TRUE(p.card->tagFlag);
    EXPECT_TRUE(p.card->isVisible());

    // Drawing again starts from a clear image.
    auto empty = p.layout(1, {});
    p.preview->draw(empty.get(), p.card.get(), p.background.get(), true, -1);
    // The first drawing had a card face at this point; the empty layout has to leave plain
    // background there.
    EXPECT_EQ(p.pixel(52, 36), kBackgrounds[0]);
}

TEST(LayoutPreview, BackgroundFrameIsTheLayoutsNumberLessOneAtLeastZero)
{
    struct Case {
        int backgroundNumber;
        uint32_t shown;
    };
    // Background numbers start at 1 and frames at 0, so frame = number - 1. A number of 0, meaning
    // that the layout names no background, would give -1 and is held at 0.
    const Case cases[] = { { 0, kBackgrounds[0] }, { 1, kBackgrounds[0] }, { 2, kBackgrounds[1] }, { 3, kBackgrounds[2] } };
    for (const Case& c : cases) {
        // A new preview for each case, so a frame left from the case before cannot pass for the
        // right one.
        Preview p;
        auto layout = p.layout(c.backgroundNumber, {});
        p.preview->draw(layout.get(), p.card.get(), p.background.get(), true, -1);
        EXPECT_EQ(p.pixel(10, 10), c.shown) << c.backgroundNumber;
    }
}

TEST(LayoutPreview, ASelectedPreviewStaysSelectedAndALockedOneIsDisabled)
{
    struct Case {
        int startState;
        bool unlocked;
        int expected;
    };
    // Unlocking turns disabled and hover into normal but leaves the two selected states alone, so
    // redrawing does not lose the player's choice. Locking overrides even a selection.
    const Case cases[] = {
        { ButtonSprite::kDisabled, true, ButtonSprite::kNormal },
        { ButtonSprite::kHover, true, ButtonSprite::kNormal },
        { ButtonSprite::kSelected, true, ButtonSprite::kSelected },
        { ButtonSprite::kSelectedHover, true, ButtonSprite::kSelectedHover },
        { ButtonSprite::kSelected, false, ButtonSprite::kDisabled },
    };
    for (const Case& c : cases) {
        Preview p;
        // The preview has a single frame, so every button state is pointed at frame 0 before
        // setState is called.
        p.preview->setStateFrames(0, 0, 0, 0, 0);
        p.preview->setState(c.startState);
        p.preview->draw(nullptr, p.card.get(), p.background.get(), c.unlocked, -1);
        EXPECT_EQ(p.preview->state, c.expected) << c.startState;
    }
}

TEST(LayoutPreview, BackDesignIsTakenModuloSixOrKept)
{
    struct Case {
        int given;
        int expected;
    };
    // The order matters: -1 keeps the design already set, and the 3 it expects is what 9 modulo 6
    // left in the case before.
    const Case cases[] = { { 0, 0 }, { 9, 3 }, { -1, 3 }, { 5, 5 }, { 6, 0 } };
    // One preview serves all the cases, so the design carries over from one drawing to the next.
    Preview p;
    auto layout = p.layout(1, { { 80, 80, 0 } });
    for (const Case& c : cases) {
        p.preview->draw(layout.get(), p.card.get(), p.background.get(), true, c.given);
        EXPECT_EQ(p.preview->backDesign, c.expected) << c.given;
        // The back design is the row of the card sheet, and column 0 holds the backs. The layout's
        // single card is covered so that its back is what gets drawn.
        EXPECT_EQ(p.card->row, c.expected);
        EXPECT_EQ(p.card->column, 0);
    }
}

TEST(LayoutPreview, AnUncoveredPositionNeverShowsAKing)
{
    Preview p;
    auto layout = p.layout(1, { { 80, 80, 1 } });
    // Fourteen entries, so a sheet column can be used as the index directly. Entry 0, the back,
    // and entry 13, the king, stay unset.
    std::vector<bool> columnsSeen(14, false);
    // The face is picked at random, so many drawings are needed. If the twelve columns are equally
    // likely, the chance that a given one is missing after 400 is (11/12) to the 400th, below one
    // in a million million.
    for (int i = 0; i < 400; ++i) {
        p.preview->draw(layout.get(), p.card.get(), p.background.get(), true, -1);
        // These are ASSERTs because the column is used as an index further down; a value out of
        // range has to end the test first.
        ASSERT_GE(p.card->column, 1);
        ASSERT_LE(p.card->column, 12);
        ASSERT_GE(p.card->row, 0);
        ASSERT_LE(p.card->row, 3);
        EXPECT_FALSE(p.card->tagFlag);
        columnsSeen[p.card->column] = true;
    }
    for (int column = 1; column <= 12; ++column)
        EXPECT_TRUE(columnsSeen[column]) << column;
}

TEST(LayoutPreview, CloneLeavesTheBackDesignAndUnloadKeepsTheMiniature)
{
    Preview p;
    p.preview->draw(nullptr, p.card.get(), p.background.get(), true, 4);
    lang::ObjectRef<Sprite> copy(p.preview->clone());
    ASSERT_TRUE(copy->instanceOf("LayoutPreview"));
    // The original has design 4. The copy starts again at 0 but shares the same image object, as
    // the next check shows.
    EXPECT_EQ(static_cast<LayoutPreview*>(copy.get())->backDesign, 0);
    EXPECT_EQ(copy->image, p.preview->image);

    // The miniature was drawn here and is not a picture that can simply be loaded again, so
    // unloading must leave its pixels in place.
    p.preview->unloadImage();
    ASSERT_TRUE(p.preview->image->isLoaded());
    EXPECT_EQ(p.pixel(1, 1), kBackgrounds[0]);
}

TEST(LayoutManager, CardSpriteCornersAndCrossingFollowTheLayoutGeometry)
{
    LayoutManager manager;
    manager.setup("/nonexistent-tk-folder", 64, 88);
    struct Case {
        int ax, ay, aAngle;
        int bx, by, bAngle;
        bool cross;
    };
    // The centres in the two cases without a crossing are 300 and 200 apart. A card's half
    // diagonal is about 54, so two cards more than 109 apart cannot meet at any angle.
    const Case cases[] = {
        { 100, 100, 0, 120, 110, 0, true },
        { 100, 100, 0, 400, 100, 0, false },
        { 100, 100, 30, 150, 100, -20, true },
        { 100, 100, 45, 100, 300, 45, false },
    };
    for (const Case& c : cases) {
        lang::ObjectRef<RotateCardSprite> a(new RotateCardSprite());
        lang::ObjectRef<RotateCardSprite> b(new RotateCardSprite());
        // The sprite's location is the card's centre, as in a layout record. That is why the same
        // x and y can be passed to layoutCorners for the expected values.
        a->setLocation(c.ax, c.ay);
        a->setAngle(c.aAngle);
        b->setLocation(c.bx, c.by);
        b->setAngle(c.bAngle);

        lang::Point ac[4];
        lang::Point bc[4];
        manager.cornersOfSprite(a.get(), &ac[0], &ac[1], &ac[2], &ac[3]);
        manager.cornersOfSprite(b.get(), &bc[0], &bc[1], &bc[2], &bc[3]);
        lang::Point expected[4];
        // Both routes must agree to the pixel, truncation included, or a card on the table would
        // be judged covered differently from the same card in a layout.
        manager.layoutCorners(c.aAngle, c.ax, c.ay, &expected[0], &expected[1], &expected[2], &expected[3]);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(ac[i].x, expected[i].x);
            EXPECT_EQ(ac[i].y, expected[i].y);
        }
        EXPECT_EQ(LayoutManager::spritesCross(a.get(), &ac[0], &ac[1], &ac[2], &ac[3], b.get(), &bc[0], &bc[1], &bc[2], &bc[3]),
            c.cross)
            << c.ax << "," << c.bx;
        // The sprites themselves are not looked at.
        EXPECT_EQ(LayoutManager::spritesCross(nullptr, &ac[0], &ac[1], &ac[2], &ac[3], nullptr, &bc[0], &bc[1], &bc[2], &bc[3]),
            c.cross);
    }
}
