/*
 * Lets the user edit serial link settings and turns what the controls show into an interface
 * parameter string. The constructor builds the controls, then loads the application's stored
 * settings into them. Apply writes the controls back to the settings, Cancel reloads them, and
 * both then close, which only hides the dialog. The getters and PobierzParametryInterfejsu read
 * the controls themselves, so an edit counts there even before Apply.
 */
#include "dialogs/InterfaceDlg.h"

#include "Kody/InterfaceParams.h"
#include "Kody/NumberRule.h"
#include "app/App.h"
#include "link/PortChoice.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <initializer_list>

namespace
{
// The blanks are part of the entries and of the stored value.
const char* const kBaudRates[] = {"921600",  "460800",  "345600",    "230400",    "115200",
                                  "  57600", "  38400", "  19200",   "    9600",  "    4800",
                                  "    2400", "    1200", "      600", "      300", "      150"};
// Counts from 0 in kBaudRates, so a rate added above this entry shifts it.
constexpr int kInitialBaudRate = 9; // "    4800"

// WczytajUstawienia loads and WxButton1Click saves under these keys; with a key renamed, the value
// already stored under the old one is no longer found.
const char kPort[] = "/Settings/Port";
const char kBaudrate[] = "/Settings/Baudrate";
const char kDatabits[] = "/Settings/Databits";
const char kParity[] = "/Settings/Parity";
const char kStopbit[] = "/Settings/Stopbit";
const char kRtsCts[] = "/Settings/RTS_CTS";
const char kXonXoff[] = "/Settings/Xon_Xoff";
const char kOrderTimeout[] = "/Settings/OrderTimeout";
const char kWriteTimeout[] = "/Settings/WriteTimeout";
const char kReadTimeout[] = "/Settings/ReadTimeout";

wxArrayString Entries(std::initializer_list<const char*> texts)
{
    wxArrayString entries;
    for (const char* text : texts)
        entries.Add(text);
    return entries;
}

// The layout was drawn for a toolkit with slimmer drop-down lists and check boxes. GTK draws a
// drop-down list as a button about 34 px high with its text centred, and clips what does not fit:
// at 21 px the text loses its lower part. 27 px shows it whole and still fits the rows, which are
// 30 px apart at the closest.
constexpr int kChoiceHeight = 27;

// Check boxes take the size their label needs; nothing lies to their right or below within it.
void FitLabel(wxWindow* box)
{
    // IncTo raises width and height separately and never lowers them, so the drawn size remains
    // the minimum.
    wxSize size = box->GetSize();
    size.IncTo(box->GetBestSize());
    box->SetSize(size);
}

wxChoice* MakeChoice(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size,
                     const wxArrayString& entries, int selected, const char* name)
{
    auto* choice = new wxChoice(parent, id, pos, wxSize(size.x, std::max(size.y, kChoiceHeight)),
                                entries, 0, wxDefaultValidator, name);
    choice->SetSelection(selected);
    return choice;
}

wxStaticText* MakeLabel(wxWindow* parent, int id, const char* text, const wxPoint& pos,
                        const char* name)
{
    return new wxStaticText(parent, id, text, pos, wxDefaultSize, 0, name);
}

wxTextCtrl* MakeField(wxWindow* parent, int id, const char* text, const wxPoint& pos,
                      const wxSize& size, const char* tip, const char* name)
{
    auto* field = new wxTextCtrl(parent, id, text, pos, size, 0, wxDefaultValidator, name);
    field->SetToolTip(tip);
    return field;
}

// The entry whose whole text is the stored value, letter case aside; none leaves the selection.
void SelectStored(wxChoice* choice, const wxString& stored)
{
    // Blanks count: "  57600" is found, "57600" is not, and then the selection the list had before
    // stays.
    const int found = choice->FindString(stored, false);
    if (found != wxNOT_FOUND)
        choice->SetSelection(found);
}

// Matches the test for "1" in WczytajUstawienia, where any other text shows as unticked.
wxString Flag(wxCheckBox* box)
{
    return box->GetValue() ? "1" : "0";
}

// The list runs None, Even, Odd but the codes are 0, 2, 1, so the position cannot serve as the
// code. No selection gives empty text and so 0.
std::int32_t ParityCode(const wxString& entry)
{
    if (entry == "Odd")
        return 1;
    if (entry == "Even")
        return 2;
    return 0;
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

// Places are fixed pixels without a sizer, so a control that grows must be checked against its
// neighbours by hand. The texts given to the time-out fields here last only until the constructor
// loads the stored ones.
void InterfaceDlg::CreateGUIControls()
{
    // The layout was drawn for an 8-point dialog font.
    SetFont(wxFont(wxFontInfo(8)));
    // Creation order is the keyboard order.
    WxStaticText11 = MakeLabel(this, ID_WXSTATICTEXT11, "ms", wxPoint(185, 289), "WxStaticText11");
    WxEditReadTout = MakeField(this, ID_WXEDITREADTOUT, "2000", wxPoint(105, 286), wxSize(71, 19),
                               "Max delay of reading data", "WxEditReadTout");
    WxStaticText10 =
        MakeLabel(this, ID_WXSTATICTEXT10, "Read delay:", wxPoint(20, 286), "WxStaticText10");
    WxStaticText9 = MakeLabel(this, ID_WXSTATICTEXT9, "ms", wxPoint(185, 264), "WxStaticText9");
    WxEditWriteTout = MakeField(this, ID_WXEDITWRITETOUT, "15000", wxPoint(105, 263),
                                wxSize(71, 19), "Max delay of write confirmation", "WxEditWriteTout");
    WxStaticText8 =
        MakeLabel(this, ID_WXSTATICTEXT8, "Write delay:", wxPoint(19, 266), "WxStaticText8");
    WxStaticText7 = MakeLabel(this, ID_WXSTATICTEXT7, "ms", wxPoint(185, 243), "WxStaticText7");
    WxEditOrderTout = MakeField(this, ID_WXEDITORDERTOUT, "1000", wxPoint(105, 240), wxSize(70, 19),
                                "Max delay of order confirmation", "WxEditOrderTout");
    WxStaticText6 =
        MakeLabel(this, ID_WXSTATICTEXT6, "Order delay:", wxPoint(17, 244), "WxStaticText6");
    WxButton2 = new wxButton(this, ID_WXBUTTON2, "Cancel", wxPoint(121, 319), wxSize(89, 24), 0,
                             wxDefaultValidator, "WxButton2");
    WxCheckBox2 = new wxCheckBox(this, ID_WXCHECKBOX2, "Xon/Xoff", wxPoint(18, 217), wxSize(67, 17),
                                 0, wxDefaultValidator, "WxCheckBox2");
    WxCheckBox1 = new wxCheckBox(this, ID_WXCHECKBOX1, "RTS/CTS", wxPoint(17, 190), wxSize(66, 17),
                                 0, wxDefaultValidator, "WxCheckBox1");
    FitLabel(WxCheckBox2);
    FitLabel(WxCheckBox1);
    WxStaticText5 =
        MakeLabel(this, ID_WXSTATICTEXT5, "Stop bit:", wxPoint(15, 165), "WxStaticText5");
    // PobierzParametryInterfejsu takes the position plus 1 as the number of stop bits, so the
    // order of these entries is part of the result.
    WxChoice5 = MakeChoice(this, ID_WXCHOICE5, wxPoint(74, 160), wxSize(47, 21), Entries({"1", "2"}),
                           0, "WxChoice5");
    WxStaticText4 = MakeLabel(this, ID_WXSTATICTEXT4, "Parity:", wxPoint(15, 131), "WxStaticText4");
    WxChoice4 = MakeChoice(this, ID_WXCHOICE4, wxPoint(74, 130), wxSize(78, 21),
                           Entries({"None", "Even", "Odd"}), 0, "WxChoice4");
    WxStaticText3 = MakeLabel(this, ID_WXSTATICTEXT3, "Bits:", wxPoint(15, 99), "WxStaticText3");
    // Read back by text, not by position, so the order matters only for the initial choice, 8.
    WxChoice3 = MakeChoice(this, ID_WXCHOICE3, wxPoint(74, 97), wxSize(48, 21),
                           Entries({"8", "7", "6", "5"}), 0, "WxChoice3");
    WxStaticText2 =
        MakeLabel(this, ID_WXSTATICTEXT2, "Baud rate:", wxPoint(15, 66), "WxStaticText2");
    wxArrayString rates;
    for (const char* rate : kBaudRates)
        rates.Add(rate);
    WxChoice2 = MakeChoice(this, ID_WXCHOICE2, wxPoint(74, 64), wxSize(86, 21), rates,
                           kInitialBaudRate, "WxChoice2");
    WxStaticText1 = MakeLabel(this, ID_WXSTATICTEXT1, "Port:", wxPoint(15, 34), "WxStaticText1");
    WxButton1 = new wxButton(this, ID_WXBUTTON1, "Apply", wxPoint(22, 319), wxSize(89, 24), 0,
                             wxDefaultValidator, "WxButton1");
    // Probes the ports, behind its own progress window.
    WxPortChoice = new wxPortChoice(this, ID_WXPORTCHOICE, wxPoint(74, 32), wxSize(97, 21));
    // This control is not made by MakeChoice, so its height is raised here; its width is kept.
    WxPortChoice->SetSize(wxSize(WxPortChoice->GetSize().x, kChoiceHeight));

    SetTitle("Interface settings");
    SetIcon(wxNullIcon);
    SetSize(284, 381);
    Center();
}

void InterfaceDlg::RefreshPorts()
{
    const wxString stored = wxGetApp().GetParam(kPort);
    // Has to be read before Reprobe touches the list. A port picked but not yet applied is kept;
    // the stored one is selected only when nothing was.
    const bool hadSelection = WxPortChoice->GetSelection() != wxNOT_FOUND;
    // The stored port stays too, or Cancel could not go back to it.
    WxPortChoice->Reprobe(stored);
    // An empty list is made afresh, as at start-up.
    if (!hadSelection)
        SelectStored(WxPortChoice, stored);
}

// Serves both start-up and Cancel. A stored choice that is not in its list leaves that control
// unchanged, while check boxes and fields are overwritten in any case.
void InterfaceDlg::WczytajUstawienia()
{
    DorvaneLoaderDlgApp& app = wxGetApp();
    SelectStored(WxPortChoice, app.GetParam(kPort));
    SelectStored(WxChoice2, app.GetParam(kBaudrate));
    SelectStored(WxChoice3, app.GetParam(kDatabits));
    SelectStored(WxChoice4, app.GetParam(kParity));
    SelectStored(WxChoice5, app.GetParam(kStopbit));
    WxCheckBox1->SetValue(app.GetParam(kRtsCts) == "1");
    WxCheckBox2->SetValue(app.GetParam(kXonXoff) == "1");
    WxEditOrderTout->ChangeValue(app.GetParam(kOrderTimeout));
    WxEditWriteTout->ChangeValue(app.GetParam(kWriteTimeout));
    WxEditReadTout->ChangeValue(app.GetParam(kReadTimeout));
}

// Saves the lists' texts, blanks included, because SelectStored later compares whole entries: a
// trimmed rate would not be found again. Time-outs are saved as typed and become numbers only in
// the getters.
void InterfaceDlg::WxButton1Click(wxCommandEvent&)
{
    DorvaneLoaderDlgApp& app = wxGetApp();
    app.SetParam(kPort, WxPortChoice->GetStringSelection());
    app.SetParam(kBaudrate, WxChoice2->GetStringSelection());
    app.SetParam(kDatabits, WxChoice3->GetStringSelection());
    app.SetParam(kParity, WxChoice4->GetStringSelection());
    app.SetParam(kStopbit, WxChoice5->GetStringSelection());
    app.SetParam(kRtsCts, Flag(WxCheckBox1));
    app.SetParam(kXonXoff, Flag(WxCheckBox2));
    app.SetParam(kOrderTimeout, WxEditOrderTout->GetValue());
    app.SetParam(kWriteTimeout, WxEditWriteTout->GetValue());
    app.SetParam(kReadTimeout, WxEditReadTout->GetValue());
    // Sends a close event that ends in OnClose, so the dialog is hidden, not destroyed.
    Close();
}

// The reload is needed because the dialog lives on: without it the dropped edits would show next
// time and go into the next parameter string.
void InterfaceDlg::WxButton2Click(wxCommandEvent&)
{
    WczytajUstawienia();
    Close();
}

void InterfaceDlg::OnClose(wxCloseEvent&)
{
    // Never destroyed before its parent: the controls keep their state for the next showing,
    // and hiding also ends a modal showing.
    Hide();
}

wxString InterfaceDlg::PobierzParametryInterfejsu(const wxString& type)
{
    if (type != "COM")
        return wxString();
    InterfaceParams params;
    params.port = WxPortChoice->GetPortString();
    params.baud = NumberFromText(WxChoice2->GetStringSelection());
    params.dataBits = NumberFromText(WxChoice3->GetStringSelection());
    params.parity = ParityCode(WxChoice4->GetStringSelection());
    // Position 0 means 1 stop bit and position 1 means 2; with nothing selected, -1 gives 0.
    params.stopBits = WxChoice5->GetSelection() + 1;
    params.rtsCts = WxCheckBox1->GetValue() ? 1 : 0;
    params.xonXoff = WxCheckBox2->GetValue() ? 1 : 0;
    // Negative time-outs are written as 0.
    params.orderTimeout = GetOrderTimeout();
    params.writeTimeout = GetWriteTimeout();
    params.readTimeout = GetReadTimeout();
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
