#pragma once

#include <wx/dialog.h>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxPortChoice;
class wxStaticText;
class wxTextCtrl;

// The serial link settings: port, line settings, time-outs. "Apply" stores them (time-outs of 1
// to 3600000 ms only), "Cancel" and every other close put the stored ones back. Producer of the interface parameter string, built
// from what the controls show.
class InterfaceDlg : public wxDialog
{
public:
    enum
    {
        ID_WXBUTTON1 = 1001,
        ID_WXPORTCHOICE = 1002,
        ID_WXSTATICTEXT1 = 1003,
        ID_WXCHOICE2 = 1004,
        ID_WXSTATICTEXT2 = 1005,
        ID_WXCHOICE3 = 1007,
        ID_WXSTATICTEXT3 = 1008,
        ID_WXCHOICE4 = 1010,
        ID_WXSTATICTEXT4 = 1011,
        ID_WXCHOICE5 = 1014,
        ID_WXSTATICTEXT5 = 1015,
        ID_WXCHECKBOX1 = 1018,
        ID_WXCHECKBOX2 = 1019,
        ID_WXBUTTON2 = 1020,
        ID_WXSTATICTEXT6 = 1036,
        ID_WXEDITORDERTOUT = 1037,
        ID_WXSTATICTEXT7 = 1038,
        ID_WXSTATICTEXT8 = 1039,
        ID_WXEDITWRITETOUT = 1040,
        ID_WXSTATICTEXT9 = 1041,
        ID_WXSTATICTEXT10 = 1045,
        ID_WXEDITREADTOUT = 1046,
        ID_WXSTATICTEXT11 = 1047,
    };

    // The title passed is replaced by the dialog's own; the size is the dialog's own too.
    InterfaceDlg(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                 const wxSize& size, long style);
    ~InterfaceDlg() override;

    // The interface parameter string for type "COM" (exactly); empty text for any other type.
    wxString PobierzParametryInterfejsu(const wxString& type);
    // The time-out fields read as numbers (strtol-like, 32-bit).
    long GetOrderTimeout();
    long GetWriteTimeout();
    long GetReadTimeout();
    // The selected port as listed, e.g. "COM3".
    wxString GetSelectedPortName();

    // Probes the ports again, behind the progress window, so that one plugged in since start-up
    // is offered. The selected port and the stored one stay listed, and the selection stays.
    // Not to be called while a transfer runs.
    void RefreshPorts();

    // Centred over the main window at every showing.
    bool Show(bool show = true) override;
    int ShowModal() override;

    void CreateGUIControls();
    // Puts the stored settings into the controls.
    void WczytajUstawienia();

    void WxButton1Click(wxCommandEvent& event);
    void WxButton2Click(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

private:
    // At the dialog's font; the keys' order and letters.
    void ArrangeControls();
    // Says which time-out is out of range, if one is.
    bool TimeoutsInRange();

    // Owned by the toolkit, as children of the dialog.
    wxStaticText* WxStaticText11 = nullptr;
    wxTextCtrl* WxEditReadTout = nullptr;
    wxStaticText* WxStaticText10 = nullptr;
    wxStaticText* WxStaticText9 = nullptr;
    wxTextCtrl* WxEditWriteTout = nullptr;
    wxStaticText* WxStaticText8 = nullptr;
    wxStaticText* WxStaticText7 = nullptr;
    wxTextCtrl* WxEditOrderTout = nullptr;
    wxStaticText* WxStaticText6 = nullptr;
    wxButton* WxButton2 = nullptr;
    wxCheckBox* WxCheckBox2 = nullptr;
    wxCheckBox* WxCheckBox1 = nullptr;
    wxStaticText* WxStaticText5 = nullptr;
    wxChoice* WxChoice5 = nullptr;
    wxStaticText* WxStaticText4 = nullptr;
    wxChoice* WxChoice4 = nullptr;
    wxStaticText* WxStaticText3 = nullptr;
    wxChoice* WxChoice3 = nullptr;
    wxStaticText* WxStaticText2 = nullptr;
    wxChoice* WxChoice2 = nullptr;
    wxStaticText* WxStaticText1 = nullptr;
    wxButton* WxButton1 = nullptr;
    wxPortChoice* WxPortChoice = nullptr;

    wxDECLARE_EVENT_TABLE();
};
