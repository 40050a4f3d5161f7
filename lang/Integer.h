// A boxed 32-bit int, for containers of numbers.
#pragma once

#include "lang/Object.h"

namespace lang {

class Integer : public Object {
public:
    explicit Integer(int value);
    ~Integer() override;

    // The value itself.
    int hashCode() override;
    // True for another Integer holding the same value.
    bool equals(Object* other) override;

    LANG_CLASS(Integer, Object)

    int value;
};

} // namespace lang
