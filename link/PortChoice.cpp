#include "link/PortChoice.h"

#include "config/LineChoices.h"
#include "link/PortDiscovery.h"
#include "link/PortNames.h"
#include "link/ctb/DeviceNames.h"
#include "link/ctb/SerialPort.h"
#include "link/net/PortUrl.h"

#include <wx/progdlg.h>

#include <algorithm>
#include <chrono>
#include <set>

namespace
{
constexpr int kFallbackPort = 1;
// Most ports answer within milliseconds; the progress window is only for a probe that the user
// would notice.
constexpr std::chrono::milliseconds kQuietProbe{300};
// A port that has not opened by then counts as not there.
constexpr std::chrono::seconds kProbeLimit{3};
constexpr std::chrono::milliseconds kProgressStep{50};

PortProbe::Opener& TheOpener()
{
    static PortProbe::Opener opener = PortProbe::OpenAndClose;
    return opener;
}

// The main window, over which the progress window is centred; the window itself when it has
// no parent.
wxWindow* MainWindowOf(wxWindow* window)
{
    wxWindow* top = wxGetTopLevelParent(window);
    if (top && top->GetParent())
        top = wxGetTopLevelParent(top->GetParent());
    return top ? top : window;
}
} // namespace

wxPortChoice::wxPortChoice(wxWindow* parent, wxWindowID id, const wxPoint&, const wxSize&)
    : wxChoice(parent, id, wxPoint(74, 32), wxSize(97, 21), 0, nullptr, 0, wxDefaultValidator,
               "choice")
{
    Append(ScanPorts());
    if (GetCount() > 0)
        SetSelection(0);
    // Covers a choice made by the user; wxChoice sends no event for SetSelection, hence the
    // override. Skip lets other handlers see the event too.
    Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
        ShowDeviceTip();
        event.Skip();
    });
}

void wxPortChoice::SetSelection(int n)
{
    wxChoice::SetSelection(n);
    ShowDeviceTip();
}

wxString wxPortChoice::DescribePort(int n)
{
    const std::optional<PortPath> path = PortDevicePath(n);
    if (!path)
        return wxString();
    std::string text = path->path;
    // A serial device server's port is named by its URL alone: no device here to tell of.
    if (!net::IsNetworkPortName(text))
    {
        const std::vector<SerialDevice> devices = DiscoverSerialDevices();
        if (const SerialDevice* device = FindSerialDevice(devices, path->path))
            text = DescribeSerialDevice(*device);
    }
    return wxString::Format("COM%d: ", n) + wxString(text.c_str(), wxConvFile);
}

void wxPortChoice::ShowDeviceTip()
{
    const int number = ctb::PortNumberOf(GetStringSelection().ToStdString());
    if (number > 0)
        SetToolTip(DescribePort(number));
    else
        UnsetToolTip();
}

wxPortChoice::~wxPortChoice() = default;

void wxPortChoice::SetOpener(PortProbe::Opener opener)
{
    TheOpener() = opener ? std::move(opener) : PortProbe::Opener(PortProbe::OpenAndClose);
}

wxArrayString wxPortChoice::ScanPorts()
{
    // The device paths are looked up here: the settings file is not for the probing threads.
    std::vector<std::string> paths;
    for (int n = 1; n <= ctb::kPortCount; ++n)
    {
        const std::optional<PortPath> path = PortDevicePath(n);
        paths.push_back(path ? path->path : std::string());
    }
    const PortProbe probe(paths, TheOpener());
    const PortProbe::Clock::time_point start = PortProbe::Clock::now();
    const PortProbe::Clock::time_point limit = start + kProbeLimit;
    if (!probe.WaitUntil(start + kQuietProbe))
    {
        wxProgressDialog progress("Please wait", "Seraching new ports...", ctb::kPortCount,
                                  MainWindowOf(GetParent()), wxPD_APP_MODAL | wxPD_AUTO_HIDE);
        progress.CentreOnParent();
        for (int pending = probe.FirstPending(); pending >= 0 && PortProbe::Clock::now() < limit;
             pending = probe.FirstPending())
        {
            progress.Update(pending, wxString::Format("Checking port COM%d", pending + 1));
            probe.WaitUntil(std::min(limit, PortProbe::Clock::now() + kProgressStep));
        }
    }
    wxArrayString present;
    const std::vector<std::optional<ctb::OpenError>> answers = probe.Answers();
    for (std::size_t i = 0; i < answers.size(); ++i)
        if (answers[i] == ctb::OpenError::None)
            present.Add(wxString::Format("COM%d", static_cast<int>(i) + 1));
    return present;
}

void wxPortChoice::Reprobe(const wxString& keep)
{
    const wxString selected = GetStringSelection();
    // Ordered by number, so COM2 comes before COM10, and a kept port that also opens is listed
    // once.
    std::set<int> ports;
    // The port transfers use must not go away just because it is open or out at the moment.
    for (unsigned i = 0; i < GetCount(); ++i)
    {
        const wxString entry = GetString(i);
        if (entry == selected || (!keep.empty() && entry.IsSameAs(keep, false)))
            ports.insert(ctb::PortNumberOf(entry.ToStdString()));
    }
    for (const wxString& entry : ScanPorts())
        ports.insert(ctb::PortNumberOf(entry.ToStdString()));
    // Entries that map to 0 must not show up as COM0.
    ports.erase(0);

    wxArrayString entries;
    for (const int n : ports)
        entries.Add(wxString::Format("COM%d", n));
    // Set replaces the entries and loses the selection, so it is restored from the text saved
    // above. An index would not do: COM3 moves from 0 to 1 when COM1 appears.
    Set(entries);
    if (!selected.empty())
        SetStringSelection(selected);
    else if (GetCount() > 0)
        SetSelection(0);
    // The device behind the port may have changed since the last probe.
    ShowDeviceTip();
}

wxString wxPortChoice::GetPortString()
{
    const char* name = ctb::PortDeviceName(PortOfEntry(GetStringSelection()));
    return name ? name : ctb::PortDeviceName(kFallbackPort);
}
