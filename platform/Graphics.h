// The drawing interface every picture reaches the screen through: an origin,
// a current colour, a clip and a fixed set of drawing operations. GraphicsW
// draws through a window's (or any) drawing context; GraphicsI draws into an
// Image, composing pictures in software through FancyHelper.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"
#include "platform/Color.h"
#include "platform/Rectangle.h"

#include <cstdint>

namespace lang {

class CDC;
class FancyHelper;
class Font;
class Image;
class Region;

// The outline of a polygon: count points (xs[i], ys[i]); the caller owns it.
struct Polygon {
    const int* xs { nullptr };
    const int* ys { nullptr };
    int count { 0 };
};

class Graphics : public Object {
public:
    // Coordinates are relative to the origin unless an operation says otherwise.
    virtual bool drawImage(Image* image, int x, int y) = 0;
    virtual bool drawShadow(Image* image, int x, int y) = 0;
    virtual void plot(int x, int y) = 0;
    virtual void setPixel(int x, int y, uint32_t argb) = 0;
    virtual uint32_t getPixel(int x, int y) = 0;
    // 0 normal, 1 additive; answers the previous mode.
    virtual int setBlendMode(int mode) = 0;
    virtual void clipRect(int x, int y, int width, int height) = 0;
    virtual void excludeClipRect(int x, int y, int width, int height) = 0;
    // In device coordinates: the origin is not applied.
    virtual void setClip(Region* region) = 0;
    // A new region for the caller to release, in device coordinates.
    virtual Region* getClip() = 0;
    virtual Rectangle getClipBounds() = 0;
    // A new Graphics on the same target with the same origin.
    virtual Graphics* create() = 0;
    // Gives the drawing context back at once.
    virtual void dispose() = 0;
    // In the bounding box (x, y)-(x + width, y + height); the origin is not applied.
    virtual void fillOval(int x, int y, int width, int height) = 0;
    virtual void fillRect(int x, int y, int width, int height) = 0;
    virtual void setColor(const Color& color) = 0;
    // Text with its baseline starting at (x, y).
    virtual void drawString(const String& text, int x, int y) = 0;
    virtual void drawChars(const char* chars, int offset, int count, int x, int y) = 0;
    virtual void drawLine(int x1, int y1, int x2, int y2) = 0;
    virtual void drawPolygon(const Polygon& polygon) = 0;
    virtual void fillPolygon(const Polygon& polygon) = 0;
    // Text laid out from the rectangle's top-left; the origin is not applied.
    virtual void drawStringInRect(const String& text, const Rectangle& rect) = 0;
    virtual void setFont(Font* font) = 0;
    // `points` holds count (x, y) pairs: the control points of one curve.
    virtual void drawBezier(const int* points, int count, int dx, int dy, double scale) = 0;
    virtual void fillBezier(const int* points, int count, double scale) = 0;
    virtual void getTranslation(int* x, int* y) = 0;
    virtual void translate(int dx, int dy) = 0;
    virtual CDC* getImageDC() = 0;
    virtual CDC* getCDC() = 0;
    // Null on window targets.
    virtual FancyHelper* getFancyHelper() = 0;
    virtual void prepare() = 0;

    LANG_CLASS(Graphics, Object)

    // Taken around every release of a drawing context: the window thread and
    // the render thread give back contexts of the same window.
    static Object dcLock;
    // Line steps of a drawn or filled Bezier curve.
    static constexpr int bezierSteps = 50;
};

} // namespace lang
