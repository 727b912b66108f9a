#include "Kody/Watek.h"

#include <wx/debug.h>
#include <wx/utils.h>

#include <cstdlib>

CWatekRoboczy::CWatekRoboczy(CKolejka* pQueue, unsigned startDelayMs)
    : wxThread(wxTHREAD_DETACHED), m_queue(pQueue), m_startDelayMs(startDelayMs)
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
        RaportujDoKolejki(code, wxString(), 1);
        m_protocol.reset();
        m_interface.reset();
        return reinterpret_cast<ExitCode>(static_cast<wxIntPtr>(code));
    }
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
    default:
        RaportujDoKolejki(CZadanie::CMD_STATUS_TEXT, "Operation not available.", 0);
        break;
    }
}
