#include "dialogs/InterfaceDlg.h"

#include "config/InterfaceParams.h"
#include "config/LineChoices.h"
#include "config/NumberRule.h"
#include "config/SettingKeys.h"
#include "config/SettingsAccess.h"
#include "config/TimeoutRule.h"
#include "dialogs/DigitsValidator.h"
#include "dialogs/GtkMnemonic.h"
#include "dialogs/InterfaceLayout.h"
#include "link/PortChoice.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <iterator>

namespace
{
// A list with its entries, on its initial entry.
wxChoice* MakeChoice(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size,
                     LineList list, const char* name)
{
    auto* choice =
        new wxChoice(parent, id, pos, size, EntriesOf(list), 0, wxDefaultValidator, name);
    choice->SetSelection(InitialEntryOf(list));
    return choice;
}

// The "&" marks the letter that, with Alt, moves to the control the label names.
wxStaticText* MakeLabel(wxWindow* parent, int id, const char* text, const wxPoint& pos,
                        const char* name)
{
    return new wxStaticText(parent, id, text, pos, wxDefaultSize, 0, name);
}

wxTextCtrl* MakeField(wxWindow* parent, int id, const char* text, const wxPoint& pos,
                      const wxSize& size, const char* tip, const char* name)
{
    auto* field = new wxTextCtrl(parent, id, text, pos, size, 0, DigitsValidator(), name);
    field->SetToolTip(tip);
    return field;
}

// An entry that is not there leaves the selection as it is.
void SelectStored(wxChoice* choice, const wxString& stored)
{
    const int found = FindEntry(choice->GetStrings(), stored);
    if (found != wxNOT_FOUND)
        choice->SetSelection(found);
}
} // namespace

// The buttons carry ids of this dialog rather than wxID_OK and wxID_CANCEL, so the toolkit's
// standard handling of those two does not cover them and each needs its entry here.
wxBEGIN_EVENT_TABLE(InterfaceDlg, wxDialog)
    EVT_CLOSE(InterfaceDlg::OnClose)
    EVT_BUTTON(ID_WXBUTTON1, InterfaceDlg::WxButton1Click)
    EVT_BUTTON(ID_WXBUTTON2, InterfaceDlg::WxButton2Click)
wxEND_EVENT_TABLE()

InterfaceDlg::InterfaceDlg(wxWindow* parent, wxWindowID id, const wxString&, const wxPoint& pos,
                           const wxSize&, long style)
    : wxDialog(parent, id, "Interface settings", pos, wxDefaultSize, style, "dialog")
{
    // Order matters: the control pointers are null until CreateGUIControls has run, and the
    // selections it sets remain wherever a stored value is not in its list.
    CreateGUIControls();
    WczytajUstawienia();
}

InterfaceDlg::~InterfaceDlg() = default;

