#pragma once

#include "Kody/Zadanie.h"
#include "transfer/Outcome.h"

#include <wx/event.h>
#include <wx/thread.h>

#include <map>

// The one channel from the window to the worker; reports go back as events to the target.
class CKolejka
{
public:
    enum tPRIORITY : int
    {
        PRIORITY_HIGH = 1,
        PRIORITY_NORMAL = 2, // the only value the system posts with
        PRIORITY_LOW = 3,
    };

    explicit CKolejka(wxEvtHandler* target);
    ~CKolejka() = default;
    CKolejka(const CKolejka&) = delete;
    CKolejka& operator=(const CKolejka&) = delete;

    // GUI thread.
    void DodajZadanie(const CZadanie& job, const tPRIORITY& priority);
    // Worker thread; blocks while no job waits.
    CZadanie PobierzZadanie();
    // Worker thread; posts a report event to the target and returns at once. A transfer's
    // report also says how it ended (ReportEnd) and, where the text is a file's name, what its
    // failure means (ReportSentence).
    void Raportuj(const CZadanie::tCOMMANDS& code, const wxString& text, int value,
                  TransferEnd end = TransferEnd::Ok, const wxString& sentence = wxString());
    int Stacksize();

private:
    wxEvtHandler* m_target;
    std::multimap<tPRIORITY, CZadanie> m_jobs; // equal keys keep insertion order
    wxMutex m_lock;
    wxSemaphore m_count{0, 0};
};
