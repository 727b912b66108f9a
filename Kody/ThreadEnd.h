#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <pthread.h>

// Tells when a detached thread has gone. The toolkit's own end of a detached thread (its "being
// deleted" count) comes while the thread still runs the toolkit's code: an owner, or a program,
// that went on that would pull the library away under it. This one is set later, once the
// thread has left all toolkit code.
class ThreadEnd
{
public:
    ThreadEnd() = default;
    ThreadEnd(const ThreadEnd&) = delete;
    ThreadEnd& operator=(const ThreadEnd&) = delete;

    // On the thread that is ending (its OnExit): sets this once that thread has left all toolkit
    // code. This must outlive the thread.
    void SetWhenThisThreadEnds();
    // Waits until it is set, or the time is up; returns whether it was.
    bool Wait(std::chrono::milliseconds limit);

private:
    static pthread_key_t Key();
    static void Signal(void* end);

    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    int m_rounds = 0; // touched by the ending thread alone
};
