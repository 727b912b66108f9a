/*
 * Plays the PC on a non-blocking terminal: calls are tried and, when nothing can move yet, poll
 * waits for the descriptor. Each timed operation fixes its deadline once at the start and passes
 * it to the wait helper, so retries and partial transfers do not lengthen it. Failures after
 * opening show as false or as fewer bytes, not as exceptions, and the calling test judges them.
 */
#include "tests/devsim/ScriptedPc.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace
{
using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative time-out as "wait for ever". A deadline already
// passed gives 0, which still checks the descriptor once.
int MsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// poll that retries on EINTR; the events seen, or 0 on time-out.
short WaitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;)
    {
        pollfd pfd{fd, events, 0};
        // The time left is worked out anew on every pass, so signals cannot stretch the wait.
        const int ready = ::poll(&pfd, 1, MsLeft(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        // revents can hold POLLHUP or POLLERR though they were not asked for, so a result other
        // than 0 does not promise data.
        return ready > 0 ? pfd.revents : 0;
    }
}
} // namespace

ScriptedPc::ScriptedPc(const std::string& path)
{
    // O_NOCTTY keeps the terminal from becoming the test's controlling terminal. O_CLOEXEC keeps
    // it from programs the test starts, which could otherwise hold it open after Close().
    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        throw std::runtime_error(path + ": " + std::strerror(errno));
    // Raw mode turns off echo, line buffering and CR/LF translation, so control bytes and line
    // ends pass unchanged.
    termios settings{};
    ::tcgetattr(m_fd, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(m_fd, TCSANOW, &settings);
}

bool ScriptedPc::Write(const std::string& bytes)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(kReplyMs);
    std::size_t done = 0;
    while (done < bytes.size())
    {
        // The terminal may take only part of the bytes; done marks where the next attempt goes on.
        const ssize_t written = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (written > 0)
            done += static_cast<std::size_t>(written);
        else if (written < 0 && errno == EAGAIN)
        {
            if (!WaitFor(m_fd, POLLOUT, deadline))
                return false;
        }
        else if (!(written < 0 && errno == EINTR))
            return false;
    }
    return true;
}

std::string ScriptedPc::Read(std::size_t count, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string bytes;
    while (bytes.size() < count)
    {
        const short events = WaitFor(m_fd, POLLIN, deadline);
        if (!events)
            break;
        char buffer[4096];
        // Asks for no more than is still missing, so later bytes stay queued for the next Read.
        const ssize_t got = ::read(m_fd, buffer, std::min(sizeof buffer, count - bytes.size()));
        if (got > 0)
            bytes.append(buffer, static_cast<std::size_t>(got));
        else if (!(got < 0 && (errno == EINTR || errno == EAGAIN)))
            break;
    }
    return bytes;
}

std::string ScriptedPc::ReadSome(int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!WaitFor(m_fd, POLLIN, deadline))
        return {};
    char buffer[4096];
    const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
}

bool ScriptedPc::SeesHangUp(int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        const short events = WaitFor(m_fd, POLLIN, deadline);
        if (!events)
            return false;
        // Tested before reading, so a hang-up counts even when unread bytes are still queued.
        // Without one, the bytes are read and dropped, or poll would return at once for the same
        // input.
        if (events & (POLLHUP | POLLERR))
            return true;
        char buffer[256];
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
            return true;
    }
}

bool ScriptedPc::WaitForInput(int timeoutMs)
{
    return WaitFor(m_fd, POLLIN, Clock::now() + std::chrono::milliseconds(timeoutMs)) != 0;
}

void ScriptedPc::FlushInput()
{
    ::tcflush(m_fd, TCIFLUSH);
}

void ScriptedPc::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Makes a second call harmless, as when the destructor runs after an explicit Close().
    m_fd = -1;
}
