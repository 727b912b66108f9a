#include "dialogs/ListaDlg.h"
#include "tests/gui/support/GuiTest.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/frame.h>
#include <wx/tooltip.h>

#include <cstdlib>
#include <string>
#include <vector>

// The dialog as the user meets it: shown modally over the main window and driven by real key
// presses through the X server.
namespace
{
constexpr int kStillOpen = -2;

class ListaDlgKeysTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        parent = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(40, 30), wxSize(496, 380));
        parent->Show();
        dialog = new ListaDlg(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize);
        wxGetApp().SetParam("/Settings/ListFolder", "/data");
        dialog->WyczyscListe();
        for (const char* name : {"A.DAT", "B.DAT", "C.DAT", "D.DAT"})
            dialog->DodajNazwePliku(name);
    }
    void TearDown() override
    {
        dialog->Destroy();
        parent->Destroy();
        WaitUntil([] { return wxTopLevelWindows.empty(); });
        GuiFixture::TearDown();
    }

    // Shows the dialog modally; once it is up and `focus` holds the keyboard, runs `keys`. A
    // dialog that the keys leave open is closed, and the result is then kStillOpen. `opened`
    // gets the control that held the keyboard as the dialog came up.
    int RunWithKeys(wxWindow* focus, const std::function<void()>& keys,
                    wxWindow** opened = nullptr)
    {
        dialog->CallAfter([=] {
            bool up = false;
            const bool ready = WaitUntil([&] {
                if (!dialog->IsShownOnScreen())
                    return false;
                if (!up && opened)
                    *opened = wxWindow::FindFocus();
                up = true;
                // Without a window manager the X keyboard focus comes with this.
                dialog->Raise();
                focus->SetFocus();
                return wxWindow::FindFocus() == focus;
            }, std::chrono::seconds(5));
            EXPECT_TRUE(ready) << "the dialog did not take the keyboard";
            if (ready)
                keys();
            if (!WaitUntil([&] { return !dialog->IsModal(); }, std::chrono::seconds(2)))
                dialog->EndModal(kStillOpen);
        });
        return dialog->ShowModal();
    }
    // Keys by their X names ("space", "alt+s"), sent as the keyboard sends them. (The toolkit's
    // own simulator drops some letters with Alt.)
    static void Press(const std::string& keys)
    {
        ASSERT_EQ(0, std::system(("xdotool key --clearmodifiers " + keys).c_str())) << keys;
    }
    std::vector<bool> Ticks()
    {
        std::vector<bool> ticks;
        for (unsigned i = 0; i < dialog->GetList()->GetCount(); ++i)
            ticks.push_back(dialog->GetList()->IsChecked(i));
        return ticks;
    }
    wxWindow* Control(long id) { return dialog->FindWindow(id); }

    wxFrame* parent = nullptr;
    ListaDlg* dialog = nullptr;
};
} // namespace

TEST_F(ListaDlgKeysTest, SpaceTicksAndUnticksTheCurrentFile)
{
    dialog->GetList()->SetSelection(1);
    std::vector<bool> once, twice;
    const int result = RunWithKeys(dialog->GetList(), [&] {
        Press("space");
        WaitUntil([&] { return Ticks()[1]; }, std::chrono::seconds(2));
        once = Ticks();
        Press("space");
        WaitUntil([&] { return !Ticks()[1]; }, std::chrono::seconds(2));
        twice = Ticks();
        Press("Escape");
    });
    EXPECT_EQ((std::vector<bool>{false, true, false, false}), once);
    EXPECT_EQ((std::vector<bool>{false, false, false, false}), twice);
    EXPECT_EQ(wxID_CANCEL, result);
}

TEST_F(ListaDlgKeysTest, EnterConfirmsTheDownloadAndEscapeCancels)
{
    bool chooserOpened = false;
    dialog->SetFolderChooser([&](wxWindow*, const wxString&) {
        chooserOpened = true;
        return wxString();
    });
    const struct
    {
        const char* key;
        int result;
    } cases[] = {{"Return", wxID_OK}, {"Escape", wxID_CANCEL}};
    for (const auto& c : cases)
    {
        dialog->GetList()->SetSelection(0);
        EXPECT_EQ(c.result, RunWithKeys(dialog->GetList(), [&] { Press(c.key); })) << c.key;
        EXPECT_FALSE(chooserOpened) << c.key;
    }
}

