// The end of a worker's thread, which its owner waits for, and the progress relay built on it.
#include "Kody/ProgressRelay.h"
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

// A relay made for each transfer and ended right after it, as the command-line tool does: the
// transfer's thread reports while the relay's worker is still starting up, and the relay ends
// only once its thread has gone.
TEST(ProgressRelayThreads, MadeAndEndedOverAndOverPassesEveryPercentageOfItsTransfer)
{
    std::vector<int> all(101);
    std::iota(all.begin(), all.end(), 0);
    for (int round = 0; round < 50; ++round)
    {
        SCOPED_TRACE(round);
        std::vector<int> heard;
        {
            ProgressRelay relay;
            relay.SetListener([&heard](int percent) { heard.push_back(percent); });
            auto* owner = dynamic_cast<CWatekRoboczy*>(relay.Owner());
            ASSERT_NE(nullptr, owner);
            std::thread transfer([owner] {
                for (int percent = 0; percent <= 100; ++percent)
                    owner->RaportujDoKolejki(CZadanie::CMD_PROGRESS, wxString(), percent);
            });
            transfer.join();
        }
        EXPECT_EQ(all, heard);
    }
}
