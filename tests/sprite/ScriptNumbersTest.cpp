// Every sprite class made from a script line of extreme numbers (positions
// at the ends of the int range, sizes, steps, delays, amplitudes, spacings):
// setting up, a few frame updates and paints neither overflow nor draw
// outside the target.
#include "game/ClassRecords.h"
#include "lang/Class.h"
#include "lang/ImageArray.h"
#include "lang/IntArray.h"
#include "lang/Synchronized.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "platform/Rectangle.h"
#include "platform/Region.h"
#include "sprite/Sprite.h"
#include "support/SpriteFixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using lang::ObjectRef;

namespace {

// Builds each table row's sprite through the class registry, gives it one picture and the row's
// numbers, then alternates update and paint for a few frames. Beyond the two null checks there are
// no expected values: a row passes when the calls return. Sprite, picture and target are made anew
// for each row, so a failure belongs to the class named in the trace alone.
constexpr int kFrames = 12;

struct Line {
    const char* className;
    std::vector<int> numbers;
};

} // namespace

TEST(ScriptNumbers, ExtremeNumbersStepAndPaintEverySpriteClass)
{
    linkClassRecords();
    // Rows hold between 2 and 8 numbers, so short scripts are tried as well as long ones. Colours
    // with the top bit set do not fit an int as written and need the cast: 0x80FFFFFF becomes
    // -2130706433.
    const Line lines[] = {
        { "Sprite", { INT_MAX, INT_MIN } },
        { "AnimateSprite", { INT_MAX, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX, 1, INT_MAX } },
        { "AnimateSprite", { INT_MIN, 0, 4, 2, 0, 1, 1, INT_MIN } },
        { "AnimateSprite", { 0, 0, 4, 2, 3, INT_MAX, 0, INT_MIN } },
        { "AnimateSprite", { 0, 0, 1, 1, -INT_MAX } },
        { "ButtonSprite", { INT_MAX, INT_MAX, 4, 2, 1, 0, 2, 1 } },
        { "RectSprite", { 10, 10, INT_MAX, 10, int(0x80FFFFFFu), 1, 0 } },
        { "RectSprite", { INT_MIN, INT_MIN, INT_MAX, INT_MAX, int(0x40FF0000u), 1, 1 } },
        { "SpinnerSprite", { 100, 100, 2000000000, 90, 2000000000, 2000000 } },
        { "SpinnerSprite", { INT_MIN, INT_MAX, INT_MIN, INT_MIN, INT_MIN, INT_MIN } },
        { "WaveSprite", { INT_MIN, INT_MAX, INT_MIN, -5 } },
        { "WaveSprite", { 10, 20, 3, INT_MAX } },
        { "NumberSprite", { INT_MAX, 10, 0, INT_MIN, 2, INT_MAX } },
        { "NumberSprite", { INT_MIN, 10, 2, INT_MAX, 0, INT_MIN } },
        { "NumberSprite", { 400, 300, 1, INT_MIN, 3, 5 } },
        { "TextSprite", { INT_MAX, INT_MAX, 2 } },
        { "FancyContainer", { INT_MIN, INT_MIN, 10, 10 } },
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.className);
        lang::Class* record = lang::Class::forName(line.className);
        ASSERT_NE(record, nullptr);
        // The cast gives null for a class that is not a Sprite, which the check below turns into a
        // test failure instead of a crash in setParams.
        ObjectRef<Sprite> sprite(dynamic_cast<Sprite*>(record->newInstance()));
        ASSERT_NE(sprite.get(), nullptr);
        ObjectRef<lang::Image> picture(testsupport::solidImage(60, 8, 0xFF102030u));
        ObjectRef<lang::ImageArray> images(new lang::ImageArray());
        images->setLength(1);
        images->items[0] = picture.get();
        ObjectRef<lang::IntArray> numbers(new lang::IntArray(int(line.numbers.size())));
        std::copy(line.numbers.begin(), line.numbers.end(), numbers->data);
        sprite->setParams(images.get(), numbers.get());

        ObjectRef<lang::Image> target(testsupport::solidImage(64, 48, 0xFF000000u));
        for (int frame = 0; frame < kFrames; ++frame) {
            // Fresh in each frame: update merges into the rectangle it is given, so one kept over
            // the loop would mix the areas of earlier frames.
            lang::Rectangle dirty;
            lang::Region region;
            sprite->update(frame, &dirty, &region);
            ObjectRef<lang::Graphics> g(target->getGraphics());
            sprite->paint(g.get());
            g->dispose();
        }
    }
}
