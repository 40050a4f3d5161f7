// Sprite test helpers: images, the canvas's per-frame flush, the listener.
#include "support/SpriteFixtures.h"

#include "lang/Synchronized.h"
#include "platform/Event.h"
#include "platform/Image.h"
#include "platform/Region.h"
#include "sprite/Sprite.h"

#include <algorithm>

namespace testsupport {

lang::Image* solidImage(int width, int height, uint32_t word)
{
    auto* image = new lang::Image(width, height, 1, false);
    std::fill_n(image->getPixels(), size_t(width) * size_t(height), word);
    return image;
}

lang::Image* imageOf(int width, int height, std::initializer_list<uint32_t> words)
{
    auto* image = new lang::Image(width, height, 1, false);
    // The count of words isn't checked against the size: more than width x height would write past
    // the pixels, and fewer leave the rest as the constructor set them.
    std::copy(words.begin(), words.end(), image->getPixels());
    return image;
}

uint32_t pixelAt(lang::Image* image, int x, int y)
{
    // Rows follow each other without padding, so (2, 1) in an image 4 wide is word 6. The point
    // must lie inside the image.
    return image->getPixels()[y * image->getWidth() + x];
}

DirtyReport flushDirty(Sprite& sprite, int frame)
{
    DirtyReport report;
    lang::ObjectRef<lang::Region> region(new lang::Region());
    // Both the rectangle and the region are new for this call, so what they hold afterwards comes
    // from this one update.
    report.reported = sprite.update(frame, &report.area, region.get());
    report.regionTouched = !region->isEmpty();
    return report;
}

bool RecordingListener::handleEvent(lang::Event* event)
{
    // A target that is null or not a String is recorded with an empty command. The sender is kept
    // as a bare pointer, good for comparing while that object lives.
    auto* text = dynamic_cast<lang::String*>(event->target);
    events.push_back({ event->id, event->arg, text ? text->c_str() : "" });
    return true;
}

} // namespace testsupport
