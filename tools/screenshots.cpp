// screenshots: renders the game's screens headless from a runnable folder's
// archive and layouts and writes each as a PNG file:
//   screenshots RUNFOLDER OUTFOLDER [SCREEN...]
// Screens: splash, menu, options, statistics, map, earlymap, level, sixthlevel,
// winsign
// (all of them when none is named).
#include "tools/screens/GameScreens.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <set>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: screenshots RUNFOLDER OUTFOLDER [SCREEN...]\n";
        return 2;
    }
    // A tool without a display: the game's own windows stay off screen.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::set<std::string> wanted(argv + 3, argv + argc);
    try {
        screens::GameScreens rig(argv[1]);
        for (const screens::ScreenInfo& info : screens::allScreens()) {
            if (!wanted.empty() && !wanted.count(info.name))
                continue;
            std::string path = std::string(argv[2]) + "/" + info.name + ".png";
            if (!screens::writePng(rig.show(info.screen), path)) {
                std::cerr << "screenshots: cannot write " << path << "\n";
                return 1;
            }
            std::cout << path << "\n";
        }
    } catch (const std::exception& e) {
        std::cerr << "screenshots: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
