// The ANSI code page, which is Windows-1252 throughout: conversions to and
// from Unicode and UTF-8, and the case folding of its comparisons.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

class CodePage {
public:
    // The byte shown for a character Windows-1252 has no form for.
    static constexpr char kUnmappable = '.';

    static char32_t toUnicode(unsigned char byte);
    // The Windows-1252 byte of a code point, or kUnmappable.
    static char fromUnicode(char32_t codePoint);

    static std::string toUtf8(std::string_view ansi);
    // Malformed UTF-8 sequences become kUnmappable, one per bad byte.
    static std::string fromUtf8(std::string_view utf8);

    static unsigned char toLower(unsigned char byte);
    static unsigned char toUpper(unsigned char byte);
    // Negative, 0 or positive, comparing the lower-case forms byte by byte.
    static int compareIgnoreCase(const char* a, const char* b);
};

} // namespace host
