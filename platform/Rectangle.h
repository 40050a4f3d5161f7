// An axis-aligned rectangle covering x <= px < x + width, y <= py < y + height;
// a width or height of 0 or less is empty.
#pragma once

#include "lang/Object.h"

namespace lang {

class Rectangle : public Object {
public:
    Rectangle() = default;
    Rectangle(int x, int y, int width, int height);
    Rectangle(const Rectangle& other);
    Rectangle& operator=(const Rectangle& other);

    Rectangle& setBounds(const Rectangle& other);
    bool contains(int px, int py) const;
    void translate(int dx, int dy);
    // Grows to the bounding box of both; an empty operand still stretches it.
    void add(const Rectangle& other);
    // Shrinks to the common part; all four fields become 0 when there is none.
    void intersect(const Rectangle& other);

    int hashCode() override;
    bool equals(Object* other) override;

    LANG_CLASS(Rectangle, Object)

    int x { 0 };
    int y { 0 };
    int width { 0 };
    int height { 0 };
};

} // namespace lang
