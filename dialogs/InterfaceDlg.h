#pragma once

#include <wx/dialog.h>

// The serial link settings: port, line settings, time-outs; producer of the interface
// parameter string.
class InterfaceDlg : public wxDialog
{
public:
    InterfaceDlg(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                 const wxSize& size, long style);
    ~InterfaceDlg() override;

    wxString PobierzParametryInterfejsu(const wxString& type);
};
