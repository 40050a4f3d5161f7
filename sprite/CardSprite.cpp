// CardSprite: card size from the sheet, the lightened pictures, the shadow,
// and the drawing of one card from sheet, back strip, face and overlay.
#include "sprite/CardSprite.h"

#include "lang/Synchronized.h"
#include "platform/Graphics.h"
#include "platform/Image.h"

#include <algorithm>
#include <cstdint>

namespace {

// Lightening moves every channel halfway towards this value (and a little
// past white's half): 0 becomes 56, 255 becomes 183.
constexpr uint32_t kLightenBase = 112;
// A non-stippled shadow pixel has a quarter of the picture's alpha.
constexpr uint32_t kShadowAlphaDivisor = 4;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// Alpha passes through unchanged. A channel ends at (255 + 112) / 2 = 183 at most, so the three
// results stay within eight bits and can be joined by shifts without masking; 100 becomes 106.
uint32_t lightenPixel(uint32_t pixel)
{
    const uint32_t red = (((pixel >> 16) & 0xFF) + kLightenBase) / 2;
    const uint32_t green = (((pixel >> 8) & 0xFF) + kLightenBase) / 2;
    const uint32_t blue = ((pixel & 0xFF) + kLightenBase) / 2;
    return (pixel & 0xFF000000u) | red << 16 | green << 8 | blue;
}

} // namespace

CardSprite::CardSprite() = default;

CardSprite::~CardSprite()
{
    for (lang::Image* picture : { sheetLight, shadow, backStrip, backStripLight, face, faceLight, sash, sashLight })
        lang::release(picture);
}

// The new reference is taken before the old one is released, so storing the image a field already
// holds cannot free it in between.
void CardSprite::replaceImage(lang::Image*& field, lang::Image* value)
{
    if (value)
        value->addRef();
    lang::release(field);
    field = value;
}

bool CardSprite::setParams(lang::ImageArray* images, lang::IntArray* numbers)
{
    return AnimateSprite::setParams(images, numbers);
}

// A sheet of 994 by 384 pixels gives cards of 71 by 96. A null sheet leaves the old card size in
// place but still drops the two derived pictures.
void CardSprite::setImage(lang::Image* sheet)
{
    AnimateSprite::setImage(sheet);
    if (sheet) {
        cardWidth = sheet->getWidth() / kSheetColumnsWithBack;
        cardHeight = sheet->getHeight() / kSheetRows;
        width = cardWidth;
        height = cardHeight;
    }
    replaceImage(sheetLight, nullptr);
    replaceImage(shadow, nullptr);
}

void CardSprite::setBackStrip(lang::Image* strip, bool fourteenColumns)
{
    replaceImage(backStrip, strip);
    if (!image)
        return;
    // A sheet of 13 rank columns that is 923 pixels wide was cut by setImage into 14 columns of
    // 65; dividing by 13 here gives the right 71.
    const int columns = strip && !fourteenColumns ? kSheetColumnsWithoutBack : kSheetColumnsWithBack;
    cardWidth = image->getWidth() / columns;
    width = cardWidth;
}

void CardSprite::setFaceImage(lang::Image* picture)
{
    replaceImage(face, picture);
}

void CardSprite::setSashImage(lang::Image* picture)
{
    replaceImage(sash, picture);
}

void CardSprite::setCard(int newRow, int newColumn)
{
    row = newRow;
    column = newColumn;
    invalidate();
}

void CardSprite::setHighlighted(bool value)
{
    highlighted = value;
    // The copies are made at the first highlight and kept while sheetLight stays set, so the sash,
    // face and back strip belong in place before that.
    if (highlighted && !sheetLight)
        buildHighlightImages();
    invalidate();
}

void CardSprite::getShadowOffset(int* dx, int* dy)
{
    if (dx)
        *dx = shadowDx;
    if (dy)
        *dy = shadowDy;
}

void CardSprite::setShadowGeometry(int dx, int dy, int clipTop, int clipBottom)
{
    if (dx == shadowDx && dy == shadowDy && clipTop == shadowClipTop && clipBottom == shadowClipBottom)
        return;
    // Invalidated once with the old size and once more with the new, so that a shadow that shrinks
    // leaves no remains on the canvas and one that grows is drawn in full.
    invalidate();
    width = cardWidth + dx;
    height = cardHeight + dy;
    shadowDx = dx;
    shadowDy = dy;
    shadowClipTop = clipTop;
    shadowClipBottom = clipBottom;
    invalidate();
}

lang::Image* CardSprite::makeHighlightImage(lang::Image* source)
{
    if (!source || !source->isLoaded())
        return nullptr;
    auto* light = new lang::Image(source->getWidth(), source->getHeight(), 0, false);
    if (!light->isLoaded())
        return light;
    const uint32_t* from = source->getPixels();
    uint32_t* to = light->getPixels();
    const size_t count = size_t(source->getWidth()) * size_t(source->getHeight());
    for (size_t i = 0; i < count; ++i)
        to[i] = lightenPixel(from[i]);
    light->setTransparent(true);
    return light;
}

