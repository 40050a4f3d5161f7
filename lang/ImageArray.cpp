// ImageArray: an ObjectArray under its own class name.
#include "lang/ImageArray.h"

namespace lang {

ImageArray::ImageArray() = default;

ImageArray::~ImageArray() = default;

} // namespace lang
