/*
 * Drives the file list dialog through its public methods and synthesized button events, and checks
 * the ticked names, the folder label and the paths it hands out. The fixture creates a fresh
 * dialog per test; Fill puts it in a known state and Names reads that state back in the same
 * notation. Folder and label are tied to the application's parameter store, which the tests both
 * seed and inspect. The later tests show the dialog or measure its controls, so their outcome
 * depends on the toolkit's real fonts and layout.
 */
#include "dialogs/ListaDlg.h"
#include "tests/gui/support/GuiTest.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/stattext.h>
#include <wx/tooltip.h>

#include <vector>

namespace
{
class ListaDlgTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so the dialog lives entirely within what
        // the base prepares.
        GuiFixture::SetUp();
        dialog = new ListaDlg(nullptr, wxID_ANY, wxDefaultPosition, wxDefaultSize);
    }
    void TearDown() override
    {
        // Destroy on a top-level window only schedules the deletion. The wait below runs until the
        // window has really left the global list, so no dialog leaks into the next test.
        dialog->Destroy();
        WaitUntil([] { return wxTopLevelWindows.empty(); });
        GuiFixture::TearDown();
    }
    // Entries as "name" (unticked) or "+name" (ticked), after clearing with the given folder.
    void Fill(const wxString& folder, std::initializer_list<const char*> entries)
    {
        // The store must be written before the list is cleared, because clearing is what makes the
        // dialog read its folder again. In the other order the dialog would keep the previous
        // folder.
        wxGetApp().SetParam("/Settings/ListFolder", folder);
        dialog->WyczyscListe();
        for (const char* entry : entries)
        {
            // "+N2" gives ticked = true and the name "N2". An entry must hold a name: the dialog
            // ignores an empty one, and the Check below would then hit the entry before it, or
            // index -1 on an empty list.
            const bool ticked = entry[0] == '+';
            dialog->DodajNazwePliku(ticked ? entry + 1 : entry);
            // Names are appended, so the one just added sits at count - 1.
            dialog->GetList()->Check(dialog->GetList()->GetCount() - 1, ticked);
        }
    }
    // The inverse of Fill: a ticked N2 comes back as "+N2", so a test can compare against the same
    // notation it filled in.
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
        // The event carries only the button's id and is handled before ProcessEvent returns, so a
        // test can check the effect on the next line without pumping events.
        wxCommandEvent click(wxEVT_BUTTON, id);
        dialog->GetEventHandler()->ProcessEvent(click);
    }
    wxStaticText* FolderControl()
    {
        // The cast gives null if the id is missing or belongs to another class; the callers use
        // the result without checking it.
        return wxDynamicCast(dialog->FindWindow(ListaDlg::ID_STATICTEXT2), wxStaticText);
    }
    // As shown: ampersands are plain characters, not mnemonics.
    wxString FolderLabel() { return FolderControl()->GetLabelText(); }
    wxString FolderTip()
    {
        // A control without a tooltip returns null here. The placeholder text turns that into a
        // readable mismatch instead of a crash.
        const wxToolTip* tip = FolderControl()->GetToolTip();
        return tip ? tip->GetTip() : wxString("(none)");
    }
    // What the toolkit asks for the control as it is now (a label of fixed size keeps an old
    // answer unless told).
    static wxSize Needed(wxWindow* control)
    {
        control->InvalidateBestSize();
        return control->GetBestSize();
    }
    // The label shows the folder, whole or cut in its middle, and fits its width.
    void ExpectFolderShown(const wxString& folder, bool cut)
    {
        SCOPED_TRACE(folder.utf8_string());
        EXPECT_EQ(folder.utf8_string(), FolderTip().utf8_string());
        const wxString shown = FolderLabel();
        const int dots = shown.Find("...");
        // Without dots both parts stay empty. With them, "/home/op...ds/raw" splits into
        // "/home/op" and "ds/raw".
        const wxString head = shown.Left(dots == wxNOT_FOUND ? 0 : dots);
        const wxString tail = dots == wxNOT_FOUND ? wxString() : shown.Mid(dots + 3);
        if (cut)
        {
            // This assertion leaves the helper, not the calling test, so the width checks below
            // are skipped but the test goes on.
            ASSERT_NE(wxNOT_FOUND, dots) << shown.utf8_string();
            // Whole characters on either side of the dots, something of both ends.
            EXPECT_FALSE(head.empty()) << shown.utf8_string();
            EXPECT_FALSE(tail.empty()) << shown.utf8_string();
            EXPECT_TRUE(folder.StartsWith(head)) << shown.utf8_string();
            EXPECT_TRUE(folder.EndsWith(tail)) << shown.utf8_string();
            EXPECT_EQ(shown.length(), head.length() + 3 + tail.length()) << shown.utf8_string();
        }
        else
        {
            EXPECT_EQ(folder.utf8_string(), shown.utf8_string());
        }
        wxStaticText* label = FolderControl();
        const int width = label->GetSize().x;
        // The text must need no more room than the control has, or its end would be clipped.
        EXPECT_LE(Needed(label).x, width);
        // Not cut more than it must be.
        if (cut)
        {
            // Lower bound for a cut text: with a width of 300 and an average character of 8, it
            // must need more than 276 pixels. A cut that threw away many more characters than
            // necessary would fail here.
            EXPECT_GT(Needed(label).x, width - 3 * label->GetCharWidth());
        }
    }

    // Deleted by the toolkit through Destroy, so it must not be deleted directly.
    ListaDlg* dialog = nullptr;
};
} // namespace

