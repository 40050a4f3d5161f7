// The window procedure and the message switch: mouse and key messages become
// Event records offered to the virtual handlers; painting and erasing go
// through a GraphicsW on the paint context; frames get their notifications.
#include "platform/Component.h"

#include "lang/Synchronized.h"
#include "platform/CDC.h"
#include "platform/Cursor.h"
#include "platform/Event.h"
#include "platform/Frame.h"
#include "platform/GraphicsW.h"
#include "platform/Region.h"

#include <pixman.h>

#include <algorithm>

namespace lang {

using host::Display;
namespace Message = host::Message;

namespace {

// The size grip: a press this close to a resizable frame's bottom-right
// corner sizes the frame instead of making an event.
constexpr int kSizeGripSize = 20;
// The system's double-click time; there is no desktop-wide setting to read.
constexpr int kDefaultDoubleClickTime = 500;

bool isSpecialPressKey(int virtualKey)
{
    using namespace host::VirtualKey;
    switch (virtualKey) {
    case kLeft:
    case kUp:
    case kRight:
    case kDown:
    case kDelete:
    case kF1:
    case kF2:
    case kF3:
    case kF5:
        return true;
    default:
        return false;
    }
}

// Delete counts as special when pressed but not when released, so its two events carry different
// key values.
bool isSpecialReleaseKey(int virtualKey)
{
    return virtualKey != host::VirtualKey::kDelete && isSpecialPressKey(virtualKey);
}

} // namespace

// One value for all components. It is atomic because requestFocus may run off the window thread,
// and kDestroy clears it only while it still names the dying window.
std::atomic<host::WindowId> Component::focusWindow { 0 };
std::atomic<int> Component::doubleClickTime { kDefaultDoubleClickTime };

Component::Component()
    : background(Color::black)
    , foreground(Color::white)
{
}

Component::~Component()
{
    if (hwnd) {
        // Detaching first sends the messages raised by destroyWindow to the default procedure;
        // with the pointer still set they would reach handleMessage on an object half destroyed.
        Display::setUserData(hwnd, nullptr);
        Display::destroyWindow(hwnd);
        hwnd = 0;
    }
    lang::release(cursor.exchange(nullptr));
}

void Component::setSize(int width, int height)
{
    // Changes no field here: boundsRect and clientSize follow when the window gets kSize.
    if (hwnd)
        Display::setWindowSize(hwnd, width, height);
}

void Component::validate()
{
}

Dimension& Component::getSize()
{
    return clientSize;
}

Dimension Component::size()
{
    return getSize();
}

Rectangle& Component::getBounds()
{
    return boundsRect;
}

Rectangle Component::bounds()
{
    return getBounds();
}

Component* Component::getParent()
{
    return parent;
}

bool Component::mouseDown(Event*, int, int)
{
    return false;
}

bool Component::mouseUp(Event*, int, int)
{
    return false;
}

bool Component::mouseMove(Event*, int, int)
{
    return false;
}

bool Component::mouseDrag(Event*, int, int)
{
    return false;
}

// True ends the key's way up: offerKey otherwise goes on to the parent. The answers of the mouse
// handlers and of keyUp aren't looked at by the code that calls them here.
bool Component::keyDown(Event*, int)
{
    return false;
}

bool Component::keyUp(Event*, int)
{
    return false;
}

bool Component::handleEvent(Event*)
{
    return true;
}

void Component::requestFocus()
{
    if (!hwnd)
        return;
    focusWindow.store(hwnd);
    // Off the window thread the focus call does nothing and answers no
    // previous focus: the window thread is asked instead.
    if (!Display::setFocus(hwnd))
        Display::postMessage(hwnd, MSG_SET_FOCUS, 0, 0);
}

bool Component::contains(int x, int y)
{
    return boundsRect.x <= x && x < boundsRect.x + boundsRect.width && boundsRect.y <= y
        && y < boundsRect.y + boundsRect.height;
}

void Component::paint(Graphics*)
{
}

void Component::update(Graphics* g)
{
    g->setColor(background);
    g->fillRect(0, 0, boundsRect.width, boundsRect.height);
    paint(g);
}

void Component::repaint()
{
    if (hwnd)
        Display::invalidate(hwnd, nullptr, true);
}

void Component::eraseBackground(Graphics*)
{
}

void Component::windowPosChanged()
{
}

void Component::setVisible(bool visible)
{
    if (hwnd)
        Display::showWindow(hwnd, visible);
}

bool Component::isVisible()
{
    return hwnd && Display::isWindowVisible(hwnd);
}

void Component::setCursor(Cursor* newCursor)
{
    // The new reference is taken before the old one is dropped: setting the same cursor again
    // could otherwise free it in between. The exchange gives each of two racing callers a
    // different old reference to release.
    if (newCursor)
        newCursor->addRef();
    lang::release(cursor.exchange(newCursor));
    if (!hwnd)
        return;
    if (Display::isWindowThread()) {
        if (newCursor)
            Display::setCursor(newCursor->handle);
        return;
    }
    // The window thread answers this message by reading the cursor field and applying it; the hit
    // code must be kHitClient or the handler passes the message on.
    Display::postMessage(hwnd, Message::kSetCursor, static_cast<intptr_t>(hwnd), host::kHitClient);
}

void Component::setCursorPos(int x, int y)
{
    if (hwnd)
        Display::setCursorPos(hwnd, x, y);
}

Graphics* Component::getGraphics()
{
    return new GraphicsW(static_cast<DCOwner*>(this));
}

void Component::setBackground(const Color& color)
{
    background.value = color.value;
}

void Component::setForeground(const Color& color)
{
    foreground.value = color.value;
}

Color& Component::getBackground()
{
    return background;
}

Color& Component::getForeground()
{
    return foreground;
}

Point Component::getMousePosition()
{
    Point point;
    if (hwnd)
        Display::getCursorPos(hwnd, &point.x, &point.y);
    return point;
}

bool Component::isMouseInside()
{
    Point point = getMousePosition();
    return point.x >= 0 && point.x < clientSize.width && point.y >= 0 && point.y < clientSize.height;
}

bool Component::create(Component* parentComponent, Rectangle* rect)
{
    if (!parentComponent || !parentComponent->hwnd || !rect)
        return false;
    background.value = parentComponent->getBackground().value;
    host::CreateParams params;
    params.parent = parentComponent->hwnd;
    params.x = rect->x;
    params.y = rect->y;
    params.width = rect->width;
    params.height = rect->height;
    // Carries this object to windowProc, which stores the window id in hwnd during creation. That
    // is why success is read from hwnd below and not from createWindow's answer.
    params.creationParameter = this;
    parent = parentComponent;
    Display::createWindow(params, windowProc);
    keepPixels();
    return hwnd != 0;
}

void Component::setSizeLock(Object* lock)
{
    m_sizeLock = lock;
}

void Component::setClientSize(int width, int height)
{
    if (!m_sizeLock) {
        clientSize.width = width;
        clientSize.height = height;
        return;
    }
    // Both numbers change under one lock, so a thread that holds it can't read a new width with an
    // old height. getSize takes no lock itself.
    Synchronized guard(m_sizeLock, true);
    clientSize.width = width;
    clientSize.height = height;
}

void Component::keepPixels()
{
    if (hwnd)
        m_pixels = Display::pixels(hwnd).memory;
}

host::WindowId Component::getTopLevelWindow()
{
    // Climbs by recursion and ends in 0 at a component without a parent, so it finds a window only
    // through a component that answers for itself.
    return parent ? parent->getTopLevelWindow() : 0;
}

intptr_t Component::windowProc(host::WindowId hwnd, unsigned msg, intptr_t wParam, intptr_t lParam)
{
    // No component is attached before kNcCreate nor after kNcDestroy, and messages at those times
    // get the default treatment.
    if (auto* component = static_cast<Component*>(Display::getUserData(hwnd)))
        return component->handleMessage(msg, wParam, lParam);
    if (msg == Message::kNcCreate) {
        const auto* params = reinterpret_cast<const host::CreateParams*>(lParam);
        if (auto* component = static_cast<Component*>(params->creationParameter)) {
            component->hwnd = hwnd;
            // The window's reference, dropped by its last message.
            component->addRef();
            Display::setUserData(hwnd, component);
        }
    }
    return Display::defaultProcedure(hwnd, msg, wParam, lParam);
}

Event* Component::makeEvent(int id)
{
    auto* event = new Event(this, this, id);
    event->when = static_cast<int>(Display::messageTime());
    return event;
}

int Component::keyStateModifiers()
{
    int keys = Display::keyModifiers();
    int modifiers = 0;
    if (keys & host::kModifierControl)
        modifiers |= Event::CTRL_MASK;
    if (keys & host::kModifierShift)
        modifiers |= Event::SHIFT_MASK;
    return modifiers;
}

intptr_t Component::handleMessage(unsigned msg, intptr_t wParam, intptr_t lParam)
{
    // Null for anything but a frame, which guards the static cast and keeps the cases below from
    // sending frame notices to plain components. In the switch, break goes on to the default
    // procedure and return doesn't.
    Frame* frame = instanceOf("Frame") ? static_cast<Frame*>(this) : nullptr;
    switch (msg) {
    case Message::kCreate: {
        const auto* params = reinterpret_cast<const host::CreateParams*>(lParam);
        boundsRect = Rectangle(params->x, params->y, params->width, params->height);
        setClientSize(params->width, params->height);
        break;
    }
    case Message::kDestroy: {
        // A copy is needed because a failed exchange writes the current value into its first
        // argument, which would overwrite hwnd.
        host::WindowId self = hwnd;
        focusWindow.compare_exchange_strong(self, 0);
        if (frame)
            frame->windowDestroyed();
        return 0;
    }
    case Message::kMove:
        boundsRect.x = host::pointX(lParam);
        boundsRect.y = host::pointY(lParam);
        return 0;
    case Message::kSize:
        // Minimizing keeps the last size, so nothing is laid out again for a minimized window.
        if (wParam != host::kSizeMinimized) {
            boundsRect.width = host::pointX(lParam);
            boundsRect.height = host::pointY(lParam);
            setClientSize(boundsRect.width, boundsRect.height);
            validate();
        }
        return 0;
    case Message::kActivate:
        if (frame) {
            // Losing activation is reported only if the window named in lParam is absent or
            // unknown to the display; a move to another of its windows stays silent.
            if (wParam)
                frame->windowActivated(true);
            else if (!lParam || !Display::isWindow(static_cast<host::WindowId>(lParam)))
                frame->windowActivated(false);
        }
        break;
    case Message::kPaint: {
        // Locals go in reverse order: the graphics lets go first, then the context's last
        // reference ends the painting, which presents the area and deletes the drawing context.
        ObjectRef<CPaintDC> context(new CPaintDC(this));
        ObjectRef<GraphicsW> g(new GraphicsW(context.get()));
        update(g.get());
        return 0;
    }
    case Message::kClose:
        if (frame)
            frame->windowClosing();
        return 0;
    case Message::kEraseBackground: {
        // wParam is the context beginPaint sent. It is still in use there, so it is wrapped in a
        // CTempDC, which doesn't delete it. The answer 1 makes beginPaint clear paint.erase.
        ObjectRef<CTempDC> context(new CTempDC(reinterpret_cast<DrawingContext*>(wParam)));
        ObjectRef<GraphicsW> g(new GraphicsW(context.get()));
        eraseBackground(g.get());
        return 1;
    }
    case Message::kSetCursor:
        if (Cursor* held = cursor.load(); held && lParam == host::kHitClient) {
            Display::setCursor(held->handle);
            return 1;
        }
        break;
    case Message::kGetMinMaxInfo:
        if (frame) {
            frame->getMinMaxInfo(*reinterpret_cast<host::MinMaxInfo*>(lParam));
            return 0;
        }
        break;
    case Message::kWindowPosChanged:
        windowPosChanged();
        break;
    case Message::kNcDestroy:
        Display::setUserData(hwnd, nullptr);
        hwnd = 0;
        // May delete this component: nothing touches it afterwards.
        release();
        return 0;
    case Message::kKeyDown:
        keyPress(static_cast<int>(wParam), lParam);
        return 0;
    case Message::kKeyUp:
        keyRelease(static_cast<int>(wParam));
        break;
    case Message::kChar:
        characterTyped(static_cast<int>(wParam));
        break;
    case Message::kSysCommand:
        if (frame && !frame->resizable && wParam == host::kCommandMaximize) {
            frame->setFullScreen(true, false);
            return 0;
        }
        break;
    case Message::kMouseMove: {
        int x = host::pointX(lParam);
        int y = host::pointY(lParam);
        ObjectRef<Event> event;
        // Left wins when both buttons are held: the drag then isn't given RBUTTON_MASK.
        if (wParam & host::kMouseLeft) {
            event.reset(makeEvent(Event::MOUSE_DRAG));
        } else if (wParam & host::kMouseRight) {
            event.reset(makeEvent(Event::MOUSE_DRAG));
            event->modifiers = Event::RBUTTON_MASK;
        } else {
            event.reset(makeEvent(Event::MOUSE_MOVE));
        }
        event->x = x;
        event->y = y;
        if (event->id == Event::MOUSE_DRAG)
            mouseDrag(event.get(), x, y);
        else
            mouseMove(event.get(), x, y);
        return 0;
    }
    case Message::kLeftButtonDown:
        mouseButtonDown(kLeftButton, lParam);
        return 0;
    case Message::kLeftButtonUp:
        mouseButtonUp(kLeftButton, lParam);
        return 0;
    case Message::kRightButtonDown:
        mouseButtonDown(kRightButton, lParam);
        return 0;
    case Message::kRightButtonUp:
        mouseButtonUp(kRightButton, lParam);
        return 0;
    case Message::kCaptureChanged:
        captureLost();
        return 0;
    case MSG_SET_FOCUS:
        // This runs on the window thread, where the focus call that did nothing in requestFocus
        // can take effect.
        Display::setFocus(hwnd);
        return 0;
    case MSG_DESTROY_WINDOW:
        Display::destroyWindow(hwnd);
        return 0;
    case Message::kFullScreenChanged:
        if (frame) {
            frame->followFullScreen(wParam != 0);
            return 0;
        }
        break;
    case Frame::MSG_SET_FULL_SCREEN:
        if (frame) {
            frame->setFullScreen(wParam != 0, lParam != 0);
            return 0;
        }
        break;
    default:
        break;
    }
    return Display::defaultProcedure(hwnd, msg, wParam, lParam);
}

void Component::mouseButtonDown(int button, intptr_t lParam)
{
    int x = host::pointX(lParam);
    int y = host::pointY(lParam);
    if (button == kLeftButton && sizeGripHit(x, y))
        return;
    ObjectRef<Event> event(makeEvent(Event::MOUSE_DOWN));
    event->x = x;
    event->y = y;
    event->modifiers = button == kLeftButton ? keyStateModifiers() : Event::RBUTTON_MASK;
    uint32_t now = Display::messageTime();
    // Unsigned subtraction gives the right gap when the clock wraps: from 0xFFFFFFF0 to 100 is
    // 116. Each press within the limit of the one before adds 1, whichever button it was, so a
    // third quick press counts 3.
    if (now - lastClickTime < static_cast<uint32_t>(doubleClickTime.load()))
        clickCount += 1;
    else
        clickCount = 1;
    event->clickCount = clickCount;
    lastClickTime = now;
    // Capture brings the release here even when the pointer has left the window.
    if (Display::getCapture() != hwnd)
        Display::setCapture(hwnd);
    // Recorded before the handler runs, so a capture lost inside mouseDown still yields its
    // MOUSE_UP.
    buttonsDown |= button;
    mouseDown(event.get(), x, y);
}

void Component::mouseButtonUp(int button, intptr_t lParam)
{
    int x = host::pointX(lParam);
    int y = host::pointY(lParam);
    buttonsDown &= ~button;
    ObjectRef<Event> event(makeEvent(Event::MOUSE_UP));
    event->x = x;
    event->y = y;
    if (button == kRightButton)
        event->modifiers = Event::RBUTTON_MASK;
    mouseUp(event.get(), x, y);
    // The handler may have destroyed the window, so hwnd is tested again. Capture stays while the
    // other button is down. Letting go may raise kCaptureChanged, but buttonsDown is 0 by then and
    // captureLost returns without a second MOUSE_UP.
    if (hwnd && Display::getCapture() == hwnd && buttonsDown == 0)
        Display::releaseCapture();
}

void Component::captureLost()
{
    // Presses still open are closed with a MOUSE_UP at the pointer's present position, left first,
    // so that a handler tracking a drag isn't left waiting for a release that goes elsewhere.
    if (buttonsDown == 0)
        return;
    Point point = getMousePosition();
    if (buttonsDown & kLeftButton) {
        ObjectRef<Event> event(makeEvent(Event::MOUSE_UP));
        event->x = point.x;
        event->y = point.y;
        mouseUp(event.get(), point.x, point.y);
    }
    if (buttonsDown & kRightButton) {
        ObjectRef<Event> event(makeEvent(Event::MOUSE_UP));
        event->x = point.x;
        event->y = point.y;
        event->modifiers = Event::RBUTTON_MASK;
        mouseUp(event.get(), point.x, point.y);
    }
    buttonsDown = 0;
}

bool Component::sizeGripHit(int x, int y)
{
    Component* owner = this;
    while (owner && !owner->instanceOf("Frame"))
        owner = owner->getParent();
    auto* frame = static_cast<Frame*>(owner);
    if (!frame || !frame->resizable)
        return false;
    // Both coordinates must lie in the corner: with a client area of 320 x 240, the grip starts at
    // x = 301, y = 221.
    if (x <= frame->clientSize.width - kSizeGripSize || y <= frame->clientSize.height - kSizeGripSize)
        return false;
    // The window system sizes the window from this corner itself (the
    // frame's window is made with a grip there); the frame then lays out.
    frame->validate();
    return true;
}

void Component::offerKey(Event* event)
{
    // The same Event goes to each component in turn, and its key is read afresh, so a change made
    // by one handler is seen by the next.
    for (Component* component = this; component; component = component->getParent())
        if (component->keyDown(event, event->key))
            return;
}

// Sorts a press three ways. Special keys get an event here with an offset code, Ctrl combinations
// get one with the plain character, and an ordinary character key gets none, leaving it to
// characterTyped; making one here too would produce a second KEY_PRESS.
void Component::keyPress(int virtualKey, intptr_t keyData)
{
    int modifiers = keyStateModifiers();
    bool ctrl = (modifiers & Event::CTRL_MASK) != 0;
    bool shift = (modifiers & Event::SHIFT_MASK) != 0;
    int key = virtualKey;
    if (isSpecialPressKey(virtualKey)) {
        key = Event::kSpecialKeyBase + virtualKey;
    } else if (ctrl) {
        // The character the key gives with Ctrl taken out, Caps Lock kept.
        bool capsLock = (Display::keyModifiers() & host::kModifierCapsLock) != 0;
        if (int character = Display::keyCharacter(virtualKey, shift, capsLock))
            key = character;
    } else if (Display::keyCharacter(virtualKey, shift)) {
        // The character message that follows makes the event.
        return;
    }
    ObjectRef<Event> event(makeEvent(Event::KEY_PRESS));
    // Here x and y aren't a position: they hold the virtual key and the message's key data.
    // characterTyped doesn't set them.
    event->x = virtualKey;
    event->y = static_cast<int>(keyData);
    event->modifiers = modifiers;
    event->key = key;
    offerKey(event.get());
}

void Component::keyRelease(int virtualKey)
{
    ObjectRef<Event> event(makeEvent(Event::KEY_RELEASE));
    // An ordinary key is released under its virtual code, although its press came with the typed
    // character, so the two can differ. The event stays with this component and doesn't climb to
    // the parents.
    event->key = isSpecialReleaseKey(virtualKey) ? Event::kSpecialKeyBase + virtualKey : virtualKey;
    keyUp(event.get(), event->key);
}

void Component::characterTyped(int character)
{
    ObjectRef<Event> event(makeEvent(Event::KEY_PRESS));
    event->key = character;
    event->modifiers = keyStateModifiers();
    offerKey(event.get());
}

DrawingContext* Component::getDC()
{
    host::PixelBuffer buffer = hwnd ? Display::pixels(hwnd) : host::PixelBuffer {};
    // Without pixels the caller still gets a context, so it needs no null check.
    if (!buffer.memory)
        return new DrawingContext();
    PixelTarget target { buffer.memory.get(), buffer.width, buffer.height, buffer.stride };
    auto* dc = new DrawingContext(target, buffer.client.x, buffer.client.y, buffer.client.width, buffer.client.height);
    // Children are windows of their own: their parent never draws over them.
    for (const host::Box& child : Display::visibleChildBounds(hwnd))
        dc->excludeClipRect(child.x, child.y, child.width, child.height);
    return dc;
}

void Component::releaseDC(DrawingContext* dc)
{
    delete dc;
}

DrawingContext* Component::beginPaint(PaintInfo& paint)
{
    host::Box area;
    bool erase = false;
    if (hwnd)
        Display::takeInvalid(hwnd, &area, &erase);
    DrawingContext* dc = getDC();
    // Clipping comes before the erase message, so erasing and painting both stay within the
    // invalid area.
    dc->intersectClipRect(area.x, area.y, area.width, area.height);
    paint.dc = dc;
    paint.paintArea = Rectangle(area.x, area.y, area.width, area.height);
    paint.erase = erase;
    // paint.erase stays true if the handler answers 0, which tells the painter that the background
    // is still to be drawn.
    if (erase && hwnd && Display::sendMessage(hwnd, Message::kEraseBackground, reinterpret_cast<intptr_t>(dc), 0))
        paint.erase = false;
    return dc;
}

void Component::endPaint(PaintInfo& paint)
{
    // Nothing is presented for an empty area, but the context is deleted either way.
    if (hwnd && paint.paintArea.width > 0 && paint.paintArea.height > 0)
        presentOutsideChildren(paint.paintArea);
    delete paint.dc;
    paint.dc = nullptr;
}

// A paint never draws over the shown children, and a child's pixels are
// its own to present: a canvas child presents them under its drawing lock
// while its render thread may be writing there. So a paint presents only
// the part of its area that lies outside them.
void Component::presentOutsideChildren(const Rectangle& area)
{
    pixman_region32_t own;
    pixman_region32_init_rect(&own, area.x, area.y, static_cast<unsigned>(area.width), static_cast<unsigned>(area.height));
    for (const host::Box& child : Display::visibleChildBounds(hwnd)) {
        if (child.isEmpty())
            continue;
        pixman_region32_t childArea;
        pixman_region32_init_rect(&childArea, child.x, child.y, static_cast<unsigned>(child.width), static_cast<unsigned>(child.height));
        // Each subtraction may split what is left: a 100 x 100 area with a 30 x 30 child at (20,
        // 20) becomes four rectangles, above, left, right and below.
        pixman_region32_subtract(&own, &own, &childArea);
        pixman_region32_fini(&childArea);
    }
    int count = 0;
    // The rectangles belong to the region, so it is freed only after the loop. x2 and y2 lie just
    // past the end, hence the plain differences.
    const pixman_box32_t* boxes = pixman_region32_rectangles(&own, &count);
    for (int i = 0; i < count; ++i)
        presentRect(Rectangle(boxes[i].x1, boxes[i].y1, boxes[i].x2 - boxes[i].x1, boxes[i].y2 - boxes[i].y1));
    pixman_region32_fini(&own);
}

void Component::presentRect(const Rectangle& area)
{
    if (!hwnd)
        return;
    host::Box client = Display::pixels(hwnd).client;
    host::Box box { client.x + area.x, client.y + area.y, area.width, area.height };
    // Nothing outside the client area belongs to this window.
    int right = std::min(box.x + box.width, client.x + client.width);
    // The far edges are fixed before the near ones move. With the client area at x = 4 and 200
    // wide, an area at -10, 50 wide, starts at -6 and ends at 44; clamped to 4 it is 40 wide.
    // Clamping first would give 50.
    int bottom = std::min(box.y + box.height, client.y + client.height);
    box.x = std::max(box.x, client.x);
    box.y = std::max(box.y, client.y);
    box.width = right - box.x;
    box.height = bottom - box.y;
    if (!box.isEmpty())
        Display::present(hwnd, &box, 1);
}

void Component::present(Region* area)
{
    // Null stands for the whole client area. Unlike endPaint, this doesn't cut the shown children
    // out of what it presents.
    if (!area) {
        presentRect(Rectangle(0, 0, clientSize.width, clientSize.height));
        return;
    }
    Region::Handle handle = area->getHandle();
    if (!handle)
        return;
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(handle, &count);
    for (int i = 0; i < count; ++i)
        presentRect(Rectangle(boxes[i].x1, boxes[i].y1, boxes[i].x2 - boxes[i].x1, boxes[i].y2 - boxes[i].y1));
}

} // namespace lang
