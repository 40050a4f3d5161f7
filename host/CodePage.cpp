/*
 * Converts text between Windows-1252 bytes and Unicode, and folds and compares case within that
 * byte set. Single characters go through toUnicode and fromUnicode, which share one table for 0x80
 * to 0x9F; the string functions split or build UTF-8 around them. Input that cannot be decoded or
 * mapped becomes kUnmappable and the conversion carries on. No state is kept between calls.
 */
#include "host/CodePage.h"

namespace host {

namespace {

// Unicode for 0x80..0x9F; 0 marks the five bytes Windows-1252 leaves undefined.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// The euro sign, 0x20AC, takes the three-byte branch and comes out as E2 82 AC.
void appendUtf8(std::string& out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

} // namespace

char32_t CodePage::toUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F) {
        char16_t mapped = kHighControls[byte - 0x80];
        return mapped ? mapped : byte; // undefined bytes map to the C1 controls, as Windows does
    }
    return byte;
}

char CodePage::fromUnicode(char32_t codePoint)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<char>(codePoint);
    // The five bytes Windows-1252 leaves undefined come back from the C1
    // controls toUnicode gives them, so that every byte round-trips.
    if (codePoint >= 0x80 && codePoint <= 0x9F && !kHighControls[codePoint - 0x80])
        return static_cast<char>(codePoint);
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] && kHighControls[i] == codePoint)
            return static_cast<char>(0x80 + i);
    }
    return kUnmappable;
}

std::string CodePage::toUtf8(std::string_view ansi)
{
    std::string out;
    out.reserve(ansi.size());
    for (char c : ansi)
        appendUtf8(out, toUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string CodePage::fromUtf8(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char lead = static_cast<unsigned char>(utf8[i]);
        int extra;
        char32_t codePoint;
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            codePoint = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            codePoint = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            codePoint = lead & 0x07;
        } else {
            // A stray continuation byte or an impossible lead costs one mark, and decoding resumes
            // at the next byte.
            out += kUnmappable;
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text loses only its lead here, so a final E2 82
        // yields two marks, one for each byte.
        if (i + static_cast<size_t>(extra) >= utf8.size()) {
            out += kUnmappable;
            ++i;
            continue;
        }
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char next = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC grows from 0x02 to 0x82 to 0x20AC,
            // which fromUnicode turns into byte 0x80.
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        if (!valid) {
            out += kUnmappable;
            // Skips just the lead, so that a character interrupting the sequence survives: E2 41
            // 42 gives one mark, then A and B.
            ++i;
            continue;
        }
        out += fromUnicode(codePoint);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

unsigned char CodePage::toLower(unsigned char byte)
{
    if (byte >= 'A' && byte <= 'Z')
        return static_cast<unsigned char>(byte + 32);
    // 0xD7 is the multiplication sign; adding 32 would turn it into the division sign, 0xF7.
    if (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7)
        return static_cast<unsigned char>(byte + 32);
    // These pairs are not 32 apart, so they need their own cases.
    switch (byte) {
    case 0x8A: return 0x9A; // S caron
    case 0x8C: return 0x9C; // OE
    case 0x8E: return 0x9E; // Z caron
    case 0x9F: return 0xFF; // Y diaeresis
    default: return byte;
    }
}

unsigned char CodePage::toUpper(unsigned char byte)
{
    if (byte >= 'a' && byte <= 'z')
        return static_cast<unsigned char>(byte - 32);
    // Starts at 0xE0 because 0xDF, the sharp s, has no capital in this code page and stays as it
    // is.
    if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7)
        return static_cast<unsigned char>(byte - 32);
    switch (byte) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return byte;
    }
}

// Both strings must end in a zero byte. Order follows the lower-case byte values, unsigned, so
// accented letters sort after z.
int CodePage::compareIgnoreCase(const char* a, const char* b)
{
    const unsigned char* left = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* right = reinterpret_cast<const unsigned char*>(b);
    while (true) {
        int l = toLower(*left);
        int r = toLower(*right);
        // A shorter string sorts first: its zero byte differs from the other's next letter, so
        // "ab" against "abc" gives -99.
        if (l != r)
            return l - r;
        if (l == 0)
            return 0;
        ++left;
        ++right;
    }
}

} // namespace host
