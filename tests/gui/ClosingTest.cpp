// Closing the window during a transfer, with the window's real worker on a real port against the
// simulated device: a wait before any of the image went out ends at once, however long its
// time-out; once an upload's image is going out, the user chooses.
#include "Kody/ReportEvent.h"
#include "Kody/ThreadEnd.h"
#include "Kody/Watek.h"
#include "tests/gui/support/FrameFixture.h"
#include "tests/support/DevSim.h"
#include "tests/support/TestFiles.h"

#include <wx/weakref.h>

#include <cstdlib>
#include <memory>

using namespace std::chrono_literals;

namespace
{
// Ten minutes each: a window that waited out any of them would miss every deadline below.
const char kPatientLine[] = "COM;com1;9600;8;0;1;0;0;600000;600000;600000";

struct Told
{
    int code;
    std::string text;
    int value;
};

class ClosingTest : public FrameFixture
{
protected:
    void TearDown() override
    {
        if (alive)
        {
            // The window is still there: the test failed. The worker goes first, as on a close.
            frame->GetTransferStop()->Stop();
            frame->GetQueue()->DodajZadanie(CZadanie(CZadanie::CMD_EXIT, wxString()),
                                            CKolejka::PRIORITY_NORMAL);
            EXPECT_TRUE(WaitUntil([this] { return !alive; }));
        }
        if (started && !end.Wait(10s))
        {
            ADD_FAILURE() << "the worker's thread did not end";
            std::abort();
        }
        if (started)
            frame = nullptr; // it went on the worker's last report
        unsetenv("MIROLAN_COM1");
        FrameFixture::TearDown();
        device.reset();
    }

    // The device, and the worker as the window starts it, with the window's stop.
    void Start(const std::vector<std::string>& options)
    {
        device = std::make_unique<DevSim>(options);
        setenv("MIROLAN_COM1", device->SlavePath().c_str(), 1);
        alive = frame;
        // Called before the window's own handler: what the window was told is kept after it went.
        frame->Bind(wxEVT_WORKER_REPORT, [this](wxThreadEvent& event) {
            reports.push_back({event.GetId(), event.GetString().utf8_string(), event.GetInt()});
            event.Skip();
        });
        auto* worker = new CWatekRoboczy(frame->GetQueue(), 0);
        worker->SignalEndTo(&end);
        worker->StopWith(frame->GetTransferStop());
        started = worker->Run() == wxTHREAD_NO_ERROR;
        ASSERT_TRUE(started);
        ASSERT_TRUE(WaitUntil([this] { return !Status(1).empty(); }));
        frame->GetQueue()->DodajZadanie(CZadanie(CZadanie::CMD_SET_INTERFACE, kPatientLine),
                                        CKolejka::PRIORITY_NORMAL);
    }

    std::vector<Told> ReportsOf(int code) const
    {
        std::vector<Told> found;
        for (const Told& report : reports)
            if (report.code == code)
                found.push_back(report);
        return found;
    }
    bool Gone(std::chrono::milliseconds limit)
    {
        return WaitUntil([this] { return !alive; }, limit);
    }
    // An upload to E1 of size bytes over a slow line, once some of its image has gone out.
    void UploadUnderWay(std::size_t size)
    {
        const std::string image = work.Path() + "/fw.bin";
        WriteFile(image, std::string(size, '\x5A'));
        Start({"--baud", "2400"});
        Open(wxString::FromUTF8(image), 0);
        Command(MainFrm::ID_MENUPAMIECE1);
        Command(MainFrm::ID_MENUITEM10);
        ASSERT_TRUE(WaitUntil(
            [this] {
                for (const Told& report : ReportsOf(CZadanie::CMD_PROGRESS))
                    if (report.value > 0)
                        return true;
                return false;
            },
            20s));
    }

