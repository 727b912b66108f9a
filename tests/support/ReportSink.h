#pragma once

#include "Kody/Kolejka.h"
#include "Kody/ProgressRelay.h"
#include "Kody/Watek.h"

#include <wx/event.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Stands in for the window: collects the worker's reports as they are queued, from any thread.
class ReportSink : public wxEvtHandler
{
public:
    struct Report
    {
        int code;
        wxString text;
        int value;
        bool operator==(const Report& o) const
        {
            return code == o.code && text == o.text && value == o.value;
        }
    };

    void QueueEvent(wxEvent* event) override;

    std::vector<Report> Reports();
    // Waits until pred holds for the reports so far, or the time is up; returns whether it held.
    bool WaitFor(const std::function<bool(const std::vector<Report>&)>& pred,
                 std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Waits for a report with this code; returns whether one came.
    bool WaitForCode(int code, std::chrono::milliseconds limit = std::chrono::seconds(10));
    // The values of every report with this code, in order.
    std::vector<int> Values(int code);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Report> m_reports;
};

void PrintTo(const ReportSink::Report& r, std::ostream* os);

// The owner a protocol reports its progress through, collecting the percentages.
class ProgressOwner
{
public:
    ProgressOwner();
    ProgressOwner(const ProgressOwner&) = delete;
    ProgressOwner& operator=(const ProgressOwner&) = delete;

    wxThread* Owner() { return m_relay.Owner(); }
    std::vector<int> Progress();

private:
    std::mutex m_mutex;
    std::vector<int> m_progress;
    ProgressRelay m_relay; // last: it ends before what its listener writes to goes
};
