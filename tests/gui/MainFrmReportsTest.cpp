#include "Kody/ReportEvent.h"
#include "Kody/Watek.h"
#include "app/BarGauge.h"
#include "dialogs/ListaDlg.h"
#include "protocol/LongProtocol.h"
#include "tests/gui/support/FrameFixture.h"

#include <wx/checklst.h>
#include <wx/gauge.h>

namespace
{
// Adds a gauge reader and a helper that brings the window to the point where the names have
// arrived. The helper leaves the chain open: the test itself must send the empty name that ends
// the list.
class ReportsTest : public FrameFixture
{
protected:
    int Gauge()
    {
        return wxDynamicCast(frame->FindWindow(MainFrm::ID_GAUGE1), wxGauge)->GetValue();
    }
    // Starts a file list download and reports the names as the worker would.
    void ListFiles(std::initializer_list<const char*> names)
    {
        // The folder has to be in the store before the download command, which clears the list and
        // thereby reloads the folder. The expected paths starting with "/dl/" depend on it.
        wxGetApp().SetParam("/Settings/ListFolder", "/dl");
        Command(MainFrm::ID_MENUPAMIECT1);
        Command(MainFrm::ID_MENUITEM9);
        TakeJobs();
        for (const char* name : names)
        {
            Report(CZadanie::CMD_FILE_NAME, name);
            // One reply per name: the window asks for the next one only after it has taken this
            // one.
            EXPECT_EQ((JobList{"6012"}), TakeJobs());
        }
    }
};
} // namespace

TEST_F(ReportsTest, ResultsBecomeMessagesAndResetTheGauge)
{
    // The same number means different things for the two directions: -1 is "SOH error" after an
    // upload and "ENQ error" after a download. The last value of each group lies just past the
    // known ones and must give an empty text.
    const struct
    {
        CZadanie::tCOMMANDS code;
        int value;
        const char* text;
    } cases[] = {
        {CZadanie::CMD_UPLOAD_RESULT, 0, "Success"},    {CZadanie::CMD_UPLOAD_RESULT, -1, "SOH error"},
        {CZadanie::CMD_UPLOAD_RESULT, -2, "Ex error"},  {CZadanie::CMD_UPLOAD_RESULT, -3, "File error"},
        {CZadanie::CMD_UPLOAD_RESULT, -4, "Data error"}, {CZadanie::CMD_UPLOAD_RESULT, -5, "No C"},
        {CZadanie::CMD_UPLOAD_RESULT, -6, "EOT error"}, {CZadanie::CMD_UPLOAD_RESULT, -7, "End error"},
        {CZadanie::CMD_UPLOAD_RESULT, -8, ""},          {CZadanie::CMD_DOWNLOAD_RESULT, 0, "Success"},
        {CZadanie::CMD_DOWNLOAD_RESULT, -1, "ENQ error"}, {CZadanie::CMD_DOWNLOAD_RESULT, -2, "Ex error"},
        {CZadanie::CMD_DOWNLOAD_RESULT, -3, "File error"}, {CZadanie::CMD_DOWNLOAD_RESULT, -4, "Data error"},
        {CZadanie::CMD_DOWNLOAD_RESULT, -5, ""},
    };
    for (const auto& c : cases)
    {
        // Text and gauge are set to something else first, so that an empty text or a zero
        // afterwards is a real change and not a leftover.
        Report(CZadanie::CMD_STATUS_TEXT, "before");
        Report(CZadanie::CMD_PROGRESS, wxString(), 40);
        EXPECT_EQ(40, Gauge());
        Report(c.code, wxString(), c.value);
        EXPECT_EQ(c.text, Status(0)) << c.code << " " << c.value;
        EXPECT_EQ(0, Gauge());
    }
}

TEST_F(ReportsTest, ProgressMemoryAndStatusText)
{
    // A value above the gauge's range is held at its end, 100.
    Report(CZadanie::CMD_PROGRESS, wxString(), 136);
    EXPECT_EQ(100, Gauge());
    Report(CZadanie::CMD_MEMORY_SHOWN, "E3");
    EXPECT_EQ("E3", Status(1));
    Report(CZadanie::CMD_STATUS_TEXT, "Operation not available.");
    EXPECT_EQ("Operation not available.", Status(0));
}

