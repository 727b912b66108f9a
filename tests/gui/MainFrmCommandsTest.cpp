#include "app/StatusFields.h"
#include "dialogs/ListaDlg.h"
#include "tests/gui/support/FrameFixture.h"
#include "tests/support/TestFiles.h"

#include <wx/checklst.h>
#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

namespace
{
using CommandsTest = FrameFixture;
}

TEST_F(CommandsTest, SendFileWithoutAFileShowsAMessageButStillSendsTheMemory)
{
    // The two texts stand in the opposite order to those of the download command's message further
    // down.
    wxTEST_DIALOG(Command(MainFrm::ID_MENUITEM10), ExpectMessage("Select file", "No selected file"));
    EXPECT_EQ((JobList{"6007 Bootloader K, M, R series"}), TakeJobs());
    // No upload was started, so the first field keeps its initial text.
    EXPECT_EQ("Hello", Status(0));
}

TEST_F(CommandsTest, SendFileQueuesMemoryThenUpload)
{
    Open("/images/a.bin", 0);
    Command(MainFrm::ID_MENUPAMIECE2);
    // Drops what choosing the memory queued, so the comparison below sees only the send command's
    // own jobs.
    TakeJobs();
    Command(MainFrm::ID_MENUITEM10);
    // The memory job must come before the upload, since the worker takes jobs in this order and
    // has to know the target first.
    EXPECT_EQ((JobList{"6007 E2", "6009 /images/a.bin"}), TakeJobs());
    EXPECT_EQ("Upload in progress...", Status(0));
}

TEST_F(CommandsTest, OpenCompletesTheExtensionOfItsOwnFilterOnly)
{
    // Filters 1, 2 and 3 stand for .bin, .hex and .s19; 0 and 4 leave the path alone. An extension
    // counts as present in all lower or all upper case, so ".BIN" is kept while ".Bin" gets ".bin"
    // added. A foreign extension is not replaced: "/i/a.bin" under filter 3 becomes
    // "/i/a.bin.s19".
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
    // The third argument is the folder the chooser displayed; the stored folder must come from the
    // path itself.
    Open("/typed/elsewhere/fw.bin", 0, "/shown");
    EXPECT_EQ("/typed/elsewhere", wxGetApp().GetParam("/Settings/FileFolder"));
    // For a file in the root the stored folder is "/", not an empty string.
    Open("/fw.bin", 0, "/shown");
    EXPECT_EQ("/", wxGetApp().GetParam("/Settings/FileFolder"));
}

// As much of the path's end as the field holds, the file name always whole; the whole path in
// the field's tooltip; again when the field's width changes.
TEST_F(CommandsTest, OpenShowsTheEndOfALongPathThatFitsField3)
{
    auto* bar = static_cast<StatusBarWithResult*>(frame->GetStatusBar());
    frame->Show();
    const wxString deep = "/data/" + wxString('x', 200) + "/measurements/run7/fw.bin";
    const auto shownWidth = [bar] {
        wxClientDC dc(bar);
        dc.SetFont(bar->GetFont());
        return dc.GetTextExtent(bar->GetStatusText(3)).GetWidth();
    };
    const auto room = [bar] {
        wxRect rect;
        bar->GetFieldRect(3, rect);
        return rect.GetWidth();
    };
    Open(deep, 0);
    const wxString narrow = Status(3);
    EXPECT_TRUE(narrow.StartsWith(".../")) << narrow;
    EXPECT_TRUE(narrow.EndsWith("/run7/fw.bin")) << narrow;
    EXPECT_LT(shownWidth(), room());
    EXPECT_EQ(deep, bar->TipAt(3));
    EXPECT_EQ(deep, frame->GetSelectedFile());

    // A short path stays whole.
    Open("/i/fw.bin", 0);
    EXPECT_EQ("/i/fw.bin", Status(3));
    EXPECT_EQ("/i/fw.bin", bar->TipAt(3));

    // A wider field shows more of the path.
    Open(deep, 0);
    const int before = room();
    frame->SetClientSize(frame->GetClientSize().GetWidth() + 400, frame->GetClientSize().GetHeight());
    ASSERT_TRUE(WaitUntil([&] { return room() > before + 300; }, std::chrono::seconds(3)));
    EXPECT_TRUE(WaitUntil([&] { return Status(3).length() > narrow.length(); }, std::chrono::seconds(3)))
        << Status(3);
    EXPECT_TRUE(Status(3).EndsWith("/measurements/run7/fw.bin")) << Status(3);
    EXPECT_LT(shownWidth(), room());
}

