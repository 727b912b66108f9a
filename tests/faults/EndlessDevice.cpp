/*
 * Plays a device on a pseudo-terminal from a thread of its own: it first answers the opening's
 * requests in order, then writes stream pieces until the cap. The constructor opens the line and a
 * stop pipe before it starts the thread; the destructor wakes the thread through that pipe and
 * joins it. The test's thread meanwhile reads the progress and the memory peak through atomics.
 */
#include "tests/faults/EndlessDevice.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace faults
{
namespace
{
// Often enough to see a buffer grow, seldom enough to cost nothing.
constexpr std::uint64_t kSampleEvery = 64 * 1024;
} // namespace

// The second field of statm is the resident set, counted in pages; 0 when it cannot be read.
std::uint64_t EndlessDevice::Resident()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    unsigned long size = 0, resident = 0;
    const int got = std::fscanf(statm, "%lu %lu", &size, &resident);
    std::fclose(statm);
    return got == 2 ? static_cast<std::uint64_t>(resident) * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)) : 0;
}

EndlessDevice::EndlessDevice(std::vector<Exchange> opening,
                             std::function<std::string(std::uint64_t)> unit, std::uint64_t cap,
                             bool paced)
    : m_opening(std::move(opening)), m_unit(std::move(unit)), m_cap(cap), m_paced(paced)
{
    m_slave = ::open(m_line.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_slave < 0 || ::pipe2(m_stop, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot set up the endless device");
    m_peak = Resident();
    // Started last, since Run uses the descriptors and fields set above.
    m_thread = std::thread([this] { Run(); });
}

EndlessDevice::~EndlessDevice()
{
    // Run polls without a time-out, so only this byte is sure to wake it; the descriptors stay
    // open until it has ended.
    const char stop = 1;
    (void)!::write(m_stop[1], &stop, 1);
    m_thread.join();
    ::close(m_stop[0]);
    ::close(m_stop[1]);
    ::close(m_slave);
}

void EndlessDevice::Run()
{
    const int master = m_line.MasterFd();
    std::size_t step = 0;    // of the opening
    std::size_t awaited = m_opening.empty() ? 0 : m_opening[0].request;
    std::string out;         // written next
    std::size_t outAt = 0;
    std::size_t replyLeft = 0; // opening replies at the head of out: not stream
    std::uint64_t unit = 0;
    std::uint64_t nextSample = kSampleEvery;
    bool streaming = m_opening.empty();
    std::uint64_t asked = 0; // pieces the PC asked for, when paced
    char in[4096];
    for (;;)
    {
        // A new piece is made only when the last is fully written. Paced, the first byte asked
        // lets piece 0 go, and piece 1 waits for the second.
        if (outAt == out.size() && streaming && m_streamed < m_cap && (!m_paced || asked > unit))
        {
            out = m_unit(unit++);
            // Cut so that the count ends exactly on the cap.
            if (out.size() > m_cap - m_streamed)
                out.resize(m_cap - m_streamed);
            outAt = 0;
        }
        const bool sending = outAt < out.size();
        // POLLOUT is asked for only with bytes to send; otherwise poll would return at once, over
        // and over.
        pollfd fds[2] = {{m_stop[0], POLLIN, 0},
                         {master, static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0}};
        if (::poll(fds, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents)
            return;
        if (fds[1].revents & POLLIN)
        {
            const ssize_t got = ::read(master, in, sizeof in);
            // Counted byte by byte, as one read may span requests: with requests of 1 and 3 bytes,
            // a read of 5 completes both and asks for one piece.
            for (ssize_t i = 0; i < got; ++i)
                if (streaming)
                    ++asked;
                else if (--awaited == 0)
                {
                    out += m_opening[step].reply;
                    replyLeft += m_opening[step].reply.size();
                    if (++step == m_opening.size())
                        streaming = true;
                    else
                        awaited = m_opening[step].request;
                }
        }
        if (sending && (fds[1].revents & POLLOUT))
        {
            const ssize_t put = ::write(master, out.data() + outAt, out.size() - outAt);
            if (put > 0)
            {
                outAt += static_cast<std::size_t>(put);
                // Opening replies are taken off first, so that only stream bytes count towards the
                // cap.
                const std::size_t reply = std::min(replyLeft, static_cast<std::size_t>(put));
                replyLeft -= reply;
                m_streamed += static_cast<std::uint64_t>(put) - reply;
            }
            if (m_streamed >= nextSample)
            {
                nextSample += kSampleEvery;
                // This thread alone changes the peak once it runs, so a plain compare and store is
                // enough.
                const std::uint64_t now = Resident();
                if (now > m_peak)
                    m_peak = now;
            }
        }
    }
}
} // namespace faults
