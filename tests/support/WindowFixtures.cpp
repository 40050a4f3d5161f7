// The recording windows and the window test fixture.
#include "support/WindowFixtures.h"

#include "platform/Event.h"

#include <cstring>

namespace testwindows {

namespace {

Seen seenOf(const char* handler, lang::Component* component, lang::Event* event)
{
    // The values are copied out, so an entry stays readable after its event is gone; the component
    // remains a pointer.
    return { handler, component, event->id, event->x, event->y, event->modifiers, event->key, event->clickCount, event->when };
}

} // namespace

bool RecordingComponent::record(const char* handler, lang::Event* event)
{
    log->push_back(seenOf(handler, this, event));
    return true;
}

bool RecordingFrame::record(const char* handler, lang::Event* event)
{
    log->push_back(seenOf(handler, this, event));
    return true;
}

void WindowTest::SetUp()
{
    ASSERT_TRUE(host::Display::init());
    // Set before the windows exist, so messages from their creation onwards are stamped with the
    // test's clock.
    host::Display::setClock(&clock);
    lang::Component::doubleClickTime.store(500);
    lang::Component::focusWindow.store(0);
    frame = new RecordingFrame(&log);
    lang::Rectangle frameBounds(0, 0, 800, 600);
    ASSERT_TRUE(frame->create(nullptr, &frameBounds));
    child = new RecordingComponent(&log);
    lang::Rectangle childBounds(kChildX, kChildY, 400, 300);
    ASSERT_TRUE(child->create(frame, &childBounds));
    child->setVisible(true);
    frame->setVisible(true);
    // Creating and showing the windows can queue messages. They are handled here and their records
    // dropped, so a test starts with an empty log; the windows' own counters are not reset.
    pump();
    log.clear();
}

void WindowTest::TearDown()
{
    // Destroys the windows left, which drop their references.
    host::Display::shutdown();
    // The clock is a member of the fixture and must not stay installed once the fixture is gone.
    host::Display::setClock(nullptr);
    // These give up the fixture's own references, after the shutdown has finished with the
    // windows.
    lang::release(child);
    lang::release(frame);
}

void WindowTest::pump()
{
    host::Display::pump(0);
}

std::vector<Seen> WindowTest::seen(const char* handler) const
{
    std::vector<Seen> out;
    for (const Seen& s : log)
        if (!handler || s.handler == handler)
            out.push_back(s);
    return out;
}

uint32_t WindowTest::presentedPixel(int x, int y)
{
    uint32_t pixel = 0;
    // Reads a 1 x 1 rectangle in the frame's coordinates, so a point in the child needs kChildX
    // and kChildY added. A failed read fails the test but lets it run on.
    EXPECT_TRUE(host::Display::readPresented(frame->hwnd, { x, y, 1, 1 }, &pixel));
    return pixel;
}

} // namespace testwindows
