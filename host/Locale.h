// The user's numeric conventions: the decimal and thousands separators of the
// numeric locale from the environment, in Windows-1252. The process locale is
// never changed, so number-to-text elsewhere does not depend on it.
#pragma once

#include <optional>
#include <string>

namespace host {

struct NumericSeparators {
    std::string decimal;
    std::string thousands; // "" when the locale groups no digits
};

class Locale {
public:
    // The separators of the numeric locale the environment names (LC_ALL,
    // LC_NUMERIC, LANG); the C locale's when it cannot be loaded.
    static NumericSeparators userSeparators();

    // The separators of a named locale ("" for the environment's); nothing
    // when the system has no such locale.
    static std::optional<NumericSeparators> separatorsOf(const char* localeName);

    // A separator as the locale gives it (UTF-8, else a single-byte set read
    // as Latin-1), in Windows-1252. The spaces Windows-1252 lacks (narrow and
    // thin spaces) become the no-break space, as the Windows conversion
    // makes them, rather than the unmappable ".".
    static std::string toAnsi(const char* text);
};

} // namespace host