// Nothing highlighted yet: the list has the keyboard, and Enter still means "Download files".
TEST_F(ListaDlgKeysTest, OpensWithTheListAtTheKeyboardAndEnterConfirms)
{
    wxWindow* opened = nullptr;
    EXPECT_EQ(wxID_OK, RunWithKeys(dialog->GetList(), [&] { Press("Return"); }, &opened));
    EXPECT_EQ(dialog->GetList(), opened);
}

TEST_F(ListaDlgKeysTest, TheFolderButtonIsOneTabAfterTheDialogButtons)
{
    wxWindow* folderButton = Control(ListaDlg::ID_BITMAPBUTTON1);
    ASSERT_TRUE(folderButton->GetToolTip());
    EXPECT_EQ("Select folder", folderButton->GetToolTip()->GetTip());
    wxWindow* reached = nullptr;
    RunWithKeys(Control(wxID_OK), [&] {
        Press("Tab");
        WaitUntil([&] { return wxWindow::FindFocus() == folderButton; },
                  std::chrono::seconds(2));
        reached = wxWindow::FindFocus();
        Press("Escape");
    });
    EXPECT_EQ(folderButton, reached);
}

// Alt and the underlined letter press the button; the visible texts stay the plain ones.
TEST_F(ListaDlgKeysTest, EveryButtonHasItsMnemonic)
{
    const struct
    {
        long id;
        const char* label;
        const char* text;
    } buttons[] = {
        {ListaDlg::ID_BUTTON1, "&Check all", "Check all"},
        {ListaDlg::ID_BUTTON2, "&Uncheck all", "Uncheck all"},
        {ListaDlg::ID_BUTTON3, "Check &selected and below", "Check selected and below"},
        {wxID_CANCEL, "&Cancel", "Cancel"},
        {wxID_OK, "&Download files", "Download files"},
    };
    for (const auto& b : buttons)
    {
        wxButton* button = wxDynamicCast(Control(b.id), wxButton);
        ASSERT_TRUE(button) << b.text;
        EXPECT_EQ(b.label, button->GetLabel());
        EXPECT_EQ(b.text, button->GetLabelText());
    }

    for (unsigned i = 0; i < dialog->GetList()->GetCount(); ++i)
        dialog->GetList()->Check(i);
    std::vector<bool> afterUncheck, afterBelow;
    const int result = RunWithKeys(dialog->GetList(), [&] {
        Press("alt+u");
        WaitUntil([&] { return !Ticks()[0]; }, std::chrono::seconds(2));
        afterUncheck = Ticks();
        dialog->GetList()->SetSelection(2);
        Press("alt+s");
        WaitUntil([&] { return Ticks()[2]; }, std::chrono::seconds(2));
        afterBelow = Ticks();
        Press("alt+d");
    });
    EXPECT_EQ((std::vector<bool>{false, false, false, false}), afterUncheck);
    EXPECT_EQ((std::vector<bool>{false, false, true, true}), afterBelow);
    EXPECT_EQ(wxID_OK, result);
}

TEST_F(ListaDlgKeysTest, EachShowingIsCentredOnTheMainWindow)
{
    // At the left and at the right of the screen, where the dialog fits whole once centred.
    const wxRect screen = wxGetClientDisplayRect();
    const int top = screen.y + (screen.height - parent->GetSize().y) / 2;
    for (const wxPoint& where : {wxPoint(screen.x + 20, top),
                                 wxPoint(screen.GetRight() - parent->GetSize().x - 20, top)})
    {
        parent->Move(where);
        ProcessEvents();
        wxPoint centre;
        RunWithKeys(dialog->GetList(), [&] {
            centre = dialog->GetScreenRect().GetPosition() + dialog->GetSize() / 2;
            Press("Escape");
        });
        const wxPoint wanted = parent->GetScreenRect().GetPosition() + parent->GetSize() / 2;
        EXPECT_NEAR(wanted.x, centre.x, 12) << where.x;
        EXPECT_NEAR(wanted.y, centre.y, 12) << where.y;
    }
}
