// Our own device context: drawing state over a pixel buffer (a window's
// buffer at an offset, an image's pixels, or none for the screen's context
// that only measures text), with a clip region, a selected font and a stack
// of saved states. The CDC family (CDC.h) decides who gives a context back.
#pragma once

#include "host/Fonts.h"
#include "platform/Rectangle.h"

#include <cstdint>
#include <vector>

namespace lang {

class DrawingContext;
class Region;

// A 32-bit pixel buffer, rows top-down, `stride` counted in pixels.
struct PixelTarget {
    uint32_t* pixels { nullptr };
    int width { 0 };
    int height { 0 };
    int stride { 0 };
};

// One box of pixels, left <= x < right, top <= y < bottom.
struct PixelBox {
    int left { 0 };
    int top { 0 };
    int right { 0 };
    int bottom { 0 };

    bool isEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const PixelBox&) const = default;
};

// What painting a window hands out and takes back: the context to paint
// with, the area that needs painting and whether the background is to be
// erased first.
struct PaintInfo {
    DrawingContext* dc { nullptr };
    Rectangle paintArea;
    bool erase { false };
};

// A window as the owner of its device contexts: lends its context and takes
// it back, and begins and ends a painting.
class DCOwner {
public:
    virtual ~DCOwner() = default;
    virtual DrawingContext* getDC() = 0;
    virtual void releaseDC(DrawingContext* dc) = 0;
    virtual DrawingContext* beginPaint(PaintInfo& paint) = 0;
    virtual void endPaint(PaintInfo& paint) = 0;
};

class DrawingContext {
public:
    // The size of the stock system font, selected when no font is.
    static constexpr int kSystemFontSize = 16;

    // The screen's context: no pixels, a surface of no size; it measures text.
    DrawingContext();
    // The whole target.
    explicit DrawingContext(const PixelTarget& target);
    // The part of the target from (left, top) of width x height, cut to the
    // target; the context's (0, 0) is the target's (left, top).
    DrawingContext(const PixelTarget& target, int left, int top, int width, int height);
    virtual ~DrawingContext();

    DrawingContext(const DrawingContext&) = delete;
    DrawingContext& operator=(const DrawingContext&) = delete;

    bool hasPixels() const { return !m_surface.isEmpty(); }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Pixels from one row to the next.
    int stride() const { return m_target.stride; }
    // The part of the context that has pixels behind it.
    const PixelBox& surface() const { return m_surface; }
    // Lets go of the pixel buffer, which its owner is about to free: the
    // context then draws nothing, as a memory context whose bitmap has been
    // selected out. Its clip, font and saved states stay.
    void forgetPixels();
    // The pixel at (x, y) of the context; null outside the surface.
    uint32_t* pixelAt(int x, int y) const;

    // The clip, in the context's coordinates. Without one the whole surface
    // is visible.
    bool hasClip() const { return m_clip != nullptr; }
    // Makes a copy of the region the clip; null, or a region without a
    // handle, removes the clip.
    void selectClip(Region* region);
    void intersectClipRect(int x, int y, int width, int height);
    void excludeClipRect(int x, int y, int width, int height);
    void offsetClip(int dx, int dy);
    // A copy of the clip for the caller to release; null when there is none.
    Region* getClipRegion() const;
    // The bounds of what is visible: the clip's extents within the surface.
    Rectangle getClipBox() const;
    // The visible parts of a box (surface and clip), not overlapping.
    std::vector<PixelBox> visibleParts(const PixelBox& area) const;

    // Selects a font (null: the stock system font); answers the previous
    // selection, null when that was the system font.
    host::FontHandle selectFont(host::FontHandle font);
    host::FontHandle getSelectedFont() const { return m_font; }
    bool hasFontSelected() const { return m_font != nullptr; }
    // The font text is measured and drawn with.
    host::FontHandle currentFont() const;
    host::TextMetrics getTextMetrics() const;
    int getTextExtent(const char* text, int length) const;
    // Draws text with its baseline starting at (x, y), in the colour's RGB,
    // over what is there (no background), within the clip; underlined when
    // the font is.
    void drawText(int x, int y, const char* text, int length, uint32_t color);

    // Pushes the clip and the font; answers the new depth (1 for the first).
    int saveDC();
    // Returns to the state saved at `level` (negative: counted back from the
    // newest, -1 being the newest), which leaves the stack with the states
    // below it. False, with nothing changed, for a level that is not held.
    bool restoreDC(int level);
    int saveDepth() const { return static_cast<int>(m_saved.size()); }

private:
    struct State {
        Region* clip { nullptr };
        host::FontHandle font { nullptr };
    };

    static Region* copyOf(Region* region);
    void setClip(Region* region);
    void blendCoverage(const PixelBox& box, const uint8_t* coverage, int pitch, uint32_t color);

    PixelTarget m_target;
    int m_left { 0 };
    int m_top { 0 };
    int m_width { 0 };
    int m_height { 0 };
    PixelBox m_surface;
    Region* m_clip { nullptr };
    host::FontHandle m_font { nullptr };
    std::vector<State> m_saved;
};

} // namespace lang
