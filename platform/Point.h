// A position, written directly by its users.
#pragma once

#include "lang/Object.h"

namespace lang {

class Point : public Object {
public:
    LANG_CLASS(Point, Object)

    int x { 0 };
    int y { 0 };
};

} // namespace lang
