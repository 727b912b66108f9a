#include "cli/ProgressRelay.h"

#include "Kody/Watek.h"

#include <memory>

void ProgressRelay::Receiver::QueueEvent(wxEvent* event)
{
    const std::unique_ptr<wxEvent> owned(event);
    const auto* report = dynamic_cast<const wxThreadEvent*>(event);
    if (report && report->GetId() == CZadanie::CMD_PROGRESS && listener)
        listener(report->GetInt());
}

ProgressRelay::ProgressRelay() : m_worker(new CWatekRoboczy(&m_queue, 0)) {}

ProgressRelay::~ProgressRelay()
{
    // Never run: Delete lets its system thread end without running the job loop.
    m_worker->Delete();
}

wxThread* ProgressRelay::Owner()
{
    return m_worker;
}
