#pragma once

#include "Kody/Kolejka.h"

#include <wx/event.h>
#include <wx/thread.h>

#include <functional>

// The protocol reports its percentages only to an owner that is a worker thread. This gives it
// one that is never run: its reports come back at once, on the thread that runs the transfer.
class ProgressRelay
{
public:
    ProgressRelay();
    ~ProgressRelay();
    ProgressRelay(const ProgressRelay&) = delete;
    ProgressRelay& operator=(const ProgressRelay&) = delete;

    // The owner to give the protocol.
    wxThread* Owner();
    // Called with every percentage the protocol reports.
    void SetListener(std::function<void(int)> listener) { m_receiver.listener = std::move(listener); }

private:
    // Takes the queue's report events as they are posted, instead of queueing them.
    struct Receiver : wxEvtHandler
    {
        void QueueEvent(wxEvent* event) override;
        std::function<void(int)> listener;
    };

    Receiver m_receiver;
    CKolejka m_queue{&m_receiver};
    wxThread* m_worker; // detached: frees itself once told to end
};
