// A font made from a face name, style bits and a pixel size, with its metrics
// made on first request; beside it the small system queries the text and
// number sprites and the display-mode choice ask for.
#pragma once

#include "host/Fonts.h"
#include "lang/Object.h"

#include <atomic>

namespace lang {

class FontMetrics;

class Font : public Object {
public:
    static constexpr int kBold = 1;
    static constexpr int kItalic = 2;
    static constexpr int kUnderline = 4;

    // A font whose em is `size` pixels. The character set, output precision
    // and pitch-and-family values are taken for the record: the face name
    // alone chooses the face here.
    Font(const char* face, int style, int size, int charset = 0, int outPrecision = 0, int pitchAndFamily = 0);
    ~Font() override;

    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The font's metrics, made on the first call; the caller receives a
    // reference of its own and releases it.
    FontMetrics* getFontMetrics();

    // What a drawing context selects; null when no face could be loaded.
    host::FontHandle getHandle() const { return m_handle; }
    int getStyle() const { return m_style; }
    int getSize() const { return m_size; }

    LANG_CLASS(Font, Object)

private:
    host::FontHandle m_handle { nullptr };
    std::atomic<FontMetrics*> m_metrics { nullptr };
    int m_style { 0 };
    int m_size { 0 };
};

// The face the game's texts ask for: "Arial".
const char* getDefaultFontFace();
// Our text drawing is always anti-aliased, so smoothing counts as on.
bool isFontSmoothingEnabled();
// The user's decimal or thousands separator as a terminated string: the
// characters written, terminator included; 0 when the buffer is too small.
int getDecimalSeparator(char* buffer, int size);
int getThousandSeparator(char* buffer, int size);
// Bits per pixel of the desktop (32 without a display).
int getScreenDepth();

} // namespace lang
