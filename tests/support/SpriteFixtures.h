// Test helpers for sprites: small images of given pixels, one canvas frame's
// dirty-rectangle flush, and a listener that records the action events that
// animated sprites send when their motion ends.
#pragma once

#include "lang/String.h"
#include "platform/Component.h"
#include "platform/Rectangle.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class Sprite;

namespace lang {
class Image;
}

namespace testsupport {

// A blank image (not a DIB section) with every pixel `word`.
lang::Image* solidImage(int width, int height, uint32_t word);
// A blank image whose pixels are the given words, row by row.
lang::Image* imageOf(int width, int height, std::initializer_list<uint32_t> words);
uint32_t pixelAt(lang::Image* image, int x, int y);

// What one update of a sprite reported, as the canvas sees it.
struct DirtyReport {
    bool reported { false };
    // The scratch rectangle, cleared before the update.
    lang::Rectangle area;
    // Whether the canvas's dirty region came out non-empty.
    bool regionTouched { false };
};
DirtyReport flushDirty(Sprite& sprite, int frame = 0);

// Records every event handed to handleEvent: its id, sender and command text.
class RecordingListener : public lang::Component {
public:
    struct Received {
        int id;
        lang::Object* sender;
        std::string command;
    };

    bool handleEvent(lang::Event* event) override;

    std::vector<Received> events;
};

} // namespace testsupport
