/*
 * Drives a running worker thread through its queue and compares its reports, and the calls that
 * reach a fake protocol and interface, with exact lists. Jobs go in with Post, the worker makes
 * its devices from the factories of a DeviceLog, and its reports arrive in a ReportSink. Finish
 * queues the exit and waits for its report, so the jobs posted before it have been answered when
 * the lists are compared. A test that changes the fake's answers between jobs must first wait for
 * a report of the earlier job, because the worker runs at the same time.
 */
#include "Kody/Watek.h"
#include "tests/support/ReportSink.h"
#include "tests/support/RunningWorker.h"
#include "tests/worker/FakeDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace
{
using Reports = std::vector<ReportSink::Report>;
using Lines = std::vector<std::string>;

// Distinct time-outs, so that a swapped one shows.
const char kLink3[] = "COM;com3;9600;8;0;1;0;0;1111;2222;3333";
// The last three fields are time-outs. The first goes to each operation, the second to uploads,
// the third to downloads and lists: from kLink3 an upload gets 1111 and 2222, a download 1111 and
// 3333.
const char kLink5[] = "COM;com5;9600;8;0;1;0;0;4444;5555;6666";

// A running worker with fake protocol and interface. Finish() ends it and gives the reports
// between its start and its end.
class DeviceJobs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        worker.emplace(queue, 0, log->Factories());
        ASSERT_TRUE(worker->Running());
    }
    void TearDown() override
    {
        // A test that has called Finish itself must not queue a second exit: its worker has
        // already ended and would not take it.
        if (!finished)
            Finish();
    }
    void Post(CZadanie::tCOMMANDS code, const wxString& text = wxString())
    {
        queue.DodajZadanie(CZadanie(code, text), CKolejka::PRIORITY_NORMAL);
    }
    // Protocol "LONG" on the interface of kLink3, memory E2.
    void Configure()
    {
        // The interface has to come last, because a protocol is bound to an interface when
        // CMD_SET_INTERFACE is handled. In the other order transfers would end with "No
        // interface".
        Post(CZadanie::CMD_SET_MEMORY, "E2");
        Post(CZadanie::CMD_SET_PROTOCOL, "LONG");
        Post(CZadanie::CMD_SET_INTERFACE, kLink3);
    }
    // The exit has the same priority as the other jobs and so waits behind them. The reports of
    // the start and of the exit are checked here and cut off, which leaves a test with the answers
    // to its own jobs.
    Reports Finish()
    {
        finished = true;
        Post(CZadanie::CMD_EXIT);
        EXPECT_TRUE(sink.WaitForCode(CZadanie::CMD_EXIT));
        Reports reports = sink.Reports();
        EXPECT_GE(reports.size(), 2u);
        // The expectation above does not stop the function, and with fewer than two reports the
        // range cut out below would be invalid.
        if (reports.size() < 2)
            return {};
        EXPECT_EQ(CZadanie::CMD_THREAD_STARTED, reports.front().code);
        EXPECT_EQ(CZadanie::CMD_EXIT, reports.back().code);
        Reports between(reports.begin() + 1, reports.end() - 1);
        // The memory report is not what these tests are about.
        between.erase(std::remove_if(between.begin(), between.end(),
                                     [](const ReportSink::Report& r) {
                                         return r.code == CZadanie::CMD_MEMORY_SHOWN;
                                     }),
                      between.end());
        return between;
    }
    // The protocol calls (and creations and deletions) written so far.
    Lines Calls(const std::string& prefix)
    {
        Lines calls;
        for (const std::string& line : log->Lines())
            if (line.compare(0, prefix.size(), prefix) == 0)
                calls.push_back(line);
        return calls;
    }

    // Shared, because the factories and the fake devices made from them hold the log too and may
    // write to it while the thread is ending.
    std::shared_ptr<DeviceLog> log = std::make_shared<DeviceLog>();
    // Declared before the queue, which keeps its address. Members are destroyed in reverse order,
    // so the sink outlives the queue.
    ReportSink sink;
    CKolejka queue{&sink};
    bool finished = false;
    std::optional<RunningWorker> worker; // last: it ends before the queue and the sink go
};
} // namespace

