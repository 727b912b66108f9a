// The end of a worker's thread, which its owner waits for.
#include "Kody/ThreadEnd.h"
#include "Kody/Watek.h"
#include "tests/support/ReportSink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <thread>
#include <vector>

namespace
{
// Counts its deletion in a plain int. Read after the end, a deletion that came later is a
// race, which the thread sanitizer build reports.
class CountedWorker : public CWatekRoboczy
{
public:
    CountedWorker(CKolejka* queue, int& deletions) : CWatekRoboczy(queue, 0), m_deletions(deletions)
    {
    }
    ~CountedWorker() override { ++m_deletions; }

private:
    int& m_deletions;
};
} // namespace

TEST(WorkerEnd, ComesOnlyOnceTheWorkerIsDeleted)
{
    ReportSink sink;
    CKolejka queue(&sink);
    int deletions = 0;
    for (int round = 0; round < 20; ++round)
    {
        ThreadEnd end;
        auto* worker = new CountedWorker(&queue, deletions);
        worker->SignalEndTo(&end);
        ASSERT_EQ(wxTHREAD_NO_ERROR, worker->Run());
        EXPECT_FALSE(end.Wait(std::chrono::milliseconds(0)));
        queue.DodajZadanie(CZadanie(CZadanie::CMD_EXIT, wxString()), CKolejka::PRIORITY_NORMAL);
        ASSERT_TRUE(end.Wait(std::chrono::seconds(10)));
        EXPECT_EQ(round + 1, deletions);
    }
    EXPECT_EQ(std::vector<int>(20, 1), sink.Values(CZadanie::CMD_EXIT));
}
