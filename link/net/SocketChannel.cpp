#include "link/net/SocketChannel.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace net
{
using ctb::OpenError;

namespace
{
// ": \"Port's device already in use\"" for a line of text, else nothing.
std::string Said(const std::string& unkept)
{
    const auto first = unkept.find_first_not_of(" \r\n");
    const auto last = unkept.find_last_not_of(" \r\n");
    if (first == std::string::npos)
        return {};
    const std::string text = unkept.substr(first, last - first + 1);
    const bool printable = std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
    });
    return printable && text.size() > 1 ? ": \"" + text + "\"" : std::string();
}
} // namespace

bool SocketChannel::Gone()
{
    lost = true;
    return false;
}

bool SocketChannel::PeerClosed() const
{
    if (!fd)
        return false;
    pollfd p{fd.get(), POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

void SocketChannel::Close()
{
    if (fd)
        ::shutdown(fd.get(), SHUT_RDWR);
    fd.reset();
    telnet.reset();
    pending.clear();
}

// What the Telnet side has queued goes out as far as the socket takes it now. False once the
// connection is gone.
bool SocketChannel::SendQueued()
{
    if (!telnet)
        return true;
    std::string& queue = telnet->Outgoing();
    while (!queue.empty())
    {
        const ssize_t n = ::send(fd.get(), queue.data(), queue.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
            queue.erase(0, static_cast<std::size_t>(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && errno == EAGAIN)
            break;
        else
            return Gone();
    }
    return true;
}

// One receive of at most room bytes; the device's data in it goes to out (room bytes) and the
// answers it calls for go out. The count of data bytes, or -1 once the connection is gone.
long SocketChannel::Receive(char* out, std::size_t room)
{
    char raw[kChunk];
    char* into = telnet ? raw : out;
    const ssize_t n = ::recv(fd.get(), into, std::min(room, kChunk), MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return 0;
    if (n <= 0)
    {
        Gone(); // closed by the server (0), or reset
        return -1;
    }
    // Acknowledged at once, not up to 40 ms later: a server that holds back its next small
    // piece until the last one is acknowledged (Nagle, ser2net's default) would wait for it on
    // every reply. The kernel drops back to delayed acknowledgements by itself, so each read asks.
    int quick = 1;
    (void)::setsockopt(fd.get(), IPPROTO_TCP, TCP_QUICKACK, &quick, sizeof quick);
    if (!telnet)
        return static_cast<long>(n);
    const std::size_t kept = telnet->Take(raw, static_cast<std::size_t>(n), out);
    return SendQueued() ? static_cast<long>(kept) : -1;
}

// As Receive, into pending as far as it has room: nothing is read that could not be kept.
bool SocketChannel::ReceivePending()
{
    const std::size_t room = kChunk - pending.size();
    if (room == 0)
        return true;
    char data[kChunk];
    const long n = Receive(data, room);
    if (n < 0)
        return false;
    pending.append(data, static_cast<std::size_t>(n));
    return true;
}

// Waits for events, and for room to send what is queued (sent when there is). The events; 0 when
// the deadline passed or the stop was raised; -1 once the connection is gone.
int SocketChannel::Wait(short events, Clock::time_point deadline)
{
    if (Queued())
        events |= POLLOUT;
    const int got = WaitFor(fd.get(), events, deadline, StopFd(stop));
    if (got == 0 || got == kStopped)
        return 0;
    if (got < 0 || ((got & (POLLHUP | POLLERR | POLLNVAL)) && !(got & POLLIN)))
    {
        Gone();
        return -1;
    }
    if ((got & POLLOUT) && !SendQueued())
        return -1;
    return got;
}

OpenError SocketChannel::Settle(Clock::time_point deadline, int& sysError, std::string& detail)
{
    while (!telnet->Ready() && !lost)
    {
        if (telnet->Error() != OpenError::None)
        {
            sysError = EINVAL;
            detail = telnet->Detail();
            return telnet->Error();
        }
        if (!SendQueued())
            break;
        const short wanted = static_cast<short>(POLLIN | (Queued() ? POLLOUT : 0));
        const int events = WaitFor(fd.get(), wanted, deadline, StopFd(stop));
        if (events == kStopped)
        {
            sysError = ECANCELED;
            detail = "the open was stopped";
            return OpenError::Other;
        }
        if (events == 0)
        {
            sysError = ETIMEDOUT;
            detail = telnet->Missing();
            return OpenError::NoAnswer;
        }
        if (events < 0)
        {
            sysError = errno;
            return OpenError::Other;
        }
        if ((events & POLLOUT) && !SendQueued())
            break;
        if (events & POLLIN)
            ReceivePending();
        else if (events & (POLLHUP | POLLERR | POLLNVAL))
            Gone();
    }
    if (lost)
    {
        sysError = ECONNRESET;
        detail = "the server closed the connection" + Said(telnet->Unkept());
        return OpenError::Lost;
    }
    return OpenError::None;
}

int SocketChannel::Read(char* buffer, unsigned int count, unsigned int timeoutMs)
{
    const std::size_t early = std::min<std::size_t>(count, pending.size());
    std::memcpy(buffer, pending.data(), early);
    pending.erase(0, early);
    unsigned int got = static_cast<unsigned int>(early);
    const Clock::time_point deadline = DeadlineAfter(Clock::now(), timeoutMs);
    while (got < count && !lost)
    {
        const int events = Wait(POLLIN, deadline);
        if (events <= 0)
            break;
        if (!(events & POLLIN))
            continue;
        const long n = Receive(buffer + got, count - got);
        if (n < 0)
            break;
        got += static_cast<unsigned int>(n);
    }
    return static_cast<int>(got);
}

unsigned long SocketChannel::Discard(unsigned int quietMs, unsigned int overallMs,
                                     unsigned long maxBytes)
{
    unsigned long dropped = std::min<unsigned long>(maxBytes, pending.size());
    pending.erase(0, dropped);
    const Clock::time_point overall = DeadlineAfter(Clock::now(), overallMs);
    // Telnet talk is no byte of the device's: only data counts against the quiet.
    Clock::time_point lastByte = Clock::now();
    char scrap[kChunk];
    while (dropped < maxBytes && !lost)
    {
        if (quietMs > 0 && Clock::now() >= overall)
            break;
        const int events = Wait(POLLIN, std::min(overall, DeadlineAfter(lastByte, quietMs)));
        if (events <= 0)
            break;
        if (!(events & POLLIN))
            continue;
        const long n = Receive(scrap, std::min<unsigned long>(kChunk, maxBytes - dropped));
        if (n < 0)
            break;
        if (n > 0)
            lastByte = Clock::now();
        dropped += static_cast<unsigned long>(n);
    }
    return dropped;
}

int SocketChannel::Write(const char* buffer, unsigned int count, unsigned int timeoutMs)
{
    const Clock::time_point start = Clock::now();
    const Clock::time_point timeLimit = DeadlineAfter(start, timeoutMs);
    Clock::time_point lastProgress = start;
    unsigned int done = 0; // the caller's bytes wholly on the wire
    std::string wire;      // the slice of the caller's bytes being sent, as on the wire
    std::size_t sliceSize = 0;
    std::size_t sent = 0;
    while (!lost)
    {
        // Our Telnet answers go between slices, never inside a doubled 0xFF.
        if (sent == wire.size())
        {
            done += static_cast<unsigned int>(sliceSize);
            sliceSize = 0;
            wire.clear();
            sent = 0;
            if (!SendQueued() || done == count)
                break;
            if (!Queued())
            {
                sliceSize = std::min<std::size_t>(count - done, kChunk / 2);
                if (telnet)
                    telnet::AppendEscaped(wire, buffer + done, sliceSize);
                else
                    wire.assign(buffer + done, sliceSize);
            }
        }
        if (!wire.empty() && !Suspended())
        {
            const ssize_t n = ::send(fd.get(), wire.data() + sent, wire.size() - sent,
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
            {
                sent += static_cast<std::size_t>(n);
                lastProgress = Clock::now();
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN)
            {
                Gone(); // EPIPE, ECONNRESET: the server is gone
                break;
            }
        }
        // Blocked, or held by the server: its resume is read meanwhile, into pending as far as
        // there is room.
        const short events = static_cast<short>((pending.size() < kChunk ? POLLIN : 0) |
                                                (wire.empty() || Suspended() ? 0 : POLLOUT));
        const Clock::time_point stall = DeadlineAfter(lastProgress, writeStallMs);
        const int got = Wait(events, std::min(timeLimit, stall));
        if (got <= 0 || ((got & POLLIN) && !ReceivePending()))
            break;
    }
    // A slice cut short: the bytes sent count. Half of a doubled 0xFF is finished first thing
    // next time (or the server would read a command), so that byte counts as sent too.
    std::size_t whole = 0;
    std::size_t onWire = 0;
    while (whole < sliceSize)
    {
        const bool doubled = telnet && buffer[done + whole] == static_cast<char>(telnet::IAC);
        const std::size_t width = doubled ? 2 : 1;
        if (onWire + width > sent)
            break;
        onWire += width;
        ++whole;
    }
    if (onWire < sent && telnet)
    {
        telnet->Outgoing().insert(0, 1, static_cast<char>(telnet::IAC));
        ++whole;
    }
    return static_cast<int>(done + whole);
}
} // namespace net
