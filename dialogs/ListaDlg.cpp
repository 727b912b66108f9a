#include "dialogs/ListaDlg.h"

#include "config/SettingKeys.h"
#include "config/SettingsAccess.h"
#include "protocol/ListedNames.h"
#include "resources/Resources.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/dcclient.h>
#include <wx/dirdlg.h>
#include <wx/stattext.h>

#include <algorithm>
#include <initializer_list>

const long ListaDlg::ID_BUTTON1 = wxNewId();
const long ListaDlg::ID_BUTTON2 = wxNewId();
const long ListaDlg::ID_CHECKLISTBOX1 = wxNewId();
const long ListaDlg::ID_BUTTON3 = wxNewId();
const long ListaDlg::ID_BITMAPBUTTON1 = wxNewId();
const long ListaDlg::ID_STATICTEXT1 = wxNewId();
const long ListaDlg::ID_STATICTEXT2 = wxNewId();

namespace
{
// Empty text means cancelled, which OnbbWybierzKatalogClick takes as keeping the folder; anything
// else put in m_chooseFolder has to do the same.
wxString ChooseFolderWithToolkit(wxWindow* parent, const wxString& start)
{
    wxDirDialog chooser(parent, "Select folder for saving files", start);
    return chooser.ShowModal() == wxID_OK ? chooser.GetPath() : wxString();
}

// The layout was drawn for a toolkit with 23 px buttons and a 234 x 414 client area. GTK's
// buttons are about 34 px high and wider, so every control takes at least the size the toolkit
// asks for, and whatever would then touch its neighbour moves right or down; the dialog grows.
const wxSize kDesignedClient(234, 414);
constexpr int kSpace = 8; // between neighbours and to the edges

void FitBest(wxWindow* control)
{
    wxSize size = control->GetSize();
    size.IncTo(control->GetBestSize());
    control->SetSize(size);
}

// A row of controls at its drawn height or below top, each at its drawn x or past the one before,
// all centred on the row's tallest. Returns the row's bottom edge (one past it).
int PlaceRow(int top, std::initializer_list<wxWindow*> row)
{
    // A row must not be empty, as its first control is read straight away.
    int drawn = (*row.begin())->GetPosition().y;
    int height = 0;
    for (wxWindow* control : row)
    {
        drawn = std::min(drawn, control->GetPosition().y);
        height = std::max(height, control->GetSize().y);
    }
    // With 34 px buttons the first row sits at 288 and returns 322; the next is given 330 and uses
    // that instead of its drawn 320.
    const int y = std::max(top, drawn);
    int right = 0;
    for (wxWindow* control : row)
    {
        const wxSize size = control->GetSize();
        // right is 0 only for the first control, which keeps its drawn x. One drawn at 120 stays
        // there when right is 108, but moves to 128 when right is 120.
        const int x = right ? std::max(control->GetPosition().x, right + kSpace)
                            : control->GetPosition().x;
        control->Move(x, y + (height - size.y) / 2);
        right = x + size.x;
    }
    return y + height;
}
} // namespace

