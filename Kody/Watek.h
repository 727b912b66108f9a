#pragma once

#include "Kody/Kolejka.h"
#include "Kody/ThreadEnd.h"
#include "Kody/Zadanie.h"
#include "link/Interface.h"
#include "link/ctb/OpenError.h"
#include "link/ctb/PortSettings.h"
#include "protocol/Protocol.h"

#include <wx/arrstr.h>
#include <wx/thread.h>

#include <functional>
#include <memory>

// The one background thread that talks to the device: takes jobs one at a time, reports back.
// Detached: it deletes itself once Entry has returned.
class CWatekRoboczy : public wxThread
{
public:
    // How the worker makes its protocol and its interface. Tests put fakes in; an empty member
    // means the real thing (CLongProtocol, CSerialPort).
    struct DeviceFactories
    {
        // Called for the protocol name "LONG"; owner is this worker.
        std::function<std::unique_ptr<CProtocol>(wxThread* owner)> makeProtocol;
        // Called with the port's device name and its line settings.
        std::function<std::unique_ptr<CInterface>(const wxString& port,
                                                  std::unique_ptr<ctb::SerialPort_DCS> settings)>
            makeInterface;
    };

    // startDelayMs: the pause before the start report (tests shorten it).
    explicit CWatekRoboczy(CKolejka* pQueue, unsigned startDelayMs = 1000,
                           DeviceFactories factories = {});
    ~CWatekRoboczy() override;

    // Status texts that follow a transfer's result.
    static constexpr const char* kPortLost = ctb::kPortLostText;
    static constexpr const char* kNothingListed = "No files listed: the device sent nothing";
    // The list's result in the first CMD_FILE_NAME report when not one byte arrived: not a
    // failure, but no list either.
    static constexpr int kListSentNothing = 1;

    // The protocol, running on this thread, reports progress through here.
    void RaportujDoKolejki(const CZadanie::tCOMMANDS& code, const wxString& text, int value);

    // Before Run: end is set once this thread has gone, after its exit report and after the
    // toolkit is done with it. Its owner waits on it before the queue, the report target (or
    // the program) goes. end must outlive the thread.
    void SignalEndTo(ThreadEnd* end) { m_end = end; }

protected:
    ExitCode Entry() override;
    void OnExit() override;
    virtual void RealizujZadania();

private:
    void SetProtocol(const wxString& name);
    void SetInterface(const wxString& params);
    void Upload(const wxString& path);
    void Download(const wxString& path);
    void ListFiles();
    void DownloadFile(const wxString& path);
    // The next name of the file list, or empty when none is left.
    wxString NextFileName();
    // Why no transfer can run now ("No protocol", "No interface"), or empty when one can.
    wxString MissingForTransfer() const;
    // A transfer that could not run: its result report with -1, then the reason.
    void ReportMissing(CZadanie::tCOMMANDS code, const wxString& text, const wxString& reason);
    // After a transfer: when the port could not be opened or went away, says so in the status
    // field.
    void ReportPortProblem();

    // Declared before the protocol so that the protocol, which refers to it, goes first.
    std::unique_ptr<CInterface> m_interface;
    std::unique_ptr<CProtocol> m_protocol;
    CKolejka* m_queue;
    wxString m_memory;
    wxArrayString m_fileNames;
    long m_orderTimeout = 1000;
    long m_writeTimeout = 15000;
    long m_readTimeout = 2000;
    bool m_xonXoff = false;
    unsigned m_startDelayMs;
    DeviceFactories m_factories;
    ThreadEnd* m_end = nullptr;
};
