/*
 * Gives tests a real loopback TCP port and, on top of it, a thread that passes bytes between one
 * connection at a time and a terminal. The thread waits for a connection, opens the device, copies
 * both ways until either side ends, then waits for the next one. The destructor ends it by closing
 * the write end of a pipe whose read end is polled in both loops.
 */
#include "tests/support/TcpListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>

#include <stdexcept>

namespace
{
int Ms(std::chrono::milliseconds timeout)
{
    return static_cast<int>(timeout.count());
}

// Writes all of bytes, waiting as long as it takes; false once fd no longer takes them.
bool WriteAll(int fd, const char* bytes, ssize_t count)
{
    while (count > 0)
    {
        const ssize_t n = ::write(fd, bytes, static_cast<size_t>(count));
        if (n < 0 && errno == EAGAIN)
        {
            // The bridge opens its device non-blocking, so a full buffer shows as EAGAIN. The poll
            // waits up to 100 ms for room instead of spinning; its result does not matter, since
            // the write is tried again either way.
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        if (n <= 0)
            return false;
        // A write may take only part: 1000 of 4096 bytes taken leaves 3096 to send from bytes +
        // 1000.
        bytes += n;
        count -= n;
    }
    return true;
}
} // namespace

TcpListener::TcpListener()
    : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    // The zeroed address leaves the port at 0, so bind picks a free one and getsockname has to
    // read back which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (!m_fd || ::bind(m_fd.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(m_fd.get(), 8) != 0 ||
        ::getsockname(m_fd.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no TCP port to listen on");
    m_port = ntohs(address.sin_port);
}

std::string TcpListener::Url(const std::string& scheme) const
{
    return scheme + "://127.0.0.1:" + std::to_string(m_port);
}

files::UniqueFd TcpListener::Accept(std::chrono::milliseconds timeout)
{
    pollfd p{m_fd.get(), POLLIN, 0};
    if (!m_fd || ::poll(&p, 1, Ms(timeout)) != 1)
        return files::UniqueFd();
    return files::UniqueFd(::accept4(m_fd.get(), nullptr, nullptr, SOCK_CLOEXEC));
}

void TcpListener::Close()
{
    m_fd.reset();
}

unsigned short ClosedTcpPort()
{
    // The number is read before the listener is destroyed, and the port closes with it.
    TcpListener listener;
    return listener.Port();
}

TcpBridge::TcpBridge(std::string devicePath) : m_device(std::move(devicePath))
{
    int stop[2];
    if (::pipe2(stop, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe for the bridge");
    m_stopRead.reset(stop[0]);
    m_stopWrite.reset(stop[1]);
    // Started last, because Run uses the listener, the device path and the stop pipe at once.
    m_thread = std::thread([this] { Run(); });
}

TcpBridge::~TcpBridge()
{
    // Closing the write end raises a hang-up on the read end, which poll reports without a byte
    // being sent. It has to come before the join, which would otherwise wait for a thread nobody
    // told to stop.
    m_stopWrite.reset();
    m_thread.join();
}

void TcpBridge::Run()
{
    for (;;)
    {
        pollfd waiting[2] = {{m_stopRead.get(), POLLIN, 0}, {-1, POLLIN, 0}};
        // The short wait bounds how long a stop goes unnoticed while no client comes.
        files::UniqueFd connection = m_listener.Accept(std::chrono::milliseconds(20));
        if (::poll(waiting, 1, 0) != 0)
            return;
        if (!connection)
            continue;
        files::UniqueFd device(::open(m_device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
        termios line{};
        // Without raw mode the terminal could echo bytes, translate line ends and hold input back
        // until a line is complete.
        if (device && ::tcgetattr(device.get(), &line) == 0)
        {
            ::cfmakeraw(&line);
            ::tcsetattr(device.get(), TCSANOW, &line);
        }
        // Until either side ends, or the bridge does.
        for (bool open = static_cast<bool>(device); open;)
        {
            pollfd p[3] = {{m_stopRead.get(), POLLIN, 0},
                           {connection.get(), POLLIN, 0},
                           {device.get(), POLLIN, 0}};
            if (::poll(p, 3, -1) < 0 || p[0].revents)
                return;
            char bytes[4096];
            for (int from : {1, 2})
            {
                if (!open || p[from].revents == 0)
                    continue;
                // A hang-up or error also leads here, not just input: read then gives 0 or fails,
                // and that ends the connection.
                const ssize_t n = ::read(p[from].fd, bytes, sizeof bytes);
                // 3 - from is the other side: 1 (connection) writes to 2 (device) and 2 to 1.
                // EAGAIN keeps the connection open with nothing to write.
                open = (n > 0 || (n < 0 && errno == EAGAIN)) &&
                       (n <= 0 || WriteAll(p[3 - from].fd, bytes, n));
            }
        }
    }
}
