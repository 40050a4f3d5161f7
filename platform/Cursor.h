// A pointer shape the system draws. The four cursors the program uses are made
// before the entry point and never destroyed.
#pragma once

#include "host/Display.h"
#include "lang/Object.h"

namespace lang {

class Cursor : public Object {
public:
    explicit Cursor(host::CursorShape handle);

    LANG_CLASS(Cursor, Object)

    host::CursorShape handle;

    // A pointing hand.
    static Cursor* handCursor;
    static Cursor* crossCursor;
    // The busy cursor.
    static Cursor* waitCursor;
    static Cursor* arrowCursor;
};

} // namespace lang
