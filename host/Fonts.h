// Fonts, text metrics and glyphs, on FreeType and fontconfig. A face is found
// by name, weight and slant and rendered at an em of a given pixel size; its
// heights come from the OS/2 win ascent and descent so that they match the
// Windows text metrics the layouts were made for. Text is Windows-1252 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// One opened face at one size and style. Faces are cached and live as long
// as the process, so a handle never dangles.
class FontFace;
using FontHandle = const FontFace*;

struct FontStyle {
    bool bold { false };
    bool italic { false };
    bool underline { false };
};

// The text-metric record of a face, in pixels.
struct TextMetrics {
    int height { 0 };  // ascent + descent
    int ascent { 0 };  // baseline to the top of the cell
    int descent { 0 }; // baseline to the bottom of the cell
    int underlinePosition { 0 }; // top of the underline, below the baseline
    int underlineThickness { 0 };
    bool underlined { false };
};

// Where a rendered glyph sits: the box of its bitmap relative to the pen on
// the baseline, and how far the pen moves after it.
struct GlyphBox {
    int width { 0 };
    int height { 0 };
    int originX { 0 }; // from the pen to the box's left edge
    int originY { 0 }; // from the baseline up to the box's top row
    int advance { 0 };
    int pitch { 0 };   // bytes per row of the bitmap
};

class Fonts {
public:
    static constexpr int kMinPixelSize = 1;
    static constexpr int kMaxPixelSize = 1000;

    // The face that best matches `faceName` with the style, at an em of
    // `pixelSize` pixels (clamped to the range above). Bold or italic is
    // synthesised when the matching file has none. Null when no face at all
    // can be loaded.
    static FontHandle open(const char* faceName, FontStyle style, int pixelSize);

    // The file the face was loaded from; "" for a null handle.
    static std::string fileOf(FontHandle face);

    // Zeros for a null handle.
    static TextMetrics metrics(FontHandle face);

    // The pen movement of one byte: its glyph's advance, without kerning.
    static int advance(FontHandle face, unsigned char byte);
    // The sum of the bytes' advances; 0 for a null handle.
    static int stringWidth(FontHandle face, const char* text, int length);

    // The glyph of `byte` as 256-level coverage (0 to 255), rows of
    // box.width bytes, for drawing text. False when the glyph cannot be
    // loaded; an empty box (a space) is a success with no coverage.
    static bool renderGlyph(FontHandle face, unsigned char byte, GlyphBox& box, std::vector<uint8_t>& coverage);

    // The glyph of `byte` as 65-level coverage (0 to 64) with rows padded to
    // a multiple of 4 bytes. Answers the bytes the bitmap needs (0 when the
    // glyph has none) and fills `buffer` only when `bufferSize` holds them;
    // -1 when the glyph's metrics cannot be had.
    static int glyphLevels(FontHandle face, unsigned char byte, GlyphBox& box, uint8_t* buffer, int bufferSize);
};

} // namespace host
