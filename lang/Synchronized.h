// Scoped helpers of the object model: Synchronized locks an object for a
// block; ObjectRef releases a held reference when it goes out of scope.
#pragma once

#include "lang/Object.h"

#include <utility>

namespace lang {

class Synchronized {
public:
    explicit Synchronized(ObjectI* target, bool noReference = false)
        : m_target(target)
        , m_noReference(noReference)
    {
        if (!m_noReference)
            m_target->addRef();
        m_target->lock();
    }

    ~Synchronized()
    {
        m_target->unlock();
        if (!m_noReference)
            m_target->release();
    }

    Synchronized(const Synchronized&) = delete;
    Synchronized& operator=(const Synchronized&) = delete;

private:
    ObjectI* m_target;
    bool m_noReference;
};

template<typename T = Object>
class ObjectRef {
public:
    ObjectRef() = default;
    // Takes over a reference the caller already owns.
    explicit ObjectRef(T* object)
        : m_object(object)
    {
    }
    ~ObjectRef() { lang::release(m_object); }

    ObjectRef(ObjectRef&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
    {
    }
    ObjectRef& operator=(ObjectRef&& other) noexcept
    {
        if (this != &other) {
            lang::release(m_object);
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }
    ObjectRef(const ObjectRef&) = delete;
    ObjectRef& operator=(const ObjectRef&) = delete;

    // Adds a reference of its own to a borrowed pointer.
    static ObjectRef retain(T* object)
    {
        if (object)
            object->addRef();
        return ObjectRef(object);
    }

    void reset(T* object = nullptr)
    {
        lang::release(m_object);
        m_object = object;
    }
    // Hands the reference back to the caller.
    T* take() { return std::exchange(m_object, nullptr); }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object { nullptr };
};

} // namespace lang
