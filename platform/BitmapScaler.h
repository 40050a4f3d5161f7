// Makes a new image from an existing one: scaled to a size (nearest pixel or
// box filter), or rotated by an angle and scaled (an exact copy for quarter
// turns at scale 1, else nearest pixel or an area-weighted average), all in
// 16.16 fixed point.
#pragma once

#include "lang/Object.h"
#include "platform/Dimension.h"
#include "platform/Rectangle.h"

#include <cstdint>

namespace lang {

class Image;

class BitmapScaler : public Object {
public:
    static constexpr int kNearest = 0;
    static constexpr int kFiltered = 1;

    // Holds a reference to `source`, which must have pixels.
    explicit BitmapScaler(Image* source);
    ~BitmapScaler() override;

    BitmapScaler(const BitmapScaler&) = delete;
    BitmapScaler& operator=(const BitmapScaler&) = delete;

    // Both replace `result` and answer it; the scaler keeps the reference.
    Image* scale(int width, int height, Rectangle* sourceRect, int mode);
    Image* rotate(double radians, Rectangle* sourceRect, int mode, double scaleFactor);
    void transformPoint(int x, int y, int* outX, int* outY) const;

    // Hands the result's reference to the caller, leaving the scaler without one.
    Image* takeResult();

    LANG_CLASS(BitmapScaler, Object)

    uint32_t* srcPixels { nullptr };
    Image* source { nullptr };
    Dimension srcSize;
    int srcRowPad { 0 };
    Image* result { nullptr };
    Dimension dstSize;
    Rectangle srcRect;
    int m00 { 0 };
    int m01 { 0 };
    int m10 { 0 };
    int m11 { 0 };

private:
    void readSource();
    Image* newResult(int width, int height);
    bool rotateExactly(int degrees);
    void sampleNearest(uint32_t* out, int width, int height) const;
    void sampleFiltered(uint32_t* out, int width, int height) const;
    void scaleNearest(uint32_t* out, int width, int height, int stepX, int stepY) const;
    void scaleFiltered(uint32_t* out, int width, int height, int stepX, int stepY) const;
    uint32_t sourceAt(int x, int y) const;
    bool insideSourceRect(int x, int y) const;

    int m_sourceWidth { 0 };
};

} // namespace lang
