// One line of text in a system font, optionally outlined or on a filled box.
// When the system does not smooth screen fonts the sprite renders its own
// smoothed picture of the text from the glyphs' grey levels and blits that.
#pragma once

#include "lang/String.h"
#include "platform/Color.h"
#include "sprite/Sprite.h"

namespace lang {
class Font;
class FontMetrics;
}

class TextSprite : public Sprite {
public:
    // The registry's form: no font, black text, white second colour.
    TextSprite();
    // Keeps a reference to the font and its metrics; does not measure.
    TextSprite(lang::Font* font, const lang::Color& text, const lang::Color& second, bool outline, bool background);
    ~TextSprite() override;

    // x, y (the bottom of the font's cell) and, with three numbers, the alignment.
    bool setParams(lang::ImageArray* images, lang::IntArray* numbers) override;
    void paint(lang::Graphics* g) override;
    // Blinks the caret while editing, then flushes the dirty rectangle.
    bool update(int frame, lang::Rectangle* dirtyOut, lang::Region* dirtyRegion) override;
    // Not while the caret blinks (whoever turns it on calls wakeOwner).
    bool isAtRest() override;
    lang::Rectangle* getBounds() override;
    // Drops the pre-rendered picture / renders it again when there is none.
    void unloadImage() override;
    void reloadImage() override;

    void setFont(lang::Font* font);
    void setColors(const lang::Color& text, const lang::Color& second);
    void setText(const char* text);
    const lang::String& getText() const { return text; }

    LANG_CLASS(TextSprite, Sprite)

    lang::String text;
    // One reference each; null until a font is given.
    lang::Font* font { nullptr };
    lang::FontMetrics* metrics { nullptr };
    lang::Color textColor;
    // The outline's colour, or the box's behind the text.
    lang::Color secondColor;
    bool outline { false };
    bool background { false };
    int alignment { kAlignLeft };
    // Read once at construction: with system smoothing the font draws the
    // text directly and no picture is pre-rendered.
    bool systemSmoothing { true };
    // An editing caret "|" after the text; nothing in the game turns it on.
    bool editing { false };
    bool caretOn { false };
    int caretWidth { 0 };

protected:
    // The left edge given by the alignment.
    int leftEdge() const;
    bool caretShowing() const { return editing && caretOn; }
    // The text's picture at (left, y - font height), or the text drawn with
    // the font with its baseline point at (left + 1, y - descent + 1).
    void drawText(lang::Graphics* g, int left);

private:
    void setSizeFromText();
    void preRender();
    // Copies the glyphs' grey levels into `picture`; false when a glyph's
    // metrics cannot be had.
    bool renderGlyphs(lang::Image* picture);
    void dropPicture();
};
