#include "Kody/Watek.h"

#include "config/InterfaceParams.h"
#include "config/TimeoutRule.h"
#include "link/InterfaceLine.h"
#include "link/SerialPort.h"
#include "protocol/ListedNames.h"
#include "protocol/LongProtocol.h"
#include "transfer/Requests.h"
#include "transfer/Transfer.h"

#include <wx/debug.h>
#include <wx/utils.h>

#include <cstdlib>

namespace
{
// What a transfer reports when it cannot run: the value the protocol gives for an interface that
// cannot be opened.
constexpr int kNotRun = -1;
// Names left out of a list that the status field shows by name; the rest are counted.
constexpr size_t kLeftOutShown = 3;

CWatekRoboczy::DeviceFactories WithDefaults(CWatekRoboczy::DeviceFactories factories)
{
    if (!factories.makeProtocol)
        factories.makeProtocol = [](ProgressListener* progress) -> std::unique_ptr<CProtocol> {
            return std::make_unique<CLongProtocol>(progress);
        };
    if (!factories.makeInterface)
        factories.makeInterface = [](const wxString& port,
                                     std::unique_ptr<ctb::SerialPort_DCS> settings)
            -> std::unique_ptr<CInterface> {
            return std::make_unique<CSerialPort>(port, settings.release());
        };
    return factories;
}
} // namespace

CWatekRoboczy::CWatekRoboczy(CKolejka* pQueue, unsigned startDelayMs, DeviceFactories factories)
    : wxThread(wxTHREAD_DETACHED), m_queue(pQueue), m_startDelayMs(startDelayMs),
      m_factories(WithDefaults(std::move(factories)))
{
    // A worker without a queue is a programming error: stop here rather than crash later.
    if (!pQueue)
    {
        wxFAIL_MSG("pQueue");
        std::abort();
    }
    Create();
}

CWatekRoboczy::~CWatekRoboczy() = default;

void CWatekRoboczy::RaportujDoKolejki(const CZadanie::tCOMMANDS& code, const wxString& text, int value)
{
    m_queue->Raportuj(code, text, value);
}

void CWatekRoboczy::Progress(int percent)
{
    // Reported once some of an upload's image has gone out: from here on a close asks first.
    // The protocol calls this on this thread, between its exchanges.
    if (m_stop && m_uploading && m_protocol && m_protocol->ImageTouched())
        m_stop->ImageBegins();
    RaportujDoKolejki(CZadanie::CMD_PROGRESS, wxString(), percent);
}

wxThread::ExitCode CWatekRoboczy::Entry()
{
    wxMilliSleep(m_startDelayMs);
    m_protocol.reset();
    m_interface.reset();
    RaportujDoKolejki(CZadanie::CMD_THREAD_STARTED, wxString(), 1);
    try
    {
        for (;;)
            RealizujZadania();
    }
    catch (CZadanie::tCOMMANDS code)
    {
        // The stop goes with the window, which may go on the report.
        if (m_interface)
            m_interface->SetStop(nullptr);
        RaportujDoKolejki(code, wxString(), 1);
        m_protocol.reset();
        m_interface.reset();
        return reinterpret_cast<ExitCode>(static_cast<wxIntPtr>(code));
    }
}

void CWatekRoboczy::OnExit()
{
    if (m_end)
        m_end->SetWhenThisThreadEnds();
}

void CWatekRoboczy::RealizujZadania()
{
    const CZadanie job = m_queue->PobierzZadanie();
    switch (job.GetCode())
    {
    case CZadanie::CMD_EXIT:
        throw CZadanie::CMD_EXIT;
    case CZadanie::CMD_SET_MEMORY:
        m_memory = job.GetText();
        RaportujDoKolejki(CZadanie::CMD_MEMORY_SHOWN, m_memory, 0);
        break;
    case CZadanie::CMD_SET_PROTOCOL:
        SetProtocol(job.GetText());
        break;
    case CZadanie::CMD_SET_INTERFACE:
        SetInterface(job.GetText());
        break;
    case CZadanie::CMD_UPLOAD:
        Upload(job.GetText());
        break;
    case CZadanie::CMD_DOWNLOAD:
        Download(job.GetText());
        break;
    case CZadanie::CMD_LIST_FILES:
        ListFiles();
        break;
    case CZadanie::CMD_NEXT_FILE_NAME:
        RaportujDoKolejki(CZadanie::CMD_FILE_NAME, NextFileName(), 0);
        break;
    case CZadanie::CMD_DOWNLOAD_FILE:
        DownloadFile(job.GetText());
        break;
    default:
        RaportujDoKolejki(CZadanie::CMD_STATUS_TEXT, "Operation not available.", 0);
        break;
    }
}