void InterfaceDlg::CreateGUIControls()
{
    // The dialog's font is the theme's; the drawn layout grows where that needs more room.
    WxStaticText11 = MakeLabel(this, ID_WXSTATICTEXT11, "ms", wxPoint(185, 289), "WxStaticText11");
    WxEditReadTout = MakeField(this, ID_WXEDITREADTOUT, "2000", wxPoint(105, 286), wxSize(71, 19),
                               "Max delay of reading data", "WxEditReadTout");
    WxStaticText10 =
        MakeLabel(this, ID_WXSTATICTEXT10, "Rea&d delay:", wxPoint(20, 286), "WxStaticText10");
    WxStaticText9 = MakeLabel(this, ID_WXSTATICTEXT9, "ms", wxPoint(185, 264), "WxStaticText9");
    WxEditWriteTout = MakeField(this, ID_WXEDITWRITETOUT, "15000", wxPoint(105, 263),
                                wxSize(71, 19), "Max delay of write confirmation", "WxEditWriteTout");
    WxStaticText8 =
        MakeLabel(this, ID_WXSTATICTEXT8, "&Write delay:", wxPoint(19, 266), "WxStaticText8");
    WxStaticText7 = MakeLabel(this, ID_WXSTATICTEXT7, "ms", wxPoint(185, 243), "WxStaticText7");
    WxEditOrderTout = MakeField(this, ID_WXEDITORDERTOUT, "1000", wxPoint(105, 240), wxSize(70, 19),
                                "Max delay of order confirmation", "WxEditOrderTout");
    WxStaticText6 =
        MakeLabel(this, ID_WXSTATICTEXT6, "&Order delay:", wxPoint(17, 244), "WxStaticText6");
    WxButton2 = new wxButton(this, ID_WXBUTTON2, "&Cancel", wxPoint(121, 319), wxSize(89, 24), 0,
                             wxDefaultValidator, "WxButton2");
    WxCheckBox2 = new wxCheckBox(this, ID_WXCHECKBOX2, "&Xon/Xoff", wxPoint(18, 217),
                                 wxSize(67, 17), 0, wxDefaultValidator, "WxCheckBox2");
    WxCheckBox1 = new wxCheckBox(this, ID_WXCHECKBOX1, "R&TS/CTS", wxPoint(17, 190),
                                 wxSize(66, 17), 0, wxDefaultValidator, "WxCheckBox1");
    WxStaticText5 =
        MakeLabel(this, ID_WXSTATICTEXT5, "&Stop bit:", wxPoint(15, 165), "WxStaticText5");
    WxChoice5 = MakeChoice(this, ID_WXCHOICE5, wxPoint(74, 160), wxSize(47, 21), LineList::StopBits,
                           "WxChoice5");
    WxStaticText4 =
        MakeLabel(this, ID_WXSTATICTEXT4, "Pa&rity:", wxPoint(15, 131), "WxStaticText4");
    WxChoice4 = MakeChoice(this, ID_WXCHOICE4, wxPoint(74, 130), wxSize(78, 21), LineList::Parity,
                           "WxChoice4");
    WxStaticText3 = MakeLabel(this, ID_WXSTATICTEXT3, "B&its:", wxPoint(15, 99), "WxStaticText3");
    WxChoice3 = MakeChoice(this, ID_WXCHOICE3, wxPoint(74, 97), wxSize(48, 21), LineList::DataBits,
                           "WxChoice3");
    WxStaticText2 =
        MakeLabel(this, ID_WXSTATICTEXT2, "&Baud rate:", wxPoint(15, 66), "WxStaticText2");
    WxChoice2 = MakeChoice(this, ID_WXCHOICE2, wxPoint(74, 64), wxSize(86, 21), LineList::Baud,
                           "WxChoice2");
    WxStaticText1 = MakeLabel(this, ID_WXSTATICTEXT1, "&Port:", wxPoint(15, 34), "WxStaticText1");
    WxButton1 = new wxButton(this, ID_WXBUTTON1, "&Apply", wxPoint(22, 319), wxSize(89, 24), 0,
                             wxDefaultValidator, "WxButton1");
    WxPortChoice = new wxPortChoice(this, ID_WXPORTCHOICE, wxPoint(74, 32), wxSize(97, 21));

    SetTitle("Interface settings");
    SetIcon(wxNullIcon);
    SetSize(284, 381);
    ArrangeControls();
    Center();
}

