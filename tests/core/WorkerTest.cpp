#include "Kody/Watek.h"
#include "tests/support/ReportSink.h"
#include "tests/support/RunningWorker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace
{
using Reports = std::vector<ReportSink::Report>;

CZadanie Job(int code, const char* text = "")
{
    return CZadanie(static_cast<CZadanie::tCOMMANDS>(code), text);
}

// A running worker whose reports land in a sink; ended with CMD_EXIT if a test did not.
class WorkerFixture : public ::testing::Test
{
protected:
    void Start(unsigned startDelayMs = 0)
    {
        worker.emplace(queue, startDelayMs);
        ASSERT_TRUE(worker->Running());
    }
    void Post(int code, const char* text = "")
    {
        queue.DodajZadanie(Job(code, text), CKolejka::PRIORITY_NORMAL);
    }
    bool WaitForExit() { return sink.WaitForCode(CZadanie::CMD_EXIT); }

    ReportSink sink;
    CKolejka queue{&sink};
    std::optional<RunningWorker> worker; // last: it ends before the queue and the sink go
};
} // namespace

TEST_F(WorkerFixture, ReportsItsStartAfterTheDelay)
{
    const auto started = std::chrono::steady_clock::now();
    Start(50);
    ASSERT_TRUE(sink.WaitForCode(CZadanie::CMD_THREAD_STARTED));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(50));
    EXPECT_EQ((Reports{{6001, "", 1}}), sink.Reports());
}

TEST_F(WorkerFixture, AnswersJobsInOrderAndEndsAfterThoseBeforeExit)
{
    Start();
    Post(CZadanie::CMD_SET_MEMORY, "E2");
    Post(6006);
    Post(CZadanie::CMD_NONE);
    Post(CZadanie::CMD_EXIT);
    Post(CZadanie::CMD_SET_MEMORY, "after exit");
    ASSERT_TRUE(WaitForExit());
    const Reports expected{
        {6001, "", 1},
        {6014, "E2", 0},
        {6023, "Operation not available.", 0},
        {6023, "Operation not available.", 0},
        {5006, "", 1},
    };
    EXPECT_EQ(expected, sink.Reports());
    // Nothing is taken or reported after the exit: the last job is still waiting.
    EXPECT_EQ(1, queue.Stacksize());
}

TEST_F(WorkerFixture, JobsPostedFromSeveralThreadsAtOnceAreTakenOnceEachInEachThreadsOrder)
{
    constexpr int kThreads = 4;
    constexpr int kJobs = 1000;
    Start();
    // All posters start together, so that they contend for the queue with the worker.
    std::mutex gate;
    std::condition_variable opened;
    bool open = false;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&, t] {
            {
                std::unique_lock<std::mutex> lock(gate);
                opened.wait(lock, [&] { return open; });
            }
            for (int i = 0; i < kJobs; ++i)
            {
                const wxString text = wxString::Format("%d %d", t, i);
                queue.DodajZadanie(CZadanie(CZadanie::CMD_SET_MEMORY, text), CKolejka::PRIORITY_NORMAL);
                // Lets the others in between, on few cores too.
                std::this_thread::yield();
            }
        });
    {
        std::lock_guard<std::mutex> lock(gate);
        open = true;
    }
    opened.notify_all();
    for (std::thread& poster : posters)
        poster.join();
    Post(CZadanie::CMD_EXIT);
    ASSERT_TRUE(worker->WaitForEnd());

    const Reports reports = sink.Reports();
    ASSERT_EQ(static_cast<size_t>(kThreads * kJobs + 2), reports.size());
    EXPECT_EQ((ReportSink::Report{6001, "", 1}), reports.front());
    EXPECT_EQ((ReportSink::Report{5006, "", 1}), reports.back());
    // Each poster's jobs come back one by one in its own order: none lost, none twice.
    std::vector<long> next(kThreads, 0);
    for (size_t n = 1; n + 1 < reports.size(); ++n)
    {
        const ReportSink::Report& r = reports[n];
        ASSERT_EQ(CZadanie::CMD_MEMORY_SHOWN, r.code) << n;
        long t = -1;
        long i = -1;
        ASSERT_TRUE(r.text.BeforeFirst(' ').ToLong(&t)) << r.text;
        ASSERT_TRUE(r.text.AfterFirst(' ').ToLong(&i)) << r.text;
        ASSERT_TRUE(t >= 0 && t < kThreads) << r.text;
        ASSERT_EQ(next[t], i) << "poster " << t;
        next[t] = i + 1;
    }
    EXPECT_EQ(std::vector<long>(kThreads, kJobs), next);
    EXPECT_EQ(0, queue.Stacksize());
}