TEST_F(ReportsTest, UnknownCodeIsPassedOn)
{
    // The handler skips an event whose code it does not know, which lets other handlers see it. A
    // new event starts unskipped, so the second one shows that a known code is consumed.
    wxThreadEvent event(wxEVT_WORKER_REPORT, 6003);
    frame->ProcessWindowEvent(event);
    EXPECT_TRUE(event.GetSkipped());
    wxThreadEvent known(wxEVT_WORKER_REPORT, CZadanie::CMD_STATUS_TEXT);
    frame->ProcessWindowEvent(known);
    EXPECT_FALSE(known.GetSkipped());
}

TEST_F(ReportsTest, FileListChainDownloadsTheTickedFilesOneByOne)
{
    ListFiles({"A", "B", "C.DAT"});
    wxTEST_DIALOG(Report(CZadanie::CMD_FILE_NAME, ""), ExpectDialog<ListaDlg>([](ListaDlg* d) {
                      EXPECT_EQ(3u, d->GetList()->GetCount());
                      d->GetList()->Check(0);
                      d->GetList()->Check(2);
                      return wxID_OK;
                  }));
    EXPECT_EQ((JobList{"6013 /dl/A.txt"}), TakeJobs());
    Report(CZadanie::CMD_FILE_DOWNLOADED, "A.txt", -3);
    EXPECT_EQ("A.txt: File error", Status(0));
    EXPECT_EQ((JobList{"6013 /dl/C.DAT"}), TakeJobs());
    // The last file: a failure on the way is not left to the status bar alone.
    wxTEST_DIALOG(Report(CZadanie::CMD_FILE_DOWNLOADED, "C.DAT", 0),
                  ExpectMessage("1 of 2 files failed:\nA.txt: File error", "Download files"));
    EXPECT_EQ("1 file saved in /dl", Status(0));
    EXPECT_TRUE(TakeJobs().empty());
}

TEST_F(ReportsTest, ChainWithoutFailuresEndsWithoutAMessage)
{
    ListFiles({"A"});
    wxTEST_DIALOG(Report(CZadanie::CMD_FILE_NAME, ""), ExpectDialog<ListaDlg>([](ListaDlg* d) {
                      d->GetList()->Check(0);
                      return wxID_OK;
                  }));
    EXPECT_EQ((JobList{"6013 /dl/A.txt"}), TakeJobs());
    GTestModalHook noDialog(__FILE__, __LINE__, __func__);
    Report(CZadanie::CMD_FILE_DOWNLOADED, "A.txt", 0);
    noDialog.CheckUnmetExpectations();
    EXPECT_EQ("1 file saved in /dl", Status(0));
}

// Names the worker left out of the list are said while the user chooses, and again at the end,
// since each file's status takes their place.
TEST_F(ReportsTest, NamesLeftOutOfTheListAreSaidAgainAtTheEnd)
{
    const wxString leftOut = "Left out '.profile' (begins with '.': a hidden file)";
    // The steps of ListFiles are written out because the status text has to arrive between the
    // command and the first name.
    wxGetApp().SetParam("/Settings/ListFolder", "/dl");
    Command(MainFrm::ID_MENUPAMIECT1);
    Command(MainFrm::ID_MENUITEM9);
    TakeJobs();
    Report(CZadanie::CMD_STATUS_TEXT, leftOut);
    Report(CZadanie::CMD_FILE_NAME, "A");
    EXPECT_EQ((JobList{"6012"}), TakeJobs());
    wxTEST_DIALOG(Report(CZadanie::CMD_FILE_NAME, ""), ExpectDialog<ListaDlg>([&](ListaDlg* d) {
                      // The note must still be readable in the status bar while the selection is
                      // open.
                      EXPECT_EQ(leftOut, Status(0));
                      d->GetList()->Check(0);
                      return wxID_OK;
                  }));
    EXPECT_EQ((JobList{"6013 /dl/A.txt"}), TakeJobs());
    // The final message lists the failed files first and then the notes gathered while the list
    // was loading.
    wxTEST_DIALOG(Report(CZadanie::CMD_FILE_DOWNLOADED, "A.txt", -4),
                  ExpectMessage("1 of 1 files failed:\nA.txt: Data error\n" + leftOut, "Download files"));

    // The next chain starts without it, and a status text after the list is no note of it.
    ListFiles({"B"});
    wxTEST_DIALOG(Report(CZadanie::CMD_FILE_NAME, ""), ExpectDialog<ListaDlg>([](ListaDlg* d) {
                      d->GetList()->Check(0);
                      return wxID_OK;
                  }));
    Report(CZadanie::CMD_STATUS_TEXT, "COM1 absent");
    EXPECT_EQ((JobList{"6013 /dl/B.txt"}), TakeJobs());
    GTestModalHook noDialog(__FILE__, __LINE__, __func__);
    // If the earlier note or the later status text had been kept, this last report would open a
    // message.
    Report(CZadanie::CMD_FILE_DOWNLOADED, "B.txt", 0);
    noDialog.CheckUnmetExpectations();
}

