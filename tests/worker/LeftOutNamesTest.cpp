// The worker with its real protocol on a pseudo-terminal: names of the device's list that must
// not become files are said in the status field before the names are handed out.
#include "Kody/Watek.h"
#include "tests/support/DeviceRecords.h"
#include "tests/support/PtyPair.h"
#include "tests/support/ReportSink.h"
#include "tests/support/RunningWorker.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{
using Reports = std::vector<ReportSink::Report>;

class WorkerLeftOut : public ::testing::Test
{
protected:
    void Post(CZadanie::tCOMMANDS code, const wxString& text = wxString())
    {
        queue.DodajZadanie(CZadanie(code, text), CKolejka::PRIORITY_NORMAL);
    }
    // Lists what the device sends, hands out every name, and ends.
    Reports ListOf(const std::string& entries, size_t names)
    {
        worker.emplace(queue);
        EXPECT_TRUE(worker->Running());
        Post(CZadanie::CMD_SET_MEMORY, "Data QL series");
        Post(CZadanie::CMD_SET_PROTOCOL, "LONG");
        // The list ends after three order time-outs of silence: long enough for the test to
        // answer the request on a busy machine.
        Post(CZadanie::CMD_SET_INTERFACE, "COM;com7;115200;8;0;1;0;0;1000;1000;1000");
        Post(CZadanie::CMD_LIST_FILES);
        EXPECT_EQ("OSK\r\n", pty.Read(5, std::chrono::seconds(5)));
        EXPECT_TRUE(pty.Write(entries));
        EXPECT_TRUE(sink.WaitForCode(CZadanie::CMD_FILE_NAME));
        for (size_t i = 0; i < names; ++i)
            Post(CZadanie::CMD_NEXT_FILE_NAME);
        Post(CZadanie::CMD_EXIT);
        EXPECT_TRUE(sink.WaitForCode(CZadanie::CMD_EXIT));
        return sink.Reports();
    }

    TempHome home;
    PtyPair pty;
    ScopedEnv com7{"MIROLAN_COM7", pty.SlavePath().c_str()};
    ReportSink sink;
    CKolejka queue{&sink};
    std::optional<RunningWorker> worker; // last: it ends before the port and the queue go
};
} // namespace

TEST_F(WorkerLeftOut, RefusedNamesAreSaidAndNeverHandedOut)
{
    const Reports reports =
        ListOf(ListEntry("A") + ListEntry(".profile") + ListEntry("A.txt") +
                   ListEntry("ESC\x1b[2J") + ListEntry("OK") + ListEntry("../x"),
               2);
    const Reports expected{
        {6001, "", 1},
        {6014, "Data QL series", 0},
        {6023,
         "Left out '.profile' (begins with '.': a hidden file), 'A.txt' (same file as 'A': "
         "A.txt), 'ESC\\x1b[2J' (holds a control byte) and 1 more",
         0},
        {6017, "A", 0},
        {6017, "OK", 0},
        {6017, "", 0},
        {5006, "", 1},
    };
    EXPECT_EQ(expected, reports);
}
