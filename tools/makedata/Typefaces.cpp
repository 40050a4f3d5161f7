// The font strips: the bitmap fonts of the text sprites and the digit strips
// of the number sprites.
#include "tools/makedata/Makers.h"

namespace makedata {

void makeTypefaces(Output& out, const Fonts& fonts)
{
    BitmapFont title = makeBitmapFont(openFont(19, true), palette::kInk);
    out.image("fnt_title", title.sheet);
    out.image("fnt_title_metrics", title.metrics);
    BitmapFont text = makeBitmapFont(openFont(14, false), palette::kInk, 0, 3);
    out.image("fnt_text", text.sheet);
    out.image("fnt_text_metrics", text.metrics);

    Font hud = openFont(18, true);
    out.image("num_hud", makeDigitStrip(hud, 14, 22, palette::kCream, palette::kOutline));
    out.image("num_big", makeDigitStrip(openFont(42, true), 44, 50, palette::kLavaBright, 0xFF801A00));
    Font map = openFont(14, true);
    out.image("num_map", makeDigitStrip(map, 12, 18, palette::kCream, palette::kOutline));
    out.image("num_maplevel", makeDigitStrip(map, 20, 18, palette::kCream, palette::kOutline, true, "-"));
    out.image("num_win", makeDigitStrip(map, 12, 18, 0xFF80FF80, 0xFF0A3A0A));
    out.image("num_loss", makeDigitStrip(map, 12, 18, 0xFFFF9080, 0xFF4A0A0A));
    out.image("num_stats", makeDigitStrip(openFont(20, true), 16, 26, palette::kInk, 0));
    (void)fonts;
}

} // namespace makedata
