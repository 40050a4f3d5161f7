// Drawing into an Image: software composition through the shared FancyHelper,
// everything else through the image's drawing context.
#include "platform/GraphicsI.h"

#include "platform/CDC.h"
#include "platform/DrawingContext.h"
#include "platform/FancyHelper.h"
#include "platform/Image.h"
#include "platform/Region.h"

namespace lang {

namespace {

// Any mode other than this one composes with ordinary alpha; see compose.
constexpr int kAdditiveMode = 1;

} // namespace

// A null helper is accepted: getFancyHelper makes one at the first use, so code that needs it goes
// through that method before touching the member.
GraphicsI::GraphicsI(FancyHelper* helper, Image* target)
    : image(target)
    , fancyHelper(helper)
{
    if (image)
        image->addRef();
    if (fancyHelper)
        fancyHelper->addRef();
    if (image)
        clip = Rectangle(0, 0, image->getWidth(), image->getHeight());
}

// releaseContext leaves the context pointer null, so the base destructor's own call to it finds
// nothing left to do.
GraphicsI::~GraphicsI()
{
    // The context is the image's own: it goes back before the image is let go.
    releaseContext();
    lang::release(image);
    lang::release(fancyHelper);
}

// The sums are made in 64 bits, so a large coordinate plus the origin cannot wrap round to an
// address inside the image. With origin 10 and a width of 100, x = 89 is the last column accepted.
uint32_t* GraphicsI::pixelAt(int x, int y) const
{
    if (!image || !image->isLoaded())
        return nullptr;
    const int64_t px = int64_t { x } + originX;
    const int64_t py = int64_t { y } + originY;
    if (px < 0 || py < 0 || px >= image->getWidth() || py >= image->getHeight())
        return nullptr;
    return image->getPixels() + py * image->getWidth() + px;
}

// The caller must have set the helper's source first; (x, y) is already moved by the origin.
void GraphicsI::compose(int x, int y, const Rectangle& area)
{
    if (blendMode == kAdditiveMode)
        fancyHelper->blitAdditive(image, x, y, area);
    else
        fancyHelper->blitAlpha(image, x, y, area);
}

bool GraphicsI::drawImage(Image* source, int x, int y)
{
    if (!source || !image)
        return false;
    // Opaque pictures between DIB sections are plain copies.
    if (!source->isTransparent() && source->hasDIB() && image->hasDIB() && blendMode != kAdditiveMode)
        return GraphicsW::drawImage(source, x, y);

    // The helper may be shared with copies made by create, so the source is set for this one call
    // and cleared again afterwards.
    getFancyHelper()->setSource(source);
    const int left = originXPlus(x);
    const int top = originYPlus(y);
    if (DrawingContext* target = context()) {
        // Once a context exists its clip region rules: one composition per
        // rectangle of it, and the rectangles never overlap, so each pixel is
        // composed once.
        for (const PixelBox& part : target->visibleParts(target->surface()))
            compose(left, top, Rectangle(part.left, part.top, part.right - part.left, part.bottom - part.top));
    } else {
        // No context means no clip region, so the clip rectangle alone bounds the composition.
        compose(left, top, clip);
    }
    fancyHelper->setSource(nullptr, 0, 0, 0);
    return true;
}

bool GraphicsI::drawShadow(Image* source, int x, int y)
{
    if (!source || !image)
        return true;
    FancyHelper* helper = getFancyHelper();
    helper->setSource(source);
    helper->blitShadow(image, originXPlus(x), originYPlus(y), clip);
    helper->setSource(nullptr, 0, 0, 0);
    return true;
}

void GraphicsI::plot(int x, int y)
{
    if (uint32_t* pixel = pixelAt(x, y))
        *pixel = color.value;
}

void GraphicsI::setPixel(int x, int y, uint32_t argb)
{
    if (!image || !image->isLoaded())
        return;
    FancyHelper::blendPixel(image->getPixels(), image->getWidth(), image->getHeight(), originXPlus(x),
        originYPlus(y), argb);
}

uint32_t GraphicsI::getPixel(int x, int y)
{
    const uint32_t* pixel = pixelAt(x, y);
    return pixel ? *pixel : 0;
}

// Narrows the area to the clip rectangle first, then lets the context split what is left. A 20 by
// 20 area at (90, 90) in a clip of 100 by 100 from (0, 0) becomes 10 by 10, passed on as the box
// 90, 90, 100, 100 with exclusive right and bottom edges.
std::vector<Rectangle> GraphicsI::visibleParts(const Rectangle& area) const
{
    std::vector<Rectangle> parts;
    Rectangle bounded(area);
    bounded.intersect(clip);
    if (bounded.width <= 0 || bounded.height <= 0)
        return parts;
    DrawingContext* target = context();
    if (!target) {
        parts.push_back(bounded);
        return parts;
    }
    const PixelBox box { bounded.x, bounded.y, bounded.x + bounded.width, bounded.y + bounded.height };
    for (const PixelBox& part : target->visibleParts(box))
        parts.emplace_back(part.left, part.top, part.right - part.left, part.bottom - part.top);
    return parts;
}

void GraphicsI::clipRect(int x, int y, int width, int height)
{
    // Both clips are narrowed together. Before a context exists only this rectangle changes, and
    // prepare hands the accumulated result over later.
    clip.intersect(Rectangle(originXPlus(x), originYPlus(y), width, height));
    GraphicsW::clipRect(x, y, width, height);
}

Graphics* GraphicsI::create()
{
    // The copy shares this FancyHelper, so effects set on either reach both.
    auto* copy = new GraphicsI(getFancyHelper(), image);
    // Attaching takes a reference and a saved state of the copy's own. Colour, font and blend mode
    // are not carried over.
    if (dc)
        copy->attach(dc);
    copy->originX = originX;
    copy->originY = originY;
    copy->clip = clip;
    return copy;
}

// Writes straight into the image through the helper, so a plain fill does not need a drawing
// context to be made.
void GraphicsI::fillRect(int x, int y, int width, int height)
{
    if (!image)
        return;
    Rectangle area(originXPlus(x), originYPlus(y), width, height);
    area.intersect(clip);
    // The fill is opaque: the colour's own alpha is not used.
    const uint32_t word = getFancyHelper()->scaleColor(
        (color.value >> 16) & 0xFF, (color.value >> 8) & 0xFF, color.value & 0xFF);
    FancyHelper::fillRect(area, image, word);
}

FancyHelper* GraphicsI::getFancyHelper()
{
    if (!fancyHelper)
        fancyHelper = new FancyHelper();
    return fancyHelper;
}

// Makes the context at the first operation that needs one; later calls return at once. If the
// image has none to give, context() stays null and the operations that depend on it draw nothing.
void GraphicsI::prepare()
{
    if (dc || !image)
        return;
    CDC* imageContext = image->getCDC();
    if (!imageContext || !imageContext->hdc)
        return;
    // The order matters: attach saves the context's state before the clip is narrowed, so
    // releaseContext can undo the clip on a context that belongs to the image.
    attach(imageContext);
    dc->hdc->intersectClipRect(clip.x, clip.y, clip.width, clip.height);
}

} // namespace lang
