#pragma once

#include "Kody/Kolejka.h"
#include "Kody/Zadanie.h"
#include "link/Interface.h"
#include "protocol/Protocol.h"

#include <wx/arrstr.h>
#include <wx/thread.h>

#include <memory>

// The one background thread that talks to the device: takes jobs one at a time, reports back.
// Detached: it deletes itself once Entry has returned.
class CWatekRoboczy : public wxThread
{
public:
    // startDelayMs: the pause before the start report (tests shorten it).
    explicit CWatekRoboczy(CKolejka* pQueue, unsigned startDelayMs = 1000);
    ~CWatekRoboczy() override;

    // The protocol, running on this thread, reports progress through here.
    void RaportujDoKolejki(const CZadanie::tCOMMANDS& code, const wxString& text, int value);

protected:
    ExitCode Entry() override;
    virtual void RealizujZadania();

private:
    // Declared before the protocol so that the protocol, which refers to it, goes first.
    std::unique_ptr<CInterface> m_interface;
    std::unique_ptr<CProtocol> m_protocol;
    CKolejka* m_queue;
    wxString m_memory;
    wxArrayString m_fileNames;
    long m_orderTimeout = 1000;
    long m_writeTimeout = 15000;
    long m_readTimeout = 2000;
    unsigned m_startDelayMs;
};
