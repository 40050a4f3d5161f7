// Event: both constructors take a reference on target and arg; the
// destructor gives them back.
#include "platform/Event.h"

namespace lang {

namespace {

Object* retain(Object* object)
{
    if (object)
        object->addRef();
    return object;
}

} // namespace

Event::Event(Object* target, Object* arg, int id)
    : id(id)
    , target(retain(target))
    , arg(retain(arg))
{
}

Event::Event(Object* arg, int id, Object* target)
    : id(id)
    , target(retain(target))
    , arg(retain(arg))
{
}

Event::~Event()
{
    lang::release(target);
    lang::release(arg);
}

} // namespace lang