void CWatekRoboczy::SetProtocol(const wxString& name)
{
    m_protocol.reset();
    if (name == "LONG")
        m_protocol = m_factories.makeProtocol(this);
    // The new protocol gets its interface with the next CMD_SET_INTERFACE.
}

void CWatekRoboczy::SetInterface(const wxString& text)
{
    // Unbind first: the protocol never refers to an interface that is gone.
    if (m_protocol)
        m_protocol->SetInterface(nullptr);
    m_interface.reset();

    const std::optional<InterfaceParams> params = ParseInterfaceParams(text);
    if (!params)
        return;
    auto settings = std::make_unique<ctb::SerialPort_DCS>(LineSettingsOf(*params));
    m_xonXoff = settings->xonxoff;
    // A time-out that is not above 0 would end every wait at once: the default stands in, and
    // the status field says so.
    wxString notes;
    const auto timeout = [&notes](TimeoutKind kind, std::int32_t value) {
        if (value <= 0)
        {
            const wxString note = UnusableTimeoutNote(kind);
            notes += (notes.empty() ? "" : ". ") + note.Left(1).Upper() + note.Mid(1);
        }
        return UsableTimeout(kind, value);
    };
    m_orderTimeout = timeout(TimeoutKind::Order, params->orderTimeout);
    m_writeTimeout = timeout(TimeoutKind::Write, params->writeTimeout);
    m_readTimeout = timeout(TimeoutKind::Read, params->readTimeout);
    if (!notes.empty())
        RaportujDoKolejki(CZadanie::CMD_STATUS_TEXT, notes, 0);
    // Not opened here: the protocol opens and closes it around each operation.
    m_interface = m_factories.makeInterface(params->port, std::move(settings));
    if (m_interface && m_stop)
        m_interface->SetStop(&m_stop->Link());
    if (m_protocol)
        m_protocol->SetInterface(m_interface.get());
}

wxString CWatekRoboczy::MissingForTransfer() const
{
    if (!m_protocol)
        return "No protocol";
    if (!m_interface || !m_protocol->GetInterface())
        return "No interface";
    return wxString();
}

void CWatekRoboczy::ReportMissing(CZadanie::tCOMMANDS code, const wxString& text,
                                  const wxString& reason)
{
    // The reason last, so that it is what the status field keeps.
    RaportujDoKolejki(code, text, kNotRun);
    RaportujDoKolejki(CZadanie::CMD_STATUS_TEXT, reason, 0);
}

void CWatekRoboczy::ReportWhatResultLeavesOut(const TransferOutcome& outcome)
{
    // "Data error" alone would blame the device for a port that went away; "File error" alone the
    // file as it was chosen, for one that another program changed.
    if (outcome.changed || outcome.end == TransferEnd::Unavailable ||
        outcome.end == TransferEnd::PortLost)
        RaportujDoKolejki(CZadanie::CMD_STATUS_TEXT, StatusText(outcome), 0);
}

void CWatekRoboczy::Upload(const wxString& path)
{
    wxString missing = MissingForTransfer();
    if (missing.empty())
        missing = XonXoffRefusal(m_memory.ToStdString(), m_xonXoff);
    if (!missing.empty())
        return ReportMissing(CZadanie::CMD_UPLOAD_RESULT, wxString(), missing);
    const TransferOutcome outcome = RunUpload(path);
    m_queue->Raportuj(CZadanie::CMD_UPLOAD_RESULT, Sentence(outcome), outcome.result, outcome.end);
    ReportWhatResultLeavesOut(outcome);
}

