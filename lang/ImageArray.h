// An ObjectArray whose items are the images of one sprite, filled by the data
// loader (no references held).
#pragma once

#include "lang/ObjectArray.h"

namespace lang {

class ImageArray : public ObjectArray {
public:
    ImageArray();
    ~ImageArray() override;

    LANG_CLASS(ImageArray, ObjectArray)
};

} // namespace lang
