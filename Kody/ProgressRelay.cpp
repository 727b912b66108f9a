#include "Kody/ProgressRelay.h"

#include "Kody/Watek.h"

#include <pthread.h>

#include <chrono>
#include <memory>

namespace
{
// How long the end of an idle worker may take; it takes microseconds.
constexpr auto kEndWait = std::chrono::seconds(10);

void SignalEnd(void* signal);

// A thread-specific slot whose destructor runs when a thread has left all toolkit code. The
// toolkit's own end of a detached thread (its "being deleted" count) comes earlier, while the
// thread still runs the toolkit's code: a program that ended on that would pull the library
// away under it.
pthread_key_t EndKey()
{
    static const pthread_key_t key = [] {
        pthread_key_t k;
        pthread_key_create(&k, SignalEnd);
        return k;
    }();
    return key;
}

void SignalEnd(void* signal)
{
    auto* end = static_cast<ProgressRelay::EndSignal*>(signal);
    // Slot destructors run in rounds while any slot gets a value again. Setting ours again puts
    // the signal after the first round, in which the toolkit's own slots free their values.
    if (end->rounds++ == 0)
    {
        pthread_setspecific(EndKey(), signal);
        return;
    }
    // Notified under the lock: the waiter cannot go (and free the signal) before it is released.
    std::lock_guard<std::mutex> lock(end->mutex);
    end->done = true;
    end->ended.notify_all();
}

// The worker, waiting for jobs that never come but the last. It is run rather than left
// unstarted: an unstarted detached thread that is deleted frees itself unseen by the toolkit's
// bookkeeping, so its end cannot be waited for.
class IdleWorker : public CWatekRoboczy
{
public:
    IdleWorker(CKolejka* queue, ProgressRelay::EndSignal& end) : CWatekRoboczy(queue, 0), m_end(end)
    {
    }

protected:
    void OnExit() override { pthread_setspecific(EndKey(), &m_end); }

private:
    ProgressRelay::EndSignal& m_end;
};
} // namespace

void ProgressRelay::Receiver::QueueEvent(wxEvent* event)
{
    const std::unique_ptr<wxEvent> owned(event);
    // The worker's own start and end reports come from its thread: only progress is looked at,
    // and that comes from the transfer's thread.
    const auto* report = dynamic_cast<const wxThreadEvent*>(event);
    if (report && report->GetId() == CZadanie::CMD_PROGRESS && listener)
        listener(report->GetInt());
}

ProgressRelay::ProgressRelay() : m_worker(new IdleWorker(&m_queue, m_end))
{
    EndKey();
    m_running = m_worker->Run() == wxTHREAD_NO_ERROR;
    if (!m_running)
        m_worker->Delete();
}

ProgressRelay::~ProgressRelay()
{
    if (!m_running)
        return;
    m_queue.DodajZadanie(CZadanie(CZadanie::CMD_EXIT, wxString()), CKolejka::PRIORITY_NORMAL);
    std::unique_lock<std::mutex> lock(m_end.mutex);
    m_end.ended.wait_for(lock, kEndWait, [this] { return m_end.done; });
}

wxThread* ProgressRelay::Owner()
{
    // Without its thread the worker has freed itself: no owner, no progress.
    return m_running ? m_worker : nullptr;
}
