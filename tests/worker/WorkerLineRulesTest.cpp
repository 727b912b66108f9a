// The worker's rules for the line it is given: a port that hangs up as it is opened.
#include "Kody/Watek.h"
#include "link/ctb/UniqueFd.h"
#include "tests/support/PtyPair.h"
#include "tests/support/ReportSink.h"
#include "tests/support/RunningWorker.h"
#include "tests/support/TempHome.h"
#include "tests/worker/FakeDevice.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Reports = std::vector<ReportSink::Report>;
using Jobs = std::vector<std::pair<CZadanie::tCOMMANDS, wxString>>;

// Runs jobs on a worker, with fakes that write into log (the real protocol and port without
// one), and gives the reports between its start and its end, without the memory and progress
// reports.
Reports RunJobs(const Jobs& jobs, const std::shared_ptr<DeviceLog>& log)
{
    ReportSink sink;
    CKolejka queue(&sink);
    RunningWorker worker(queue, 0, log ? log->Factories() : CWatekRoboczy::DeviceFactories{});
    EXPECT_TRUE(worker.Running());
    for (const auto& [code, text] : jobs)
        queue.DodajZadanie(CZadanie(code, text), CKolejka::PRIORITY_NORMAL);
    queue.DodajZadanie(CZadanie(CZadanie::CMD_EXIT, wxString()), CKolejka::PRIORITY_NORMAL);
    EXPECT_TRUE(sink.WaitForCode(CZadanie::CMD_EXIT));
    Reports reports = sink.Reports();
    reports.erase(std::remove_if(reports.begin(), reports.end(),
                                 [](const ReportSink::Report& r) {
                                     return r.code == CZadanie::CMD_THREAD_STARTED ||
                                            r.code == CZadanie::CMD_EXIT ||
                                            r.code == CZadanie::CMD_MEMORY_SHOWN ||
                                            r.code == CZadanie::CMD_PROGRESS;
                                 }),
                  reports.end());
    return reports;
}
} // namespace

TEST(WorkerLineRules, APortThatHangsUpAsItIsOpenedIsSaidLost)
{
    TempDir folder;
    PtyPair pair;
    // A descriptor on the terminal keeps a path to it after the device side has closed.
    const ctb::UniqueFd held(
        ::open(pair.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_TRUE(held);
    pair.CloseMaster();
    const wxString port = "/proc/self/fd/" + std::to_string(held.get());

    const Reports reports = RunJobs({{CZadanie::CMD_SET_MEMORY, "E2"},
                                 {CZadanie::CMD_SET_PROTOCOL, "LONG"},
                                 {CZadanie::CMD_SET_INTERFACE, "COM;" + port + ";9600;8;0;1;0;0;50;50;50"},
                                 {CZadanie::CMD_DOWNLOAD, folder.Path() + "/e2.bin"}},
                                nullptr);
    ASSERT_EQ(2u, reports.size());
    EXPECT_EQ(CZadanie::CMD_DOWNLOAD_RESULT, reports[0].code);
    EXPECT_NE(0, reports[0].value);
    EXPECT_EQ((ReportSink::Report{CZadanie::CMD_STATUS_TEXT,
                                  "Port lost: the serial port went away (adapter unplugged?)", 0}),
              reports[1]);
}
