#pragma once

#include "cli/DeviceSession.h"
#include "cli/ExitStatus.h"
#include "cli/Messenger.h"
#include "cli/RunPlan.h"
#include "cli/RunReport.h"
#include "protocol/ListedNames.h"
#include "transfer/Outcome.h"

#include <wx/arrstr.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// The command on one port: its own session (port, trace, meter, protocol, progress), run on the
// thread that calls Run.
class PortJob
{
public:
    // Takes over the port's trace file.
    PortJob(const Plan& plan, PortPlan& port, OutputBoard& board);

    void Run();
    const PortOutcome& Outcome() const { return m_outcome; }
    // list: the names, as the device sent them, and whether it sent anything.
    const std::vector<std::string>& Names() const { return m_names; }
    std::uint64_t Received() { return m_session.Protocol().BytesReceived(); }

private:
    struct Downloaded
    {
        int status = EXIT_OK;
        std::uint64_t bytes = 0;
        std::string target; // the file's bytes
    };

    int Upload();
    int Verify();
    int Download();
    int List();
    int Fetch();
    int FetchInto(const std::string& dir);
    // Downloads one file of the memory into folder/name; label: the progress line's.
    Downloaded DownloadOne(const wxString& memory, const wxString& folder, const wxString& name,
                           const std::string& what, const std::string& label);
    // The device's file list without blank entries; sets status when it fails.
    bool FetchList(wxArrayString& names, int& status);
    // What an interrupted download leaves of target, as the signal's message says it.
    std::string TargetLeft(const std::string& target) const;
    // Says which names are not fetched, and why; keeps them for the JSON document.
    void LeftOut(const LeftOutNames& names);

    using Clock = std::chrono::steady_clock;
    // "2.5 s" since then; "4.0 KiB".
    static std::string Seconds(Clock::time_point since);
    static std::string Size(std::uint64_t bytes);
    // Text, not a shared wxString: converting one caches the result in it, and the ports'
    // threads would race on that.
    static constexpr const char* kDataMemory = "Data QL series";

    // The window's message for the result, then what it means.
    int TransferFailed(const std::string& what, const wxString& message, const std::string& meaning);
    int FileFailed(const std::string& what, const std::string& reason);
    int PortFailed();
    // What went wrong, what it means and, after an upload, what the memory holds.
    int Said(const std::string& what, const TransferOutcome& outcome);
    int Failed(const std::string& line);

    const Plan& m_plan;
    PortPlan& m_port;
    Messenger m_out;
    DeviceSession m_session;
    const wxString m_memory;
    const wxString m_imagePath;
    PortOutcome m_outcome;
    std::vector<std::string> m_names;
    bool m_listedNothing = false; // the last list: the device sent not one byte
};
