#include "files/StopSignals.h"

#include "files/FdIo.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>

namespace
{
// Plain entries handed over by atomic flags: the handler may touch nothing else.
enum SlotState : int
{
    Free,
    Filling,
    Live
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the flags");

struct FileSlot
{
    std::atomic<int> state{Free};
    char path[PATH_MAX];
};
// A download and a read-back a port, and a run's image from standard input.
FileSlot g_files[64];

struct ReportSlot
{
    std::atomic<int> state{Free};
    const StopReport* report = nullptr;
};
ReportSlot g_reports[32];

std::atomic<bool> g_stopping{false};

template <typename Slot, size_t N, typename Fill>
int Take(Slot (&slots)[N], Fill fill)
{
    for (size_t i = 0; i < N; ++i)
    {
        int expected = Free;
        if (slots[i].state.compare_exchange_strong(expected, Filling))
        {
            fill(slots[i]);
            slots[i].state.store(Live, std::memory_order_release);
            return static_cast<int>(i);
        }
    }
    return -1;
}

template <typename Slot, size_t N>
void Release(Slot (&slots)[N], int slot)
{
    if (slot >= 0 && static_cast<size_t>(slot) < N)
        slots[slot].state.store(Free, std::memory_order_release);
}

void OnStop(int signal)
{
    const int saved = errno;
    // One report, also when another stop signal follows before the first has ended the process.
    if (!g_stopping.exchange(true))
        for (const ReportSlot& slot : g_reports)
        {
            if (slot.state.load(std::memory_order_acquire) != Live)
                continue;
            char line[640];
            const size_t length = slot.report->Format(line, sizeof line);
            files::WriteAll(STDERR_FILENO, line, length < sizeof line ? length : sizeof line);
        }
    for (const FileSlot& slot : g_files)
        if (slot.state.load(std::memory_order_acquire) == Live)
            ::unlink(slot.path);
    errno = saved;
    // SA_RESETHAND restored the default action: held until this handler returns, the signal
    // then ends the process.
    ::raise(signal);
}
} // namespace

void HandleStopSignals()
{
    for (int signal : kStopSignals)
    {
        struct sigaction old;
        if (::sigaction(signal, nullptr, &old) != 0)
            continue;
        // Catching an ignored one would end the process.
        if (!(old.sa_flags & SA_SIGINFO) && (old.sa_handler == SIG_IGN || old.sa_handler == OnStop))
            continue;
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = OnStop;
        sigemptyset(&action.sa_mask);
        for (int other : kStopSignals)
            sigaddset(&action.sa_mask, other);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

int RemoveOnStop(const std::string& path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    return Take(g_files, [&](FileSlot& slot) {
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
    });
}

void ForgetOnStop(int slot)
{
    Release(g_files, slot);
}

int ReportOnStop(const StopReport& report)
{
    return Take(g_reports, [&](ReportSlot& slot) { slot.report = &report; });
}

void ForgetReportOnStop(int slot)
{
    Release(g_reports, slot);
}

StopSignalsHeld::StopSignalsHeld()
{
    sigset_t stop;
    sigemptyset(&stop);
    for (int signal : kStopSignals)
        sigaddset(&stop, signal);
    pthread_sigmask(SIG_BLOCK, &stop, &m_old);
}

StopSignalsHeld::~StopSignalsHeld()
{
    pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
}
