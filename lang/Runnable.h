// The interface of anything a Thread can run: the thirteen object operations
// plus run(). A class that is both an Object and a Runnable forwards the
// thirteen to its Object part with LANG_RUNNABLE_FORWARDS, so the two views
// share one reference count and one monitor.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"

namespace lang {

class Runnable : public ObjectI {
public:
    virtual void run() = 0;

    const char* getClassName() override { return "Runnable"; }
    bool instanceOf(const char* name) override { return classNameIs(name, "Runnable"); }

protected:
    ~Runnable() = default;
};

} // namespace lang

// Makes the Runnable part's object operations act on the Object part Base.
// getClassName and instanceOf are left to the class (LANG_CLASS and its own
// "Runnable" test).
#define LANG_RUNNABLE_FORWARDS(Base)                                          \
    int addRef() override { return Base::addRef(); }                          \
    void release() override { Base::release(); }                              \
    int lock() override { return Base::lock(); }                              \
    void unlock() override { Base::unlock(); }                                \
    int hashCode() override { return Base::hashCode(); }                      \
    bool equals(::lang::Object* other) override { return Base::equals(other); } \
    ::lang::String toString() override { return Base::toString(); }           \
    void wait(int ms) override { Base::wait(ms); }                            \
    void wait() override { Base::wait(); }                                    \
    void notify() override { Base::notify(); }                                \
    void notifyAll() override { Base::notifyAll(); }
