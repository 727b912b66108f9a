// The worker's rules for the line it is given: time-outs that are not above 0, Xon/Xoff with the
// binary transfers, a port that hangs up as it is opened.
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
    // The order of these three matters: they are destroyed in reverse, so the worker goes before
    // the queue it reads, and the queue before the sink it reports to.
    ReportSink sink;
    CKolejka queue(&sink);
    RunningWorker worker(queue, 0, log ? log->Factories() : CWatekRoboczy::DeviceFactories{});
    EXPECT_TRUE(worker.Running());
    for (const auto& [code, text] : jobs)
        queue.DodajZadanie(CZadanie(code, text), CKolejka::PRIORITY_NORMAL);
    // The exit job is posted last and at the same priority as the others, so that it does not
    // overtake them. Once its report is in, the reports of the jobs before it are there to be
    // copied.
    queue.DodajZadanie(CZadanie(CZadanie::CMD_EXIT, wxString()), CKolejka::PRIORITY_NORMAL);
    EXPECT_TRUE(sink.WaitForCode(CZadanie::CMD_EXIT));
    Reports reports = sink.Reports();
    // What is left keeps its order, so the tests can compare whole sequences and not just look for
    // single reports.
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

// Picks the transfer calls out of the log in the order they were made. rfind with position 0
// matches only at the start of a line, so lines about objects made or gone are passed over.
std::vector<std::string> Transfers(DeviceLog& log)
{
    std::vector<std::string> calls;
    for (const std::string& line : log.Lines())
        if (line.rfind("upload", 0) == 0 || line.rfind("download", 0) == 0)
            calls.push_back(line);
    return calls;
}
} // namespace

TEST(WorkerLineRules, ATimeOutNotAboveZeroIsTheDefaultAndTheStatusFieldSaysSo)
{
    // An upload is given the order and write time-outs, a download the order and read time-outs,
    // so the two calls together show all three. In the first case 0;0;0 becomes 1000, 15000 and
    // 2000, and the three notes arrive joined in one status report. The last case shows that 1 is
    // already accepted as it stands.
    const struct
    {
        const char* interface;
        Reports notes;
        std::vector<std::string> calls;
    } cases[] = {
        // The window writes what its fields hold by the number rule: "abc" and "-5" come as 0.
        {"COM;com3;9600;8;0;1;0;0;0;0;0",
         {{6023,
           "The order time-out is not a positive number of milliseconds; using 1000 ms. "
           "The write time-out is not a positive number of milliseconds; using 15000 ms. "
           "The read time-out is not a positive number of milliseconds; using 2000 ms",
           0}},
         {"upload E2 /a.bin 1000 15000 via com3", "download E2 /b.bin 1000 2000 via com3"}},
        {"COM;com3;9600;8;0;1;0;0;1111;2222;-5",
         {{6023, "The read time-out is not a positive number of milliseconds; using 2000 ms", 0}},
         {"upload E2 /a.bin 1111 2222 via com3", "download E2 /b.bin 1111 2000 via com3"}},
        {"COM;com3;9600;8;0;1;0;0;1;2;3",
         {},
         {"upload E2 /a.bin 1 2 via com3", "download E2 /b.bin 1 3 via com3"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.interface);
        const auto log = std::make_shared<DeviceLog>();
        // The note is expected once, ahead of both results, and is not repeated for each transfer.
        // The results are 0 because no path was scripted in the log.
        Reports expected = c.notes;
        expected.push_back({CZadanie::CMD_UPLOAD_RESULT, "", 0});
        expected.push_back({CZadanie::CMD_DOWNLOAD_RESULT, "", 0});
        EXPECT_EQ(expected, RunJobs({{CZadanie::CMD_SET_MEMORY, "E2"},
                                 {CZadanie::CMD_SET_PROTOCOL, "LONG"},
                                 {CZadanie::CMD_SET_INTERFACE, c.interface},
                                 {CZadanie::CMD_UPLOAD, "/a.bin"},
                                 {CZadanie::CMD_DOWNLOAD, "/b.bin"}},
                                log));
        EXPECT_EQ(c.calls, Transfers(*log));
    }
}

TEST(WorkerLineRules, XonXoffRefusesTheBinaryTransfersBeforeTheDeviceIsWoken)
{
    // The two strings differ only in the eighth field, Xon/Xoff, so a different outcome for E2 can
    // come from nothing else.
    const char* const kXonXoff = "COM;com3;9600;8;0;1;0;1;1111;2222;3333";
    const char* const kNoFlowControl = "COM;com3;9600;8;0;1;0;0;1111;2222;3333";
    const struct
    {
        const char* memory;
        CZadanie::tCOMMANDS job;
        const char* interface;
        const char* refusal; // null: the transfer runs
    } cases[] = {
        {"E2", CZadanie::CMD_UPLOAD, kXonXoff,
         "Xon/Xoff flow control cannot carry the binary frames of E2: turn Xon/Xoff off"},
        {"E4", CZadanie::CMD_DOWNLOAD, kXonXoff,
         "Xon/Xoff flow control cannot carry the binary frames of E4: turn Xon/Xoff off"},
        {"Bootloader QL series", CZadanie::CMD_UPLOAD, kXonXoff,
         "Xon/Xoff flow control cannot carry the binary frames of Bootloader QL series: turn "
         "Xon/Xoff off"},
        // Text lines and records go through whole.
        {"Bootloader K, M, R series", CZadanie::CMD_UPLOAD, kXonXoff, nullptr},
        {"Data QL series", CZadanie::CMD_DOWNLOAD, kXonXoff, nullptr},
        {"E2", CZadanie::CMD_UPLOAD, kNoFlowControl, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.memory) + " " + c.interface);
        const auto log = std::make_shared<DeviceLog>();
        const int resultCode = c.job == CZadanie::CMD_UPLOAD ? CZadanie::CMD_UPLOAD_RESULT
                                                             : CZadanie::CMD_DOWNLOAD_RESULT;
        // A refused transfer reports its result of -1 first and the reason after it. The time-out
        // notes of the test above come before the results instead.
        const Reports expected = c.refusal ? Reports{{resultCode, "", -1}, {6023, c.refusal, 0}}
                                           : Reports{{resultCode, "", 0}};
        EXPECT_EQ(expected, RunJobs({{CZadanie::CMD_SET_MEMORY, c.memory},
                                 {CZadanie::CMD_SET_PROTOCOL, "LONG"},
                                 {CZadanie::CMD_SET_INTERFACE, c.interface},
                                 {c.job, "/f.bin"}},
                                log));
        // The fake writes its line before it does anything else, so an empty list proves that the
        // protocol was never called, not merely that the transfer failed.
        EXPECT_EQ(c.refusal ? 0u : 1u, Transfers(*log).size());
    }
}

