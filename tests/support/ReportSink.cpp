/*
 * Collects worker reports and progress percentages on the sending thread and lets the test's
 * thread wait for them or read them. Each class guards its list with its own mutex and hands out
 * copies, so a test can compare a list while the worker goes on adding to it.
 */
#include "tests/support/ReportSink.h"

#include <memory>
#include <ostream>

void ReportSink::QueueEvent(wxEvent* event)
{
    // QueueEvent owns the event it is given. Nothing is passed to an event loop: the content is
    // copied and the event deleted on return. Events other than wxThreadEvent leave no report.
    std::unique_ptr<wxEvent> owned(event);
    auto* report = dynamic_cast<wxThreadEvent*>(event);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (report)
        m_reports.push_back({report->GetId(), report->GetString(), report->GetInt()});
    m_changed.notify_all();
}

std::vector<ReportSink::Report> ReportSink::Reports()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reports;
}

bool ReportSink::WaitFor(const std::function<bool(const std::vector<Report>&)>& pred,
                         std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate is tested before the first wait, so a report that came earlier counts. It runs
    // with m_mutex held and must not call Reports() or Values(), which lock the same mutex.
    return m_changed.wait_for(lock, limit, [&] { return pred(m_reports); });
}

bool ReportSink::WaitForCode(int code, std::chrono::milliseconds limit)
{
    return WaitFor(
        [code](const std::vector<Report>& reports) {
            for (const Report& r : reports)
                if (r.code == code)
                    return true;
            return false;
        },
        limit);
}

std::vector<int> ReportSink::Values(int code)
{
    std::vector<int> values;
    for (const Report& r : Reports())
        if (r.code == code)
            values.push_back(r.value);
    return values;
}

void PrintTo(const ReportSink::Report& r, std::ostream* os)
{
    *os << "{" << r.code << ", \"" << r.text.utf8_string() << "\", " << r.value << "}";
}

void ProgressOwner::Progress(int percent)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_progress.push_back(percent);
}

std::vector<int> ProgressOwner::Reported()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_progress;
}
