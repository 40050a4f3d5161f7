// Event: the two constructors, the counted references they hold, and the
// ids and modifier bits.
#include "lang/String.h"
#include "platform/Event.h"

#include <gtest/gtest.h>

using namespace lang;

TEST(Event, WindowEventHoldsTheComponentTwice)
{
    auto* component = new Object;
    auto* event = new Event(component, component, Event::MOUSE_DOWN);
    // One reference from new, plus one each for target and arg, makes 3. The event gives both of
    // its references back when it is deleted.
    EXPECT_EQ(component->referenceCount(), 3);
    EXPECT_EQ(event->target, component);
    EXPECT_EQ(event->arg, component);
    EXPECT_EQ(event->id, Event::MOUSE_DOWN);
    EXPECT_EQ(event->modifiers, 0);
    EXPECT_EQ(event->key, 0);
    EXPECT_EQ(event->clickCount, 0);
    event->release();
    EXPECT_EQ(component->referenceCount(), 1);
    component->release();
}

TEST(Event, ActionEventHoldsCommandAndSender)
{
    auto* sender = new Object;
    auto* command = new Object;
    // The position of the id picks the constructor. Here the sender comes first but ends up in
    // arg, and the command becomes the target.
    auto* event = new Event(sender, Event::ACTION_EVENT, command);
    EXPECT_EQ(event->target, command);
    EXPECT_EQ(event->arg, sender);
    EXPECT_EQ(event->id, Event::ACTION_EVENT);
    EXPECT_EQ(sender->referenceCount(), 2);
    EXPECT_EQ(command->referenceCount(), 2);
    // A queue that keeps the event takes its own reference.
    event->addRef();
    // This drops the queue's reference alone. The event lives on, so command still counts 2 until
    // the next release deletes the event.
    event->release();
    EXPECT_EQ(command->referenceCount(), 2);
    event->release();
    EXPECT_EQ(sender->referenceCount(), 1);
    EXPECT_EQ(command->referenceCount(), 1);
    sender->release();
    command->release();
}

TEST(Event, IdsAndModifierBits)
{
    struct Case {
        int value;
        int expected;
    };
    const Case cases[] = {
        { Event::MOUSE_DOWN, 1 },
        { Event::MOUSE_MOVE, 2 },
        { Event::MOUSE_UP, 3 },
        { Event::MOUSE_DRAG, 4 },
        { Event::KEY_PRESS, 5 },
        { Event::KEY_RELEASE, 6 },
        { Event::ACTION_EVENT, 7 },
        { Event::CTRL_MASK, 1 },
        { Event::SHIFT_MASK, 2 },
        { Event::RBUTTON_MASK, 5 },
        // A right-button event carries the Ctrl bit too.
        { Event::RBUTTON_MASK & Event::CTRL_MASK, Event::CTRL_MASK },
        { Event::kSpecialKeyBase + 37, 1037 }, // the left arrow
    };
    // RBUTTON_MASK is 5, binary 101, so masking it with CTRL_MASK gives 1: a check for Ctrl alone
    // also succeeds on a right-button event.
    for (const Case& c : cases)
        EXPECT_EQ(c.value, c.expected);
    Object component;
    // Declared after component and so destroyed first, while the component it refers to still
    // exists.
    Event event(&component, &component, Event::KEY_PRESS);
    EXPECT_STREQ(event.getClassName(), "Event");
    EXPECT_TRUE(event.instanceOf("Object"));
}