void InterfaceDlg::ArrangeControls()
{
    const wxSize fits = wxDefaultSize;
    const std::vector<DrawnRow> rows = {
        {{WxStaticText1, {15, 34}, fits, 0}, {WxPortChoice, {74, 32}, {97, 21}, 1}},
        {{WxStaticText2, {15, 66}, fits, 0}, {WxChoice2, {74, 64}, {86, 21}, 1}},
        {{WxStaticText3, {15, 99}, fits, 0}, {WxChoice3, {74, 97}, {48, 21}, 1}},
        {{WxStaticText4, {15, 131}, fits, 0}, {WxChoice4, {74, 130}, {78, 21}, 1}},
        {{WxStaticText5, {15, 165}, fits, 0}, {WxChoice5, {74, 160}, {47, 21}, 1}},
        {{WxCheckBox1, {17, 190}, {66, 17}, 0}},
        {{WxCheckBox2, {18, 217}, {67, 17}, 0}},
        {{WxStaticText6, {17, 244}, fits, 0},
         {WxEditOrderTout, {105, 240}, {70, 19}, 2},
         {WxStaticText7, {185, 243}, fits, 3}},
        {{WxStaticText8, {19, 266}, fits, 0},
         {WxEditWriteTout, {105, 263}, {71, 19}, 2},
         {WxStaticText9, {185, 264}, fits, 3}},
        {{WxStaticText10, {20, 286}, fits, 0},
         {WxEditReadTout, {105, 286}, {71, 19}, 2},
         {WxStaticText11, {185, 289}, fits, 3}},
        {{WxButton1, {22, 319}, {89, 24}, 0}, {WxButton2, {121, 319}, {89, 24}, 4}},
    };
    const wxSize client = FitDrawnRows(rows, GetClientSize());
    if (client != GetClientSize())
        SetClientSize(client);

    // Created from the bottom up; the keys go from the top down.
    wxWindow* const order[] = {WxPortChoice, WxChoice2,       WxChoice3,       WxChoice4,
                               WxChoice5,    WxCheckBox1,     WxCheckBox2,     WxEditOrderTout,
                               WxEditWriteTout, WxEditReadTout, WxButton1,     WxButton2};
    for (std::size_t i = 1; i < std::size(order); ++i)
        order[i]->MoveAfterInTabOrder(order[i - 1]);

    const std::pair<wxStaticText*, wxWindow*> named[] = {
        {WxStaticText1, WxPortChoice},   {WxStaticText2, WxChoice2},
        {WxStaticText3, WxChoice3},      {WxStaticText4, WxChoice4},
        {WxStaticText5, WxChoice5},      {WxStaticText6, WxEditOrderTout},
        {WxStaticText8, WxEditWriteTout}, {WxStaticText10, WxEditReadTout}};
    for (const auto& [label, control] : named)
        SetMnemonicTarget(label, control);

    // Enter applies, in a text field too; Escape cancels.
    WxButton1->SetDefault();
    SetAffirmativeId(ID_WXBUTTON1);
    SetEscapeId(ID_WXBUTTON2);
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE)
        {
            wxCommandEvent cancel;
            WxButton2Click(cancel);
            return;
        }
        event.Skip();
    });
}

bool InterfaceDlg::Show(bool show)
{
    // Over the main window wherever it has been moved since.
    if (show && !IsShown())
        CentreOnParent();
    return wxDialog::Show(show);
}

int InterfaceDlg::ShowModal()
{
    if (!IsShown())
        CentreOnParent();
    return wxDialog::ShowModal();
}

void InterfaceDlg::RefreshPorts()
{
    const wxString stored = GetSetting(keys::kPort);
    const bool hadSelection = WxPortChoice->GetSelection() != wxNOT_FOUND;
    // The stored port stays too, or Cancel could not go back to it.
    WxPortChoice->Reprobe(stored);
    // An empty list is made afresh, as at start-up.
    if (!hadSelection)
        SelectStored(WxPortChoice, stored);
}

void InterfaceDlg::WczytajUstawienia()
{
    SelectStored(WxPortChoice, GetSetting(keys::kPort));
    SelectStored(WxChoice2, GetSetting(keys::kBaudrate));
    SelectStored(WxChoice3, GetSetting(keys::kDatabits));
    SelectStored(WxChoice4, GetSetting(keys::kParity));
    SelectStored(WxChoice5, GetSetting(keys::kStopbit));
    WxCheckBox1->SetValue(FlagOfText(GetSetting(keys::kRtsCts)));
    WxCheckBox2->SetValue(FlagOfText(GetSetting(keys::kXonXoff)));
    WxEditOrderTout->ChangeValue(GetSetting(keys::kOrderTimeout));
    WxEditWriteTout->ChangeValue(GetSetting(keys::kWriteTimeout));
    WxEditReadTout->ChangeValue(GetSetting(keys::kReadTimeout));
}

