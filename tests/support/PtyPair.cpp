/*
 * Opens a raw pseudo-terminal and moves bytes through its master end within a time limit. The
 * master is non-blocking, so Write and Read try the system call first and wait in poll only after
 * EAGAIN. Both fix one deadline on entry, so repeated waits share the timeout instead of starting
 * it anew. A master of -1 means closed and stops either loop.
 */
#include "tests/support/PtyPair.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace
{
using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline)
{
    // Rounded up, so 0.3 ms left still waits 1 ms instead of counting as a time-out. A deadline
    // already passed gives 0, because poll takes a negative time as no limit.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}
} // namespace

PtyPair::PtyPair()
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0)
        throw std::runtime_error("posix_openpt failed");
    char name[128];
    termios raw{};
    // Termios calls on the master act on the slave's line settings.
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 ||
        ::ptsname_r(m_master, name, sizeof name) != 0 || ::tcgetattr(m_master, &raw) != 0)
    {
        // The destructor does not run when the constructor throws, so the descriptor must be
        // closed here.
        CloseMaster();
        throw std::runtime_error("cannot set up the pseudo-terminal");
    }
    cfmakeraw(&raw);
    ::tcsetattr(m_master, TCSANOW, &raw);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_slavePath = name;
}

PtyPair::~PtyPair()
{
    CloseMaster();
}

void PtyPair::CloseMaster()
{
    if (m_master >= 0)
        ::close(m_master);
    // With -1 stored, the destructor does not close the descriptor again after an explicit
    // CloseMaster.
    m_master = -1;
}

bool PtyPair::Write(const std::string& bytes, std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    std::size_t done = 0;
    while (done < bytes.size())
    {
        if (m_master < 0)
            return false;
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n > 0)
        {
            // A write may take only a part: if 4 of 10 bytes go, the next round offers the
            // remaining 6.
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return false;
        pollfd p{m_master, POLLOUT, 0};
        const int ready = ::poll(&p, 1, MillisecondsLeft(deadline));
        if (ready == 0 || (ready < 0 && errno != EINTR))
            return false;
        if (ready > 0 && !(p.revents & POLLOUT))
            return false; // POLLHUP with a full buffer: no slave will take it
    }
    return true;
}

std::string PtyPair::Read(std::size_t count, std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    std::string got;
    char chunk[4096];
    while (m_master >= 0 && got.size() < count)
    {
        // Asks for no more than is missing, so surplus bytes stay in the terminal for the next
        // Read.
        const std::size_t want = std::min(sizeof chunk, count - got.size());
        const ssize_t n = ::read(m_master, chunk, want);
        if (n > 0)
        {
            got.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno != EAGAIN)
            break; // EIO: no slave open and nothing left
        pollfd p{m_master, POLLIN, 0};
        const int ready = ::poll(&p, 1, MillisecondsLeft(deadline));
        if (ready == 0)
            break;
        if (ready < 0 && errno != EINTR)
            break;
        // POLLIN together with POLLHUP goes round again, so the last bytes sent before the close
        // are still read.
        if (ready > 0 && !(p.revents & POLLIN))
            break; // POLLHUP: the slave side is closed
    }
    return got;
}
