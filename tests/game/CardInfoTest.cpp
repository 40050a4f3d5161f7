// Card records: what construction sets, copies that carry every field, and
// the corners of the rotated outline.
#include "game/CardInfo.h"
#include "game/LayoutManager.h"
#include "lang/Synchronized.h"
#include "support/GameStateFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

using lang::ObjectRef;
using lang::Point;

namespace {

// Both sizes are even, so half a card is exactly 32 by 44 and the expected corners below lose
// nothing to integer division.
constexpr int kWidth = 64;
constexpr int kHeight = 88;

TEST(CardInfo, ConstructionDefaults)
{
    ObjectRef<CardInfo> plain(new CardInfo());
    // Here -1 stands for "not set", while a new card is already in play and face down.
    EXPECT_EQ(plain->slot, -1);
    EXPECT_EQ(plain->reserved, -1);
    EXPECT_EQ(plain->powerUp, -1);
    EXPECT_EQ(plain->dealtPowerUp, -1);
    EXPECT_EQ(plain->place, -1);
    EXPECT_EQ(plain->faceUp, 0);
    EXPECT_EQ(plain->inPlay, 1);
    EXPECT_EQ(plain->x, 0);
    EXPECT_EQ(plain->value, 0);
    EXPECT_EQ(plain->topLeft.x, 0);
    EXPECT_EQ(plain->bottomRight.y, 0);
    // Keeps Object's class name.
    EXPECT_STREQ(plain->getClassName(), "Object");

    ObjectRef<CardInfo> placed(new CardInfo(300, 200, kWidth, kHeight, 17, 41));
    EXPECT_EQ(placed->x, 300);
    // The six-argument constructor records the starting spot and angle twice, as current values
    // and as the initial or dealt ones.
    EXPECT_EQ(placed->initialX, 300);
    EXPECT_EQ(placed->y, 200);
    EXPECT_EQ(placed->initialY, 200);
    EXPECT_EQ(placed->width, kWidth);
    EXPECT_EQ(placed->height, kHeight);
    EXPECT_EQ(placed->angle, 17);
    EXPECT_EQ(placed->dealtAngle, 17);
    EXPECT_EQ(placed->value, 41);
    EXPECT_EQ(placed->id, 0);
    EXPECT_EQ(placed->suit, 0);
    EXPECT_EQ(placed->rank, 0);
    EXPECT_EQ(placed->place, -1);
    EXPECT_EQ(placed->inPlay, 1);
}

TEST(CardInfo, CloneAndCopyToCarryEveryField)
{
    // The values set below differ from what this constructor call gives (dealtAngle 11 against
    // -23, initialX 5 against 310), so a copy that merely rebuilt the card from its position would
    // fail.
    ObjectRef<CardInfo> card(new CardInfo(310, 220, kWidth, kHeight, -23, 40));
    card->slot = 7;
    card->reserved = 8;
    card->id = 9;
    card->suit = 3;
    card->rank = 2;
    card->powerUp = 2;
    card->dealtPowerUp = 3;
    card->dealtAngle = 11;
    card->initialX = 5;
    card->initialY = 6;
    card->place = 12;
    card->faceUp = 1;
    card->inPlay = 0;
    // Corners are filled in before copying, so the copies start from a card with a computed
    // outline.
    card->computeCorners();

    ObjectRef<CardInfo> copy(card->clone());
    // The new reference is the sole owner: clone must not leave an extra count behind.
    EXPECT_EQ(copy->referenceCount(), 1);
    EXPECT_EQ(testsupport::describe(*copy), testsupport::describe(*card));

    // The target starts with defaults, so the values set above can only reach it through copyTo.
    ObjectRef<CardInfo> target(new CardInfo());
    card->copyTo(target.get());
    EXPECT_EQ(testsupport::describe(*target), testsupport::describe(*card));

    Point corner = card->getBottomLeft();
    EXPECT_EQ(corner.x, card->bottomLeft.x);
    EXPECT_EQ(corner.y, card->bottomLeft.y);
}

TEST(CardInfo, CornersAtAngleZeroLieOnTheRectangle)
{
    // The position is the card's centre: x 400 and y 300 put the top left at 368, 256 and the
    // bottom right at 432, 344.
    ObjectRef<CardInfo> card(new CardInfo(400, 300, kWidth, kHeight, 0, 0));
    card->computeCorners();
    struct Case {
        const char* name;
        Point corner;
        int x;
        int y;
    };
    const Case cases[] = {
        { "top left", card->getTopLeft(), 400 - kWidth / 2, 300 - kHeight / 2 },
        { "top right", card->getTopRight(), 400 + kWidth / 2, 300 - kHeight / 2 },
        { "bottom left", card->getBottomLeft(), 400 - kWidth / 2, 300 + kHeight / 2 },
        { "bottom right", card->getBottomRight(), 400 + kWidth / 2, 300 + kHeight / 2 },
    };
    for (const Case& c : cases) {
        // One pixel of rounding is allowed either way, so 367 to 369 passes for a left edge of
        // 368.
        EXPECT_LE(std::abs(c.corner.x - c.x), 1) << c.name;
        EXPECT_LE(std::abs(c.corner.y - c.y), 1) << c.name;
    }
}

TEST(CardInfo, NoPositionKeepsItsCorners)
{
    ObjectRef<CardInfo> card(new CardInfo(-1, -1, kWidth, kHeight, 0, 0));
    // A value other than the default 0 shows that computeCorners neither recalculates nor clears
    // the corners.
    card->topRight.x = 77;
    card->computeCorners();
    EXPECT_EQ(card->topRight.x, 77);
    EXPECT_EQ(card->topLeft.x, 0);

    // One missing coordinate is enough to skip the work; otherwise the right edge would land near
    // 282.
    ObjectRef<CardInfo> half(new CardInfo(250, -1, kWidth, kHeight, 0, 0));
    half->computeCorners();
    EXPECT_EQ(half->topRight.x, 0);
}

// Within a quarter turn either way (every angle a layout gives) the record's
// corners are the layout manager's, which the covered test of the layouts uses.
TEST(CardInfo, CornersMatchTheLayoutGeometry)
{
    LayoutManager manager;
    // The card size must equal that of the cards built below, or the outlines could not agree.
    manager.setup(lang::String("/nonexistent"), kWidth, kHeight);
    const int angles[] = { -90, -75, -50, -49, -30, -1, 0, 1, 12, 45, 48, 49, 50, 60, 89, 90 };
    for (int angle : angles) {
        ObjectRef<CardInfo> card(new CardInfo(350, 250, kWidth, kHeight, angle, 0));
        card->computeCorners();
        Point topRight, bottomRight, bottomLeft, topLeft;
        // The outputs run clockwise from the top right and share one type, so swapped arguments
        // would still compile.
        manager.layoutCorners(angle, 350, 250, &topRight, &bottomRight, &bottomLeft, &topLeft);
        // Equality is exact here, so both calculations must also round alike.
        EXPECT_EQ(card->topRight.x, topRight.x) << angle;
        EXPECT_EQ(card->topRight.y, topRight.y) << angle;
        EXPECT_EQ(card->bottomRight.x, bottomRight.x) << angle;
        EXPECT_EQ(card->bottomRight.y, bottomRight.y) << angle;
        EXPECT_EQ(card->bottomLeft.x, bottomLeft.x) << angle;
        EXPECT_EQ(card->bottomLeft.y, bottomLeft.y) << angle;
        EXPECT_EQ(card->topLeft.x, topLeft.x) << angle;
        EXPECT_EQ(card->topLeft.y, topLeft.y) << angle;
    }
}

} // namespace