TransferOutcome CWatekRoboczy::RunUpload(const wxString& path)
{
    // Ended before the result is reported: a close request after it asks about nothing.
    if (m_stop)
        m_stop->UploadStarts(m_memory.ToStdString());
    m_uploading = true;
    const TransferOutcome outcome = Transfer(*m_protocol, m_interface.get())
                                        .Upload(m_memory, path, m_orderTimeout, m_writeTimeout);
    m_uploading = false;
    if (m_stop)
        m_stop->UploadEnds();
    return outcome;
}

void CWatekRoboczy::Download(const wxString& path)
{
    wxString missing = MissingForTransfer();
    if (missing.empty())
        missing = XonXoffRefusal(m_memory.ToStdString(), m_xonXoff);
    if (!missing.empty())
        return ReportMissing(CZadanie::CMD_DOWNLOAD_RESULT, wxString(), missing);
    const TransferOutcome outcome = Transfer(*m_protocol, m_interface.get())
                                        .Download(m_memory, path, m_orderTimeout, m_readTimeout);
    m_queue->Raportuj(CZadanie::CMD_DOWNLOAD_RESULT, Sentence(outcome), outcome.result,
                      outcome.end);
    ReportWhatResultLeavesOut(outcome);
}

void CWatekRoboczy::ListFiles()
{
    // A fresh list every time: a fetch that fails must not hand out names of an earlier one.
    m_fileNames.Clear();
    const wxString missing = MissingForTransfer();
    if (!missing.empty())
        return ReportMissing(CZadanie::CMD_FILE_NAME, wxString(), missing);
    const TransferOutcome outcome = Transfer(*m_protocol, m_interface.get())
                                        .ListFiles(m_fileNames, m_orderTimeout, m_readTimeout);
    const bool listed = outcome.result == 0;
    // Before the names: the status field keeps it while the user chooses among them.
    if (listed && outcome.end != TransferEnd::NothingSent && !m_protocol->RefusedNames().empty())
        RaportujDoKolejki(CZadanie::CMD_STATUS_TEXT,
                          LeftOutText(m_protocol->RefusedNames(), kLeftOutShown), 0);
    m_queue->Raportuj(CZadanie::CMD_FILE_NAME, NextFileName(),
                      outcome.end == TransferEnd::NothingSent ? kListSentNothing : outcome.result,
                      outcome.end);
    ReportWhatResultLeavesOut(outcome);
}

wxString CWatekRoboczy::NextFileName()
{
    // The window takes an empty name for the end of the list, so a blank entry is passed over
    // rather than handed out: the names after it would be lost.
    while (!m_fileNames.IsEmpty())
    {
        const wxString name = m_fileNames[0];
        m_fileNames.RemoveAt(0);
        if (!name.empty())
            return name;
    }
    return wxString();
}

void CWatekRoboczy::DownloadFile(const wxString& path)
{
    if (path.empty())
    {
        RaportujDoKolejki(CZadanie::CMD_FILE_NAME, wxString(), 0);
        return;
    }
    const wxString name = path.AfterLast('/');
    const wxString missing = MissingForTransfer();
    if (!missing.empty())
        return ReportMissing(CZadanie::CMD_FILE_DOWNLOADED, name, missing);
    // The result goes with the name, so that the window can tell a failed file, and with how
    // it ended, so that the window fetches nothing more from a port that is gone.
    const TransferOutcome outcome = Transfer(*m_protocol, m_interface.get())
                                        .Download(m_memory, path, m_orderTimeout, m_readTimeout);
    std::string deviceName;
    const wxString sentence =
        outcome.end == TransferEnd::NothingSent &&
                CLongProtocol::DeviceName(path, CLongProtocol::kMaxRequestName, deviceName)
            ? wxString(NoRecordMeaning(deviceName))
            : wxString(Sentence(outcome));
    m_queue->Raportuj(CZadanie::CMD_FILE_DOWNLOADED, name, outcome.result, outcome.end, sentence);
    ReportWhatResultLeavesOut(outcome);
}