TEST_F(DeviceJobs, HandsOutListedNamesOneByOnePassingOverBlankEntries)
{
    log->GiveList({"A", "", "B", "   ", "C", ""}, 0);
    Configure();
    Post(CZadanie::CMD_LIST_FILES);
    for (int i = 0; i < 4; ++i)
        Post(CZadanie::CMD_NEXT_FILE_NAME);
    // The list job itself hands out A, so four requests bring the three names left and then an
    // empty one for the end. An entry of three spaces counts as a name; the entries passed over
    // are the empty ones.
    const Reports expected{
        {6017, "A", 0}, {6017, "B", 0}, {6017, "   ", 0}, {6017, "C", 0}, {6017, "", 0},
    };
    EXPECT_EQ(expected, Finish());
}

TEST_F(DeviceJobs, ListResultGoesWithTheFirstNameAndAFailedFetchHandsOutNothingOld)
{
    Configure();
    log->GiveList({"OLD1", "OLD2"}, 0);
    Post(CZadanie::CMD_LIST_FILES);
    // The fake reads its list when the job runs. Changed before this report, the list could
    // already be NEW for the first job.
    ASSERT_TRUE(sink.WaitForCode(CZadanie::CMD_FILE_NAME));
    // The device cannot be reached now: the protocol leaves the list alone.
    log->GiveList({"NEW"}, -1);
    Post(CZadanie::CMD_LIST_FILES);
    Post(CZadanie::CMD_NEXT_FILE_NAME);
    // OLD2 was still waiting when the second fetch failed. It must be gone afterwards: the failure
    // is reported with -1, and the next request finds an empty list.
    const Reports expected{{6017, "OLD1", 0}, {6017, "", -1}, {6017, "", 0}};
    EXPECT_EQ(expected, Finish());
}

// A list that failed half-way hands out none of its names; one of which nothing arrived says so.
TEST_F(DeviceJobs, ListThatFailedOrGotNothingIsSaidPlainly)
{
    Configure();
    // With -4 the fake fills in the names as well as failing, so the worker does receive PART1 and
    // PART2 and has to drop them.
    log->GiveList({"PART1", "PART2"}, -4);
    Post(CZadanie::CMD_LIST_FILES);
    Post(CZadanie::CMD_NEXT_FILE_NAME);
    ASSERT_TRUE(sink.WaitForCode(CZadanie::CMD_FILE_NAME));
    log->GiveList({}, 0);
    Post(CZadanie::CMD_LIST_FILES);
    // The last fetch succeeds with no entries and 0 bytes received. That is told apart from a
    // device without files by kListSentNothing in place of the result 0.
    const Reports expected{{6017, "", -4}, {6017, "", 0}, {6017, "", CWatekRoboczy::kListSentNothing}};
    EXPECT_EQ(expected, Finish());
}

TEST_F(DeviceJobs, APortThatWentAwayIsSaidAfterEveryTransfer)
{
    Configure();
    log->SetResult("/img.bin", -4);
    log->SetResult("/t/LOG.txt", -4);
    log->LosePort();
    const char* lost = "Port lost: the serial port went away (adapter unplugged?)";
    Post(CZadanie::CMD_UPLOAD, "/img.bin");
    Post(CZadanie::CMD_DOWNLOAD_FILE, "/t/LOG.txt");
    // The result's text says what it means and what the memory holds.
    const Reports expected{{6016,
                            "The device or its adapter disappeared during the transfer; plug it "
                            "in and try again. E2 was not touched",
                            -4},
                           {6023, lost, 0},
                           {6018, "LOG.txt", -4},
                           {6023, lost, 0}};
    EXPECT_EQ(expected, Finish());
}