bool InterfaceDlg::TimeoutsInRange()
{
    const struct
    {
        wxTextCtrl* field;
        const char* name;
    } fields[] = {{WxEditOrderTout, "order delay"},
                  {WxEditWriteTout, "write delay"},
                  {WxEditReadTout, "read delay"}};
    for (const auto& [field, name] : fields)
    {
        if (TimeoutInRange(NumberFromText(field->GetValue())))
            continue;
        wxMessageDialog box(this,
                            wxString::Format("The %s must be a whole number of milliseconds "
                                             "from %d to %d.",
                                             name, kMinTimeoutMs, kMaxTimeoutMs),
                            "Interface settings", wxOK | wxICON_ERROR | wxCENTRE);
        box.ShowModal();
        field->SetFocus();
        field->SelectAll();
        return false;
    }
    return true;
}

void InterfaceDlg::WxButton1Click(wxCommandEvent&)
{
    // All or nothing: a time-out out of range keeps the dialog open and the store as it was.
    if (!TimeoutsInRange())
        return;
    SetSetting(keys::kPort, WxPortChoice->GetStringSelection());
    SetSetting(keys::kBaudrate, WxChoice2->GetStringSelection());
    SetSetting(keys::kDatabits, WxChoice3->GetStringSelection());
    SetSetting(keys::kParity, WxChoice4->GetStringSelection());
    SetSetting(keys::kStopbit, WxChoice5->GetStringSelection());
    SetSetting(keys::kRtsCts, TextOfFlag(WxCheckBox1->GetValue()));
    SetSetting(keys::kXonXoff, TextOfFlag(WxCheckBox2->GetValue()));
    SetSetting(keys::kOrderTimeout, WxEditOrderTout->GetValue());
    SetSetting(keys::kWriteTimeout, WxEditWriteTout->GetValue());
    SetSetting(keys::kReadTimeout, WxEditReadTout->GetValue());
    Hide();
}

void InterfaceDlg::WxButton2Click(wxCommandEvent&)
{
    WczytajUstawienia();
    Hide();
}

void InterfaceDlg::OnClose(wxCloseEvent&)
{
    // Any close but Apply is a Cancel: what the next transfer uses is what is stored. Never
    // destroyed before its parent; hiding also ends a modal showing.
    WczytajUstawienia();
    Hide();
}

wxString InterfaceDlg::PobierzParametryInterfejsu(const wxString& type)
{
    if (type != "COM")
        return wxString();
    InterfaceParams params;
    params.port = WxPortChoice->GetPortString();
    params.baud = ValueOfEntry(LineList::Baud, WxChoice2->GetSelection());
    params.dataBits = ValueOfEntry(LineList::DataBits, WxChoice3->GetSelection());
    params.parity = ValueOfEntry(LineList::Parity, WxChoice4->GetSelection());
    params.stopBits = ValueOfEntry(LineList::StopBits, WxChoice5->GetSelection());
    params.rtsCts = WxCheckBox1->GetValue() ? 1 : 0;
    params.xonXoff = WxCheckBox2->GetValue() ? 1 : 0;
    // Negative time-outs are written as 0.
    params.orderTimeout = GetOrderTimeout();
    params.writeTimeout = GetWriteTimeout();
    params.readTimeout = GetReadTimeout();
    // Hand-edited only: no control of the dialog holds it. No text: the default.
    const wxString lowLatency = GetSetting(keys::kLowLatency);
    params.lowLatency = FlagOfText(lowLatency.empty() ? wxString(DefaultOfSetting(keys::kLowLatency)) : lowLatency);
    return FormatInterfaceParams(params);
}

// Reads the field at each call, so the value can differ from the stored one until Apply.
long InterfaceDlg::GetOrderTimeout()
{
    return NumberFromText(WxEditOrderTout->GetValue());
}

long InterfaceDlg::GetWriteTimeout()
{
    return NumberFromText(WxEditWriteTout->GetValue());
}

long InterfaceDlg::GetReadTimeout()
{
    return NumberFromText(WxEditReadTout->GetValue());
}

// Gives the same text that Apply stores under kPort; empty when nothing is selected.
wxString InterfaceDlg::GetSelectedPortName()
{
    return WxPortChoice->GetStringSelection();
}