// Download files again while a list is loading or its files are coming: nothing is queued, no
// name is listed twice, and the selection is shown once; afterwards it works again.
TEST_F(ReportsTest, OneFileListAtATime)
{
    ListFiles({"A", "B"});
    Command(MainFrm::ID_MENUITEM9);
    EXPECT_EQ((JobList{"6007 Data QL series"}), TakeJobs());
    EXPECT_EQ("Download in progress...", Status(0));
    wxTEST_DIALOG(Report(CZadanie::CMD_FILE_NAME, ""), ExpectDialog<ListaDlg>([](ListaDlg* d) {
                      EXPECT_EQ(2u, d->GetList()->GetCount());
                      d->GetList()->Check(0);
                      d->GetList()->Check(1);
                      return wxID_OK;
                  }));
    EXPECT_EQ((JobList{"6013 /dl/A.txt"}), TakeJobs());
    // While the files come: the ticked ones still waiting are kept.
    Command(MainFrm::ID_MENUITEM9);
    EXPECT_EQ((JobList{"6007 Data QL series"}), TakeJobs());
    Report(CZadanie::CMD_FILE_DOWNLOADED, "A.txt", 0);
    EXPECT_EQ((JobList{"6013 /dl/B.txt"}), TakeJobs());
    Report(CZadanie::CMD_FILE_DOWNLOADED, "B.txt", 0);
    EXPECT_EQ("2 files saved in /dl", Status(0));
    // A report that crosses the end of the chain shows nothing.
    GTestModalHook noDialog(__FILE__, __LINE__, __func__);
    Report(CZadanie::CMD_FILE_NAME, "STRAY");
    Report(CZadanie::CMD_FILE_NAME, "");
    noDialog.CheckUnmetExpectations();
    EXPECT_TRUE(TakeJobs().empty());
    Command(MainFrm::ID_MENUITEM9);
    EXPECT_EQ((JobList{"6007 Data QL series", "6011"}), TakeJobs());
}

TEST_F(ReportsTest, CancelledOrFailedListEndsTheChain)
{
    ListFiles({"A"});
    wxTEST_DIALOG(Report(CZadanie::CMD_FILE_NAME, ""),
                  ExpectDialog<ListaDlg>([](ListaDlg*) { return wxID_CANCEL; }));
    // A new 6011 is the proof that the chain has ended; while one is running this command queues
    // only the memory job.
    Command(MainFrm::ID_MENUITEM9);
    EXPECT_EQ((JobList{"6007 Data QL series", "6011"}), TakeJobs());
    // An empty name with a negative value reports a failed list, which must end the chain just as
    // a cancel does.
    Report(CZadanie::CMD_FILE_NAME, "", -4);
    Command(MainFrm::ID_MENUITEM9);
    EXPECT_EQ((JobList{"6007 Data QL series", "6011"}), TakeJobs());
}

