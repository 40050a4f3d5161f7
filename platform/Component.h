// A window of the program: a top-level window or a rectangle of one. Its
// messages become Event records and calls of its virtual operations; it keeps
// its size and place, colours and cursor, counts clicks and holds the mouse
// capture while a button is down. It draws through contexts over its
// top-level window's pixel buffer.
#pragma once

#include "host/Display.h"
#include "lang/Object.h"
#include "platform/Color.h"
#include "platform/Dimension.h"
#include "platform/DrawingContext.h"
#include "platform/Point.h"
#include "platform/Rectangle.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace lang {

class Cursor;
class Event;
class Graphics;
class Region;

class Component : public Object, public DCOwner {
public:
    // The two private messages: take the keyboard focus; be destroyed.
    static constexpr unsigned MSG_SET_FOCUS = host::Message::kUser + 100;
    static constexpr unsigned MSG_DESTROY_WINDOW = host::Message::kUser + 101;

    Component();
    ~Component() override;

    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    LANG_CLASS(Component, Object)

    virtual void setSize(int width, int height);
    virtual void validate();
    virtual Dimension& getSize();
    virtual Dimension size();
    virtual Rectangle& getBounds();
    virtual Rectangle bounds();
    virtual Component* getParent();
    virtual bool mouseDown(Event* event, int x, int y);
    virtual bool mouseUp(Event* event, int x, int y);
    virtual bool mouseMove(Event* event, int x, int y);
    virtual bool mouseDrag(Event* event, int x, int y);
    // False: not handled, so the key is offered to the parent.
    virtual bool keyDown(Event* event, int key);
    virtual bool keyUp(Event* event, int key);
    virtual bool handleEvent(Event* event);
    virtual void requestFocus();
    virtual bool contains(int x, int y);
    virtual void paint(Graphics* g);
    virtual void update(Graphics* g);
    virtual void repaint();
    virtual void eraseBackground(Graphics* g);
    virtual void windowPosChanged();
    virtual void setVisible(bool visible);
    virtual bool isVisible();
    virtual void setCursor(Cursor* cursor);
    virtual void setCursorPos(int x, int y);
    // A new GraphicsW on the window, owned by the caller.
    virtual Graphics* getGraphics();
    virtual void setBackground(const Color& color);
    virtual void setForeground(const Color& color);
    virtual Color& getBackground();
    virtual Color& getForeground();
    virtual Point getMousePosition();
    virtual bool isMouseInside();
    virtual bool create(Component* parent, Rectangle* bounds);
    virtual intptr_t handleMessage(unsigned msg, intptr_t wParam, intptr_t lParam);
    virtual host::WindowId getTopLevelWindow();

    // The window's drawing contexts, over its part of the pixel buffer.
    DrawingContext* getDC() override;
    void releaseDC(DrawingContext* dc) override;
    DrawingContext* beginPaint(PaintInfo& paint) override;
    void endPaint(PaintInfo& paint) override;

    // Shows what was drawn into the window: the area (client coordinates;
    // null for the whole client area) is handed over now and reaches the
    // screen with the window thread's next present. Any thread.
    void present(Region* area);
    void presentRect(const Rectangle& area);

    // The procedure of every window of the program.
    static intptr_t windowProc(host::WindowId hwnd, unsigned msg, intptr_t wParam, intptr_t lParam);

    // The window that last asked for the focus, or 0.
    static std::atomic<host::WindowId> focusWindow;
    // Two presses closer than this (ms) are counted as one more click.
    static std::atomic<int> doubleClickTime;

    host::WindowId hwnd { 0 };
    Component* parent { nullptr };
    // Counted; set from any thread, read by the window thread.
    std::atomic<Cursor*> cursor { nullptr };
    Dimension clientSize;
    Rectangle boundsRect;
    Color background;
    Color foreground;
    uint32_t lastClickTime { 0 };
    int clickCount { 0 };
    // 1 the left button, 2 the right button held (while captured).
    int buttonsDown { 0 };

protected:
    // Keeps the top-level window's pixels alive for contexts that outlive it.
    void keepPixels();
    // The lock other threads hold while they read clientSize (a canvas's
    // drawing lock); the window thread's size changes are written under it.
    // Null, the default: only the window thread reads the size.
    void setSizeLock(Object* lock);

private:
    static constexpr int kLeftButton = 1;
    static constexpr int kRightButton = 2;

    Event* makeEvent(int id);
    void mouseButtonDown(int button, intptr_t lParam);
    void mouseButtonUp(int button, intptr_t lParam);
    void captureLost();
    bool sizeGripHit(int x, int y);
    void keyPress(int virtualKey, intptr_t keyData);
    void keyRelease(int virtualKey);
    void characterTyped(int character);
    // Offers a key press to this component, then each parent, until one takes it.
    void offerKey(Event* event);
    int keyStateModifiers();
    // Presents the area (client coordinates) less the shown children's.
    void presentOutsideChildren(const Rectangle& area);

    void setClientSize(int width, int height);

    std::shared_ptr<uint32_t[]> m_pixels;
    Object* m_sizeLock { nullptr };
};

} // namespace lang
