// Integer: a boxed value that hashes to itself.
#include "lang/Integer.h"

namespace lang {

Integer::Integer(int value)
    : value(value)
{
}

Integer::~Integer() = default;

int Integer::hashCode()
{
    return value;
}

bool Integer::equals(Object* other)
{
    return other && other->instanceOf("Integer") && static_cast<Integer*>(other)->value == value;
}

} // namespace lang
