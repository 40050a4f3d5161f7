// The input and action record: mouse and key events made by the window code,
// and action events that report the end of a sprite's motion. It holds a
// counted reference to its target and to its arg.
#pragma once

#include "lang/Object.h"

namespace lang {

class Event : public Object {
public:
    static constexpr int MOUSE_DOWN = 1;
    static constexpr int MOUSE_MOVE = 2;
    static constexpr int MOUSE_UP = 3;
    static constexpr int MOUSE_DRAG = 4;
    static constexpr int KEY_PRESS = 5;
    static constexpr int KEY_RELEASE = 6;
    static constexpr int ACTION_EVENT = 7;

    static constexpr int CTRL_MASK = 1;
    static constexpr int SHIFT_MASK = 2;
    // 5, not 4: a right-button event always carries the Ctrl bit as well.
    static constexpr int RBUTTON_MASK = 5;

    // Keys without a character carry 1000 + their virtual-key code.
    static constexpr int kSpecialKeyBase = 1000;

    // A window event: target and arg are both the receiving component.
    Event(Object* target, Object* arg, int id);
    // An action event: target the command String, arg the sender.
    Event(Object* arg, int id, Object* target);
    ~Event() override;

    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    LANG_CLASS(Event, Object)

    int id;
    int x { 0 };
    int y { 0 };
    int modifiers { 0 };
    int key { 0 };
    int clickCount { 0 };
    int when { 0 };
    Object* target;
    Object* arg;
};

} // namespace lang
