// Object: reference counting, the lazily made monitor and the wait event.
#include "lang/Object.h"

#include "lang/String.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace lang {

class Monitor {
public:
    std::recursive_mutex mutex;
};

// A manual-reset event. The generation counter makes every notify wake each
// thread waiting at that moment, even if another waiter resets the event first.
class ManualResetEvent {
public:
    void reset()
    {
        std::lock_guard guard(m_mutex);
        m_signalled = false;
    }

    void set()
    {
        {
            std::lock_guard guard(m_mutex);
            m_signalled = true;
            ++m_generation;
        }
        m_condition.notify_all();
    }

    void waitFor(int ms)
    {
        std::unique_lock guard(m_mutex);
        unsigned long long generation = m_generation;
        auto woken = [&] { return m_signalled || m_generation != generation; };
        if (ms < 0)
            m_condition.wait(guard, woken);
        else
            m_condition.wait_for(guard, std::chrono::milliseconds(ms), woken);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_signalled { false };
    unsigned long long m_generation { 0 };
};

namespace {

// Serialises the one-time creation of each object's monitor and wait event.
std::mutex& initLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

Object::Object() = default;

// A copy is a new object: it gets its own count, monitor and event.
Object::Object(const Object&)
    : ObjectI()
{
}

Object& Object::operator=(const Object&)
{
    return *this;
}

Object::~Object()
{
    delete m_monitor.load(std::memory_order_acquire);
}

int Object::addRef()
{
    return m_referenceCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

void Object::release()
{
    if (m_referenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1 <= 0)
        delete this;
}

Monitor& Object::monitor()
{
    Monitor* existing = m_monitor.load(std::memory_order_acquire);
    if (existing)
        return *existing;
    std::lock_guard guard(initLock());
    existing = m_monitor.load(std::memory_order_relaxed);
    if (!existing) {
        existing = new Monitor;
        m_monitor.store(existing, std::memory_order_release);
    }
    return *existing;
}

int Object::lock()
{
    monitor().mutex.lock();
    return ++m_lockDepth;
}

void Object::unlock()
{
    --m_lockDepth;
    monitor().mutex.unlock();
}

int Object::hashCode()
{
    return 0;
}

bool Object::equals(Object* other)
{
    return other == this;
}

String Object::toString()
{
    return String("lang.Object");
}

void Object::wait(int ms)
{
    {
        std::lock_guard guard(initLock());
        if (!m_waitEvent)
            m_waitEvent = std::make_unique<ManualResetEvent>();
    }
    ManualResetEvent& event = *m_waitEvent;
    event.reset();
    int depth = m_lockDepth;
    for (int i = 0; i < depth; ++i)
        unlock();
    event.waitFor(ms);
    for (int i = 0; i < depth; ++i)
        lock();
}

void Object::wait()
{
    wait(-1);
}

void Object::notify()
{
    ManualResetEvent* event;
    {
        std::lock_guard guard(initLock());
        event = m_waitEvent.get();
    }
    if (event)
        event->set();
}

void Object::notifyAll()
{
    notify();
}

bool Object::instanceOf(const char* name)
{
    return classNameIs(name, "Object");
}

const char* Object::getClassName()
{
    return "Object";
}

} // namespace lang
