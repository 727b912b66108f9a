#include "protocol/RemovedOnStop.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>

namespace
{
// Plain buffers handed over by atomic flags: the handler may touch nothing else.
enum SlotState : int
{
    Free,
    Filling,
    Live
};
struct Slot
{
    std::atomic<int> state{Free};
    char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the flags");
// A download and a read-back a port, and a run's image from standard input.
Slot g_slots[64];
} // namespace

int RemoveOnStop(const std::string& path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < static_cast<int>(std::size(g_slots)); ++i)
    {
        int expected = Free;
        if (g_slots[i].state.compare_exchange_strong(expected, Filling))
        {
            std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
            g_slots[i].state.store(Live, std::memory_order_release);
            return i;
        }
    }
    return -1;
}

void ForgetOnStop(int slot)
{
    if (slot >= 0 && slot < static_cast<int>(std::size(g_slots)))
        g_slots[slot].state.store(Free, std::memory_order_release);
}

void RemoveRegisteredFilesNow()
{
    const int saved = errno;
    for (Slot& slot : g_slots)
        if (slot.state.load(std::memory_order_acquire) == Live)
            ::unlink(slot.path);
    errno = saved;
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
