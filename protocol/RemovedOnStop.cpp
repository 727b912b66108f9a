#include "protocol/RemovedOnStop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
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

bool MakeTemporaryFile(const std::string& folder, std::string pattern, TemporaryName how,
                       TemporaryFile& made)
{
    made = TemporaryFile();
    if (how == TemporaryName::NoneWherePossible)
    {
        made.fd.reset(::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC,
                             0600));
        // It is opened again, or given its name, through /proc/self/fd: without that, a name.
        const std::string self = "/proc/self/fd/" + std::to_string(made.fd.get());
        if (made.fd && ::access(self.c_str(), F_OK) == 0)
        {
            // 0600 whatever the umask, as mkostemp makes it.
            ::fchmod(made.fd.get(), 0600);
            return true;
        }
        // Only a file system (or a kernel) without unnamed files calls for a name; any other
        // error would come again.
        if (!made.fd && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return false;
        made.fd.reset();
    }
    const StopSignalsHeld held;
    made.fd.reset(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!made.fd)
        return false;
    made.path = pattern;
    made.slot = RemoveOnStop(pattern);
    return true;
}
