// One item of the resource chain: its bytes and their count. Whoever asked
// the chain for it owns the reference and releases it.
#pragma once

#include "lang/Object.h"

namespace lang {

class ResourceItem : public Object {
public:
    ~ResourceItem() override = default;

    virtual const unsigned char* getData() = 0;
    virtual int getSize() = 0;

    LANG_CLASS(ResourceItem, Object)
};

} // namespace lang
