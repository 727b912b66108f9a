#include "cli/PrivateTempFile.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace
{
// Plain buffers handed over by atomic flags: a signal handler may touch nothing else.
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
// A run holds at most one image, one download for standard output and a read-back a port.
Slot g_slots[64];

int Register(const std::string& path)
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

// Between mkstemp and Register a stop signal would leave the file unknown to the handler.
class StopSignalsHeld
{
public:
    StopSignalsHeld()
    {
        sigset_t stop;
        sigemptyset(&stop);
        for (int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&stop, signal);
        pthread_sigmask(SIG_BLOCK, &stop, &m_old);
    }
    ~StopSignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_old, nullptr); }
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

private:
    sigset_t m_old;
};
} // namespace

bool PrivateTempFile::Create(const char* name)
{
    Remove();
    const char* folder = std::getenv("TMPDIR");
    std::string path = folder && *folder ? folder : "/tmp";
    if (path.back() != '/')
        path += '/';
    path += name;
    path += "-XXXXXX";
    const StopSignalsHeld held;
    m_fd.reset(::mkostemp(path.data(), O_CLOEXEC));
    if (!m_fd)
        return false;
    m_path = path;
    m_slot = Register(path);
    return true;
}

void PrivateTempFile::Remove()
{
    m_fd.reset();
    // Removed before the handler lets go of it, so that a signal in between finds nothing left.
    if (!m_path.empty())
        ::unlink(m_path.c_str());
    if (m_slot >= 0)
        g_slots[m_slot].state.store(Free, std::memory_order_release);
    m_slot = -1;
    m_path.clear();
}

void RemovePrivateTempFiles()
{
    const int saved = errno;
    for (Slot& slot : g_slots)
        if (slot.state.load(std::memory_order_acquire) == Live)
            ::unlink(slot.path);
    errno = saved;
}
