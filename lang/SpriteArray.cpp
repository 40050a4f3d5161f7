// SpriteArray: an ObjectArray under its own class name.
#include "lang/SpriteArray.h"

namespace lang {

SpriteArray::SpriteArray() = default;

SpriteArray::~SpriteArray() = default;

} // namespace lang
