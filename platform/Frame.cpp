// The top-level window: creation (size, style, place), the size question,
// full-screen switching and focus restoring.
#include "platform/Frame.h"

#include "host/Screen.h"
#include "platform/Graphics.h"
#include "platform/Image.h"

#include <algorithm>
#include <cstdlib>

namespace lang {

using host::Display;

namespace {

// Window decorations the original subtracted from the work area when a frame
// asks to fit it; SDL sizes only the client area, so these are estimates.
constexpr int kMenuBarHeight = 20;
constexpr int kSizingFrameHeight = 4;
constexpr int kBorderHeight = 1;
constexpr int kWorkAreaMargin = 4;
constexpr int kSizeGrip = 20;

constexpr const char* kFullScreenFailed = "Unable to switch to Fullscreen mode.";
constexpr const char* kErrorTitle = "Quillmoor Error";

bool windowedDepth(int depth)
{
    return depth == 16 || depth == 24 || depth == 32;
}

} // namespace

void Frame::validate()
{
    repaint();
}

void Frame::eraseBackground(Graphics* g)
{
    g->setColor(background);
    g->fillRect(0, 0, boundsRect.width, boundsRect.height);
}

bool Frame::create(Component* parentComponent, Rectangle* rect)
{
    if (!rect)
        return false;
    int width = std::abs(rect->width);
    int height = std::abs(rect->height);
    host::Box work = Display::workArea();
    bool fitWorkArea = rect->width < 0;
    if (fitWorkArea) {
        int fitWidth = work.width > clientWidth ? work.width - kWorkAreaMargin : work.width;
        int fitHeight = work.height > clientHeight ? work.height - kWorkAreaMargin : work.height;
        fitHeight -= kMenuBarHeight + 2 * (kSizingFrameHeight + kBorderHeight);
        width = std::min(width, fitWidth);
        height = std::min(height, fitHeight);
    }

    host::CreateParams params;
    params.resizable = resizable;
    if (screenPopup) {
        host::Box screen = Display::screenBounds();
        params.borderless = true;
        params.visible = true;
        params.x = screen.x;
        params.y = screen.y;
        width = screen.width;
        height = screen.height;
    } else if (fullScreen) {
        params.fullScreen = true;
    } else {
        params.x = work.x + (work.width / 2 - width / 2);
        params.y = work.y + (work.height / 2 - height / 2);
        if (fitWorkArea)
            params.y += kMenuBarHeight - kSizingFrameHeight;
    }
    params.width = width;
    params.height = height;
    params.alwaysOnTop = fullScreen || screenPopup;
    params.resizeGrip = resizable ? kSizeGrip : 0;
    params.creationParameter = this;

    if (!windowedDepth(host::Screen::depth()))
        windowedAllowed = false;

    // The parent, if any, would own the window on the original; SDL windows
    // have no owner, so the frame is simply another top-level window.
    parent = parentComponent;
    Display::createWindow(params, windowProc);
    keepPixels();
    return hwnd != 0;
}

host::WindowId Frame::getTopLevelWindow()
{
    return hwnd;
}

void Frame::setLocation(int x, int y)
{
    if (hwnd)
        Display::setWindowPosition(hwnd, x, y);
}

void Frame::followFullScreen(bool on)
{
    setFullScreen(on, true);
}

void Frame::setIcon(Image* image)
{
    if (hwnd && image && image->getPixels())
        Display::setIcon(hwnd, image->getPixels(), image->getWidth(), image->getHeight());
}

void Frame::close()
{
    if (hwnd)
        Display::postMessage(hwnd, MSG_DESTROY_WINDOW, 0, 0);
}

void Frame::restoreFocus(bool active)
{
    host::WindowId focus = focusWindow.load();
    if (active && focus && hwnd && Display::isChild(hwnd, focus))
        Display::postMessage(focus, MSG_SET_FOCUS, 0, 0);
}

void Frame::getMinMaxInfo(host::MinMaxInfo& info)
{
    // SDL measures windows by their client area, so the outer size asked
    // for is the client size itself.
    if (fullScreen) {
        info.maxPositionX = 0;
        info.maxPositionY = 0;
    }
    if (!resizable) {
        info.maxWidth = clientWidth;
        info.maxHeight = clientHeight;
        info.minTrackWidth = info.minTrackHeight = 0;
        info.maxTrackWidth = info.maxTrackHeight = 0;
        return;
    }
    host::Box work = Display::workArea();
    info.minTrackWidth = clientWidth;
    info.minTrackHeight = clientHeight;
    info.maxPositionX = work.x;
    info.maxPositionY = work.y;
    info.maxWidth = info.maxTrackWidth = work.width;
    info.maxHeight = info.maxTrackHeight = work.height;
}

int Frame::chooseDisplayMode(const std::vector<ModeCandidate>& modes, int width, int height)
{
    constexpr int kMinimumBits = 15;
    int kept = -1;
    for (int i = 0; i < static_cast<int>(modes.size()); ++i) {
        const ModeCandidate& mode = modes[static_cast<size_t>(i)];
        if (mode.width != width || mode.height != height || mode.bitsPerPixel < kMinimumBits || !mode.switchable)
            continue;
        if (kept < 0) {
            kept = i;
            continue;
        }
        const ModeCandidate& best = modes[static_cast<size_t>(kept)];
        // A grey-scale or interlaced mode never replaces one that is not.
        if (mode.flags & ~best.flags)
            continue;
        if ((best.bitsPerPixel == 24 && mode.bitsPerPixel != 24) || (mode.bitsPerPixel == 32 && best.bitsPerPixel != 32))
            kept = i;
    }
    return kept;
}

void Frame::centreWindow(int width, int height)
{
    host::Box work = Display::workArea();
    int x = work.x + (work.width / 2 - width / 2);
    int y = work.y + (work.height / 2 - height / 2);
    Display::setWindowPosition(hwnd, std::max(x, 0), std::max(y, 0));
}

void Frame::setFullScreen(bool on, bool force)
{
    if (fullScreen.load() == on || screenPopup)
        return;
    // The switch is the window thread's work. Another thread (the input
    // thread, holding the canvas monitor) only asks for it: waiting for the
    // window thread there would deadlock against the exit path, which takes
    // the canvas monitor on the window thread.
    if (hwnd && !Display::isWindowThread()) {
        Display::postMessage(hwnd, MSG_SET_FULL_SCREEN, on, force);
        return;
    }
    int width = clientSize.width;
    int height = clientSize.height;
    if (on) {
        // Without a window the frame is simply made full screen by create.
        if (hwnd && !Display::setFullScreen(hwnd, true)) {
            Display::messageBox(kErrorTitle, kFullScreenFailed);
            return;
        }
        fullScreen.store(true);
        return;
    }
    if (!windowedAllowed && !force)
        return;
    if (hwnd && !Display::setFullScreen(hwnd, false))
        return;
    fullScreen.store(false);
    if (hwnd)
        centreWindow(width, height);
}

} // namespace lang
