#include "tests/support/RunningWorker.h"

#include <gtest/gtest.h>

#include <cstdlib>

RunningWorker::RunningWorker(CKolejka& queue, unsigned startDelayMs,
                             CWatekRoboczy::DeviceFactories factories)
    : m_queue(queue)
{
    auto* worker = new CWatekRoboczy(&queue, startDelayMs, std::move(factories));
    worker->SignalEndTo(&m_end);
    m_running = worker->Run() == wxTHREAD_NO_ERROR;
    if (!m_running)
        worker->Delete();
}

RunningWorker::~RunningWorker()
{
    if (!m_running || WaitForEnd(std::chrono::milliseconds(0)))
        return;
    // A second exit after the test's own stays in the queue unread.
    m_queue.DodajZadanie(CZadanie(CZadanie::CMD_EXIT, wxString()), CKolejka::PRIORITY_NORMAL);
    if (!WaitForEnd())
    {
        // What goes next is what the thread still uses: better stop here than crash later.
        ADD_FAILURE() << "the worker's thread did not end";
        std::abort();
    }
}

bool RunningWorker::WaitForEnd(std::chrono::milliseconds limit)
{
    return m_end.Wait(limit);
}
