// The root of every class: a reference count, a re-entrant monitor made on
// first lock, wait/notify on one manual-reset event, and type tests by name.
#pragma once

#include "lang/ObjectI.h"

#include <atomic>
#include <cstring>
#include <memory>

namespace lang {

class ManualResetEvent;
class Monitor;

class Object : public ObjectI {
public:
    Object();
    Object(const Object&);
    Object& operator=(const Object&);

    int addRef() override;
    void release() override;
    int lock() override;
    void unlock() override;
    int hashCode() override;
    bool equals(Object* other) override;
    String toString() override;
    void wait(int ms) override;
    void wait() override;
    void notify() override;
    void notifyAll() override;
    bool instanceOf(const char* name) override;
    const char* getClassName() override;
    virtual ~Object();

    // The current count; for tests and assertions only.
    int referenceCount() const { return m_referenceCount.load(std::memory_order_relaxed); }

private:
    Monitor& monitor();

    std::atomic<int> m_referenceCount { 1 };
    std::atomic<Monitor*> m_monitor { nullptr };
    std::unique_ptr<ManualResetEvent> m_waitEvent;
    int m_lockDepth { 0 };
};

// Releases a reference that may be null.
inline void release(ObjectI* object)
{
    if (object)
        object->release();
}

inline bool classNameIs(const char* name, const char* className)
{
    return name && std::strcmp(name, className) == 0;
}

} // namespace lang

// The class-name scheme: a class answers its own name, and instanceOf checks
// its own name, then its base's chain.
#define LANG_CLASS(Name, Base)                                            \
    const char* getClassName() override { return #Name; }                 \
    bool instanceOf(const char* name) override                            \
    {                                                                     \
        return ::lang::classNameIs(name, #Name) || Base::instanceOf(name); \
    }
