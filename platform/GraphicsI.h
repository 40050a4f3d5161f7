// Drawing into an Image: pictures are composed in software through a
// FancyHelper (alpha, additive, shadow) within a clip rectangle, or within
// the image context's clip region once shapes or text have made that context;
// shapes and text go through the image's drawing context.
#pragma once

#include "platform/GraphicsW.h"

#include <vector>

namespace lang {

class GraphicsI : public GraphicsW {
public:
    // Draws into `image` (both references taken); the clip is the whole image.
    GraphicsI(FancyHelper* fancyHelper, Image* image);
    ~GraphicsI() override;

    bool drawImage(Image* source, int x, int y) override;
    bool drawShadow(Image* source, int x, int y) override;
    void plot(int x, int y) override;
    void setPixel(int x, int y, uint32_t argb) override;
    uint32_t getPixel(int x, int y) override;
    void clipRect(int x, int y, int width, int height) override;
    Graphics* create() override;
    void fillRect(int x, int y, int width, int height) override;
    FancyHelper* getFancyHelper() override;
    void prepare() override;

    // The target image; no reference is taken.
    Image* getImage() const { return image; }
    // The clip rectangle in image pixels.
    const Rectangle& getClipRect() const { return clip; }
    // The parts of `area` (image pixels) that drawing may change: inside the
    // clip rectangle and, once a context exists, inside its clip region.
    // They never overlap, so a blend over them touches each pixel once.
    std::vector<Rectangle> visibleParts(const Rectangle& area) const;

    LANG_CLASS(GraphicsI, GraphicsW)

private:
    // The image word at (x, y) moved by the origin; null outside the image.
    uint32_t* pixelAt(int x, int y) const;
    // One composition in the current blend mode, limited to `area`.
    void compose(int x, int y, const Rectangle& area);

    Image* image;
    FancyHelper* fancyHelper;
    Rectangle clip;
};

} // namespace lang
