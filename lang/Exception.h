// The one error type: a message, thrown as a pointer to a new heap object;
// the handler owns the reference and releases it.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"

namespace lang {

class Exception : public Object {
public:
    explicit Exception(const String& message);
    explicit Exception(const char* message);

    String toString() override;
    const String& getMessage() const { return m_message; }

    LANG_CLASS(Exception, Object)

private:
    String m_message;
};

} // namespace lang