TEST_F(ListaDlgTest, HandsOutTickedFilesFromTheTopAndConsumesTheList)
{
    Fill("/data", {"N1", "+N2", "N3", "+N4"});
    // The first ticked entry is returned and removed together with the unticked ones above it: N1
    // and N2 go, N3 and N4 stay. The second call drops N3 the same way, and the third finds an
    // empty list and returns an empty string.
    EXPECT_EQ("/data/N2.txt", dialog->PobierzNazwePliku());
    EXPECT_EQ((std::vector<wxString>{"N3", "+N4"}), Names());
    EXPECT_EQ("/data/N4.txt", dialog->PobierzNazwePliku());
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ("", dialog->PobierzNazwePliku());
}

TEST_F(ListaDlgTest, BuildsPathsFromFolderAndName)
{
    // A name containing a dot is kept as it is, and one without gets ".txt". The separator is
    // added whatever the folder ends in, so "/" gives "//X.txt" and an empty folder gives
    // "/X.txt".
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
    // The search for a ticked entry discards what it passes, so a list without ticks is used up by
    // a single call.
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
    // This highlights the third row without ticking it. The button then ticks from the highlighted
    // row to the end, leaving the rows above as they were: A keeps its tick and B stays without
    // one.
    dialog->GetList()->SetSelection(2);
    Click(ListaDlg::ID_BUTTON3);
    EXPECT_EQ((std::vector<wxString>{"+A", "B", "+C", "+D", "+E"}), Names());
    // The remaining two buttons ignore the highlight, which is still on C: one unticks the whole
    // list, the other ticks it.
    Click(ListaDlg::ID_BUTTON2);
    EXPECT_EQ((std::vector<wxString>{"A", "B", "C", "D", "E"}), Names());
    Click(ListaDlg::ID_BUTTON1);
    EXPECT_EQ((std::vector<wxString>{"+A", "+B", "+C", "+D", "+E"}), Names());
}

TEST_F(ListaDlgTest, ClearingReloadsTheFolderFromTheStore)
{
    // The label's text before a folder has been loaded for the first time.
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
    // Stands in for the folder dialog. It runs inside Click, so the captured variable is filled by
    // the time Click returns.
    dialog->SetFolderChooser([&](wxWindow*, const wxString& start) {
        offered = start;
        return wxString("/chosen/folder");
    });
    Click(ListaDlg::ID_BITMAPBUTTON1);
    EXPECT_EQ("/start", offered);
    EXPECT_EQ("/chosen/folder", dialog->GetFolder());
    EXPECT_EQ("/chosen/folder", FolderLabel());
    // The choice reaches the store under the key that Fill writes, so a later clearing of the list
    // keeps it.
    EXPECT_EQ("/chosen/folder", wxGetApp().GetParam("/Settings/ListFolder"));

    // An empty string is how a chooser reports that the user cancelled.
    dialog->SetFolderChooser([](wxWindow*, const wxString&) { return wxString(); });
    Click(ListaDlg::ID_BITMAPBUTTON1);
    EXPECT_EQ("/chosen/folder", dialog->GetFolder());
    EXPECT_EQ("/chosen/folder", wxGetApp().GetParam("/Settings/ListFolder"));
}

TEST_F(ListaDlgTest, ShowsModallyAndEndsWithTheButtonPressed)
{
    Fill(".", {"A"});
    int result = 0;
    // ShowModal would block, so the macro's hook runs the lambda in place of the user, and the
    // value it returns becomes ShowModal's result. The count inside shows that opening the dialog
    // does not clear the list.
    wxTEST_DIALOG(result = dialog->ShowModal(), ExpectDialog<ListaDlg>([](ListaDlg* shown) {
                      EXPECT_EQ(1u, shown->GetList()->GetCount());
                      return wxID_OK;
                  }));
    EXPECT_EQ(wxID_OK, result);
}

