// The release rules of the device-context owners.
#include "platform/CDC.h"

namespace lang {

CDC::CDC(DCOwner* owner, DrawingContext* dc)
    : hdc(dc)
    , owner(owner)
{
}

CDC::~CDC()
{
    if (!hdc)
        return;
    if (fontSelected)
        hdc->selectFont(nullptr);
    if (owner)
        owner->releaseDC(hdc);
    else
        delete hdc;
}

CPaintDC::CPaintDC(DCOwner* window)
    : CDC(window, nullptr)
{
    if (window)
        hdc = window->beginPaint(paint);
}

CPaintDC::~CPaintDC()
{
    if (owner)
        owner->endPaint(paint);
    // Component's endPaint has already deleted the context. The base destructor runs next, and the
    // null makes it return before it would give the context back a second time.
    hdc = nullptr;
}

CTempDC::CTempDC(DrawingContext* dc)
    : CDC(nullptr, dc)
{
}

CTempDC::~CTempDC()
{
    // The null keeps the base destructor from deleting the lent context.
    hdc = nullptr;
}

CMainDC::CMainDC()
    : CDC(nullptr, new DrawingContext())
{
}

} // namespace lang
