// Color: construction from components and the named colours, built by the
// static initialisers and destroyed at exit.
#include "platform/Color.h"

namespace lang {

namespace {

constexpr uint32_t kOpaque = 0xFF000000;

} // namespace

Color Color::black(0, 0, 0);
Color Color::white(255, 255, 255);
Color Color::yellow(255, 255, 0);

Color::Color(int red, int green, int blue)
    : value(kOpaque | (static_cast<uint32_t>(red) & 0xFF) << 16 | static_cast<uint32_t>(green) << 8
        | static_cast<uint32_t>(blue))
{
}

Color::Color(uint32_t rgb)
    : value(rgb | kOpaque)
{
}

bool Color::equals(Object* other)
{
    if (!other || !other->instanceOf("Color"))
        return false;
    auto* color = dynamic_cast<Color*>(other);
    return color && color->value == value;
}

} // namespace lang
