// A colour as one 32-bit pixel word 0xAARRGGBB, and the named colours.
#pragma once

#include "lang/Object.h"

#include <cstdint>

namespace lang {

class Color : public Object {
public:
    // Transparent black.
    Color() = default;
    // Opaque, from components 0-255.
    Color(int red, int green, int blue);
    // Opaque, from a 0xRRGGBB value.
    explicit Color(uint32_t rgb);

    bool equals(Object* other) override;

    LANG_CLASS(Color, Object)

    static Color black;
    static Color white;
    static Color yellow;

    uint32_t value { 0 };
};

} // namespace lang
