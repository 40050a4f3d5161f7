// Enumeration: a counted snapshot of a table's keys or values.
#include "lang/Enumeration.h"

namespace lang {

Enumeration::Enumeration(int count)
    : m_count(count)
    , m_items(new Object*[count > 0 ? count : 1]())
{
}

Enumeration::~Enumeration()
{
    for (int i = 0; i < m_filled; ++i)
        lang::release(m_items[i]);
    delete[] m_items;
}

bool Enumeration::hasMoreElements()
{
    return m_position < m_count;
}

Object* Enumeration::nextElement()
{
    if (m_position >= m_count)
        return nullptr;
    return m_items[m_position++];
}

} // namespace lang