    TempDir work;
    std::unique_ptr<DevSim> device;
    ThreadEnd end;
    bool started = false;
    wxWeakRef<ScriptedFrm> alive;
    std::vector<Told> reports;
};

// The device holds its reply back from here on.
const char kHeld[] = "fault: ";

struct WaitCase
{
    const char* name;
    long memory;
    long command;
    const char* file;     // the chosen file: the image, or the download's target
    const char* contents; // what it holds before
    std::vector<std::string> device;
    const char* held; // what the device's log says once the transfer is where the case wants it
    CZadanie::tCOMMANDS result;
};

void PrintTo(const WaitCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClosingDuringAWait : public ClosingTest, public ::testing::WithParamInterface<WaitCase>
{
};

TEST_P(ClosingDuringAWait, EndsTheTransferAtOnceAsAFailure)
{
    const WaitCase& c = GetParam();
    const std::string file = work.Path() + "/" + c.file;
    WriteFile(file, c.contents);
    Start(c.device);
    Open(wxString::FromUTF8(file), 0);
    Command(c.memory);
    if (c.command == MainFrm::ID_MENUITEM9 && c.memory != MainFrm::ID_MENUPAMIECT1)
    {
        // The old file is there: the window asks before a download may replace it.
        wxTEST_DIALOG(Command(c.command),
                      ExpectDialog<wxMessageDialog>([](wxMessageDialog*) { return wxID_YES; }));
    }
    else
        Command(c.command);
    ASSERT_TRUE(device->WaitForLog(c.held, 10000)) << device->LogText();

    frame->Close();
    ASSERT_TRUE(Gone(20s)) << Status(0);
    const std::vector<Told> results = ReportsOf(c.result);
    ASSERT_EQ(1u, results.size());
    EXPECT_NE(0, results[0].value);
    EXPECT_EQ(CZadanie::CMD_EXIT, reports.back().code);
    // Nothing went out to the device for nothing, and nothing came back into the file.
    EXPECT_EQ(c.contents, ReadFile(file));
}

INSTANTIATE_TEST_SUITE_P(
    Waits, ClosingDuringAWait,
    ::testing::Values(
        WaitCase{"EMemoryWakeUp", MainFrm::ID_MENUPAMIECE1, MainFrm::ID_MENUITEM10, "fw.bin",
                 "image bytes", {"--silent-at", "wake"}, kHeld, CZadanie::CMD_UPLOAD_RESULT},
        WaitCase{"BlockBootloaderReadySign", MainFrm::ID_MENUPAMIECT0, MainFrm::ID_MENUITEM10,
                 "fw.bin", "image bytes", {"--silent-at", "c"}, kHeld, CZadanie::CMD_UPLOAD_RESULT},
        WaitCase{"LineBootloaderFirstReply", MainFrm::ID_MENUPAMIECB0, MainFrm::ID_MENUITEM10,
                 "fw.hex", ":00000001FF\r\n", {"--silent-at", "line:1"}, kHeld,
                 CZadanie::CMD_UPLOAD_RESULT},
        WaitCase{"EMemoryDownloadWakeUp", MainFrm::ID_MENUPAMIECE1, MainFrm::ID_MENUITEM9,
                 "old.bin", "the old download", {"--silent-at", "wake"}, kHeld,
                 CZadanie::CMD_DOWNLOAD_RESULT},
        // Half a minute of memory over this line.
        WaitCase{"EMemoryDownloadUnderWay", MainFrm::ID_MENUPAMIECE3, MainFrm::ID_MENUITEM9,
                 "old.bin", "the old download", {"--demo", "--baud", "1200"},
                 "E3: download of 4096 bytes begins", CZadanie::CMD_DOWNLOAD_RESULT},
        WaitCase{"FileList", MainFrm::ID_MENUPAMIECT1, MainFrm::ID_MENUITEM9, "any.bin", "",
                 {"--demo", "--silent-at", "entry:1"}, kHeld, CZadanie::CMD_FILE_NAME}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClosingTest, TransfersQueuedBeforeTheCloseFailAtOnceToo)
{
    const std::string image = work.Path() + "/fw.bin";
    WriteFile(image, "image bytes");
    Start({"--silent-at", "wake"});
    Open(wxString::FromUTF8(image), 0);
    Command(MainFrm::ID_MENUPAMIECE1);
    for (int i = 0; i < 3; ++i)
        Command(MainFrm::ID_MENUITEM10);
    ASSERT_TRUE(device->WaitForLog("fault: ", 10000)) << device->LogText();

    frame->Close();
    ASSERT_TRUE(Gone(20s)) << Status(0);
    const std::vector<Told> results = ReportsOf(CZadanie::CMD_UPLOAD_RESULT);
    ASSERT_EQ(3u, results.size());
    for (const Told& result : results)
        EXPECT_NE(0, result.value);
}

// The question, checked, answered with answer.
ExpectDialog<wxMessageDialog> StopQuestion(int answer)
{
    return ExpectDialog<wxMessageDialog>([answer](wxMessageDialog* box) {
        EXPECT_EQ("The upload to E1 has not finished.", box->GetMessage().utf8_string());
        EXPECT_EQ("Send file", box->GetTitle().utf8_string());
        EXPECT_EQ("Stop now (E1 will hold a partial image)", box->GetYesLabel().utf8_string());
        EXPECT_EQ("Wait for the end", box->GetNoLabel().utf8_string());
        const long style = box->GetMessageDialogStyle();
        EXPECT_TRUE((style & wxNO_DEFAULT) && (style & wxCENTRE)) << style;
        return answer;
    });
}

TEST_F(ClosingTest, StopNowDuringTheImageEndsItWithThePartialImageSaid)
{
    // A minute of image at this speed.
    UploadUnderWay(16 * 1024);
    wxTEST_DIALOG(frame->Close(), StopQuestion(wxID_YES));
    ASSERT_TRUE(Gone(20s)) << Status(0);
    const std::vector<Told> results = ReportsOf(CZadanie::CMD_UPLOAD_RESULT);
    ASSERT_EQ(1u, results.size());
    EXPECT_NE(0, results[0].value);
    EXPECT_NE(std::string::npos, results[0].text.find("E1 holds a partial image")) << results[0].text;
    EXPECT_EQ(std::string::npos, device->LogText().find("upload complete"));
}

TEST_F(ClosingTest, WaitForTheEndLetsTheUploadFinishAndAsksOnlyOnce)
{
    UploadUnderWay(1024);
    wxTEST_DIALOG(frame->Close(), StopQuestion(wxID_NO));
    ASSERT_TRUE(alive);
    EXPECT_EQ(MainFrm::kClosingText, Status(0));
    // A second close while waiting: no question this time.
    wxTEST_DIALOG(frame->Close(), ExpectDialog<wxMessageDialog>([](wxMessageDialog* box) {
                                      ADD_FAILURE() << "asked again: " << box->GetMessage();
                                      return wxID_NO;
                                  }).Optional());
    ASSERT_TRUE(Gone(60s));
    const std::vector<Told> results = ReportsOf(CZadanie::CMD_UPLOAD_RESULT);
    ASSERT_EQ(1u, results.size());
    EXPECT_EQ(0, results[0].value) << results[0].text;
    EXPECT_NE(std::string::npos, device->LogText().find("upload complete")) << device->LogText();
}
} // namespace