ListaDlg::ListaDlg(wxWindow* parent, wxWindowID id, const wxPoint&, const wxSize&)
    : m_chooseFolder(ChooseFolderWithToolkit)
{
    Create(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "id");
    SetClientSize(kDesignedClient);
    Button1 = new wxButton(this, ID_BUTTON1, "&Check all", wxPoint(8, 288), wxDefaultSize, 0,
                           wxDefaultValidator, "ID_BUTTON1");
    Button2 = new wxButton(this, ID_BUTTON2, "&Uncheck all", wxPoint(120, 288), wxDefaultSize, 0,
                           wxDefaultValidator, "ID_BUTTON2");
    CheckListBox1 = new wxCheckListBox(this, ID_CHECKLISTBOX1, wxPoint(8, 8), wxSize(216, 272), 0,
                                       nullptr, wxLB_SINGLE, wxDefaultValidator,
                                       "ID_CHECKLISTBOX1");
    Button3 = new wxButton(this, ID_BUTTON3, "Check &selected and below", wxPoint(16, 320),
                           wxDefaultSize, 0, wxDefaultValidator, "ID_BUTTON3");
    btnCancel = new wxButton(this, wxID_CANCEL, "&Cancel", wxPoint(16, 384), wxDefaultSize, 0,
                             wxDefaultValidator, "wxID_CANCEL");
    btnOK = new wxButton(this, wxID_OK, "&Download files", wxPoint(112, 384), wxDefaultSize, 0,
                         wxDefaultValidator, "wxID_OK");
    bbWybierzKatalog = new wxBitmapButton(this, ID_BITMAPBUTTON1, GetResourceBundle("bmp_load"),
                                          wxPoint(16, 352), wxSize(32, 23), wxBU_AUTODRAW,
                                          wxDefaultValidator, "ID_BITMAPBUTTON1");
    bbWybierzKatalog->SetToolTip("Select folder");
    StaticText1 = new wxStaticText(this, ID_STATICTEXT1, "Folder:", wxPoint(56, 360),
                                   wxDefaultSize, 0, "ID_STATICTEXT1");
    StaticText2 = new wxStaticText(this, ID_STATICTEXT2, "---", wxPoint(104, 360), wxDefaultSize,
                                   wxST_NO_AUTORESIZE, "ID_STATICTEXT2");
    // Enter confirms the download; the folder button is one Tab further, after the dialog's buttons.
    btnOK->SetDefault();
    PlaceControls();

    Bind(wxEVT_BUTTON, &ListaDlg::OnbtnZaznaczWszystkoClick, this, ID_BUTTON1);
    Bind(wxEVT_BUTTON, &ListaDlg::OnbtnOdznaczWszystkoClick, this, ID_BUTTON2);
    Bind(wxEVT_BUTTON, &ListaDlg::OnbtnZaznaczPonizszeClick, this, ID_BUTTON3);
    Bind(wxEVT_BUTTON, &ListaDlg::OnbbWybierzKatalogClick, this, ID_BITMAPBUTTON1);
    Bind(wxEVT_CHAR_HOOK, &ListaDlg::OnCharHook, this);
}

ListaDlg::~ListaDlg() = default;

bool ListaDlg::Show(bool show)
{
    if (show)
    {
        CentreOnParent();
        // The keys start in the list: arrows move, Space ticks, Enter downloads.
        CheckListBox1->SetFocus();
    }
    return wxDialog::Show(show);
}

void ListaDlg::PlaceControls()
{
    for (wxWindow* control : std::initializer_list<wxWindow*>{Button1, Button2, Button3, btnCancel,
                                                              btnOK, bbWybierzKatalog, StaticText1,
                                                              StaticText2})
        FitBest(control);
    int bottom = CheckListBox1->GetRect().GetBottom() + 1;
    for (auto row : {std::initializer_list<wxWindow*>{Button1, Button2}, {Button3},
                     {bbWybierzKatalog, StaticText1, StaticText2}, {btnCancel, btnOK}})
        bottom = PlaceRow(bottom + kSpace, row);
    // The folder label takes whatever width is left; its text is cut to fit it.
    int right = 0;
    // StaticText2 is left out because its width follows from the client width found here; counting
    // it would let its text widen the dialog.
    for (wxWindow* control : GetChildren())
        if (control != StaticText2)
            right = std::max(right, control->GetRect().GetRight() + 1);
    const wxSize client(std::max(kDesignedClient.x, right + kSpace),
                        std::max(kDesignedClient.y, bottom + kSpace));
    SetClientSize(client);
    // Same margin on both sides: a 234 px client and an x of 8 give a width of 218. wxDefaultCoord
    // keeps the height.
    CheckListBox1->SetSize(client.x - 2 * CheckListBox1->GetPosition().x, wxDefaultCoord);
    StaticText2->SetSize(client.x - kSpace - StaticText2->GetPosition().x, wxDefaultCoord);
}

