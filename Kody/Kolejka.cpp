#include "Kody/Kolejka.h"

#include "Kody/ReportEvent.h"

CKolejka::CKolejka(wxEvtHandler* target) : m_target(target) {}

void CKolejka::DodajZadanie(const CZadanie& job, const tPRIORITY& priority)
{
    wxMutexLocker lock(m_lock);
    m_jobs.emplace(priority, job);
    m_count.Post();
}

CZadanie CKolejka::PobierzZadanie()
{
    CZadanie job;
    // Waits before locking: a worker asleep with the lock held would keep DodajZadanie from ever
    // posting.
    m_count.Wait();
    wxMutexLocker lock(m_lock);
    auto first = m_jobs.begin();
    if (first != m_jobs.end())
    {
        job = first->second;
        m_jobs.erase(first);
    }
    return job;
}

void CKolejka::Raportuj(const CZadanie::tCOMMANDS& code, const wxString& text, int value,
                        TransferEnd end, const wxString& sentence)
{
    auto* event = new wxThreadEvent(wxEVT_WORKER_REPORT, code);
    event->SetString(text);
    event->SetInt(value);
    event->SetExtraLong(static_cast<long>(end));
    // Always set: reading a payload that was never set fails. The worker never touches the
    // event again, so the payload's copy is the window's alone.
    event->SetPayload(sentence);
    wxQueueEvent(m_target, event);
}

int CKolejka::Stacksize()
{
    wxMutexLocker lock(m_lock);
    return static_cast<int>(m_jobs.size());
}
