// One card of a game in progress: where it lies, its face, its power-up and
// the corners of its rotated outline, which decide what it covers.
#pragma once

#include "lang/Object.h"
#include "platform/Point.h"

// Keeps Object's class name.
class CardInfo : public lang::Object {
public:
    // Where a card lies.
    static constexpr int kPlaceGone = -1; // a played table card's record left on the table
    static constexpr int kPlaceTable = 10;
    static constexpr int kPlaceStock = 11;
    static constexpr int kPlaceWaste = 12;
    static constexpr int kPlacePile1 = 13; // reserve piles 1 to 3 are 13 to 15

    // Power-up kinds a card may carry.
    static constexpr int kNoPowerUp = -1;
    static constexpr int kRevealPowerUp = 2;
    static constexpr int kFanAwayPowerUp = 3;

    static constexpr int kJokerRank = 14;
    // No position yet (a stock card).
    static constexpr int kNoPosition = -1;

    CardInfo();
    CardInfo(int x, int y, int width, int height, int angle, int value);

    // The four corners from the centre, size and angle; nothing while the
    // card has no position.
    void computeCorners();
    // Every field, corner points included.
    void copyTo(CardInfo* other) const;
    // A new record (one reference for the caller) with every field copied.
    CardInfo* clone() const;

    lang::Point getTopLeft() const { return topLeft; }
    lang::Point getTopRight() const { return topRight; }
    lang::Point getBottomLeft() const { return bottomLeft; }
    lang::Point getBottomRight() const { return bottomRight; }

    int x { 0 };
    int y { 0 };
    int initialX { 0 };
    int initialY { 0 };
    int slot { -1 };     // the sprite's index in the display list, kept by the canvas
    int reserved { -1 }; // carried by the saved game only
    int width { 0 };
    int height { 0 };
    int angle { 0 }; // whole degrees
    int id { 0 };    // indexes the canvas's card sprites
    int suit { 0 };
    int rank { 0 };  // 1 Ace to 13 King, 14 a joker
    int value { 0 }; // 0 to 53; rank and suit follow from it
    int powerUp { kNoPowerUp };
    int dealtAngle { 0 };
    int dealtPowerUp { kNoPowerUp };
    int place { kPlaceGone };
    unsigned char faceUp { 0 };
    unsigned char inPlay { 1 };
    // Named by where they lie at angle 0.
    lang::Point topLeft;
    lang::Point topRight;
    lang::Point bottomLeft;
    lang::Point bottomRight;
};
