// One board layout as read from its file: the title, the background number
// and five integers per card position (x, y, folded angle, uncovered flag, value).
#pragma once

#include "lang/IntArray.h"
#include "lang/String.h"

class LayoutInfo : public lang::Object {
public:
    static constexpr int kIntsPerCard = 5;
    static constexpr int kX = 0;
    static constexpr int kY = 1;
    static constexpr int kAngle = 2;
    static constexpr int kUncovered = 3;
    static constexpr int kValue = 4;

    LANG_CLASS(LayoutInfo, Object)

    lang::String fileName;
    lang::String title;
    int backgroundNumber { 0 };
    lang::IntArray positions;
    int cardCount { 0 };
};