void CardSprite::buildHighlightImages()
{
    auto rebuild = [](lang::Image*& light, lang::Image* source) {
        lang::release(light);
        light = makeHighlightImage(source);
    };
    rebuild(sheetLight, image);
    if (sash)
        rebuild(sashLight, sash);
    if (face)
        rebuild(faceLight, face);
    if (backStrip)
        rebuild(backStripLight, backStrip);
}

void CardSprite::buildShadow(bool stipple)
{
    if (!image)
        return;
    auto* built = new lang::Image(cardWidth, cardHeight, 1, false);
    built->setTransparent(true);
    lang::Image* source = face ? face : image;
    uint32_t* out = built->getPixels();
    const uint32_t* in = source->getPixels();
    if (out && in) {
        // Only the part of the card that the source covers casts a shadow.
        const int columns = std::min(cardWidth, source->getWidth());
        const int rows = std::min(cardHeight, source->getHeight());
        for (int py = 0; py < rows; ++py) {
            for (int px = 0; px < columns; ++px) {
                // The source is stepped by its own width and the shadow by cardWidth: with a 994
                // pixel sheet and 71 pixel cards, pixel (0, 1) is read at index 994 and written at
                // index 71.
                const uint32_t alpha = in[size_t(py) * size_t(source->getWidth()) + size_t(px)] >> 24;
                if (alpha == 0)
                    continue;
                uint32_t& pixel = out[size_t(py) * size_t(cardWidth) + size_t(px)];
                // Stippled, pixel (1, 0) is black and (0, 0) clear, however faint the picture is
                // there; otherwise an alpha of 255 gives 63.
                if (stipple)
                    pixel = (px + py) % 2 == 1 ? kOpaqueBlack : 0;
                else
                    pixel = (alpha / kShadowAlphaDivisor) << 24;
            }
        }
    }
    lang::release(shadow);
    shadow = built;
}

// The card size is copied and the pictures are shared, while row, column, highlight and shadow
// offsets keep the defaults of a new card: face down, design 0, not highlighted.
CardSprite* CardSprite::cloneCard(lang::Object*)
{
    auto* copy = new CardSprite();
    Sprite::copyTo(copy);
    copyPicturesTo(copy);
    return copy;
}

void CardSprite::copyPicturesTo(CardSprite* copy)
{
    copy->cardWidth = cardWidth;
    copy->cardHeight = cardHeight;
    replaceImage(copy->sheetLight, sheetLight);
    replaceImage(copy->shadow, shadow);
    replaceImage(copy->backStrip, backStrip);
    replaceImage(copy->backStripLight, backStripLight);
    replaceImage(copy->face, face);
    replaceImage(copy->faceLight, faceLight);
}

bool CardSprite::paintCard(lang::Graphics* g)
{
    lang::Image* drawnSheet = highlighted ? sheetLight : image;
    lang::Image* drawnSash = highlighted ? sashLight : sash;
    lang::Image* drawnFace = highlighted ? faceLight : face;
    lang::Image* drawnBack = highlighted ? backStripLight : backStrip;

    // Without the sheet's pixels only a face-down card from a strip can show.
    const bool sheetReady = drawnSheet && drawnSheet->isLoaded();
    if (!sheetReady && !(drawnBack && column == 0))
        return false;

    if (shadow && (shadowDx != 0 || shadowDy != 0)) {
        if (shadowClipTop != 0 || shadowClipBottom != 0) {
            // The cut is made on a Graphics of its own, since narrowing g's clip to the shadow's
            // strip would also cut the card drawn next. With 96 rows, a top cut of 10 and a bottom
            // cut of 6, 80 rows are drawn.
            lang::ObjectRef<lang::Graphics> cut(g->create());
            cut->clipRect(shadowDx, shadowDy + shadowClipTop, cardWidth, cardHeight - shadowClipTop - shadowClipBottom);
            cut->drawImage(shadow, shadowDx, shadowDy);
            cut->dispose();
        } else {
            g->drawImage(shadow, shadowDx, shadowDy);
        }
    }

    // Set after the shadow, which reaches past the card. The whole sheet is drawn shifted below,
    // and this clip lets a single cell of it through.
    g->clipRect(0, 0, cardWidth, cardHeight);
    if (drawnBack) {
        if (column == 0) {
            g->drawImage(drawnBack, 0, -row * cardHeight);
            return true;
        }
        if (drawnFace)
            g->drawImage(drawnFace, 0, 0);
        // The sheet holds no back column: rank column n is sheet column n - 1.
        g->drawImage(drawnSheet, cardWidth - column * cardWidth, -row * cardHeight);
    } else {
        if (drawnFace)
            g->drawImage(drawnFace, 0, 0);
        // With cards of 71 by 96, row 2 and column 5 shift the sheet to (-355, -192); the strip
        // branch above would give (-284, -192).
        g->drawImage(drawnSheet, -column * cardWidth, -row * cardHeight);
    }
    if (drawnSash)
        g->drawImage(drawnSash, 0, 0);
    return true;
}

void CardSprite::paint(lang::Graphics* g)
{
    if (!image || !drawnVisible || !g)
        return;
    // paintCard narrows the clip of the Graphics it gets, so it is given one made for this call;
    // the caller's g keeps its own clip and origin.
    lang::ObjectRef<lang::Graphics> card(createClipped(g));
    card->translate(x, y);
    paintCard(card.get());
    card->dispose();
}
