#pragma once

#include "Kody/Kolejka.h"
#include "Kody/ThreadEnd.h"

#include <wx/event.h>
#include <wx/thread.h>

#include <functional>

// The protocol reports its percentages only to an owner that is a worker thread. This gives a
// transfer run outside the worker (the command-line tool, tests) an idle one: the reports the
// protocol makes through it come back at once, on the thread that runs the transfer, and never
// wait in an event queue.
class ProgressRelay
{
public:
    ProgressRelay();
    // Ends the worker and waits until its thread is gone.
    ~ProgressRelay();
    ProgressRelay(const ProgressRelay&) = delete;
    ProgressRelay& operator=(const ProgressRelay&) = delete;

    // The owner to give the protocol (null when no thread could be made).
    wxThread* Owner();
    // Called with every percentage the protocol reports. Set it before the first transfer.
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
    ThreadEnd m_end;
    wxThread* m_worker; // detached: the toolkit deletes it once it has ended
    bool m_running = false;
};
