// The statics of the drawing interface.
#include "platform/Graphics.h"

namespace lang {

Object Graphics::dcLock;

} // namespace lang
