// A system thread running an object's run(): either a subclass's override or
// a Runnable target. A started thread holds a reference to its Thread until
// run returns, so an owner may release it right after start.
#pragma once

#include "lang/Object.h"
#include "lang/Runnable.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace lang {

class Thread : public Object, public Runnable {
public:
    // For subclasses that override run: the target is the thread itself.
    Thread();
    // Holds a reference to the target.
    explicit Thread(Runnable* target);
    // Neither stops nor waits for a running system thread: one that has
    // finished is joined, one still running (or the caller itself) detached.
    ~Thread() override;

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts a new system thread unless this one is already started.
    void start();
    // Default: runs the target, then clears started so the thread may be
    // started again.
    void run() override;
    // Waits until the last started system thread ends, at most ms
    // milliseconds; 0 waits without limit. Returns at once when never started
    // or when called from that thread itself.
    void join(int ms);
    static void sleep(int ms);

    bool isStarted() const { return m_started.load(); }

    LANG_RUNNABLE_FORWARDS(Object)
    const char* getClassName() override { return "Thread"; }
    bool instanceOf(const char* name) override
    {
        return classNameIs(name, "Thread") || Object::instanceOf(name) || Runnable::instanceOf(name);
    }

private:
    class Run;
    static void threadProcedure(Thread* thread, std::shared_ptr<Run> run);

    Runnable* m_target;
    std::atomic<bool> m_started { false };
    // Guards m_run, the record of the last system thread started.
    std::mutex m_runLock;
    std::shared_ptr<Run> m_run;
};

} // namespace lang
