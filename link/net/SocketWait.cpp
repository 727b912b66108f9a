#include "link/net/SocketWait.h"

#include "link/LinkStop.h"
#include "link/ctb/IOBase.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace net
{
int StopFd(const LinkStop* stop)
{
    return stop ? stop->Fd() : -1;
}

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
        // The stop first: a server that keeps sending must not hold the stopped transfer.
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
    if (ms == ctb::kNoTimeLimit)
        return Clock::time_point::max();
    return start + std::chrono::milliseconds(ms);
}
} // namespace net
