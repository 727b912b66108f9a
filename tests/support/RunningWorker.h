#pragma once

#include "Kody/Kolejka.h"
#include "Kody/ThreadEnd.h"
#include "Kody/Watek.h"

#include <chrono>

// A worker run for a test. On the way out it ends the worker (CMD_EXIT) unless the test did, and
// waits until its thread has gone: the queue, the report target and the fakes the test made must
// not go before it.
class RunningWorker
{
public:
    explicit RunningWorker(CKolejka& queue, unsigned startDelayMs = 0,
                           CWatekRoboczy::DeviceFactories factories = {});
    ~RunningWorker();
    RunningWorker(const RunningWorker&) = delete;
    RunningWorker& operator=(const RunningWorker&) = delete;

    // Whether the thread started.
    bool Running() const { return m_running; }
    // Waits until the thread has gone; returns whether it did in time.
    bool WaitForEnd(std::chrono::milliseconds limit = std::chrono::seconds(10));

private:
    CKolejka& m_queue;
    ThreadEnd m_end;
    bool m_running;
};
