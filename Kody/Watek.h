#pragma once

#include "Kody/Kolejka.h"
#include "Kody/ThreadEnd.h"
#include "Kody/TransferStop.h"
#include "Kody/Zadanie.h"
#include "link/Interface.h"
#include "link/ctb/OpenError.h"
#include "link/ctb/PortSettings.h"
#include "protocol/ProgressListener.h"
#include "protocol/Protocol.h"
#include "transfer/Outcome.h"
#include "transfer/Words.h"

#include <wx/arrstr.h>
#include <wx/thread.h>

#include <functional>
#include <memory>

// The one background thread that talks to the device: takes jobs one at a time, reports back.
// Detached: it deletes itself once Entry has returned. The protocol's progress goes through it
// to the window.
class CWatekRoboczy : public wxThread, private ProgressListener
{
public:
    // How the worker makes its protocol and its interface. Tests put fakes in; an empty member
    // means the real thing (CLongProtocol, CSerialPort).
    struct DeviceFactories
    {
        // Called for the protocol name "LONG"; progress goes to this worker.
        std::function<std::unique_ptr<CProtocol>(ProgressListener* progress)> makeProtocol;
        // Called with the port's device name and its line settings.
        std::function<std::unique_ptr<CInterface>(const wxString& port,
                                                  std::unique_ptr<ctb::SerialPort_DCS> settings)>
            makeInterface;
    };

    // startDelayMs: the pause before the start report (tests shorten it).
    explicit CWatekRoboczy(CKolejka* pQueue, unsigned startDelayMs = 1000,
                           DeviceFactories factories = {});
    ~CWatekRoboczy() override;

    // Status texts that follow a transfer's result (the transfer core's).
    static constexpr const char* kPortLost = ctb::kPortLostText;
    static constexpr const char* kNothingListed = ::kNothingListed;
    static constexpr int kListSentNothing = ::kListSentNothing;

    // Posts a report to the window.
    void RaportujDoKolejki(const CZadanie::tCOMMANDS& code, const wxString& text, int value);

    // Before Run: end is set once this thread has gone, after its exit report and after the
    // toolkit is done with it. Its owner waits on it before the queue, the report target (or
    // the program) goes. end must outlive the thread.
    void SignalEndTo(ThreadEnd* end) { m_end = end; }
    // Before Run: what a close request does to a transfer under way (null: nothing, it runs to
    // its end). It must outlive the thread's exit report; the thread does not touch it after.
    void StopWith(TransferStop* stop) { m_stop = stop; }

protected:
    ExitCode Entry() override;
    void OnExit() override;
    virtual void RealizujZadania();

private:
    void Progress(int percent) override;
    void SetProtocol(const wxString& name);
    void SetInterface(const wxString& params);
    void Upload(const wxString& path);
    // The upload itself, with the stop told where it stands.
    TransferOutcome RunUpload(const wxString& path);
    void Download(const wxString& path);
    void ListFiles();
    void DownloadFile(const wxString& path);
    // The next name of the file list, or empty when none is left.
    wxString NextFileName();
    // Why no transfer can run now ("No protocol", "No interface"), or empty when one can.
    wxString MissingForTransfer() const;
    // A transfer that could not run: its result report with -1, then the reason.
    void ReportMissing(CZadanie::tCOMMANDS code, const wxString& text, const wxString& reason);
    // After a transfer's result: what its result's message alone does not say (the port, an image
    // that changed) goes to the status field.
    void ReportWhatResultLeavesOut(const TransferOutcome& outcome);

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
    TransferStop* m_stop = nullptr;
    bool m_uploading = false;
};