TEST_F(DeviceJobs, AnImageThatChangedDuringTheUploadIsSaid)
{
    Configure();
    log->SetResult("/cut.bin", -3);
    log->SetResult("/missing.bin", -3);
    // Both uploads return -3, and only this mark differs. It selects the other sentence and adds
    // the 6023 report, which the unreadable file does not get.
    log->ChangeImage("/cut.bin");
    Post(CZadanie::CMD_UPLOAD, "/cut.bin");
    Post(CZadanie::CMD_UPLOAD, "/missing.bin");
    const Reports expected{{6016,
                            "Another program cut, extended or rewrote the image file while it was "
                            "sent; what went out is not the image as it was chosen. E2 was not "
                            "touched",
                            -3},
                           {6023, "File error: the image changed during the upload", 0},
                           {6016,
                            "The image file could not be read, or it holds a line that cannot be "
                            "sent whole. E2 was not touched",
                            -3}};
    EXPECT_EQ(expected, Finish());
}

TEST_F(DeviceJobs, NextNameOfAnEmptyListIsEmpty)
{
    // No list has been fetched and nothing is configured. The request is answered all the same,
    // with the empty name that also ends a list.
    Post(CZadanie::CMD_NEXT_FILE_NAME);
    EXPECT_EQ((Reports{{6017, "", 0}}), Finish());
}

TEST_F(DeviceJobs, DownloadFileReportsTheNameAfterTheLastSlashWithTheResult)
{
    Configure();
    log->SetResult("/data/abc.txt", 0);
    log->SetResult("/data/sub/LOG.DAT", -4);
    log->SetResult("plain.txt", -1);
    Post(CZadanie::CMD_DOWNLOAD_FILE, "/data/abc.txt");
    Post(CZadanie::CMD_DOWNLOAD_FILE, "/data/sub/LOG.DAT");
    Post(CZadanie::CMD_DOWNLOAD_FILE, "plain.txt");
    Post(CZadanie::CMD_DOWNLOAD_FILE, "");
    // The report carries the part after the last slash, or the whole text if it has none, while
    // the protocol gets the full path. An empty path is answered like the end of a list, with
    // 6017.
    const Reports expected{
        {6018, "abc.txt", 0}, {6018, "LOG.DAT", -4}, {6018, "plain.txt", -1}, {6017, "", 0},
    };
    EXPECT_EQ(expected, Finish());
    // The empty text downloads nothing.
    const Lines calls{
        "download E2 /data/abc.txt 1111 3333 via com3",
        "download E2 /data/sub/LOG.DAT 1111 3333 via com3",
        "download E2 plain.txt 1111 3333 via com3",
    };
    EXPECT_EQ(calls, Calls("download"));
}

TEST_F(DeviceJobs, EachOperationGetsItsTimeOutsAndResult)
{
    Configure();
    log->SetResult("/img/a.s19", -5);
    log->SetResult("/out/e.bin", -2);
    log->GiveList({"N1"}, 0);
    Post(CZadanie::CMD_UPLOAD, "/img/a.s19");
    Post(CZadanie::CMD_DOWNLOAD, "/out/e.bin");
    Post(CZadanie::CMD_LIST_FILES);
    const Reports expected{
        {6016,
         "The bootloader did not say that it is ready to receive (no 'C'). E2 was not touched", -5},
        {6015, "The E-memory did not accept the memory selection.", -2},
        {6017, "N1", 0}};
    EXPECT_EQ(expected, Finish());
    const Lines calls{
        "upload E2 /img/a.s19 1111 2222 via com3",
        "download E2 /out/e.bin 1111 3333 via com3",
        "list 1111 3333 via com3",
    };
    // Collected by kind, uploads first, so the comparison covers the arguments of the calls and
    // not the order in which they were made.
    Lines got = Calls("upload");
    for (const char* prefix : {"download", "list"})
        for (const std::string& line : Calls(prefix))
            got.push_back(line);
    EXPECT_EQ(calls, got);
}