TEST_F(ReportsTest, ClosingDuringATransferSaysSoUntilItEnds)
{
    frame->Show();
    frame->Close();
    EXPECT_EQ("Hello", Status(0)) << "nothing to wait for";
    TakeJobs();

    // The upload started here is what makes the next Close differ from the first one.
    Open("/images/e.bin", 0);
    Command(MainFrm::ID_MENUITEM10);
    frame->Close();
    EXPECT_EQ(MainFrm::kClosingText, Status(0));
    // Until the transfer's result arrives, other reports must not replace the closing text.
    Report(CZadanie::CMD_MEMORY_SHOWN, "E1");
    Report(CZadanie::CMD_STATUS_TEXT, "COM1 busy");
    EXPECT_EQ(MainFrm::kClosingText, Status(0));
    Report(CZadanie::CMD_UPLOAD_RESULT, wxString(), 0);
    EXPECT_EQ("Success", Status(0));
}

TEST_F(ReportsTest, ActivityWithoutAKnownWholeMovesTheGauge)
{
    Report(CZadanie::CMD_PROGRESS, wxString(), 30);
    EXPECT_EQ(30, Gauge());
    // Pulsing: no share of a whole, and not a value taken for one.
    Report(CZadanie::CMD_PROGRESS, wxString(), CLongProtocol::kProgressActivity);
    EXPECT_NE(-1, Gauge());
    // A result also ends the pulsing and puts the gauge back to zero.
    Report(CZadanie::CMD_DOWNLOAD_RESULT, wxString(), 0);
    EXPECT_EQ(0, Gauge());
}

TEST_F(ReportsTest, FileListCancelledOrNothingTicked)
{
    ListFiles({"A"});
    wxTEST_DIALOG(Report(CZadanie::CMD_FILE_NAME, ""),
                  ExpectDialog<ListaDlg>([](ListaDlg*) { return wxID_CANCEL; }));
    EXPECT_EQ("No selected file", Status(0));
    EXPECT_TRUE(TakeJobs().empty());

    // Confirmed with nothing ticked: said, and the chain is over, so a new list may start.
    ListFiles({"A"});
    wxTEST_DIALOG(Report(CZadanie::CMD_FILE_NAME, ""),
                  ExpectDialog<ListaDlg>([](ListaDlg*) { return wxID_OK; }));
    EXPECT_EQ("No files chosen", Status(0));
    EXPECT_TRUE(TakeJobs().empty());
    Command(MainFrm::ID_MENUITEM9);
    EXPECT_EQ((JobList{"6007 Data QL series", "6011"}), TakeJobs());
}

TEST_F(ReportsTest, EmptyListStillShowsTheDialog)
{
    // No names, but the closing report carries no error: an empty list is still a list, unlike the
    // failures in the next test.
    ListFiles({});
    wxTEST_DIALOG(Report(CZadanie::CMD_FILE_NAME, ""), ExpectDialog<ListaDlg>([](ListaDlg* d) {
                      EXPECT_EQ(0u, d->GetList()->GetCount());
                      return wxID_OK;
                  }));
    EXPECT_TRUE(TakeJobs().empty());
}

// A list that failed, or of which nothing arrived, is no list: nothing to choose from, and it is said.
TEST_F(ReportsTest, FailedListShowsNoDialog)
{
    const struct
    {
        int result;
        const char* status;
    } cases[] = {
        {-4, "Data error"},
        {-1, "ENQ error"},
        {CWatekRoboczy::kListSentNothing, "No files listed: the device sent nothing"},
    };
    for (const auto& c : cases)
    {
        // Each turn runs a chain of its own, which works because the failure before it closed the
        // previous one.
        ListFiles({});
        GTestModalHook noDialog(__FILE__, __LINE__, __func__);
        // The third argument is the list's result; the last case uses a constant of the worker to
        // tell an empty transfer from a protocol error.
        Report(CZadanie::CMD_FILE_NAME, "", c.result);
        noDialog.CheckUnmetExpectations();
        EXPECT_EQ(c.status, Status(0));
        EXPECT_TRUE(TakeJobs().empty());
    }
}

TEST_F(ReportsTest, ExitReportDestroysTheWindow)
{
    frame->Show();
    Report(CZadanie::CMD_EXIT, wxString(), 1);
    ASSERT_TRUE(WaitUntil([] { return wxTopLevelWindows.empty(); }));
    // The window has deleted itself, so the pointer must not be used again, not even during
    // teardown.
    frame = nullptr;
}

