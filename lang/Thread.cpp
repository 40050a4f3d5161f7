// Thread: one Run record per system thread started, shared by the Thread and
// its thread procedure, so that joining, restarting and destruction never
// touch a thread that belongs to another run.
#include "lang/Thread.h"

#include "lang/Exception.h"

#include <chrono>
#include <condition_variable>
#include <system_error>
#include <thread>

namespace lang {

class Thread::Run {
public:
    void setThread(std::thread thread)
    {
        std::lock_guard guard(m_mutex);
        m_thread = std::move(thread);
    }

    bool isCurrentThread()
    {
        std::lock_guard guard(m_mutex);
        return m_thread.get_id() == std::this_thread::get_id();
    }

    // Called by the thread procedure as its last act.
    void markFinished()
    {
        {
            std::lock_guard guard(m_mutex);
            m_finished = true;
        }
        m_ended.notify_all();
    }

    // ms <= 0 waits without limit. Answers whether the run has finished.
    bool waitFinished(int ms)
    {
        std::unique_lock guard(m_mutex);
        auto finished = [this] { return m_finished; };
        if (ms <= 0) {
            m_ended.wait(guard, finished);
            return true;
        }
        return m_ended.wait_for(guard, std::chrono::milliseconds(ms), finished);
    }

    // Leaves no joinable thread behind: a finished one is joined (it has only
    // its return left), a running one, or the caller's own, is detached.
    void retire()
    {
        std::lock_guard guard(m_mutex);
        if (!m_thread.joinable())
            return;
        if (m_finished && m_thread.get_id() != std::this_thread::get_id())
            m_thread.join();
        else
            m_thread.detach();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    std::thread m_thread;
    bool m_finished { false };
};

Thread::Thread()
    : m_target(this)
{
}

Thread::Thread(Runnable* target)
    : m_target(target)
{
    if (m_target)
        m_target->addRef();
}

Thread::~Thread()
{
    if (m_target != static_cast<Runnable*>(this))
        lang::release(m_target);
    if (m_run)
        m_run->retire();
}

void Thread::start()
{
    if (m_started.exchange(true))
        return;

    std::lock_guard guard(m_runLock);
    if (m_run) {
        m_run->retire();
        m_run.reset();
    }

    // The new thread's reference is taken here, before the thread exists, so
    // an owner that releases right after start cannot free it under the thread.
    auto run = std::make_shared<Run>();
    addRef();
    try {
        run->setThread(std::thread(threadProcedure, this, run));
    } catch (const std::system_error&) {
        m_started.store(false);
        release();
        return;
    }
    m_run = std::move(run);
}

void Thread::run()
{
    // A Thread made without a target runs nothing of its own; calling the
    // target here would call this very operation again.
    if (m_target && m_target != static_cast<Runnable*>(this))
        m_target->run();
    m_started.store(false);
}

void Thread::join(int ms)
{
    std::shared_ptr<Run> run;
    {
        std::lock_guard guard(m_runLock);
        run = m_run;
    }
    if (!run || run->isCurrentThread())
        return;
    if (run->waitFinished(ms))
        run->retire();
}

void Thread::sleep(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    else
        std::this_thread::yield();
}

void Thread::threadProcedure(Thread* thread, std::shared_ptr<Run> run)
{
    // Nothing may escape the thread: an escaping exception would end the process.
    try {
        static_cast<Runnable*>(thread)->run();
    } catch (Exception* exception) {
        exception->release();
    } catch (...) {
    }
    // The last reference may go here; the destructor then detaches this thread.
    thread->release();
    run->markFinished();
}

} // namespace lang
