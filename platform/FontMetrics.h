// The ascent, descent and height of a Font, read once from the screen's
// context, and the width of a text in it.
#pragma once

#include "host/Fonts.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace lang {

class Font;

class FontMetrics : public Object {
public:
    explicit FontMetrics(Font* font);

    int getAscent() const { return m_textMetrics.ascent; }
    int getDescent() const { return m_textMetrics.descent; }
    // The cell height, ascent + descent.
    int getHeight() const { return m_textMetrics.height; }
    // The width in pixels of the string's bytes; 0 for an empty string.
    int stringWidth(const String& text);

    LANG_CLASS(FontMetrics, Object)

private:
    // Not a reference: the font holds its metrics.
    Font* m_font;
    host::TextMetrics m_textMetrics;
};

} // namespace lang
