// makedata: makes every item of the game's resource archive from scratch into
// a folder, which mkarchive then packs into TavriKestrune.bin:
//   makedata FOLDER
// Pictures are drawn in code (PNG), sounds synthesised (WAVE), the songs
// written as music modules or rendered, and the data scripts written with
// the sprite positions the pictures were drawn for.
#include "tools/makedata/Makers.h"

#include <exception>
#include <iostream>

using namespace makedata;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: makedata FOLDER\n";
        return 2;
    }
    try {
        Output out(argv[1]);
        Fonts fonts;
        makeCards(out, fonts);
        makeBackgrounds(out);
        makeTypefaces(out, fonts);
        makeScreens(out, fonts);
        makeTexts(out);
    } catch (const std::exception& e) {
        std::cerr << "makedata: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