namespace
{
const wxString kLongFolder =
    "/home/operator/measurements/2024/site-north/device-0042/downloads/raw";
// Most letters take two bytes in UTF-8; a cut must fall between letters, never inside one.
const wxString kPolishFolder =
    wxString::FromUTF8("/home/użytkownik/pomiary/Łódź/źródła/żółć/ślęża/gęś/pobrane");
// In a label a single ampersand marks a mnemonic and is not displayed, so this folder comes out
// right only if its ampersands are escaped.
const wxString kAmpersandFolder = "/mnt/R&D/test & calibration/archive/v2.1/all & sundry/x";
} // namespace

// The controls as GTK lays them out: each whole inside the client area, none on another. Buttons
// and labels smaller than their best size clip their text (GTK would also draw them bigger than
// they are placed, over their neighbours).
TEST_F(ListaDlgTest, ControlsLieWholeApartAndInsideTheDialog)
{
    Fill(kLongFolder, {"LOG001.DAT", "LOG002.DAT", "LOG003.DAT", "CONFIG", "SETTINGS.INI",
                       "V1.2.3", "TRACE_2024_05_17", "X"});
    // Positions and sizes are read only after the window is shown and pending events have run, so
    // that the layout is done.
    dialog->Show();
    ProcessEvents();
    // Built from a size, the rectangle starts at 0,0, the same origin the children's positions are
    // relative to.
    const wxRect client(dialog->GetClientSize());
    const std::vector<wxWindow*> children(dialog->GetChildren().begin(),
                                          dialog->GetChildren().end());
    // Counts direct children, so adding or removing a control means changing this number.
    ASSERT_EQ(9u, children.size());
    const auto describe = [](wxWindow* child) {
        const wxRect r = child->GetRect();
        return (child->GetName() + wxString::Format(" (%d,%d %dx%d)", r.x, r.y, r.width, r.height))
            .utf8_string();
    };
    for (wxWindow* child : children)
    {
        SCOPED_TRACE(describe(child));
        EXPECT_TRUE(client.Contains(child->GetRect()))
            << "client " << client.width << "x" << client.height;
        // The other controls are held only to lying inside the client area and apart from each
        // other.
        if (wxDynamicCast(child, wxButton) || wxDynamicCast(child, wxStaticText))
        {
            const wxSize best = Needed(child);
            EXPECT_GE(child->GetSize().x, best.x);
            EXPECT_GE(child->GetSize().y, best.y);
        }
    }
    // Starting j at i + 1 tests each pair once, 36 pairs for nine controls. Edges may touch: a
    // control at x 0 with width 10 does not intersect one at x 10.
    for (size_t i = 0; i < children.size(); ++i)
        for (size_t j = i + 1; j < children.size(); ++j)
            EXPECT_FALSE(children[i]->GetRect().Intersects(children[j]->GetRect()))
                << describe(children[i]) << " and " << describe(children[j]);
}

TEST_F(ListaDlgTest, ALongFolderIsCutInTheMiddleAndWholeInTheTooltip)
{
    // "/mnt/R&D" is short on purpose: it checks ampersands on their own, without a cut.
    const struct
    {
        wxString folder;
        bool cut;
    } cases[] = {
        {kLongFolder, true},
        {kPolishFolder, true},
        {kAmpersandFolder, true},
        {"/data", false},
        {"/mnt/R&D", false},
    };
    for (const auto& c : cases)
    {
        // The same dialog serves all cases, so a whole label following a cut one is covered too.
        Fill(c.folder, {"A"});
        ExpectFolderShown(c.folder, c.cut);
    }
}

TEST_F(ListaDlgTest, TheFolderLabelFollowsEveryChange)
{
    Fill(kLongFolder, {});
    ExpectFolderShown(kLongFolder, true);
    wxString answer;
    // The answer is captured by reference, so one chooser can serve the whole loop and the cancel
    // after it.
    dialog->SetFolderChooser([&](wxWindow*, const wxString&) { return answer; });
    // The first element spells out its type because the bare braces after it give the compiler
    // nothing to deduce one from.
    for (const auto& [chosen, cut] : {std::pair<wxString, bool>{kPolishFolder, true},
                                      {"/short", false},
                                      {kAmpersandFolder, true}})
    {
        answer = chosen;
        Click(ListaDlg::ID_BITMAPBUTTON1);
        ExpectFolderShown(chosen, cut);
    }
    // A cancelled choice leaves it; restoring from the store shows the stored folder.
    answer.clear();
    Click(ListaDlg::ID_BITMAPBUTTON1);
    ExpectFolderShown(kAmpersandFolder, true);
    // The store is changed behind the dialog's back; the label catches up when the list is
    // cleared.
    wxGetApp().SetParam("/Settings/ListFolder", "/srv");
    dialog->WyczyscListe();
    ExpectFolderShown("/srv", false);
}
