#include "Kody/ProgressRelay.h"

#include "Kody/Watek.h"

#include <chrono>
#include <memory>

namespace
{
// How long the end of an idle worker may take; it takes microseconds.
constexpr auto kEndWait = std::chrono::seconds(10);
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

// The worker waits for jobs that never come but the last. It is run rather than left unstarted:
// an unstarted detached thread that is deleted frees itself unseen by the toolkit's bookkeeping,
// so its end cannot be waited for.
ProgressRelay::ProgressRelay()
{
    auto* worker = new CWatekRoboczy(&m_queue, 0);
    worker->SignalEndTo(&m_end);
    m_worker = worker;
    m_running = m_worker->Run() == wxTHREAD_NO_ERROR;
    if (!m_running)
        m_worker->Delete();
}

ProgressRelay::~ProgressRelay()
{
    if (!m_running)
        return;
    m_queue.DodajZadanie(CZadanie(CZadanie::CMD_EXIT, wxString()), CKolejka::PRIORITY_NORMAL);
    m_end.Wait(kEndWait);
}

wxThread* ProgressRelay::Owner()
{
    // Without its thread the worker has freed itself: no owner, no progress.
    return m_running ? m_worker : nullptr;
}
