// TextSprite: measuring, pre-rendering the smoothed picture and drawing.
#include "sprite/TextSprite.h"

#include "host/Fonts.h"
#include "lang/IntArray.h"
#include "lang/Synchronized.h"
#include "platform/Font.h"
#include "platform/FontMetrics.h"
#include "platform/Graphics.h"
#include "platform/Image.h"

#include <cstdint>
#include <vector>

namespace {

// The caret blinks every this many frames.
constexpr int kCaretBlinkFrames = 20;
// The pen starts this far into the picture, as the box leaves 2 pixels
// before the text.
constexpr int kPenStart = 2;
// The bitmap buffer starts this large and grows only for a larger glyph.
constexpr int kGlyphBufferBytes = 900;
// The grey levels a glyph bitmap holds: 0 to 64.
constexpr int kTopGreyLevel = 64;
// The width and height the box adds around the text.
constexpr int kWidthMargin = 4;
// Because getBounds adds this back to y, the box ends 2 pixels below y and its top equals the
// picture's top in drawText.
constexpr int kHeightMargin = 2;

// Grey level g (1 to 64) as an alpha byte: 4 x g - 1, so 64 gives 255.
uint32_t alphaOfLevel(int level)
{
    // Level 0 must not come here: 4 x 0 - 1 is -1, which shifts to a fully opaque alpha.
    return static_cast<uint32_t>(4 * level - 1) << 24;
}

} // namespace

TextSprite::TextSprite()
    : TextSprite(nullptr, lang::Color(0, 0, 0), lang::Color(255, 255, 255), false, false)
{
}

TextSprite::TextSprite(lang::Font* font, const lang::Color& text, const lang::Color& second, bool outline, bool background)
    : font(font)
    , textColor(text)
    , secondColor(second)
    , outline(outline)
    , background(background)
    , systemSmoothing(lang::isFontSmoothingEnabled())
{
    // The size stays 0 here, so nothing is pre-rendered until setText or setFont measures the
    // text.
    if (font) {
        font->addRef();
        metrics = font->getFontMetrics();
    }
}

TextSprite::~TextSprite()
{
    lang::release(metrics);
    lang::release(font);
}

bool TextSprite::setParams(lang::ImageArray*, lang::IntArray* numbers)
{
    setLocation(numberAt(numbers, 0), numberAt(numbers, 1));
    // A shorter line leaves the alignment as it was.
    if (numbers && numbers->length >= 3)
        alignment = numbers->data[2];
    return true;
}

void TextSprite::setFont(lang::Font* newFont)
{
    // Reports the area of the old size; the call at the end reports the new one, as the width can
    // change in between.
    invalidate();
    lang::release(metrics);
    metrics = nullptr;
    lang::release(font);
    font = newFont;
    if (font) {
        font->addRef();
        metrics = font->getFontMetrics();
    }
    if (metrics) {
        // Measuring comes first, since preRender makes the picture exactly width by height.
        setSizeFromText();
        preRender();
    }
    invalidate();
}

void TextSprite::setColors(const lang::Color& text, const lang::Color& second)
{
    textColor = text;
    secondColor = second;
    // The text colour is stored in the picture's pixels, so a new one needs a new rendering. The
    // size stays, so one invalidate is enough.
    preRender();
    invalidate();
}

void TextSprite::setText(const char* newText)
{
    invalidate();
    text = newText ? newText : "";
    if (metrics) {
        setSizeFromText();
        preRender();
    }
    invalidate();
}

void TextSprite::setSizeFromText()
{
    // Needs metrics, which the callers test. Text 40 wide in a font 12 high gives 44 by 14.
    width = metrics->stringWidth(text) + kWidthMargin;
    height = metrics->getHeight() + kHeightMargin;
}

int TextSprite::leftEdge() const
{
    // The width includes the margin: at x 100 and width 44 the edge is 100, 78 when centred or 56
    // when aligned right.
    return alignedLeft(x, width, alignment);
}

lang::Rectangle* TextSprite::getBounds()
{
    // The position comes from a script: edges are held inside the int range.
    int boundsWidth = clampToInt(int64_t { width } + (caretShowing() ? caretWidth : 0));
    // With y 50 and height 14 the top is 38 and the bottom edge 52.
    bounds = lang::Rectangle(leftEdge(), clampToInt(int64_t { y } - height + kHeightMargin), boundsWidth, height);
    return &bounds;
}

bool TextSprite::isAtRest()
{
    // While editing, the owner must keep visiting the sprite, or update would not run to toggle
    // the caret.
    return !editing && Sprite::isAtRest();
}

bool TextSprite::update(int frame, lang::Rectangle* dirtyOut, lang::Region* dirtyRegion)
{
    if (editing && frame % kCaretBlinkFrames == 0) {
        caretOn = !caretOn;
        // Marked before the base update, so the same frame's flush already carries the caret's
        // area.
        invalidate();
    }
    return Sprite::update(frame, dirtyOut, dirtyRegion);
}

void TextSprite::dropPicture()
{
    lang::release(image);
    // Null makes drawText fall back to the font and keeps the base destructor from releasing the
    // picture again.
    image = nullptr;
}

void TextSprite::unloadImage()
{
    // The picture can be rendered again from the text, so it is released whole instead of being
    // flushed by name as in the base class.
    dropPicture();
}

void TextSprite::reloadImage()
{
    if (!image)
        preRender();
}