TEST_F(DeviceJobs, ASecondInterfaceReplacesTheFirstAndTheProtocolUsesIt)
{
    Configure();
    Post(CZadanie::CMD_SET_INTERFACE, kLink5);
    Post(CZadanie::CMD_UPLOAD, "/x.hex");
    Finish();
    // The devices are destroyed after the exit has been reported, so Finish can return before
    // their last lines are written. Without this wait the comparison would depend on timing.
    ASSERT_TRUE(log->WaitForLine("interface com5 gone"));
    // The old interface goes before the new one is made. The protocol is made once and stays: it
    // is bound to com5 and gets the time-outs of that string, 4444 and 5555.
    const Lines expected{
        "protocol made",
        "interface com3 made",
        "interface com3 gone",
        "interface com5 made",
        "upload E2 /x.hex 4444 5555 via com5",
        // At the end the protocol goes before the interface it refers to.
        "protocol gone",
        "interface com5 gone",
    };
    EXPECT_EQ(expected, log->Lines());
}

TEST_F(DeviceJobs, InterfaceGetsThePortAndLineSettingsOfTheString)
{
    // After the port come baud rate, word length, parity, stop bits, RTS/CTS, XON/XOFF and three
    // time-outs. The second string has spaces before its baud rate, which must not matter, and a
    // twelfth field for low latency.
    Post(CZadanie::CMD_SET_INTERFACE, "COM;\\\\.\\com12;19200;7;2;2;1;1;10;20;30");
    Post(CZadanie::CMD_SET_INTERFACE, "COM;com1;  57600;5;1;1;2;3;10;20;30;0");
    Finish();
    ASSERT_TRUE(log->WaitForLine("interface com1 gone"));
    EXPECT_EQ((Lines{"interface \\\\.\\com12 made", "interface \\\\.\\com12 gone",
                     "interface com1 made", "interface com1 gone"}),
              Calls("interface"));
    const std::vector<ctb::SerialPort_DCS> settings = log->Settings();
    ASSERT_EQ(2u, settings.size());
    EXPECT_EQ(19200, settings[0].baud);
    EXPECT_EQ(7, settings[0].wordlen);
    EXPECT_EQ(2, settings[0].parity);
    EXPECT_EQ(2, settings[0].stopbits);
    EXPECT_TRUE(settings[0].rtscts);
    EXPECT_TRUE(settings[0].xonxoff);
    EXPECT_TRUE(settings[0].lowLatency); // eleven fields: on
    EXPECT_EQ(57600, settings[1].baud);
    EXPECT_EQ(5, settings[1].wordlen);
    EXPECT_EQ(1, settings[1].parity);
    EXPECT_EQ(1, settings[1].stopbits);
    EXPECT_FALSE(settings[1].rtscts); // only exactly 1 turns them on
    EXPECT_FALSE(settings[1].xonxoff);
    EXPECT_FALSE(settings[1].lowLatency);
}

TEST_F(DeviceJobs, ProtocolNameIsCaseSensitive)
{
    Post(CZadanie::CMD_SET_PROTOCOL, "long");
    Post(CZadanie::CMD_SET_INTERFACE, kLink3);
    Post(CZadanie::CMD_UPLOAD, "/x.hex");
    // A transfer that cannot start gives two reports: its usual result code with -1 and no
    // sentence, then 6023 with the reason.
    EXPECT_EQ((Reports{{6016, "", -1}, {6023, "No protocol", 0}}), Finish());
    EXPECT_TRUE(Calls("protocol").empty());
    EXPECT_TRUE(Calls("upload").empty());
}

TEST_F(DeviceJobs, AnotherProtocolNameDropsTheCurrentOne)
{
    Configure();
    Post(CZadanie::CMD_SET_PROTOCOL, "SHORT");
    Post(CZadanie::CMD_DOWNLOAD, "/x.bin");
    EXPECT_EQ((Reports{{6015, "", -1}, {6023, "No protocol", 0}}), Finish());
    // The unknown name removes the LONG protocol without making another. Were the old one kept,
    // the download would run with a protocol that the user has just deselected.
    EXPECT_EQ((Lines{"protocol made", "protocol gone"}), Calls("protocol"));
}

