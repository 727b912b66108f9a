#include "dialogs/InterfaceDlg.h"

InterfaceDlg::InterfaceDlg(wxWindow* parent, wxWindowID id, const wxString&, const wxPoint& pos,
                           const wxSize&, long style)
    : wxDialog(parent, id, "Interface settings", pos, wxSize(284, 381), style, "dialog")
{
}

InterfaceDlg::~InterfaceDlg() = default;

wxString InterfaceDlg::PobierzParametryInterfejsu(const wxString& type)
{
    if (type != "COM")
        return wxString();
    return "COM;com1;9600;8;0;1;0;0;1000;15000;2000"; // the controls come with the dialog itself
}