TEST_F(ReportsTest, AFailedResultKeepsItsTextAndTellsWhatItMeansInTheTip)
{
    const wxString partial = "The device did not accept a line, frame or block of the image. E1 "
                             "holds a partial image (1280 of 4096 bytes): run the upload again";
    wxTEST_DIALOG(Report(CZadanie::CMD_UPLOAD_RESULT, partial, -4), ExpectMessage(partial, "Send file"));
    EXPECT_EQ("Data error", Status(0));
    EXPECT_EQ(partial, frame->GetResultTip());
    const wxString selection = "The E-memory did not accept the memory selection.";
    wxTEST_DIALOG(Report(CZadanie::CMD_DOWNLOAD_RESULT, selection, -2),
                  ExpectMessage(selection, "Download files"));
    EXPECT_EQ("Ex error", Status(0));
    EXPECT_EQ(selection, frame->GetResultTip());
    // The next transfer is not about the last one.
    Open("/images/e.bin", 0);
    Command(MainFrm::ID_MENUPAMIECE1);
    Command(MainFrm::ID_MENUITEM10);
    EXPECT_EQ("Upload in progress...", frame->GetResultTip());
    wxTEST_DIALOG(Report(CZadanie::CMD_UPLOAD_RESULT, partial, -4), ExpectMessage(partial, "Send file"));
    // A success has nothing more to say: the earlier failure's tip goes, and no box comes.
    GTestModalHook noDialog(__FILE__, __LINE__, __func__);
    Report(CZadanie::CMD_UPLOAD_RESULT, wxString(), 0);
    noDialog.CheckUnmetExpectations();
    EXPECT_EQ("Success", Status(0));
    EXPECT_EQ("Success", frame->GetResultTip());
}

// A port that could not be opened has no sentence of its own: the port's text, which the worker
// reports right after the result, is what the box says.
TEST_F(ReportsTest, APortThatCouldNotBeOpenedIsSaidInABox)
{
    const struct
    {
        CZadanie::tCOMMANDS code;
        const char* caption;
    } cases[] = {{CZadanie::CMD_UPLOAD_RESULT, "Send file"},
                 {CZadanie::CMD_DOWNLOAD_RESULT, "Download files"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.caption);
        Report(c.code, wxString(), -1, TransferEnd::Unavailable);
        wxTEST_DIALOG(Report(CZadanie::CMD_STATUS_TEXT, "COM1 absent"),
                      ExpectMessage("COM1 absent", c.caption));
        EXPECT_EQ("COM1 absent", Status(0));
        // Only that text: a later one is no failure's.
        GTestModalHook noDialog(__FILE__, __LINE__, __func__);
        Report(CZadanie::CMD_STATUS_TEXT, "later");
        noDialog.CheckUnmetExpectations();
    }
}

// The window closing: a failure is left to the status bar, where the closing text follows.
TEST_F(ReportsTest, NoFailureBoxWhileTheWindowCloses)
{
    Open("/images/e.bin", 0);
    Command(MainFrm::ID_MENUITEM10);
    frame->Show();
    frame->Close();
    GTestModalHook noDialog(__FILE__, __LINE__, __func__);
    Report(CZadanie::CMD_UPLOAD_RESULT, "The device did not answer.", -1);
    noDialog.CheckUnmetExpectations();
    EXPECT_EQ("SOH error", Status(0));
}

