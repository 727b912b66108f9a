#include "dialogs/ListaDlg.h"
#include "tests/gui/support/FrameFixture.h"

#include <wx/checklst.h>
#include <wx/filedlg.h>

namespace
{
using CommandsTest = FrameFixture;
}

TEST_F(CommandsTest, SendFileWithoutAFileShowsAMessageButStillSendsTheMemory)
{
    wxTEST_DIALOG(Command(MainFrm::ID_MENUITEM10), ExpectMessage("Select file", "No selected file"));
    EXPECT_EQ((JobList{"6007 Bootloader K, M, R series"}), TakeJobs());
    EXPECT_EQ("Hello", Status(0));
}

TEST_F(CommandsTest, SendFileQueuesMemoryThenUpload)
{
    Open("/images/a.bin", 0);
    Command(MainFrm::ID_MENUPAMIECE2);
    TakeJobs();
    Command(MainFrm::ID_MENUITEM10);
    EXPECT_EQ((JobList{"6007 E2", "6009 /images/a.bin"}), TakeJobs());
    EXPECT_EQ("Upload in progress...", Status(0));
}

TEST_F(CommandsTest, OpenCompletesTheExtensionOfItsOwnFilterOnly)
{
    const struct
    {
        const char* path;
        int filter;
        const char* expected;
    } cases[] = {
        {"/i/image", 1, "/i/image.bin"},   {"/i/image.BIN", 1, "/i/image.BIN"},
        {"/i/image.Bin", 1, "/i/image.Bin.bin"}, {"/i/image", 0, "/i/image"},
        {"/i/a.hex", 2, "/i/a.hex"},       {"/i/a", 2, "/i/a.hex"},
        {"/i/a", 3, "/i/a.s19"},           {"/i/a.bin", 3, "/i/a.bin.s19"},
        {"/x.bin/image", 1, "/x.bin/image"}, {"/i/image", 4, "/i/image"},
    };
    for (const auto& c : cases)
    {
        Open(c.path, c.filter);
        EXPECT_EQ(c.expected, frame->GetSelectedFile()) << c.path << " filter " << c.filter;
    }
    // The chosen file's folder, whichever folder the chooser showed.
    EXPECT_EQ("/i", wxGetApp().GetParam("/Settings/FileFolder"));
    Open("/typed/elsewhere/fw.bin", 0, "/shown");
    EXPECT_EQ("/typed/elsewhere", wxGetApp().GetParam("/Settings/FileFolder"));
    Open("/fw.bin", 0, "/shown");
    EXPECT_EQ("/", wxGetApp().GetParam("/Settings/FileFolder"));
}

TEST_F(CommandsTest, OpenShowsLongPathsShortenedInField3)
{
    const wxString thirty = "/" + wxString('a', 29);
    const wxString thirtyOne = "/" + wxString('b', 30);
    const wxString forty = "/" + wxString('c', 34) + "/d.bin";
    Open(thirty, 0);
    EXPECT_EQ(thirty, Status(3));
    Open(thirtyOne, 0);
    EXPECT_EQ("..." + thirtyOne, Status(3));
    Open(forty, 0);
    EXPECT_EQ("..." + forty.Right(35), Status(3));
}

TEST_F(CommandsTest, CancelledOpenChangesNothing)
{
    wxGetApp().SetParam("/Settings/FileFolder", "/start");
    frame->openAnswers.push_back(MainFrm::OpenChoice{});
    Command(MainFrm::ID_MENUITEM1);
    EXPECT_EQ("/start", frame->offeredFolder);
    EXPECT_EQ("Select file", frame->GetSelectedFile());
    EXPECT_EQ("Select file", Status(3));
    EXPECT_EQ("/start", wxGetApp().GetParam("/Settings/FileFolder"));
}

