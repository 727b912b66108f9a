#pragma once

#include "link/PortProbe.h"

#include <wx/arrstr.h>
#include <wx/choice.h>

// The drop-down list of the serial ports present: "COM1" ... "COM16", as far as each could be
// opened when the list was made (when it is created, and again on Reprobe; a port pointed at a
// serial device server by a short connect). The ports are tried all at once; a progress window
// shows only when that takes long.
class wxPortChoice : public wxChoice
{
public:
    // Position and size are fixed (74, 32; 97 x 21) whatever is passed.
    wxPortChoice(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);
    ~wxPortChoice() override;

    // Tries every port, COM1 to COM16; the ones that open, as "COMn", in port order.
    wxArrayString ScanPorts();
    // Probes again and lists what opens now, in port order. The selected entry stays listed and
    // selected even when it does not open now (busy, unplugged), and so does a listed entry that
    // is keep, letter case aside. With nothing selected before, the first entry is selected.
    void Reprobe(const wxString& keep = wxString());
    // The device name of the selected port ("com3", "\\.\com12"). With no port listed, the
    // name of COM1, so that the link is refused when it is opened rather than left unnamed.
    wxString GetPortString();
    // Also names the device behind the selected port in the tooltip.
    void SetSelection(int n) override;
    // The tooltip's text for port n: its device path (or network port's URL), and the product
    // and serial number of the device where they are known.
    static wxString DescribePort(int n);

    // How each port is tried from now on; null for the real way. For tests: a port that takes
    // its time, one that never answers.
    static void SetOpener(PortProbe::Opener opener);

private:
    void ShowDeviceTip();
};
