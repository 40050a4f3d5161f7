// A size, written directly by its users.
#pragma once

#include "lang/Object.h"

namespace lang {

class Dimension : public Object {
public:
    LANG_CLASS(Dimension, Object)

    int width { 0 };
    int height { 0 };
};

} // namespace lang
