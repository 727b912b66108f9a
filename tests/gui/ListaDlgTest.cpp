#include "dialogs/ListaDlg.h"
#include "tests/gui/support/GuiTest.h"

#include <wx/checklst.h>
#include <wx/stattext.h>

namespace
{
class ListaDlgTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        dialog = new ListaDlg(nullptr, wxID_ANY, wxDefaultPosition, wxDefaultSize);
    }
    void TearDown() override
    {
        dialog->Destroy();
        WaitUntil([] { return wxTopLevelWindows.empty(); });
        GuiFixture::TearDown();
    }
    // Entries as "name" (unticked) or "+name" (ticked), after clearing with the given folder.
    void Fill(const wxString& folder, std::initializer_list<const char*> entries)
    {
        wxGetApp().SetParam("/Settings/ListFolder", folder);
        dialog->WyczyscListe();
        for (const char* entry : entries)
        {
            const bool ticked = entry[0] == '+';
            dialog->DodajNazwePliku(ticked ? entry + 1 : entry);
            dialog->GetList()->Check(dialog->GetList()->GetCount() - 1, ticked);
        }
    }
    std::vector<wxString> Names()
    {
        std::vector<wxString> names;
        for (unsigned i = 0; i < dialog->GetList()->GetCount(); ++i)
            names.push_back((dialog->GetList()->IsChecked(i) ? "+" : "") +
                            dialog->GetList()->GetString(i));
        return names;
    }
    void Click(long id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        dialog->GetEventHandler()->ProcessEvent(click);
    }
    wxString FolderLabel()
    {
        return wxDynamicCast(dialog->FindWindow(ListaDlg::ID_STATICTEXT2), wxStaticText)->GetLabel();
    }

    ListaDlg* dialog = nullptr;
};
} // namespace

TEST_F(ListaDlgTest, HandsOutTickedFilesFromTheTopAndConsumesTheList)
{
    Fill("/data", {"N1", "+N2", "N3", "+N4"});
    EXPECT_EQ("/data/N2.txt", dialog->PobierzNazwePliku());
    EXPECT_EQ((std::vector<wxString>{"N3", "+N4"}), Names());
    EXPECT_EQ("/data/N4.txt", dialog->PobierzNazwePliku());
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ("", dialog->PobierzNazwePliku());
}

TEST_F(ListaDlgTest, BuildsPathsFromFolderAndName)
{
    const struct
    {
        const char* folder;
        const char* name;
        const char* path;
    } cases[] = {
        {"/data", "LOG.DAT", "/data/LOG.DAT"},
        {"/data", "V1.2.3", "/data/V1.2.3"},
        {".", "X", "./X.txt"},
        {"/", "X", "//X.txt"},
        {"", "X", "/X.txt"},
    };
    for (const auto& c : cases)
    {
        Fill(c.folder, {});
        dialog->DodajNazwePliku(c.name);
        dialog->GetList()->Check(0);
        EXPECT_EQ(c.path, dialog->PobierzNazwePliku()) << c.folder << " + " << c.name;
    }
}

TEST_F(ListaDlgTest, NothingTickedEmptiesTheListAndGivesNothing)
{
    Fill(".", {"A", "B"});
    EXPECT_EQ("", dialog->PobierzNazwePliku());
    EXPECT_TRUE(Names().empty());
}

TEST_F(ListaDlgTest, EmptyNamesAreIgnoredAndDuplicatesKept)
{
    Fill(".", {});
    dialog->DodajNazwePliku("");
    dialog->DodajNazwePliku("A");
    dialog->DodajNazwePliku("A");
    EXPECT_EQ((std::vector<wxString>{"A", "A"}), Names());
}

TEST_F(ListaDlgTest, CheckButtons)
{
    Fill(".", {"+A", "B", "C", "D", "E"});
    Click(ListaDlg::ID_BUTTON3); // nothing highlighted: no change
    EXPECT_EQ((std::vector<wxString>{"+A", "B", "C", "D", "E"}), Names());
    dialog->GetList()->SetSelection(2);
    Click(ListaDlg::ID_BUTTON3);
    EXPECT_EQ((std::vector<wxString>{"+A", "B", "+C", "+D", "+E"}), Names());
    Click(ListaDlg::ID_BUTTON2);
    EXPECT_EQ((std::vector<wxString>{"A", "B", "C", "D", "E"}), Names());
    Click(ListaDlg::ID_BUTTON1);
    EXPECT_EQ((std::vector<wxString>{"+A", "+B", "+C", "+D", "+E"}), Names());
}

TEST_F(ListaDlgTest, ClearingReloadsTheFolderFromTheStore)
{
    EXPECT_EQ("---", FolderLabel());
    Fill("/srv/measurements", {"A"});
    EXPECT_EQ((std::vector<wxString>{"A"}), Names());
    EXPECT_EQ("/srv/measurements", FolderLabel());
    dialog->WyczyscListe();
    EXPECT_TRUE(Names().empty());
}

TEST_F(ListaDlgTest, FolderButtonStoresAChosenFolderAndIgnoresACancel)
{
    Fill("/start", {});
    wxString offered;
    dialog->SetFolderChooser([&](wxWindow*, const wxString& start) {
        offered = start;
        return wxString("/chosen/folder");
    });
    Click(ListaDlg::ID_BITMAPBUTTON1);
    EXPECT_EQ("/start", offered);
    EXPECT_EQ("/chosen/folder", dialog->GetFolder());
    EXPECT_EQ("/chosen/folder", FolderLabel());
    EXPECT_EQ("/chosen/folder", wxGetApp().GetParam("/Settings/ListFolder"));

    dialog->SetFolderChooser([](wxWindow*, const wxString&) { return wxString(); });
    Click(ListaDlg::ID_BITMAPBUTTON1);
    EXPECT_EQ("/chosen/folder", dialog->GetFolder());
    EXPECT_EQ("/chosen/folder", wxGetApp().GetParam("/Settings/ListFolder"));
}

TEST_F(ListaDlgTest, ShowsModallyAndEndsWithTheButtonPressed)
{
    Fill(".", {"A"});
    int result = 0;
    wxTEST_DIALOG(result = dialog->ShowModal(), ExpectDialog<ListaDlg>([](ListaDlg* shown) {
                      EXPECT_EQ(1u, shown->GetList()->GetCount());
                      return wxID_OK;
                  }));
    EXPECT_EQ(wxID_OK, result);
}