void ListaDlg::ShowFolder()
{
    StaticText2->SetToolTip(m_folder);
    // Measures with the label's own font, or the cut would be made for other letter widths.
    wxClientDC dc(StaticText2);
    dc.SetFont(StaticText2->GetFont());
    const int width = StaticText2->GetSize().x;
    // GTK may ask a pixel more than the text measures; cut more until the label is content.
    // Ampersands are shown as they are, so they count as characters.
    for (int room = width;; --room)
    {
        StaticText2->SetLabelText(wxControl::Ellipsize(m_folder, dc, wxELLIPSIZE_MIDDLE, room,
                                                       wxELLIPSIZE_FLAGS_NONE));
        // A fixed-size label keeps its first best size unless told.
        StaticText2->InvalidateBestSize();
        // The test on room ends the loop even when no text fits.
        if (room <= 0 || StaticText2->GetBestSize().x <= width)
            break;
    }
}

// The list keeps some keys from GTK: Enter without a highlighted file, and Alt with some letters.
// Enter there still downloads, and Alt with a button's underlined letter presses that button
// (a letter two buttons share is left to GTK, which moves between them).
void ListaDlg::OnCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const bool enter = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
    if (enter && event.GetModifiers() == wxMOD_NONE && FindFocus() == CheckListBox1)
        return Press(btnOK);
    if (event.GetModifiers() == wxMOD_ALT && key > 0 && key < 128)
    {
        wxWindow* only = nullptr;
        int found = 0;
        for (wxWindow* button : {Button1, Button2, Button3, btnCancel, btnOK})
        {
            const wxString label = button->GetLabel();
            const int amp = label.Find('&');
            if (amp != wxNOT_FOUND && amp + 1 < int(label.length()) &&
                wxTolower(label[amp + 1]) == wxTolower(key))
            {
                only = button;
                ++found;
            }
        }
        if (found == 1)
            return Press(only);
    }
    event.Skip();
}

void ListaDlg::Press(wxWindow* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

void ListaDlg::WyczyscListe()
{
    CheckListBox1->Clear();
    m_folder = GetSetting(keys::kListFolder);
    ShowFolder();
}

void ListaDlg::DodajNazwePliku(const wxString& name)
{
    if (!name.empty())
        CheckListBox1->Append(name);
}

// Takes entries off the top, so each call goes on where the last one stopped. With A unticked and
// B and C ticked, the first call removes A and B and returns B's path, the second returns C's, the
// third empty text. A path holds at least "/", so empty text can only mean the end. The list must
// be filled again before another showing.
wxString ListaDlg::PobierzNazwePliku()
{
    wxString result;
    const unsigned count = CheckListBox1->GetCount();
    for (unsigned i = 0; i < count; ++i)
    {
        const bool ticked = CheckListBox1->IsChecked(0);
        // Index 0 each time, since Delete moves the rest up; the name must be read before that.
        const wxString name = CheckListBox1->GetString(0);
        CheckListBox1->Delete(0);
        if (ticked)
        {
            result = m_folder + "/" + SavedFileName(name);
            break;
        }
    }
    return result;
}

void ListaDlg::TickAllFrom(unsigned first, bool tick)
{
    for (unsigned i = first; i < CheckListBox1->GetCount(); ++i)
        CheckListBox1->Check(i, tick);
}

void ListaDlg::OnbtnZaznaczWszystkoClick(wxCommandEvent&)
{
    TickAllFrom(0, true);
}

void ListaDlg::OnbtnOdznaczWszystkoClick(wxCommandEvent&)
{
    TickAllFrom(0, false);
}

// Goes by the highlighted row, not by ticks, and leaves the rows above as they are; with none
// highlighted nothing happens.
void ListaDlg::OnbtnZaznaczPonizszeClick(wxCommandEvent&)
{
    const int selected = CheckListBox1->GetSelection();
    if (selected != wxNOT_FOUND)
        TickAllFrom(static_cast<unsigned>(selected), true);
}

void ListaDlg::OnbbWybierzKatalogClick(wxCommandEvent&)
{
    const wxString chosen = m_chooseFolder(this, m_folder);
    if (chosen.empty())
        return;
    m_folder = chosen;
    SetSetting(keys::kListFolder, m_folder);
    ShowFolder();
}