TEST(WorkerLineRules, APortThatHangsUpAsItIsOpenedIsSaidLost)
{
    TempDir folder;
    PtyPair pair;
    // A descriptor on the terminal keeps a path to it after the device side has closed.
    const ctb::UniqueFd held(
        ::open(pair.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_TRUE(held);
    // This hangs up the terminal. It must come after the open above, which needs the device side
    // still there.
    pair.CloseMaster();
    // The path names a descriptor of this process and works for the worker because it is a thread
    // of the same process. held must stay open until RunJobs returns.
    const wxString port = "/proc/self/fd/" + std::to_string(held.get());

    // The null log selects the real protocol and port, since the fakes never touch a terminal.
    // Time-outs of 50 ms keep the failing download short.
    const Reports reports = RunJobs({{CZadanie::CMD_SET_MEMORY, "E2"},
                                 {CZadanie::CMD_SET_PROTOCOL, "LONG"},
                                 {CZadanie::CMD_SET_INTERFACE, "COM;" + port + ";9600;8;0;1;0;0;50;50;50"},
                                 {CZadanie::CMD_DOWNLOAD, folder.Path() + "/e2.bin"}},
                                nullptr);
    // Stops the test here if the count is wrong, as the checks below index both reports.
    ASSERT_EQ(2u, reports.size());
    EXPECT_EQ(CZadanie::CMD_DOWNLOAD_RESULT, reports[0].code);
    // Any failure code will do; what the test pins down is the status text that follows it.
    EXPECT_NE(0, reports[0].value);
    EXPECT_EQ((ReportSink::Report{CZadanie::CMD_STATUS_TEXT,
                                  "Port lost: the serial port went away (adapter unplugged?)", 0}),
              reports[1]);
}