TEST_F(CommandsTest, CancelledOpenChangesNothing)
{
    wxGetApp().SetParam("/Settings/FileFolder", "/start");
    // A default-constructed choice serves as the cancelled answer.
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
    // Preset to true, so the false expected at the end has to come from the cancelled dialog.
    choice.confirmed = true;
    // The qualified call bypasses the scripted override and runs the window's own implementation.
    wxTEST_DIALOG(choice = frame->MainFrm::AskForImageFile("/tmp"),
                  ExpectDialog<wxFileDialog>([&](wxFileDialog* dialog) {
                      EXPECT_EQ("File selection", dialog->GetMessage());
                      EXPECT_EQ("All memory files (*.bin,*.hex,*.s19)|*.bin;*.hex;*.s19|"
                                "Binary files (*.bin) |*.bin|Hexdecimal files (*.hex) |*.hex|"
                                "Files in S19 format (*.s19) |*.s19|All files (*.*)|*.*",
                                dialog->GetWildcard());
                      // Index 0 is the combined filter, the one that completes no extension.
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
    // A leftover name, so that the empty list checked below proves the command clears it before
    // new names arrive.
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
    // A file is still selected from the step before, so the refusal depends on the memory alone.
    // The memory job is queued regardless.
    wxTEST_DIALOG(Command(MainFrm::ID_MENUITEM9),
                  ExpectMessage("Downloading bootloader is not available.", "Download bootloader"));
    EXPECT_EQ((JobList{"6007 Bootloader K, M, R series"}), TakeJobs());
}

TEST_F(CommandsTest, SettingsReconfiguresTheWorkerWhateverTheOutcome)
{
    wxTEST_DIALOG(Command(MainFrm::ID_MENUITEM8),
                  ExpectDialog<InterfaceDlg>([](InterfaceDlg*) { return wxID_CANCEL; }));
    // Read after the dialog has closed and from the same method the window uses, so the test does
    // not depend on particular interface settings.
    const wxString parameters = wxGetApp().GetInterfaceDlg()->PobierzParametryInterfejsu("COM");
    EXPECT_EQ((JobList{"6004 LONG", "6005 " + parameters.utf8_string()}), TakeJobs());
}

TEST_F(CommandsTest, ClosingOnlyQueuesExitEachTime)
{
    frame->Show();
    Command(MainFrm::ID_MENUITEM2);
    frame->Close();
    // Lets a pending destruction happen before the check, so a window that is still listed was
    // really kept.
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

// No memory ticked: the name "None", which takes neither transfer; and nothing is sent for it.
TEST_F(CommandsTest, WithNoMemoryTickedBothTransfersAreRefused)
{
    Open("/images/a.bin", 0);
    // A radio group always has one ticked: without its items there is none.
    wxMenu* memories = frame->GetMenuBar()->GetMenu(1);
    while (memories->GetMenuItemCount() > 0)
        memories->Destroy(memories->FindItemByPosition(0));
    ASSERT_EQ("None", frame->GetSelectedMemory());
    wxTEST_DIALOG(Command(MainFrm::ID_MENUITEM10),
                  ExpectMessage("The memory 'None' takes no upload", "Send file"));
    wxTEST_DIALOG(Command(MainFrm::ID_MENUITEM9),
                  ExpectMessage("The memory 'None' takes no download", "Download files"));
    EXPECT_TRUE(TakeJobs().empty());
    EXPECT_EQ("Hello", Status(0));
}

// Downloading an E-memory into a file that exists asks first, No being the default; a new file
// is not asked about.
TEST_F(CommandsTest, DownloadingOverAnExistingFileAsksFirst)
{
    TempDir dir;
    const std::string existing = dir.Path() + "/fw.bin";
    WriteFile(existing, "old");
    Command(MainFrm::ID_MENUPAMIECE2);
    Open(wxString::FromUTF8(existing), 0);
    TakeJobs();
    const auto answer = [](int button) {
        return ExpectDialog<wxMessageDialog>([button](wxMessageDialog* box) {
            EXPECT_EQ("Replace fw.bin with the contents of E2?", box->GetMessage());
            EXPECT_EQ("Download files", box->GetTitle());
            const long style = box->GetMessageDialogStyle();
            EXPECT_TRUE((style & wxYES_NO) == wxYES_NO);
            EXPECT_TRUE(style & wxNO_DEFAULT);
            return button;
        });
    };
    wxTEST_DIALOG(Command(MainFrm::ID_MENUITEM9), answer(wxID_NO));
    EXPECT_EQ((JobList{"6007 E2"}), TakeJobs());
    EXPECT_EQ("Hello", Status(0));
    EXPECT_EQ("old", ReadFile(existing));

    wxTEST_DIALOG(Command(MainFrm::ID_MENUITEM9), answer(wxID_YES));
    EXPECT_EQ((JobList{"6007 E2", "6008 " + existing}), TakeJobs());
    EXPECT_EQ("Download in progress...", Status(0));

    const std::string fresh = dir.Path() + "/new.bin";
    Open(wxString::FromUTF8(fresh), 0);
    GTestModalHook noDialog(__FILE__, __LINE__, __func__);
    Command(MainFrm::ID_MENUITEM9);
    noDialog.CheckUnmetExpectations();
    EXPECT_EQ((JobList{"6007 E2", "6008 " + fresh}), TakeJobs());
}

// Mnemonics and accelerators are in the menus, and none of them gets into a memory name.
TEST_F(CommandsTest, MenusHaveMnemonicsAndAccelerators)
{
    wxMenuBar* bar = frame->GetMenuBar();
    const char* titles[] = {"&File", "&Memory", "&Connection", "&Opertions"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(titles[i], bar->GetMenuLabel(i));
    const struct
    {
        long id;
        const char* label;
        int key; // 0: no accelerator
    } items[] = {
        {MainFrm::ID_MENUITEM1, "&Open", 'O'},
        {MainFrm::ID_MENUITEM2, "E&xit", 'Q'},
        {MainFrm::ID_MENUITEM8, "&Settings", ','},
        {MainFrm::ID_MENUITEM9, "&Download files", 'D'},
        {MainFrm::ID_MENUITEM10, "&Send file", 'U'},
        {MainFrm::ID_MENUPAMIECB0, "&Bootloader K, M, R series", 0},
        {MainFrm::ID_MENUPAMIECT0, "Bootloader &QL series", 0},
        {MainFrm::ID_MENUPAMIECT1, "&Data QL series", 0},
        {MainFrm::ID_MENUPAMIECE1, "E&1", 0},
        {MainFrm::ID_MENUPAMIECE4, "E&4", 0},
    };
    for (const auto& c : items)
    {
        SCOPED_TRACE(c.label);
        wxMenuItem* item = bar->FindItem(c.id);
        ASSERT_NE(nullptr, item);
        EXPECT_EQ(c.label, item->GetItemLabel().BeforeFirst('\t'));
        std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        if (c.key == 0)
        {
            EXPECT_EQ(nullptr, accel);
            continue;
        }
        ASSERT_NE(nullptr, accel);
        EXPECT_EQ(wxACCEL_CTRL, accel->GetFlags());
        EXPECT_EQ(c.key, accel->GetKeyCode());
    }
    // The plain name is what is sent and stored.
    Command(MainFrm::ID_MENUPAMIECT0);
    EXPECT_EQ((JobList{"6007 Bootloader QL series"}), TakeJobs());
    frame->Destroy();
    ASSERT_TRUE(WaitUntil([] { return wxTopLevelWindows.empty(); }));
    frame = nullptr;
    EXPECT_EQ("Bootloader QL series", wxGetApp().GetParam("/Settings/Memory"));
}

// A real key press reaches the command through its accelerator.
TEST_F(CommandsTest, CtrlDStartsDownloadFiles)
{
    Command(MainFrm::ID_MENUPAMIECT1);
    TakeJobs();
    frame->Show();
    frame->Raise();
    frame->SetFocus();
    ASSERT_TRUE(WaitUntil([this] { return frame->IsActive(); }, std::chrono::seconds(3)));
    wxUIActionSimulator keys;
    keys.Char('d', wxMOD_CONTROL);
    EXPECT_TRUE(WaitUntil([this] { return frame->GetQueue()->Stacksize() >= 2; },
                          std::chrono::seconds(3)));
    EXPECT_EQ((JobList{"6007 Data QL series", "6011"}), TakeJobs());
}
