// ToolTipSprite: the framed yellow box around a TextSprite's text.
#include "sprite/ToolTipSprite.h"

#include "lang/Synchronized.h"
#include "platform/FontMetrics.h"
#include "platform/Graphics.h"

namespace {

// The frame lies this far outside the text's box on the left and right,
// and the box one pixel inside the frame.
constexpr int kFrameMargin = 2;

} // namespace

ToolTipSprite::ToolTipSprite(const lang::String& text, lang::Font* font)
    : TextSprite(font, lang::Color(0, 0, 0), lang::Color(255, 255, 0), false, true)
{
    setText(text.c_str());
}

lang::Rectangle* ToolTipSprite::getBounds()
{
    bounds = lang::Rectangle(leftEdge() - kFrameMargin, y - height - kFrameMargin, width + 2 * kFrameMargin,
        height + 2 * kFrameMargin);
    return &bounds;
}

void ToolTipSprite::paint(lang::Graphics* g)
{
    if (!g || !drawnVisible || !metrics)
        return;
    const int left = leftEdge();
    lang::ObjectRef<lang::Graphics> copy(g->create());
    copy->setFont(font);
    copy->setColor(textColor);
    copy->fillRect(left - kFrameMargin, y - height - kFrameMargin, width + 2 * kFrameMargin, height + 2 * kFrameMargin);
    copy->setColor(secondColor);
    copy->fillRect(left - kFrameMargin + 1, y - height - kFrameMargin + 1, width + 2 * kFrameMargin - 2,
        height + 2 * kFrameMargin - 2);
    drawText(copy.get(), left);
    copy->dispose();
}
