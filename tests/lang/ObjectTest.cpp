// The object model: counting, the re-entrant monitor, wait/notify, the
// class-name scheme and the scoped guards.
#include "lang/Exception.h"
#include "lang/Synchronized.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace lang;

namespace {

// Counts destructions, to see exactly when the last release deletes.
struct Tracked : Object {
    // The counter is kept by reference, so it must outlive the object; the tests read it after the
    // object is gone.
    explicit Tracked(int& destroyed)
        : m_destroyed(destroyed)
    {
    }
    ~Tracked() override { ++m_destroyed; }
    int& m_destroyed;
    LANG_CLASS(Tracked, Object)
};

} // namespace

TEST(Object, CountsReferencesAndDeletesAtZero)
{
    int destroyed = 0;
    auto* object = new Tracked(destroyed);
    EXPECT_EQ(object->referenceCount(), 1);
    // addRef returns the new count, here 1 + 1 = 2, so two releases are needed before the
    // destructor runs.
    EXPECT_EQ(object->addRef(), 2);
    object->release();
    EXPECT_EQ(destroyed, 0);
    object->release();
    EXPECT_EQ(destroyed, 1);
    lang::release(nullptr); // releasing null does nothing
}

TEST(Object, LockIsReentrantAndCountsDepth)
{
    Object object;
    EXPECT_EQ(object.lock(), 1);
    EXPECT_EQ(object.lock(), 2);
    object.unlock();
    object.unlock();
    // Another thread can now take it.
    std::thread other([&] {
        // lock returns the depth held by the calling thread, so 1 here means this thread starts
        // afresh. Had one unlock been left out above, this call would block and the join would
        // never return.
        EXPECT_EQ(object.lock(), 1);
        object.unlock();
    });
    other.join();
}

TEST(Object, WaitReleasesEveryLevelAndRestoresThem)
{
    Object object;
    std::atomic<bool> notified { false };
    object.lock();
    object.lock();
    // Started while this thread holds both levels, so the notifier cannot get in and notify before
    // the wait has begun.
    std::thread notifier([&] {
        object.lock(); // only possible when the waiter let go of both levels
        notified = true;
        object.notify();
        object.unlock();
    });
    // The flag is set under the lock, and wait takes the lock back before it returns, so the test
    // of the flag sees the notifier's work. The loop also covers a wait that ends by its 50 ms
    // timeout before the notifier has run.
    while (!notified)
        object.wait(50);
    // Two restored levels plus this call make 3, which is why three unlocks follow.
    EXPECT_EQ(object.lock(), 3); // both levels are back
    object.unlock();
    object.unlock();
    object.unlock();
    notifier.join();
}

TEST(Object, NotifyWithoutWaiterIsHarmlessAndWaitTimesOut)
{
    Object object;
    // Called without holding the lock and with nobody waiting. It is not remembered: the wait
    // below still runs its full time.
    object.notify();
    object.lock();
    auto start = std::chrono::steady_clock::now();
    object.wait(100);
    auto waited = std::chrono::steady_clock::now() - start;
    object.unlock();
    // The limit of 90 for a wait of 100 leaves 10 ms of slack for a timer that ends slightly
    // early.
    EXPECT_GE(waited, std::chrono::milliseconds(90));
}

TEST(Object, NotifyWakesEveryWaiter)
{
    Object object;
    std::atomic<int> woken { 0 };
    std::atomic<int> waiting { 0 };
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i) {
        waiters.emplace_back([&] {
            object.lock();
            // Raised while the lock is held, which this thread then gives up only inside wait. The
            // main thread can therefore take the lock after seeing 4 only when the last waiter has
            // let go of it.
            ++waiting;
            object.wait(5000);
            ++woken;
            object.unlock();
        });
    }
    while (waiting < 4)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Every waiter has at least reached its lock; once all of them wait, one notify frees all.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    object.lock();
    object.notify();
    object.unlock();
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(woken, 4);
}

TEST(Object, ClassNameScheme)
{
    Object object;
    Exception exception("Index out of range");
    String text("x");
    struct Case {
        Object* object;
        const char* name;
        bool expected;
    } cases[] = {
        { &object, "Object", true },
        { &object, "object", false },
        { &object, "String", false },
        { &exception, "Exception", true },
        { &exception, "Object", true },
        { &exception, "object", false },
        { &text, "String", true },
        { &text, "Object", true },
        { &text, "Exception", false },
        { &text, nullptr, false },
    };
    // The names match exactly, by case, against the object's own class and its base; a null name
    // matches nothing.
    for (const Case& c : cases)
        EXPECT_EQ(c.object->instanceOf(c.name), c.expected) << c.object->getClassName() << " " << (c.name ? c.name : "null");
    EXPECT_STREQ(exception.getClassName(), "Exception");
    // A plain Object gives its class name with the "lang." prefix, while an Exception gives its
    // message.
    EXPECT_STREQ(object.toString().c_str(), "lang.Object");
    EXPECT_EQ(object.hashCode(), 0);
    EXPECT_TRUE(object.equals(&object));
    EXPECT_FALSE(object.equals(&exception));
}

TEST(Exception, CarriesItsMessageAndIsThrownByPointer)
{
    try {
        throw new Exception("Index out of range");
    } catch (Exception* e) {
        // Throwing by pointer leaves the object to whoever catches it; this holder releases it at
        // the end of the handler.
        ObjectRef<Exception> held(e);
        EXPECT_TRUE(e->toString().equals("Index out of range"));
    }
}

TEST(Synchronized, HoldsAReferenceUnlessToldNot)
{
    int destroyed = 0;
    auto* object = new Tracked(destroyed);
    {
        // The guard raises the count from 1 to 2, the release below brings it back to 1, and the
        // end of the scope drops it to 0 and deletes the object.
        Synchronized guard(object);
        EXPECT_EQ(object->referenceCount(), 2);
        object->release(); // the guard's own reference keeps it alive
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);

    auto* second = new Tracked(destroyed);
    {
        // With true the guard takes no reference, so the caller's own must keep the object alive
        // until the guard has unlocked it.
        Synchronized guard(second, true);
        EXPECT_EQ(second->referenceCount(), 1);
    }
    // The lock is re-entrant, so a level left behind by the guard would make this 2.
    EXPECT_EQ(second->lock(), 1); // the guard unlocked it
    second->unlock();
    second->release();
    EXPECT_EQ(destroyed, 2);
}

TEST(ObjectRef, ReleasesAtScopeExitEvenOnThrow)
{
    int destroyed = 0;
    try {
        // Unwinding from the throw destroys the holder, which releases the only reference before
        // the handler runs.
        ObjectRef<Tracked> held(new Tracked(destroyed));
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(destroyed, 1);
    ObjectRef<Tracked> empty; // null is fine
    EXPECT_FALSE(empty);
}