// A port that is gone ends the list at its file, with the port's text, rather than every later
// file failing the same way.
TEST_F(ReportsTest, AFileListEndsAtAPortThatIsGone)
{
    const struct
    {
        TransferEnd end;
        const char* text;
    } cases[] = {
        {TransferEnd::PortLost, "Port lost: the serial port went away (adapter unplugged?)"},
        {TransferEnd::Unavailable, "COM1 absent"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        ListFiles({"A", "B", "C"});
        wxTEST_DIALOG(Report(CZadanie::CMD_FILE_NAME, ""), ExpectDialog<ListaDlg>([](ListaDlg* d) {
                          for (unsigned i = 0; i < 3; ++i)
                              d->GetList()->Check(i);
                          return wxID_OK;
                      }));
        EXPECT_EQ((JobList{"6013 /dl/A.txt"}), TakeJobs());
        Report(CZadanie::CMD_FILE_DOWNLOADED, "A.txt", 0);
        EXPECT_EQ((JobList{"6013 /dl/B.txt"}), TakeJobs());
        Report(CZadanie::CMD_FILE_DOWNLOADED, "B.txt", -1, c.end);
        EXPECT_TRUE(TakeJobs().empty());
        // The worker says what became of the port right after the file's report.
        wxTEST_DIALOG(Report(CZadanie::CMD_STATUS_TEXT, c.text),
                      ExpectMessage(wxString("1 of 2 files failed:\nB.txt: ") + c.text,
                                    "Download files"));
        EXPECT_EQ(c.text, Status(0));
        EXPECT_TRUE(TakeJobs().empty());
        // The chain is over: a later status text is only that, and a new list may start.
        Report(CZadanie::CMD_STATUS_TEXT, "later");
        Command(MainFrm::ID_MENUITEM9);
        EXPECT_EQ((JobList{"6007 Data QL series", "6011"}), TakeJobs());
        Report(CZadanie::CMD_FILE_NAME, "", -1);
        TakeJobs();
    }
}

// A file the device did not send says what that means: in the field's tooltip, and at the end.
TEST_F(ReportsTest, AFailedFileOfTheListSaysWhatItMeans)
{
    const wxString noRecord =
        "The device sent no record for 'A.txt': it holds no such file, or it does not answer.";
    ListFiles({"A", "B"});
    wxTEST_DIALOG(Report(CZadanie::CMD_FILE_NAME, ""), ExpectDialog<ListaDlg>([](ListaDlg* d) {
                      d->GetList()->Check(0);
                      d->GetList()->Check(1);
                      return wxID_OK;
                  }));
    TakeJobs();
    Report(CZadanie::CMD_FILE_DOWNLOADED, "A.txt", -4, TransferEnd::NothingSent, noRecord);
    EXPECT_EQ("A.txt: Data error", Status(0));
    EXPECT_EQ(noRecord, frame->GetResultTip());
    EXPECT_EQ((JobList{"6013 /dl/B.txt"}), TakeJobs());
    wxTEST_DIALOG(Report(CZadanie::CMD_FILE_DOWNLOADED, "B.txt", 0),
                  ExpectMessage("1 of 2 files failed:\nA.txt: Data error\n    " + noRecord,
                                "Download files"));
    EXPECT_EQ("1 file saved in /dl", Status(0));
}

// While the list is read and while a data file comes, the gauge shows activity, not the last
// transfer's share; after each, 0.
TEST_F(ReportsTest, TheGaugePulsesWhileTheListAndEachFileCome)
{
    auto* gauge = dynamic_cast<BarGauge*>(frame->FindWindow(MainFrm::ID_GAUGE1));
    ASSERT_NE(nullptr, gauge);
    const auto pulsing = [gauge] { return gauge->IsPulsing(); };
    Report(CZadanie::CMD_PROGRESS, wxString(), 100);
    wxGetApp().SetParam("/Settings/ListFolder", "/dl");
    Command(MainFrm::ID_MENUPAMIECT1);
    Command(MainFrm::ID_MENUITEM9);
    TakeJobs();
    EXPECT_TRUE(pulsing());
    // The window's timer keeps it moving.
    gauge->SetValue(50);
    EXPECT_TRUE(WaitUntil(pulsing, std::chrono::seconds(2)));
    Report(CZadanie::CMD_FILE_NAME, "A");
    EXPECT_FALSE(pulsing());
    EXPECT_EQ(0, gauge->GetValue());
    TakeJobs();
    wxTEST_DIALOG(Report(CZadanie::CMD_FILE_NAME, ""), ExpectDialog<ListaDlg>([](ListaDlg* d) {
                      d->GetList()->Check(0);
                      return wxID_OK;
                  }));
    EXPECT_EQ((JobList{"6013 /dl/A.txt"}), TakeJobs());
    EXPECT_TRUE(pulsing());
    Report(CZadanie::CMD_FILE_DOWNLOADED, "A.txt", 0);
    EXPECT_FALSE(pulsing());
    EXPECT_EQ(0, gauge->GetValue());
    // Nothing moves it once the chain is over.
    EXPECT_FALSE(WaitUntil(pulsing, std::chrono::milliseconds(300)));
}
