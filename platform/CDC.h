// Owners of a drawing context, each giving it back by the rule of where it
// came from: a window's context goes back to its window, a context without
// a window (an image's, the screen's) is deleted, a paint context ends its
// painting, and a borrowed one is left alone. The context goes back when the
// last reference goes.
#pragma once

#include "lang/Object.h"
#include "platform/DrawingContext.h"

namespace lang {

class CDC : public Object {
public:
    // Takes over `dc`, which belongs to `owner` (or to no window when null).
    CDC(DCOwner* owner, DrawingContext* dc);
    ~CDC() override;

    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    LANG_CLASS(CDC, Object)

    DrawingContext* hdc;
    DCOwner* owner;
    // Set when a font has been selected into the context for drawing; the
    // stock system font is then selected back before the context goes back.
    bool fontSelected { false };
};

// A window's painting: begins it on construction, ends it on destruction;
// nothing else is given back.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(DCOwner* window);
    ~CPaintDC() override;

    LANG_CLASS(CPaintDC, CDC)

    PaintInfo paint;
};

// A context lent for the moment (the erase-background context): forgotten,
// never given back, so it stays usable for its owner.
class CTempDC : public CDC {
public:
    explicit CTempDC(DrawingContext* dc);
    ~CTempDC() override;

    LANG_CLASS(CTempDC, CDC)
};

// The screen's context, the context of no window: it has no pixels and is
// used to measure text. It is given back (deleted) on destruction.
class CMainDC : public CDC {
public:
    CMainDC();

    LANG_CLASS(CMainDC, CDC)
};

} // namespace lang
