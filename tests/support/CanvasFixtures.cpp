// The canvas window fixture and block sprites.
#include "support/CanvasFixtures.h"

#include "engine/GameCanvas.h"
#include "host/Display.h"
#include "platform/Image.h"
#include "sprite/Sprite.h"

namespace testcanvas {

// Puts a canvas into a frame on the host display and runs it by a manual clock. The display and
// its clock come first, then the frame, then the canvas as its child, and a pump handles the
// queued work so that presentedPixel has a picture to read.
CanvasWindow::CanvasWindow(GameCanvas* canvas, int width, int height)
    : canvas(canvas)
{
    EXPECT_TRUE(host::Display::init());
    host::Display::setClock(&clock);
    frame = new testwindows::RecordingFrame(&log);
    lang::Rectangle frameBounds(0, 0, 800, 600);
    EXPECT_TRUE(frame->create(nullptr, &frameBounds));
    lang::Rectangle canvasBounds(0, 0, width, height);
    EXPECT_TRUE(canvas->create(frame, &canvasBounds));
    canvas->setVisible(true);
    frame->setVisible(true);
    pump();
}

CanvasWindow::~CanvasWindow()
{
    // The canvas stops while the display still exists. The clock is a member, so the display must
    // let go of it before this object ends.
    canvas->stop();
    host::Display::shutdown();
    host::Display::setClock(nullptr);
    lang::release(frame);
}

void CanvasWindow::pump()
{
    host::Display::pump(0);
}

uint32_t CanvasWindow::presentedPixel(int x, int y)
{
    uint32_t pixel = 0;
    EXPECT_TRUE(host::Display::readPresented(frame->hwnd, { x, y, 1, 1 }, &pixel));
    return pixel;
}

Sprite* makeBlockSprite(uint32_t rgb, int x, int y, int width, int height)
{
    lang::ObjectRef<lang::Image> image(new lang::Image(width, height, 1, false));
    uint32_t* pixels = image->getPixels();
    for (int i = 0; i < width * height; ++i)
        pixels[i] = kOpaque | rgb;
    auto* sprite = new Sprite();
    sprite->setImage(image.get());
    sprite->setLocation(x, y);
    return sprite;
}

} // namespace testcanvas
