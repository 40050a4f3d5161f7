// Font and the system queries beside it.
#include "platform/Font.h"

#include "host/Locale.h"
#include "host/Screen.h"
#include "lang/Synchronized.h"
#include "platform/FontMetrics.h"

#include <cstring>
#include <string>

namespace lang {

namespace {

// A zero or negative size is not an em the data can mean; the face is made
// at this size instead.
constexpr int kFallbackSize = 12;

host::FontStyle styleOf(int style)
{
    return { (style & Font::kBold) != 0, (style & Font::kItalic) != 0, (style & Font::kUnderline) != 0 };
}

int copySeparator(const std::string& separator, char* buffer, int size)
{
    // The terminator is counted, so a one-byte separator such as "," needs 2; with a size of 1
    // nothing is written and the result is 0.
    int needed = static_cast<int>(separator.size()) + 1;
    if (!buffer || size < needed)
        return 0;
    std::memcpy(buffer, separator.c_str(), static_cast<size_t>(needed));
    return needed;
}

} // namespace

Font::Font(const char* face, int style, int size, int, int, int)
    : m_style(style)
    , m_size(size)
{
    // The fallback reaches the handle only: a font asked for at size 0 is opened at 12, yet
    // getSize() still returns 0.
    m_handle = host::Fonts::open(face, styleOf(style), size > 0 ? size : kFallbackSize);
}

Font::~Font()
{
    lang::release(m_metrics.load());
}

FontMetrics* Font::getFontMetrics()
{
    // Once the metrics exist, this check spares later calls the lock.
    if (!m_metrics.load()) {
        Synchronized guard(this);
        // Another thread may have stored metrics while this one waited for the lock; without a
        // second look they would be overwritten and leaked.
        if (!m_metrics.load())
            m_metrics.store(new FontMetrics(this));
    }
    FontMetrics* metrics = m_metrics.load();
    // This reference is the caller's; the font keeps its own until its destructor.
    metrics->addRef();
    return metrics;
}

const char* getDefaultFontFace()
{
    return "Arial";
}

bool isFontSmoothingEnabled()
{
    return true;
}

int getDecimalSeparator(char* buffer, int size)
{
    return copySeparator(host::Locale::userSeparators().decimal, buffer, size);
}

int getThousandSeparator(char* buffer, int size)
{
    return copySeparator(host::Locale::userSeparators().thousands, buffer, size);
}

int getScreenDepth()
{
    return host::Screen::depth();
}

} // namespace lang
