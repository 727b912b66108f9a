/*
 * Checks CKolejka as the hand-over between code that posts jobs and code that takes them: smaller
 * priorities come out first, equal ones in posting order, and a take on an empty queue waits.
 * Apart from the blocking test, posts and takes happen on one thread, so a take without a job
 * posted before it would hang the test. Reports go another way, through Raportuj to the ReportSink
 * given to the constructor.
 */
#include "Kody/Kolejka.h"
#include "tests/support/ReportSink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// The cast lets a test give the plain number, so codes are checked by value and not only by name.
CZadanie Job(int code, const char* text = "")
{
    return CZadanie(static_cast<CZadanie::tCOMMANDS>(code), text);
}
} // namespace

TEST(Job, DefaultIsNoneWithEmptyText)
{
    const CZadanie job;
    EXPECT_EQ(CZadanie::CMD_NONE, job.GetCode());
    EXPECT_EQ(6000, job.GetCode());
    EXPECT_TRUE(job.GetText().empty());
}

TEST(Queue, EqualPrioritiesComeOutInPostingOrder)
{
    ReportSink sink;
    CKolejka queue(&sink);
    EXPECT_EQ(0, queue.Stacksize());
    queue.DodajZadanie(Job(6009, "a"), CKolejka::PRIORITY_NORMAL);
    queue.DodajZadanie(Job(6008, "b"), CKolejka::PRIORITY_NORMAL);
    queue.DodajZadanie(Job(6011, "c"), CKolejka::PRIORITY_NORMAL);
    EXPECT_EQ(3, queue.Stacksize());
    EXPECT_EQ("a", queue.PobierzZadanie().GetText());
    EXPECT_EQ("b", queue.PobierzZadanie().GetText());
    EXPECT_EQ(1, queue.Stacksize());
    const CZadanie last = queue.PobierzZadanie();
    EXPECT_EQ(6011, last.GetCode());
    EXPECT_EQ("c", last.GetText());
    EXPECT_EQ(0, queue.Stacksize());
}

TEST(Queue, SmallerPriorityGoesFirstButNeverPreemptsATakenJob)
{
    ReportSink sink;
    CKolejka queue(&sink);
    queue.DodajZadanie(Job(6009, "first"), CKolejka::PRIORITY_NORMAL);
    EXPECT_EQ("first", queue.PobierzZadanie().GetText());
    queue.DodajZadanie(Job(6009, "two-a"), CKolejka::PRIORITY_NORMAL);
    queue.DodajZadanie(Job(6009, "two-b"), CKolejka::PRIORITY_NORMAL);
    // Posted last and taken next: it passes the two waiting jobs, which keep their own order.
    queue.DodajZadanie(Job(6009, "one"), CKolejka::PRIORITY_HIGH);
    EXPECT_EQ("one", queue.PobierzZadanie().GetText());
    EXPECT_EQ("two-a", queue.PobierzZadanie().GetText());
    EXPECT_EQ("two-b", queue.PobierzZadanie().GetText());
}

TEST(Queue, TakeBlocksUntilAJobIsPosted)
{
    ReportSink sink;
    CKolejka queue(&sink);
    std::atomic<bool> taken{false};
    CZadanie got;
    std::thread worker([&] {
        got = queue.PobierzZadanie();
        taken = true;
    });
    // The taker must still be waiting: nothing has been posted.
    EXPECT_FALSE(taken.load());
    queue.DodajZadanie(Job(6007, "E2"), CKolejka::PRIORITY_NORMAL);
    // got is a plain variable, so it may be read only after the join.
    worker.join();
    EXPECT_TRUE(taken.load());
    EXPECT_EQ(6007, got.GetCode());
    EXPECT_EQ("E2", got.GetText());
}

TEST(Queue, KeepsItsOwnCopyOfThePostedJob)
{
    ReportSink sink;
    CKolejka queue(&sink);
    {
        // The job is freed and the source text changed before the take, so a queue that kept a
        // pointer or reference would fail here.
        wxString text = "C:/images/a.bin";
        auto job = std::make_unique<CZadanie>(CZadanie::CMD_UPLOAD, text);
        queue.DodajZadanie(*job, CKolejka::PRIORITY_NORMAL);
        text = "changed";
    }
    EXPECT_EQ("C:/images/a.bin", queue.PobierzZadanie().GetText());
}

TEST(Queue, ReportReachesTheTargetAsOneEvent)
{
    ReportSink sink;
    CKolejka queue(&sink);
    queue.Raportuj(CZadanie::CMD_PROGRESS, wxString(), 40);
    queue.Raportuj(CZadanie::CMD_STATUS_TEXT, "text", 0);
    // The numbers pin the values of CMD_PROGRESS and CMD_STATUS_TEXT as well as the order.
    const std::vector<ReportSink::Report> expected{{6022, "", 40}, {6023, "text", 0}};
    EXPECT_EQ(expected, sink.Reports());
}
