// Separators through newlocale and nl_langinfo_l: a locale object of its own,
// freed after the query, so the process-wide setlocale state stays as it is.
#include "host/Locale.h"

#include "host/CodePage.h"

#include <langinfo.h>
#include <locale.h>

namespace host {

namespace {

constexpr char32_t kNoBreakSpace = 0xA0;

// The Unicode spaces Windows-1252 has no byte for.
bool isOtherSpace(char32_t codePoint)
{
    return (codePoint >= 0x2000 && codePoint <= 0x200A) || codePoint == 0x202F || codePoint == 0x205F || codePoint == 0x3000;
}

// Decodes strict UTF-8; false on any malformed sequence.
bool decodeUtf8(const unsigned char* p, std::u32string& out)
{
    while (*p) {
        int extra = *p < 0x80 ? 0 : *p >= 0xC2 && *p < 0xE0 ? 1 : *p >= 0xE0 && *p < 0xF0 ? 2 : *p >= 0xF0 && *p < 0xF5 ? 3 : -1;
        if (extra < 0)
            return false;
        char32_t codePoint = extra == 0 ? *p : *p & (0x3F >> extra);
        ++p;
        for (int i = 0; i < extra; ++i, ++p) {
            if ((*p & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (*p & 0x3F);
        }
        out += codePoint;
    }
    return true;
}

} // namespace

std::string Locale::toAnsi(const char* text)
{
    if (!text)
        return {};
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::u32string codePoints;
    if (!decodeUtf8(bytes, codePoints)) {
        // Not UTF-8: a single-byte locale character set, which agrees with
        // Windows-1252 on ASCII and, for Latin-1, on 0xA0 to 0xFF.
        codePoints.clear();
        for (const unsigned char* p = bytes; *p; ++p)
            codePoints += static_cast<char32_t>(*p);
    }
    std::string out;
    for (char32_t codePoint : codePoints)
        out += CodePage::fromUnicode(isOtherSpace(codePoint) ? kNoBreakSpace : codePoint);
    return out;
}

std::optional<NumericSeparators> Locale::separatorsOf(const char* localeName)
{
    locale_t locale = newlocale(LC_NUMERIC_MASK, localeName ? localeName : "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        return std::nullopt;
    NumericSeparators separators;
    separators.decimal = toAnsi(nl_langinfo_l(RADIXCHAR, locale));
    separators.thousands = toAnsi(nl_langinfo_l(THOUSEP, locale));
    freelocale(locale);
    return separators;
}

NumericSeparators Locale::userSeparators()
{
    if (auto separators = separatorsOf(""))
        return *separators;
    return *separatorsOf("C");
}

} // namespace host
