/*
 * Reaps a child process within a time limit: poll sleeps on the pidfd until the child ends, then
 * waitpid collects the status, which the second function decodes.
 */
#include "tests/support/ChildWait.h"

#include <poll.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

bool WaitForChildRaw(pid_t pid, int pidFd, int timeoutMs, int& rawStatus)
{
    if (pidFd >= 0)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd pfd{pidFd, POLLIN, 0};
            // Never below 0, which poll would take as no limit.
            const int ready = ::poll(&pfd, 1, static_cast<int>(std::max<long long>(0, left.count())));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return false;
            break;
        }
    }
    int raw = 0;
    pid_t done;
    // After the poll the child has ended, so waitpid does not block. Without a pidfd, WNOHANG
    // returns 0 for a running child.
    do
        done = ::waitpid(pid, &raw, pidFd >= 0 ? 0 : WNOHANG);
    while (done < 0 && errno == EINTR);
    if (done != pid)
        return false;
    rawStatus = raw;
    return true;
}

bool WaitForChild(pid_t pid, int pidFd, int timeoutMs, int& status)
{
    int raw = 0;
    if (!WaitForChildRaw(pid, pidFd, timeoutMs, raw))
        return false;
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return true;
}
