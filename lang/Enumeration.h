// A snapshot of a Hashtable's keys or values, each held with a reference,
// handed out one at a time.
#pragma once

#include "lang/Object.h"

namespace lang {

class Hashtable;

class Enumeration : public Object {
public:
    // Releases every item.
    ~Enumeration() override;

    Enumeration(const Enumeration&) = delete;
    Enumeration& operator=(const Enumeration&) = delete;

    virtual bool hasMoreElements();
    // The next item, borrowed; null once every item was handed out.
    virtual Object* nextElement();

    LANG_CLASS(Enumeration, Object)

private:
    friend class Hashtable;
    // Room for count items; the table fills them in order.
    explicit Enumeration(int count);

    int m_count;
    int m_position { 0 };
    Object** m_items;
    int m_filled { 0 };
};

} // namespace lang
