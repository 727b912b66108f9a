#pragma once

#include "Kody/Kolejka.h"
#include "Kody/Watek.h"
#include "protocol/LongProtocol.h"
#include "protocol/ProgressListener.h"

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

// Collects the percentages a protocol reports, from whichever thread runs the transfer.
class ProgressOwner : public ProgressListener
{
public:
    void Progress(int percent) override;
    std::vector<int> Reported();

private:
    std::mutex m_mutex;
    std::vector<int> m_progress;
};

// A protocol that reports its progress to a ProgressOwner.
class ReportingProtocol : public CLongProtocol
{
public:
    explicit ReportingProtocol(ProgressOwner& owner) : CLongProtocol(&owner) {}
};
