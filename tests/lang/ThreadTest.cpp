// Thread and Runnable: start, run once, join with and without a limit,
// restart, the thread's own reference, escaping exceptions and destruction
// on either side. Run under the sanitizers, a freed Thread or a thread left
// joinable shows up as a failure.
#include "lang/Exception.h"
#include "lang/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

using namespace lang;
using namespace std::chrono_literals;

namespace {

// A one-shot gate a test opens to let a thread's run go on.
class Gate {
public:
    void open()
    {
        {
            std::lock_guard guard(m_mutex);
            m_open = true;
        }
        m_condition.notify_all();
    }
    void pass()
    {
        std::unique_lock guard(m_mutex);
        m_condition.wait(guard, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_open { false };
};

// Waits (briefly) until a flag another thread sets comes true.
bool eventually(const std::atomic<bool>& flag)
{
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!flag.load()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A target that counts its runs and may wait at a gate.
class Counter : public Object, public Runnable {
public:
    explicit Counter(Gate* gate = nullptr)
        : m_gate(gate)
    {
    }
    void run() override
    {
        if (m_gate)
            m_gate->pass();
        ++runs;
    }
    LANG_RUNNABLE_FORWARDS(Object)
    const char* getClassName() override { return "Counter"; }
    bool instanceOf(const char* name) override
    {
        return classNameIs(name, "Counter") || Object::instanceOf(name) || Runnable::instanceOf(name);
    }

    std::atomic<int> runs { 0 };

private:
    Gate* m_gate;
};

// A subclass that overrides run and reports its destruction.
class Worker : public Thread {
public:
    enum class Escape { Nothing, LangException, StdException, Integer };

    Worker(Gate& gate, std::atomic<bool>& destroyed, Escape escape = Escape::Nothing)
        : m_gate(gate)
        , m_destroyed(destroyed)
        , m_escape(escape)
    {
    }
    ~Worker() override { m_destroyed = true; }

    void run() override
    {
        m_gate.pass();
        // Touches its own fields after the owner may have let go.
        ran = true;
        switch (m_escape) {
        case Escape::Nothing: return;
        case Escape::LangException: throw new Exception("escaped");
        case Escape::StdException: throw std::runtime_error("escaped");
        case Escape::Integer: throw 7;
        }
    }

    std::atomic<bool> ran { false };

private:
    Gate& m_gate;
    std::atomic<bool>& m_destroyed;
    Escape m_escape;
};

} // namespace

TEST(Thread, RunsTheTargetAndJoins)
{
    auto* target = new Counter;
    auto* thread = new Thread(target);
    EXPECT_EQ(target->referenceCount(), 2); // the thread holds one
    thread->start();
    thread->join(0);
    EXPECT_EQ(target->runs.load(), 1);
    EXPECT_FALSE(thread->isStarted()); // the default run clears it
    thread->release();
    EXPECT_EQ(target->referenceCount(), 1);
    target->release();
}

TEST(Thread, JoinOnANeverStartedThreadReturnsAtOnce)
{
    Thread* thread = new Thread(nullptr);
    auto before = std::chrono::steady_clock::now();
    thread->join(0);
    thread->join(5000);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    thread->release();
}

TEST(Thread, StartWhileRunningStartsOnce)
{
    Gate gate;
    auto* target = new Counter(&gate);
    auto* thread = new Thread(target);
    thread->start();
    thread->start();
    gate.open();
    thread->join(0);
    EXPECT_EQ(target->runs.load(), 1);
    thread->release();
    target->release();
}

TEST(Thread, StartsAgainAfterRunReturned)
{
    auto* target = new Counter;
    auto* thread = new Thread(target);
    for (int round = 1; round <= 3; ++round) {
        thread->start();
        thread->join(0);
        EXPECT_EQ(target->runs.load(), round);
    }
    thread->release();
    target->release();
}

TEST(Thread, JoinWithALimitReturnsWhileRunGoesOn)
{
    Gate gate;
    auto* target = new Counter(&gate);
    auto* thread = new Thread(target);
    thread->start();
    thread->join(20);
    EXPECT_EQ(target->runs.load(), 0);
    EXPECT_TRUE(thread->isStarted());
    gate.open();
    thread->join(0);
    EXPECT_EQ(target->runs.load(), 1);
    thread->release();
    target->release();
}

TEST(Thread, OwnerMayReleaseRightAfterStart)
{
    Gate gate;
    std::atomic<bool> destroyed { false };
    auto* worker = new Worker(gate, destroyed);
    worker->start();
    worker->release(); // the thread's own reference keeps it alive
    EXPECT_FALSE(destroyed.load());
    gate.open();
    // The last release happens on the worker thread itself, whose destructor
    // must detach rather than join itself.
    EXPECT_TRUE(eventually(destroyed));
}

TEST(Thread, DestroyedByTheOwnerAfterJoin)
{
    Gate gate;
    std::atomic<bool> destroyed { false };
    auto* worker = new Worker(gate, destroyed);
    worker->start();
    gate.open();
    worker->join(0);
    EXPECT_TRUE(worker->ran.load());
    EXPECT_EQ(worker->referenceCount(), 1); // the thread gave its reference back
    worker->release();
    EXPECT_TRUE(destroyed.load());
}

TEST(Thread, EverythingEscapingRunIsCaught)
{
    const Worker::Escape escapes[] = { Worker::Escape::LangException, Worker::Escape::StdException,
        Worker::Escape::Integer };
    for (Worker::Escape escape : escapes) {
        SCOPED_TRACE(static_cast<int>(escape));
        Gate gate;
        std::atomic<bool> destroyed { false };
        auto* worker = new Worker(gate, destroyed, escape);
        worker->start();
        gate.open();
        worker->join(0);
        EXPECT_TRUE(worker->ran.load());
        EXPECT_EQ(worker->referenceCount(), 1);
        worker->release();
        EXPECT_TRUE(destroyed.load());
    }
}

TEST(Thread, NeverJoinsItself)
{
    struct SelfJoiner : Thread {
        void run() override
        {
            join(0);
            join(100);
            returned = true;
        }
        std::atomic<bool> returned { false };
    };
    auto* thread = new SelfJoiner;
    thread->start();
    thread->join(0);
    EXPECT_TRUE(thread->returned.load());
    thread->release();
}

TEST(Thread, BareThreadRunsNothing)
{
    // Without a target and without an override, run has nothing to call.
    auto* thread = new Thread;
    thread->start();
    thread->join(0);
    EXPECT_FALSE(thread->isStarted());
    thread->release();
}

TEST(Thread, OneCountBehindBothViews)
{
    auto* thread = new Thread(nullptr);
    Runnable* runnable = thread;
    EXPECT_EQ(runnable->addRef(), 2);
    EXPECT_EQ(thread->referenceCount(), 2);
    runnable->release();
    EXPECT_EQ(runnable->lock(), 1);
    EXPECT_EQ(thread->lock(), 2); // the same re-entrant monitor
    thread->unlock();
    runnable->unlock();

    struct Case {
        const char* name;
        bool expected;
    };
    const Case cases[] = { { "Thread", true }, { "Object", true }, { "Runnable", true }, { "Random", false },
        { nullptr, false } };
    for (const Case& c : cases)
        EXPECT_EQ(runnable->instanceOf(c.name), c.expected) << (c.name ? c.name : "null");
    EXPECT_STREQ(runnable->getClassName(), "Thread");
    thread->release();
}

TEST(Thread, SleepWaitsAtLeastTheTime)
{
    auto before = std::chrono::steady_clock::now();
    Thread::sleep(15);
    EXPECT_GE(std::chrono::steady_clock::now() - before, 15ms);
    Thread::sleep(0);
}
