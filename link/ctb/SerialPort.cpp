#include "link/ctb/SerialPort.h"

#include "link/LinkStop.h"
#include "link/PortNames.h"
#include "link/ctb/LineSettings.h"
#include "link/ctb/UucpLock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace ctb
{
namespace
{
using Clock = std::chrono::steady_clock;

OpenError OpenErrorFromErrno(int error)
{
    switch (error)
    {
    case ENOENT:
    case ENOTDIR:
    case ENODEV:
    case ENXIO:
        return OpenError::Absent;
    // A terminal that hangs up answers everything with EIO.
    case EIO:
        return OpenError::Lost;
    case EBUSY:
    case EWOULDBLOCK:
        return OpenError::Busy;
    case EACCES:
    case EPERM:
    case EROFS:
        return OpenError::PermissionDenied;
    case EISDIR:
    case ENOTTY:
        return OpenError::NotSerial;
    default:
        return OpenError::Other;
    }
}

// What WaitFor returns when the stop was raised, whatever else came.
constexpr int kStopped = -2;

int StopFd(const LinkStop* stop)
{
    return stop ? stop->Fd() : -1;
}

// Waits for events on fd until deadline, or until the stop's descriptor (-1: none) is readable.
// The events that came (0 when the deadline passed), kStopped, or -1 on a failure other than an
// interruption.
int WaitFor(int fd, short events, Clock::time_point deadline, int stopFd)
{
    for (;;)
    {
        const auto left = std::max(Clock::duration::zero(), deadline - Clock::now());
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
        const timespec wait{static_cast<time_t>(seconds.count()),
                            static_cast<long>(std::chrono::nanoseconds(left - seconds).count())};
        pollfd p[2] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
        const int n = ::ppoll(p, stopFd >= 0 ? 2 : 1, &wait, nullptr);
        // The stop first: a device that keeps answering must not hold the stopped transfer.
        if (n > 0 && p[1].revents != 0)
            return kStopped;
        if (n > 0)
            return p[0].revents;
        if (n == 0)
            return 0;
        if (errno != EINTR)
            return -1;
    }
}

Clock::time_point DeadlineAfter(Clock::time_point start, unsigned int ms)
{
    return start + std::chrono::milliseconds(ms);
}
} // namespace

SerialPort::~SerialPort()
{
    Close();
}

int SerialPort::Fail(OpenError error, int sysError)
{
    // Leaves nothing behind: the descriptor (and with it the lock) goes, exclusivity first.
    Close();
    m_lastError = error;
    m_lastErrno = sysError;
    return -1;
}

int SerialPort::Open(const char* devname, const void* settings)
{
    Close();
    m_lastError = OpenError::None;
    m_lastErrno = 0;
    m_lastDetail.clear();
    m_path.clear();
    m_latency = LowLatencyState();

    const SerialPort_DCS defaults;
    const SerialPort_DCS& dcs = settings ? *static_cast<const SerialPort_DCS*>(settings) : defaults;

    const std::optional<PortPath> resolved = ResolvePortName(devname ? devname : "");
    if (!resolved)
        return Fail(OpenError::UnknownName, ENOENT);
    m_path = resolved->path;

    // Before the open: a program that locks this way may not use flock or TIOCEXCL, and even
    // opening the device can disturb its line (DTR).
    if (const std::optional<UucpLockHolder> holder = UucpLockHolderOf(m_path))
    {
        Fail(OpenError::Busy, EBUSY);
        m_lastDetail = UucpLockText(*holder);
        return -1;
    }

    m_fd.reset(::open(m_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!m_fd)
        return Fail(OpenErrorFromErrno(errno), errno);

    // The lock first: it holds against every user, root included, and when it fails the
    // TIOCEXCL of whoever holds the device must be left alone.
    if (::flock(m_fd.get(), LOCK_EX | LOCK_NB) != 0)
        return Fail(errno == EWOULDBLOCK ? OpenError::Busy : OpenErrorFromErrno(errno), errno);
    // A terminal that hangs up after the open is no terminal to isatty any more: EIO says so.
    if (!::isatty(m_fd.get()))
        return Fail(errno == EIO ? OpenError::Lost : OpenError::NotSerial, errno);
    // Keeps out programs that do not lock (root gets through, the lock stops root).
    if (::ioctl(m_fd.get(), TIOCEXCL) == 0)
        m_exclusive = true;

    const OpenError lineError = ApplyLineSettings(m_fd.get(), dcs);
    if (lineError != OpenError::None)
        return Fail(lineError, errno);

    // Tell the device we are there. A pseudo-terminal has no modem lines: failure is fine.
    int lines = TIOCM_DTR | TIOCM_RTS;
    (void)::ioctl(m_fd.get(), TIOCMBIS, &lines);

    // After the line settings: a driver that refuses it leaves the port as good as before.
    if (dcs.lowLatency)
    {
        m_infoCalls = dcs.serialInfoCalls ? dcs.serialInfoCalls : &SystemSerialInfoCalls();
        m_latency = ApplyLowLatency(m_fd.get(), m_path, *m_infoCalls);
    }

    m_writeStallMs = dcs.writeStallMs;
    m_stalled = false;
    m_lost = false;
    return 0;
}

int SerialPort::Close()
{
    if (!m_fd)
        return 0;
    // Output that a stalled write left queued would hold close() for the driver's closing
    // wait (30 s on a UART); that transfer has failed anyway.
    if (m_stalled)
        ::tcflush(m_fd.get(), TCOFLUSH);
    // Also after a failure, a stop or a loss: the next user of the adapter gets it as it was.
    if (m_infoCalls)
        RestoreLowLatency(m_fd.get(), m_latency, *m_infoCalls);
    m_infoCalls = nullptr;
    // Otherwise a pseudo-terminal stays locked against other users after we are gone.
    if (m_exclusive)
        ::ioctl(m_fd.get(), TIOCNXCL);
    m_exclusive = false;
    m_stalled = false;
    m_fd.reset();
    return 0;
}

int SerialPort::Readv(char* buffer, unsigned int count, unsigned int timeoutMs)
{
    if (!m_fd)
        return -1;
    if (count == 0)
        return 0;
    const Clock::time_point deadline = DeadlineAfter(Clock::now(), timeoutMs);
    unsigned int got = 0;
    while (got < count)
    {
        // Waits first: a read of an empty line would only come back with EAGAIN, a system call
        // wasted on every piece of a reply that trickles in.
        const int events = WaitFor(m_fd.get(), POLLIN, deadline, StopFd(m_stop));
        if (events == 0 || events == kStopped)
            break; // time-out, or stopped
        if (events < 0 || !(events & POLLIN))
        {
            m_lost = true; // POLLHUP / POLLERR / POLLNVAL with nothing to read
            break;
        }
        const ssize_t n = ::read(m_fd.get(), buffer + got, count - got);
        if (n > 0)
        {
            got += static_cast<unsigned int>(n);
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        m_lost = true; // hung up, or EIO: the device is gone
        break;
    }
    return static_cast<int>(got);
}

unsigned long SerialPort::DiscardInput(unsigned int quietMs, unsigned int overallMs,
                                       unsigned long maxBytes)
{
    if (!m_fd)
        return 0;
    // Read, not tcflush: a flush is seen by a pseudo-terminal's other side, and the bytes
    // dropped are counted.
    const Clock::time_point overall = DeadlineAfter(Clock::now(), overallMs);
    char scrap[4096];
    unsigned long dropped = 0;
    while (dropped < maxBytes)
    {
        const Clock::time_point now = Clock::now();
        if (quietMs > 0 && now >= overall)
            break;
        const int events = WaitFor(m_fd.get(), POLLIN, std::min(overall, DeadlineAfter(now, quietMs)),
                                   StopFd(m_stop));
        if (events == 0 || events == kStopped)
            break; // quiet, or stopped
        if (events < 0 || !(events & POLLIN))
        {
            m_lost = true;
            break;
        }
        const ssize_t n =
            ::read(m_fd.get(), scrap, std::min<unsigned long>(sizeof scrap, maxBytes - dropped));
        if (n > 0)
        {
            dropped += static_cast<unsigned long>(n);
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        m_lost = true;
        break;
    }
    return dropped;
}

int SerialPort::Writev(const char* buffer, unsigned int count, unsigned int timeoutMs)
{
    if (!m_fd)
        return -1;
    const Clock::time_point start = Clock::now();
    const Clock::time_point timeLimit =
        timeoutMs == kNoTimeLimit ? Clock::time_point::max() : DeadlineAfter(start, timeoutMs);
    Clock::time_point lastProgress = start;
    unsigned int done = 0;
    while (done < count)
    {
        const ssize_t n = ::write(m_fd.get(), buffer + done, count - done);
        if (n > 0)
        {
            done += static_cast<unsigned int>(n);
            lastProgress = Clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
        {
            m_lost = true; // EIO: the device is gone
            break;
        }
        const Clock::time_point deadline =
            std::min(timeLimit, DeadlineAfter(lastProgress, m_writeStallMs));
        const int events = WaitFor(m_fd.get(), POLLOUT, deadline, StopFd(m_stop));
        // Stopped while the output could not go: as stalled, what is queued is dropped at Close.
        if (events == 0 || events == kStopped)
        {
            m_stalled = true;
            break;
        }
        if (events < 0 || !(events & POLLOUT))
        {
            m_lost = true; // POLLHUP / POLLERR: writing is over
            break;
        }
    }
    return static_cast<int>(done);
}
} // namespace ctb
