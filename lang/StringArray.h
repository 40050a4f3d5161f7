// An ObjectArray whose items are Strings, with the case-insensitive sort that
// orders the layout file names.
#pragma once

#include "lang/ObjectArray.h"

namespace lang {

class StringArray : public ObjectArray {
public:
    StringArray();
    ~StringArray() override;

    // Sorts the items in place, ascending, with the Windows-1252 case-folding
    // comparison; strings that compare equal may end up in either order.
    void sortIgnoreCase();

    LANG_CLASS(StringArray, ObjectArray)
};

} // namespace lang
