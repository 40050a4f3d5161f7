// A tool tip: black text on a yellow box with a one-pixel frame, made by
// the game canvas (not by data scripts).
#pragma once

#include "sprite/TextSprite.h"

class ToolTipSprite : public TextSprite {
public:
    ToolTipSprite(const lang::String& text, lang::Font* font);

    // The frame, the box, then the text.
    void paint(lang::Graphics* g) override;
    // The text's bounds grown by the frame and box around it.
    lang::Rectangle* getBounds() override;

    LANG_CLASS(ToolTipSprite, TextSprite)
};
