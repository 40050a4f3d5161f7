// The cursors of the program. Each static holds the one reference that keeps
// its cursor alive for the whole run, so holders may add and drop theirs.
#include "platform/Cursor.h"

namespace lang {

Cursor::Cursor(host::CursorShape handle)
    : handle(handle)
{
}

Cursor* Cursor::handCursor = new Cursor(host::CursorShape::Hand);
Cursor* Cursor::crossCursor = new Cursor(host::CursorShape::Cross);
Cursor* Cursor::waitCursor = new Cursor(host::CursorShape::Wait);
Cursor* Cursor::arrowCursor = new Cursor(host::CursorShape::Arrow);

} // namespace lang
