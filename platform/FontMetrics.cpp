// Measuring on a screen context of its own each time, so that measurements
// from different threads share no context state.
#include "platform/FontMetrics.h"

#include "lang/Synchronized.h"
#include "platform/CDC.h"
#include "platform/Font.h"

namespace lang {

FontMetrics::FontMetrics(Font* font)
    : m_font(font)
{
    ObjectRef<CMainDC> screen(new CMainDC());
    screen->hdc->selectFont(font ? font->getHandle() : nullptr);
    m_textMetrics = screen->hdc->getTextMetrics();
    screen->hdc->selectFont(nullptr);
}

int FontMetrics::stringWidth(const String& text)
{
    if (text.isEmpty())
        return 0;
    ObjectRef<CMainDC> screen(new CMainDC());
    screen->hdc->selectFont(m_font ? m_font->getHandle() : nullptr);
    int width = screen->hdc->getTextExtent(text.c_str(), text.length());
    screen->hdc->selectFont(nullptr);
    return width;
}

} // namespace lang