// Needs no fixture: each case makes a worker, queue and sink of its own, since settings left by
// one case would hide what the next one lacks.
TEST(DeviceJobsMissing, TransfersWithoutProtocolOrInterfaceFailWithAReason)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<CZadanie::tCOMMANDS, const char*>> setup;
        const char* reason;
    };
    const Case cases[] = {
        {"nothing set", {}, "No protocol"},
        {"interface only", {{CZadanie::CMD_SET_INTERFACE, kLink3}}, "No protocol"},
        {"protocol only", {{CZadanie::CMD_SET_PROTOCOL, "LONG"}}, "No interface"},
        // A new protocol is bound only by the next CMD_SET_INTERFACE.
        {"protocol after interface",
         {{CZadanie::CMD_SET_PROTOCOL, "LONG"}, {CZadanie::CMD_SET_INTERFACE, kLink3},
          {CZadanie::CMD_SET_PROTOCOL, "LONG"}},
         "No interface"},
        {"not COM",
         {{CZadanie::CMD_SET_PROTOCOL, "LONG"}, {CZadanie::CMD_SET_INTERFACE, kLink3},
          {CZadanie::CMD_SET_INTERFACE, "USB;com1;9600;8;0;1;0;0;1;2;3"}},
         "No interface"},
        {"empty string",
         {{CZadanie::CMD_SET_PROTOCOL, "LONG"}, {CZadanie::CMD_SET_INTERFACE, ""}},
         "No interface"},
        {"fields missing",
         {{CZadanie::CMD_SET_PROTOCOL, "LONG"}, {CZadanie::CMD_SET_INTERFACE, "COM;com1;9600;8"}},
         "No interface"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto caseLog = std::make_shared<DeviceLog>();
        ReportSink caseSink;
        CKolejka caseQueue(&caseSink);
        // Made after the queue and the sink, so that at the end of the round it is destroyed
        // first, while both still exist.
        RunningWorker worker(caseQueue, 0, caseLog->Factories());
        ASSERT_TRUE(worker.Running());
        const auto post = [&](CZadanie::tCOMMANDS code, const wxString& text) {
            caseQueue.DodajZadanie(CZadanie(code, text), CKolejka::PRIORITY_NORMAL);
        };
        for (const auto& [code, text] : c.setup)
            post(code, text);
        post(CZadanie::CMD_UPLOAD, "/u.hex");
        post(CZadanie::CMD_DOWNLOAD, "/d.bin");
        post(CZadanie::CMD_LIST_FILES, "");
        post(CZadanie::CMD_DOWNLOAD_FILE, "/dir/F.txt");
        post(CZadanie::CMD_EXIT, "");
        ASSERT_TRUE(caseSink.WaitForCode(CZadanie::CMD_EXIT));
        // The start and the exit are in this list, because the sink is read directly and not
        // through Finish. The downloaded file keeps its name in the report although nothing was
        // fetched.
        const Reports expected{
            {6001, "", 1},
            {6016, "", -1}, {6023, c.reason, 0},
            {6015, "", -1}, {6023, c.reason, 0},
            {6017, "", -1}, {6023, c.reason, 0},
            {6018, "F.txt", -1}, {6023, c.reason, 0},
            {5006, "", 1},
        };
        EXPECT_EQ(expected, caseSink.Reports());
        // Failing reports are not enough: none of the logged lines may begin with a transfer,
        // which would mean that the protocol was called without what it needs.
        for (const char* call : {"upload", "download", "list"})
            for (const std::string& line : caseLog->Lines())
                EXPECT_NE(0, line.compare(0, std::strlen(call), call)) << line;
    }
}
