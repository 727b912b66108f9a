// A transfer's report says how the transfer ended, so that the window can stop a file list at a
// port that is gone and tell what a file the device did not send means.
#include "Kody/ReportEvent.h"
#include "Kody/Watek.h"
#include "tests/support/RunningWorker.h"
#include "tests/worker/FakeDevice.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace
{
// One transfer report, copied out of its event, which is gone once QueueEvent returns.
struct Ended
{
    int code;
    wxString text;
    TransferEnd end;
    wxString sentence;
};

// Keeps the transfer reports with their end and sentence.
class EndSink : public wxEvtHandler
{
public:
    // Handles the event on the caller's thread instead of queueing it, so the test needs no event
    // loop.
    void QueueEvent(wxEvent* event) override
    {
        // QueueEvent takes ownership of the event, so it has to be freed on the early return as
        // well.
        std::unique_ptr<wxEvent> owned(event);
        auto* report = dynamic_cast<wxThreadEvent*>(event);
        if (!report)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        const int code = report->GetId();
        if (code == CZadanie::CMD_UPLOAD_RESULT || code == CZadanie::CMD_DOWNLOAD_RESULT ||
            code == CZadanie::CMD_FILE_DOWNLOADED || code == CZadanie::CMD_FILE_NAME)
            m_reports.push_back({code, report->GetString(), ReportEnd(*report), ReportSentence(*report)});
        // Stays set once the exit report has come. That report is not stored, so it does not count
        // among the transfers.
        m_exited = m_exited || code == CZadanie::CMD_EXIT;
        m_changed.notify_all();
    }
    // Waits for at least count reports, so one that arrives early is not missed.
    bool WaitForReports(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10),
                                  [this, count] { return m_reports.size() >= count; });
    }
    std::vector<Ended> WaitForExit()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. On a time-out the reports so far are returned.
        EXPECT_TRUE(m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_exited; }));
        return m_reports;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Ended> m_reports;
    bool m_exited = false;
};
} // namespace

// Three downloads cover the three ends: result 0 is Ok, -4 with the port present is NothingSent,
// and the same -4 after the port is lost is PortLost.
TEST(ReportEnd, FileReportsSayHowTheirTransferEndedAndWhatANoShowMeans)
{
    auto log = std::make_shared<DeviceLog>();
    // The sink and the queue are declared before the worker, so the worker is destroyed first and
    // never outlives what it reports through.
    EndSink sink;
    CKolejka queue(&sink);
    RunningWorker worker(queue, 0, log->Factories());
    ASSERT_TRUE(worker.Running());
    const auto post = [&](CZadanie::tCOMMANDS code, const wxString& text) {
        queue.DodajZadanie(CZadanie(code, text), CKolejka::PRIORITY_NORMAL);
    };
    log->SetResult("/dl/GOOD.txt", 0);
    log->SetResult("/dl/LOG.txt", -4);
    log->SetResult("/dl/GONE.txt", -4);
    post(CZadanie::CMD_SET_MEMORY, "Data QL series");
    post(CZadanie::CMD_SET_PROTOCOL, "LONG");
    // Three different time-outs: the download line awaited below must show 11 and 33, the order
    // and read time-outs, and not the write time-out 22.
    post(CZadanie::CMD_SET_INTERFACE, "COM;com3;9600;8;0;1;0;0;11;22;33");
    post(CZadanie::CMD_DOWNLOAD_FILE, "/dl/GOOD.txt");
    post(CZadanie::CMD_DOWNLOAD_FILE, "/dl/LOG.txt");
    ASSERT_TRUE(log->WaitForLine("download Data QL series /dl/LOG.txt 11 33 via com3"));
    // Lost only once LOG.txt is reported: its download has begun by the line, not ended.
    ASSERT_TRUE(sink.WaitForReports(2));
    log->LosePort();
    // Posted only after the loss, so the lost port is the one thing that sets this -4 apart from
    // that of LOG.txt.
    post(CZadanie::CMD_DOWNLOAD_FILE, "/dl/GONE.txt");
    post(CZadanie::CMD_EXIT, "");
    const std::vector<Ended> reports = sink.WaitForExit();
    ASSERT_EQ(3u, reports.size());
    EXPECT_EQ(TransferEnd::Ok, reports[0].end);
    EXPECT_EQ("", reports[0].sentence);
    EXPECT_EQ("LOG.txt", reports[1].text);
    EXPECT_EQ(TransferEnd::NothingSent, reports[1].end);
    EXPECT_EQ("The device sent no record for 'LOG.txt': it holds no such file, or it does not "
              "answer.",
              reports[1].sentence);
    EXPECT_EQ(TransferEnd::PortLost, reports[2].end);
    EXPECT_EQ(kPortLostMeaning, reports[2].sentence);
}
