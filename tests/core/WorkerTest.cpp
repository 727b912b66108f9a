#include "Kody/Watek.h"
#include "tests/support/ReportSink.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
using Reports = std::vector<ReportSink::Report>;

CZadanie Job(int code, const char* text = "")
{
    return CZadanie(static_cast<CZadanie::tCOMMANDS>(code), text);
}

// A running worker whose reports land in a sink; ends it with CMD_EXIT if a test did not.
class WorkerFixture : public ::testing::Test
{
protected:
    void Start(unsigned startDelayMs = 0)
    {
        auto* worker = new CWatekRoboczy(&queue, startDelayMs);
        worker->SetPriority(wxPRIORITY_MAX);
        ASSERT_EQ(wxTHREAD_NO_ERROR, worker->Run());
    }
    void Post(int code, const char* text = "")
    {
        queue.DodajZadanie(Job(code, text), CKolejka::PRIORITY_NORMAL);
    }
    bool WaitForExit() { return sink.WaitForCode(CZadanie::CMD_EXIT); }
    void TearDown() override
    {
        if (!sink.WaitForCode(CZadanie::CMD_EXIT, std::chrono::milliseconds(0)))
        {
            Post(CZadanie::CMD_EXIT);
            WaitForExit();
        }
    }

    ReportSink sink;
    CKolejka queue{&sink};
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
