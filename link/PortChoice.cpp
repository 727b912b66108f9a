#include "link/PortChoice.h"

#include "config/LineChoices.h"
#include "link/PortDiscovery.h"
#include "link/PortNames.h"
#include "link/ctb/DeviceNames.h"
#include "link/ctb/SerialPort.h"

#include <wx/progdlg.h>
#include <wx/utils.h>

#include <atomic>
#include <memory>
#include <set>

namespace
{
std::atomic<unsigned> g_probeWaitMs{100};
constexpr int kFallbackPort = 1;
} // namespace

wxPortChoice::wxPortChoice(wxWindow* parent, wxWindowID id, const wxPoint&, const wxSize&)
    : wxChoice(parent, id, wxPoint(74, 32), wxSize(97, 21), 0, nullptr, 0, wxDefaultValidator,
               "choice")
{
    Append(ScanPorts());
    if (GetCount() > 0)
        SetSelection(0);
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
    const std::vector<SerialDevice> devices = DiscoverSerialDevices();
    const SerialDevice* device = FindSerialDevice(devices, path->path);
    const std::string text = device ? DescribeSerialDevice(*device) : path->path;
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

void wxPortChoice::SetProbeWaitMs(unsigned ms)
{
    g_probeWaitMs = ms;
}

unsigned wxPortChoice::GetProbeWaitMs()
{
    return g_probeWaitMs;
}

wxArrayString wxPortChoice::ScanPorts()
{
    wxProgressDialog progress("Please wait", "Seraching new ports...", ctb::kPortCount, GetParent(),
                              wxPD_APP_MODAL | wxPD_AUTO_HIDE);
    auto port = std::make_unique<ctb::SerialPort>();
    wxArrayString present;
    for (int n = 1; n <= ctb::kPortCount; ++n)
    {
        wxMilliSleep(g_probeWaitMs);
        progress.Update(n - 1, wxString::Format("Checking port COM%d", n));
        // No settings: the port's defaults will do to see whether it opens.
        if (port->Open(ctb::PortDeviceName(n), nullptr) >= 0)
        {
            present.Add(wxString::Format("COM%d", n));
            port->Close();
        }
    }
    return present;
}

void wxPortChoice::Reprobe(const wxString& keep)
{
    const wxString selected = GetStringSelection();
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
    ports.erase(0);

    wxArrayString entries;
    for (const int n : ports)
        entries.Add(wxString::Format("COM%d", n));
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
