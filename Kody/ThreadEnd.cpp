#include "Kody/ThreadEnd.h"

// A thread-specific slot whose destructor runs when a thread has left all toolkit code.
pthread_key_t ThreadEnd::Key()
{
    static const pthread_key_t key = [] {
        pthread_key_t k;
        pthread_key_create(&k, Signal);
        return k;
    }();
    return key;
}

void ThreadEnd::SetWhenThisThreadEnds()
{
    pthread_setspecific(Key(), this);
}

void ThreadEnd::Signal(void* end)
{
    auto* self = static_cast<ThreadEnd*>(end);
    // Slot destructors run in rounds while any slot gets a value again. Setting ours again puts
    // the signal after the first round, in which the toolkit's own slots free their values.
    if (self->m_rounds++ == 0)
    {
        pthread_setspecific(Key(), end);
        return;
    }
    // Set under the lock: the waiter cannot go (and free this) before it is released.
    std::lock_guard<std::mutex> lock(self->m_mutex);
    self->m_done = true;
    self->m_ended.notify_all();
}

bool ThreadEnd::Wait(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_ended.wait_for(lock, limit, [this] { return m_done; });
}