// GTK's chooser takes no path while it is not shown, so the answer itself comes from a script
// (above); here only the dialog the user sees.
TEST_F(CommandsTest, TheRealOpenDialogHasItsTitleAndFilters)
{
    MainFrm::OpenChoice choice;
    choice.confirmed = true;
    wxTEST_DIALOG(choice = frame->MainFrm::AskForImageFile("/tmp"),
                  ExpectDialog<wxFileDialog>([&](wxFileDialog* dialog) {
                      EXPECT_EQ("File selection", dialog->GetMessage());
                      EXPECT_EQ("All memory files (*.bin,*.hex,*.s19)|*.bin;*.hex;*.s19|"
                                "Binary files (*.bin) |*.bin|Hexdecimal files (*.hex) |*.hex|"
                                "Files in S19 format (*.s19) |*.s19|All files (*.*)|*.*",
                                dialog->GetWildcard());
                      EXPECT_EQ(0, dialog->GetFilterIndex());
                      EXPECT_FALSE(dialog->HasFlag(wxFD_OVERWRITE_PROMPT));
                      return wxID_CANCEL;
                  }));
    EXPECT_FALSE(choice.confirmed);
}

TEST_F(CommandsTest, DownloadFilesChoosesItsCase)
{
    // No file: the message; the memory goes to the worker all the same.
    Command(MainFrm::ID_MENUPAMIECT0);
    TakeJobs();
    wxTEST_DIALOG(Command(MainFrm::ID_MENUITEM9), ExpectMessage("No selected file", "Select file"));
    EXPECT_EQ((JobList{"6007 Bootloader QL series"}), TakeJobs());

    // The data memory lists the device's files, chosen file or not.
    Command(MainFrm::ID_MENUPAMIECT1);
    TakeJobs();
    frame->GetListDialog()->DodajNazwePliku("OLD");
    Command(MainFrm::ID_MENUITEM9);
    EXPECT_EQ((JobList{"6007 Data QL series", "6011"}), TakeJobs());
    EXPECT_EQ("Download in progress...", Status(0));
    EXPECT_EQ(0u, frame->GetListDialog()->GetList()->GetCount());

    Open("/images/e.bin", 0);
    Command(MainFrm::ID_MENUPAMIECE1);
    TakeJobs();
    Command(MainFrm::ID_MENUITEM9);
    EXPECT_EQ((JobList{"6007 E1", "6008 /images/e.bin"}), TakeJobs());

    Command(MainFrm::ID_MENUPAMIECB0);
    TakeJobs();
    wxTEST_DIALOG(Command(MainFrm::ID_MENUITEM9),
                  ExpectMessage("Downloading bootloader is not available.", "Download bootloader"));
    EXPECT_EQ((JobList{"6007 Bootloader K, M, R series"}), TakeJobs());
}

TEST_F(CommandsTest, SettingsReconfiguresTheWorkerWhateverTheOutcome)
{
    wxTEST_DIALOG(Command(MainFrm::ID_MENUITEM8),
                  ExpectDialog<InterfaceDlg>([](InterfaceDlg*) { return wxID_CANCEL; }));
    const wxString parameters = wxGetApp().GetInterfaceDlg()->PobierzParametryInterfejsu("COM");
    EXPECT_EQ((JobList{"6004 LONG", "6005 " + parameters.utf8_string()}), TakeJobs());
}

TEST_F(CommandsTest, ClosingOnlyQueuesExitEachTime)
{
    frame->Show();
    Command(MainFrm::ID_MENUITEM2);
    frame->Close();
    ProcessEvents();
    EXPECT_EQ((JobList{"5006", "5006"}), TakeJobs());
    EXPECT_FALSE(wxTopLevelWindows.empty());
}

TEST_F(CommandsTest, AMemoryThatTakesNoSuchTransferIsRefusedBeforeAnythingIsQueued)
{
    const struct
    {
        long memory;
        long command;
        const char* label;
        const char* message;
        const char* caption;
    } cases[] = {
        {MainFrm::ID_MENUPAMIECT1, MainFrm::ID_MENUITEM10, "Data QL series",
         "The memory 'Data QL series' takes no upload", "Send file"},
        {MainFrm::ID_MENUPAMIECT0, MainFrm::ID_MENUITEM9, "Bootloader QL series",
         "The memory 'Bootloader QL series' takes no download", "Download files"},
    };
    Open("/images/a.bin", 0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        Command(c.memory);
        TakeJobs();
        wxTEST_DIALOG(Command(c.command), ExpectMessage(c.message, c.caption));
        // The memory goes to the worker as with every command; no transfer does.
        EXPECT_EQ((JobList{std::string("6007 ") + c.label}), TakeJobs());
        EXPECT_EQ("Hello", Status(0));
    }
}
