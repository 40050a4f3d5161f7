// Drawing through a drawing context: a window's, a painting's, the screen's,
// or (from GraphicsI) an image's. Image copies are plain copies, shapes and
// text are drawn into the context's pixels within its clip.
#pragma once

#include "platform/Graphics.h"

namespace lang {

class DCOwner;
class DrawingContext;

class GraphicsW : public Graphics {
public:
    // No context: draws nothing until one is attached.
    GraphicsW();
    // Draws through `dc` (a reference is taken) from its current state on.
    explicit GraphicsW(CDC* dc);
    // Draws through the window's own context, given back to the window.
    explicit GraphicsW(DCOwner* window);
    ~GraphicsW() override;

    GraphicsW(const GraphicsW&) = delete;
    GraphicsW& operator=(const GraphicsW&) = delete;

    bool drawImage(Image* image, int x, int y) override;
    bool drawShadow(Image* image, int x, int y) override;
    void plot(int x, int y) override;
    void setPixel(int x, int y, uint32_t argb) override;
    uint32_t getPixel(int x, int y) override;
    int setBlendMode(int mode) override;
    void clipRect(int x, int y, int width, int height) override;
    void excludeClipRect(int x, int y, int width, int height) override;
    void setClip(Region* region) override;
    Region* getClip() override;
    Rectangle getClipBounds() override;
    Graphics* create() override;
    void dispose() override;
    void fillOval(int x, int y, int width, int height) override;
    void fillRect(int x, int y, int width, int height) override;
    void setColor(const Color& color) override;
    void drawString(const String& text, int x, int y) override;
    void drawChars(const char* chars, int offset, int count, int x, int y) override;
    void drawLine(int x1, int y1, int x2, int y2) override;
    void drawPolygon(const Polygon& polygon) override;
    void fillPolygon(const Polygon& polygon) override;
    void drawStringInRect(const String& text, const Rectangle& rect) override;
    void setFont(Font* font) override;
    void drawBezier(const int* points, int count, int dx, int dy, double scale) override;
    void fillBezier(const int* points, int count, double scale) override;
    void getTranslation(int* x, int* y) override;
    void translate(int dx, int dy) override;
    CDC* getImageDC() override;
    CDC* getCDC() override;
    FancyHelper* getFancyHelper() override;
    void prepare() override;

    LANG_CLASS(GraphicsW, Graphics)

protected:
    // Holds `context` (taking a reference) and saves its state, to which
    // dispose returns it.
    void attach(CDC* context);
    // Under Graphics::dcLock: returns the context to its saved state and
    // gives it back.
    void releaseContext();
    // The held drawing context, or null.
    DrawingContext* context() const;
    // The point (x, y) moved by the origin, held inside the int range.
    int originXPlus(int x) const;
    int originYPlus(int y) const;

    Color color;
    CDC* dc { nullptr };
    int savedDC { 0 };
    Font* font { nullptr };
    CDC* imageDC { nullptr };
    int originX { 0 };
    int originY { 0 };
    int blendMode { 0 };
};

} // namespace lang
