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
    BitmapFont rank = makeBitmapFont(openFont(15, true), palette::kInk);
    out.image("fnt_rank", rank.sheet);
    out.image("fnt_rank_metrics", rank.metrics);

    // The digit strips' cells fit their widest digit, so that digits stand
    // as close as in set text and a number reads as one word. The map's
    // small digits have a thinner outline. The streak's big digits keep
    // their wide cells, which the streak count overlaps by a fixed amount.
    constexpr int kOutline = 2, kThinOutline = 1, kPlainGap = 1;
    Font hud = openFont(18, true);
    out.image("num_hud", makeDigitStrip(hud, fittedDigitCell(hud, kOutline, 0), 22, palette::kCream, palette::kOutline));
    out.image("num_big", makeDigitStrip(openFont(42, true), 44, 50, palette::kLavaBright, 0xFF801A00));
    Font map = openFont(14, true);
    const int mapCell = fittedDigitCell(map, kThinOutline, 0);
    auto mapStrip = [&](uint32_t colour, uint32_t outline) {
        return makeDigitStrip(map, mapCell, 18, colour, outline, false, "", kThinOutline);
    };
    out.image("num_map", mapStrip(palette::kCream, palette::kOutline));
    out.image("num_maplevel", makeDigitStrip(map, fittedDigitCell(map, kThinOutline, 0, "-"), 18, palette::kCream,
                                  palette::kOutline, true, "-", kThinOutline));
    out.image("num_win", mapStrip(0xFF80FF80, 0xFF0A3A0A));
    out.image("num_loss", mapStrip(0xFFFF9080, 0xFF4A0A0A));
    Font stats = openFont(20, true);
    out.image("num_stats", makeDigitStrip(stats, fittedDigitCell(stats, 0, kPlainGap), 26, palette::kInk, 0));
    (void)fonts;
}

} // namespace makedata
