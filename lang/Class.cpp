// Class: records register themselves at construction and leave the table at
// destruction, so the table follows the static records' lifetime exactly.
#include "lang/Class.h"

#include "lang/Hashtable.h"

namespace lang {

Hashtable* Class::classes = nullptr;

namespace {

// Entries in the table; the table is released when the last record leaves.
int s_registeredCount = 0;

} // namespace

Class::Class(const String& name)
    : m_name(name)
{
    if (!classes)
        classes = new Hashtable();
    classes->put(m_name, this);
    ++s_registeredCount;
}

Class::~Class()
{
    if (!classes)
        return;
    // Drops the table's reference; the record itself is a static (or scoped)
    // object, which that reference never deletes.
    classes->remove(&m_name);
    if (--s_registeredCount == 0) {
        classes->release();
        classes = nullptr;
    }
}

Class* Class::forName(const String& name)
{
    if (!classes)
        return nullptr;
    return static_cast<Class*>(classes->get(const_cast<String*>(&name)));
}

Class* Class::forName(const char* name)
{
    return forName(String(name ? name : "", true));
}

} // namespace lang
