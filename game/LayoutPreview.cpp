// LayoutPreview: the blank frame from the script numbers, and drawing a
// layout's miniature with the map's card and background sprites.
#include "game/LayoutPreview.h"

#include "game/LayoutInfo.h"
#include "lang/IntArray.h"
#include "lang/Math.h"
#include "lang/Synchronized.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "platform/Rectangle.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ImageFilters.h"
#include "sprite/RotateCardSprite.h"

#include <algorithm>

namespace {

constexpr int kFaceColumns = 12;
constexpr int kSuits = 4;
constexpr int kParamCount = 4;

// Brings a sprite's drawn state up to date and paints it into g.
void paintOnce(Sprite* sprite, lang::Graphics* g)
{
    // The sprite has to be updated before painting, since paint draws the state that update leaves
    // behind. The dirty rectangle it asks for is thrown away, as the whole miniature is redrawn
    // anyway.
    lang::Rectangle scratch;
    sprite->update(0, &scratch, nullptr);
    sprite->paint(g);
}

} // namespace

LayoutPreview::LayoutPreview() = default;

LayoutPreview::~LayoutPreview() = default;

bool LayoutPreview::setParams(lang::ImageArray*, lang::IntArray* numbers)
{
    // Too short a list is refused before anything is changed, so a failed call leaves position and
    // image as they were.
    if (numberCount(numbers) < kParamCount)
        return false;
    setLocation(numberAt(numbers, 0), numberAt(numbers, 1));
    lang::ObjectRef<lang::Image> blank(new lang::Image(numberAt(numbers, 2), numberAt(numbers, 3), 1, false));
    blank->setTransparent(true);
    setFrameGrid(blank.get(), 1, 1);
    return true;
}

Sprite* LayoutPreview::clone()
{
    auto* copy = new LayoutPreview();
    ButtonSprite::copyTo(copy);
    return copy;
}

void LayoutPreview::unloadImage()
{
}

void LayoutPreview::drawBackground(lang::Graphics* g, LayoutInfo* layout, AnimateSprite* background)
{
    if (!background)
        return;
    // Background numbers count from 1 and frames from 0, so number 3 gives frame 2. A number of 0
    // and a missing layout both fall back to frame 0.
    background->setFrame(layout ? std::max(layout->backgroundNumber - 1, 0) : 0);
    background->setLocation(0, 0);
    paintOnce(background, g);
}

void LayoutPreview::drawCards(lang::Graphics* g, LayoutInfo* layout, RotateCardSprite* card)
{
    if (!layout || !card)
        return;
    // The smaller of the stated count and what the array can really hold, so a count that is too
    // high cannot lead past its end.
    const int positions = std::min(layout->cardCount, layout->positions.length / LayoutInfo::kIntsPerCard);
    for (int i = 0; i < positions; ++i) {
        const int* position = layout->positions.data + i * LayoutInfo::kIntsPerCard;
        // Integer division drops the remainder: a card at x 405, y 240 lands at 405 / 8 + 2 = 52
        // and 240 / 8 + 6 = 36.
        card->setLocation(position[LayoutInfo::kX] / kScaleDivisor + kCardOffsetX,
            position[LayoutInfo::kY] / kScaleDivisor + kCardOffsetY);
        card->setAngle(position[LayoutInfo::kAngle]);
        if (position[LayoutInfo::kUncovered]) {
            card->tagFlag = false;
            // Columns 1 to 12: the miniature never shows a King.
            const int column = 1 + static_cast<int>(kFaceColumns * lang::Math::random());
            const int row = static_cast<int>(kSuits * lang::Math::random());
            card->setCard(row, column);
        } else {
            card->tagFlag = true;
            // The backs stand in column 0, one design per row, which is why the random faces start
            // at column 1.
            card->setCard(backDesign, 0);
        }
        card->setVisible(true);
        paintOnce(card, g);
    }
}

void LayoutPreview::draw(LayoutInfo* layout, RotateCardSprite* card, AnimateSprite* background, bool unlocked,
    int design)
{
    if (!image)
        return;
    const lang::Rectangle whole(0, 0, image->getWidth(), image->getHeight());
    // The last drawing, with any dimming baked into its pixels, must go first, or locked previews
    // would get darker with each redraw.
    image->clearRect(whole.x, whole.y, whole.width, whole.height);
    if (design != kKeepBackDesign)
        backDesign = (design % kBackDesigns + kBackDesigns) % kBackDesigns;

    lang::ObjectRef<lang::Graphics> g(image->getGraphics());
    drawBackground(g.get(), layout, background);
    drawCards(g.get(), layout, card);
    g->dispose();

    if (unlocked) {
        // A selected preview stays selected when it is redrawn.
        if (!isSelected())
            setState(kNormal);
    } else {
        tintImage(image, whole, 0, 0, 0, kLockedPercent, kLockedPercent, kLockedPercent);
        setState(kDisabled);
    }
    invalidate();
}
