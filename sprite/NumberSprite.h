// An integer drawn from a strip of digit glyphs: grouped into thousands,
// plain, as money or as a clock time, with the decimal and thousands
// separators of the user's locale.
#pragma once

#include <cstdint>

#include "sprite/AnimateSprite.h"

class NumberSprite : public AnimateSprite {
public:
    static constexpr int kGrouped = 0;
    static constexpr int kPlain = 1;
    static constexpr int kMoney = 2;
    static constexpr int kTime = 3;

    // The glyphs of the strip, left to right: ":" "-" currency "," "." "0".."9";
    // a plain strip holds the ten digits only.
    static constexpr int kColonGlyph = 0;
    static constexpr int kMinusGlyph = 1;
    static constexpr int kCurrencyGlyph = 2;
    static constexpr int kCommaGlyph = 3;
    static constexpr int kPointGlyph = 4;
    static constexpr int kFirstDigitGlyph = 5;
    static constexpr int kStripGlyphs = 15;
    static constexpr int kPlainStripGlyphs = 10;
    // The thousands glyph when the locale separates groups with a space.
    static constexpr int kNoGlyph = -2;
    static constexpr int kNotComputed = -1;

    // 1 plain, 2 money, 3 time, anything else grouped.
    explicit NumberSprite(int mode = kGrouped);
    NumberSprite(bool money, bool plain);
    ~NumberSprite() override;

    // x, y, alignment, value, mode flag (1 plain, 2 money, 3 time) and
    // spacing, each when given, then the strip.
    bool setParams(lang::ImageArray* images, lang::IntArray* numbers) override;
    void paint(lang::Graphics* g) override;
    lang::Rectangle* getBounds() override;
    Sprite* clone() override;
    // The glyph width is a fifteenth (plain: a tenth) of the strip.
    void setImage(lang::Image* image) override;

    // In time mode the value is seconds.
    virtual void setValue(int value);
    // The stored value; in time mode hours x 10000 + minutes x 100 + seconds.
    int getValue() const { return value; }
    // The drawn width in pixels.
    int pixelWidth() const;

    // The locale's separator glyphs from the first character of each
    // separator: the decimal glyph is the comma for a comma, else the point;
    // the thousands glyph is none for a space or a no-break space, the point
    // for a point, else the comma.
    static int decimalGlyphFor(char decimalSeparator);
    static int thousandsGlyphFor(char thousandsSeparator);
    // Computes both process-wide glyphs from the user's locale, once.
    static void computeLocaleGlyphs();

    LANG_CLASS(NumberSprite, AnimateSprite)

    // Process-wide, set by the first constructor.
    static int decimalGlyph;
    static int thousandsGlyph;

    int value { 0 };
    // The measured width in half-glyph units.
    int halfGlyphs { 0 };
    // Zero-padding; nothing in the game sets it.
    int minDigits { 0 };
    int alignment { 0 };
    // Pixels by which each glyph overlaps the one before it.
    int spacing { 0 };
    bool money { false };
    bool plain { false };
    bool time { false };

private:
    void measure();
    // The pen's start on the right for the alignment; false for an unknown one.
    bool rightEnd(int64_t* pen) const;
    void drawDigits(lang::Graphics* g);
    // One glyph's cell drawn with its right edge at the pen, which moves
    // left by the cell and then right by the spacing.
    void drawFullGlyph(lang::Graphics* g, int glyph, int64_t* pen);
    // The left `boxWidth` pixels of a glyph's cell drawn from `left`.
    void drawGlyphPart(lang::Graphics* g, int glyph, int64_t left, int boxWidth);
};
