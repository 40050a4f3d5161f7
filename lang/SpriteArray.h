// An ObjectArray whose items are sprites (no references held).
#pragma once

#include "lang/ObjectArray.h"

namespace lang {

class SpriteArray : public ObjectArray {
public:
    SpriteArray();
    ~SpriteArray() override;

    LANG_CLASS(SpriteArray, ObjectArray)
};

} // namespace lang
