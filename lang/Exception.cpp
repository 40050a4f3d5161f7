/*
 * Keeps the message given at construction, which toString hands back with nothing added.
 */
#include "lang/Exception.h"

namespace lang {

Exception::Exception(const String& message)
    : m_message(message)
{
}

Exception::Exception(const char* message)
    : m_message(message)
{
}

String Exception::toString()
{
    return m_message;
}

} // namespace lang
