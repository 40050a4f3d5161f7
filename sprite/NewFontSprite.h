// Text drawn from a bitmap font: a glyph sheet (the sprite's image) and a
// metrics image holding six integers a glyph, from the space upward. Several
// lines, line spacing and word wrap; the text comes from the archive text item
// named like the sprite unless the program sets one first.
#pragma once

#include "lang/String.h"
#include "sprite/Sprite.h"

class NewFontSprite : public Sprite {
public:
    // Glyph i of the metrics describes the character 32 + i.
    static constexpr int kFirstCode = 32;
    static constexpr int kIntsPerGlyph = 6;

    // One glyph's entry in the metrics image.
    struct Glyph {
        int srcX { 0 };
        int srcY { 0 };
        int w { 0 };
        int h { 0 };
        // From the pen position to the box's left edge.
        int bearing { 0 };
        // How far the pen moves for the glyph.
        int advance { 0 };

        int overhang() const;
    };

    NewFontSprite();
    ~NewFontSprite() override;

    // The glyph sheet, the metrics image; x, y, then alignment, packed colour
    // scales, line spacing and wrap width, each when given.
    bool setParams(lang::ImageArray* images, lang::IntArray* numbers) override;
    void paint(lang::Graphics* g) override;
    // Blinks the cursor when it is enabled, then flushes the dirty rectangle.
    bool update(int frame, lang::Rectangle* dirtyOut, lang::Region* dirtyRegion) override;
    // Not while the cursor blinks (whoever turns it on calls wakeOwner).
    bool isAtRest() override;
    // Loads the archive text on first use, then (left, y, width, height).
    lang::Rectangle* getBounds() override;
    Sprite* clone() override;

    // Breaks the text's lines at spaces so that they fit maxWidth where a
    // space allows it.
    virtual void wrapText(int maxWidth);

    void setText(const char* text);
    void setLineSpacing(int spacing);
    const lang::String& getText() const { return text; }

    // The metrics entry of a character; false when the metrics have none.
    bool glyphOf(unsigned char code, Glyph& glyph) const;
    bool hasMetrics() const;

    LANG_CLASS(NewFontSprite, Sprite)

    // A line feed starts a new line.
    lang::String text;
    int alignment { kAlignLeft };
    // One reference.
    lang::Image* metricsImage { nullptr };
    int cursorWidth { 0 };
    int lineSpacing { 0 };
    int wrapWidth { 0 };
    bool cursorOn { false };
    bool textLoaded { false };
    // Nothing in the game enables the cursor.
    bool showCursor { false };

private:
    int leftEdge() const;
    int lineHeight() const;
    void measure();
    void loadArchiveText();
    void drawGlyph(lang::Graphics* g, const Glyph& glyph, int penX, int penY);
};
