// Finds the layout files beside the executable, reads one into a LayoutInfo,
// and owns the card geometry that tells covered cards from uncovered ones.
#pragma once

#include "platform/Point.h"
#include "lang/String.h"
#include "lang/StringArray.h"

class LayoutInfo;
class RotateCardSprite;

namespace lang {
class StreamTokenizer;
}

class LayoutManager {
public:
    // At most this many card positions are read from one file.
    static constexpr int kMaxCards = 269;
    // A layout file is read no further than this.
    static constexpr int kMaxFileBytes = 1 << 20;
    // Coordinates and angles from a file are saturated to this range.
    static constexpr int kCoordinateLimit = 100000;

    LayoutManager() = default;
    ~LayoutManager();
    LayoutManager(const LayoutManager&) = delete;
    LayoutManager& operator=(const LayoutManager&) = delete;

    void setup(const lang::String& directory, int cardWidth, int cardHeight);
    void scanLayouts(const lang::String& directory);
    bool isLayoutFile(const lang::String& path);
    // A new layout (one reference for the caller), or null.
    LayoutInfo* loadLayout(int index);
    void setBackgroundNumber(LayoutInfo* layout);
    void flagUncovered(LayoutInfo* layout);
    static int normalizeAngle(int degrees);
    void layoutCorners(double angle, int x, int y, lang::Point* topRight, lang::Point* bottomRight,
        lang::Point* bottomLeft, lang::Point* topLeft) const;
    static bool cornersCross(const lang::Point* a1, const lang::Point* a2, const lang::Point* a3, const lang::Point* a4,
        const lang::Point* b1, const lang::Point* b2, const lang::Point* b3, const lang::Point* b4);
    // The corners of a card sprite on the table, from its angle and centre.
    void cornersOfSprite(RotateCardSprite* sprite, lang::Point* topRight, lang::Point* bottomRight,
        lang::Point* bottomLeft, lang::Point* topLeft) const;
    // Whether the outlines of two card sprites cross, from their corners
    // alone: the sprites themselves are not looked at.
    static bool spritesCross(RotateCardSprite* a, const lang::Point* a1, const lang::Point* a2, const lang::Point* a3,
        const lang::Point* a4, RotateCardSprite* b, const lang::Point* b1, const lang::Point* b2,
        const lang::Point* b3, const lang::Point* b4);

    double halfDiagonal { 0 };
    double diagonalAngle { 0 };
    int cardWidth { 0 };
    int cardHeight { 0 };
    lang::String directory;
    lang::StringArray files;
    int count { 0 };

private:
    void releaseFiles();
    void readCards(lang::StreamTokenizer& tokens, LayoutInfo* layout);
};