void TextSprite::preRender()
{
    // With system smoothing, an outline or no text the font draws the text.
    if (systemSmoothing || outline || text.isEmpty() || !metrics || !font || width <= 0 || height <= 0) {
        // An earlier picture has to go, because drawText prefers it to the font.
        dropPicture();
        return;
    }
    // A picture of the same size is rewritten in place, as after a change of colour.
    bool reuse = image && image->isLoaded() && image->getWidth() == width && image->getHeight() == height;
    lang::ObjectRef<lang::Image> picture;
    if (reuse) {
        // The extra reference keeps the picture alive through this call, even if dropPicture
        // releases the field's own.
        picture = lang::ObjectRef<lang::Image>::retain(image);
    } else {
        picture.reset(new lang::Image(width, height, 1, false));
        picture->setTransparent(true);
        if (!picture->isLoaded()) {
            dropPicture();
            return;
        }
    }
    if (!renderGlyphs(picture.get())) {
        // A reused picture may be half overwritten by now, so it is dropped and the font draws the
        // text.
        dropPicture();
        return;
    }
    if (!reuse) {
        dropPicture();
        image = picture.take();
    }
}

bool TextSprite::renderGlyphs(lang::Image* picture)
{
    const int pictureWidth = picture->getWidth();
    const int pictureHeight = picture->getHeight();
    uint32_t* pixels = picture->getPixels();
    const uint32_t colour = textColor.value & 0x00FFFFFF;
    // Every pixel gets the text colour with alpha 0, which wipes a reused picture; the glyphs then
    // only have to add alpha.
    for (int i = 0; i < pictureWidth * pictureHeight; ++i)
        pixels[i] = colour;

    const host::FontHandle face = font->getHandle();
    const int ascent = metrics->getAscent();
    std::vector<uint8_t> buffer(kGlyphBufferBytes);
    int penX = kPenStart;
    for (int index = 0; index < text.length(); ++index) {
        // Unsigned, so that characters above 127 do not become negative codes.
        const auto code = static_cast<unsigned char>(text.charAt(index));
        host::GlyphBox box;
        int needed = host::Fonts::glyphLevels(face, code, box, buffer.data(), static_cast<int>(buffer.size()));
        if (needed < 0)
            return false;
        // The result is the byte count the glyph needs. At 1200 the 900-byte buffer grows and the
        // glyph is fetched again; later glyphs keep the larger buffer.
        if (needed > static_cast<int>(buffer.size())) {
            buffer.assign(static_cast<size_t>(needed), 0);
            needed = host::Fonts::glyphLevels(face, code, box, buffer.data(), needed);
            if (needed < 0)
                return false;
        }
        // Spaces and control codes draw nothing but still move the pen below.
        if (needed > 0 && code > ' ') {
            // A negative originX counts as 0, so the glyph starts at the pen and not before it.
            const int left = penX + (box.originX > 0 ? box.originX : 0);
            // Row `ascent` is the baseline: with ascent 12 and originY 9 the glyph starts at row
            // 3.
            const int top = ascent - box.originY;
            for (int row = 0; row < box.height; ++row) {
                const int py = top + row;
                if (py < 0 || py >= pictureHeight)
                    continue;
                // Rows lie pitch bytes apart, which need not equal the glyph's width.
                const uint8_t* levels = buffer.data() + static_cast<size_t>(row) * box.pitch;
                uint32_t* line = pixels + static_cast<size_t>(py) * pictureWidth;
                for (int column = 0; column < box.width; ++column) {
                    const int px = left + column;
                    if (px >= pictureWidth)
                        break;
                    // Held to 64, because 65 would give 259, which overflows the alpha byte and
                    // leaves 3.
                    const int level = levels[column] > kTopGreyLevel ? kTopGreyLevel : levels[column];
                    // Overlapping glyph boxes combine their coverage by OR.
                    if (level != 0)
                        line[px] |= alphaOfLevel(level);
                }
            }
        }
        penX += box.advance;
    }
    return true;
}

void TextSprite::drawText(lang::Graphics* g, int left)
{
    if (image) {
        // The pixels already hold the text colour, so none is set here.
        g->drawImage(image, left, clampToInt(int64_t { y } - metrics->getHeight()));
        return;
    }
    g->setColor(textColor);
    // The offset of 1 centres the text among the outline copies, which paint draws at offsets 0
    // and 2.
    g->drawString(text, clampToInt(int64_t { left } + 1), clampToInt(int64_t { y } - metrics->getDescent() + 1));
}

void TextSprite::paint(lang::Graphics* g)
{
    if (!g || !drawnVisible || !metrics)
        return;
    const int left = leftEdge();
    const int descent = metrics->getDescent();
    g->setFont(font);
    // Empty text draws no box either, though the caret below can still appear.
    if (!text.isEmpty()) {
        if (image) {
            if (background) {
                lang::Rectangle* box = getBounds();
                g->setColor(secondColor);
                // Filled first, as the box shows through wherever the picture's alpha is below
                // 255.
                g->fillRect(box->x, box->y, box->width, box->height);
            }
        } else if (outline) {
            // Four copies at the corners of a 2-pixel square surround the text drawn last. An
            // outlined text gets no filled box.
            static constexpr int kOutlineOffsets[4][2] = { { 2, 2 }, { 0, 2 }, { 2, 0 }, { 0, 0 } };
            g->setColor(secondColor);
            for (const auto& offset : kOutlineOffsets)
                g->drawString(text, clampToInt(int64_t { left } + offset[0]),
                    clampToInt(int64_t { y } - descent + offset[1]));
        } else if (background) {
            lang::Rectangle* box = getBounds();
            g->setColor(secondColor);
            g->fillRect(box->x, box->y, box->width, box->height);
        }
        drawText(g, left);
    }
    if (caretShowing()) {
        g->setColor(textColor);
        // For text 40 wide, width is 44 and the caret stands at left + 41, where text begun at
        // left + 1 ends.
        g->drawString(lang::String("|"), clampToInt(int64_t { left } + width - 3), clampToInt(int64_t { y } - descent));
    }
}
