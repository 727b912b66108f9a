#include "link/net/TcpConnect.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace net
{
namespace
{
using ctb::OpenError;

// A name lookup has no time limit of its own: it runs on a thread of its own that the open
// may leave behind; the thread keeps this alive and rings done when it has the answer.
struct Lookup
{
    std::mutex mutex;
    files::UniqueFd done{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
    bool finished = false;
    int status = 0;
    int sysError = 0;
    std::vector<sockaddr_storage> addresses;
    std::vector<socklen_t> lengths;
};

void Resolve(const std::shared_ptr<Lookup>& lookup, const std::string& host, unsigned short port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    const int sysError = errno;
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(found, &::freeaddrinfo);
    const std::lock_guard<std::mutex> lock(lookup->mutex);
    lookup->status = status;
    lookup->sysError = sysError;
    for (const addrinfo* a = found; status == 0 && a; a = a->ai_next)
    {
        sockaddr_storage address{};
        std::memcpy(&address, a->ai_addr, a->ai_addrlen);
        lookup->addresses.push_back(address);
        lookup->lengths.push_back(a->ai_addrlen);
    }
    lookup->finished = true;
    const std::uint64_t one = 1;
    (void)!::write(lookup->done.get(), &one, sizeof one);
}

Connection Failed(OpenError error, int sysError)
{
    Connection c;
    c.error = error;
    c.sysError = sysError;
    return c;
}

// How telling a failure is when several addresses failed: a refusal shows the host is there.
int Rank(OpenError error)
{
    switch (error)
    {
    case OpenError::Refused:
        return 3;
    case OpenError::NoAnswer:
        return 2;
    case OpenError::Absent:
        return 1;
    default:
        return 0;
    }
}

OpenError ErrorOfConnect(int error)
{
    switch (error)
    {
    case ECONNREFUSED:
        return OpenError::Refused;
    case ETIMEDOUT:
        return OpenError::NoAnswer;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case EADDRNOTAVAIL:
    case EAFNOSUPPORT:
        return OpenError::Absent;
    default:
        return OpenError::Other;
    }
}

void SetOption(int fd, int level, int name, int value)
{
    (void)::setsockopt(fd, level, name, &value, sizeof value);
}

Connection ConnectTo(const sockaddr_storage& address, socklen_t length, Clock::time_point deadline,
                     int stopFd)
{
    files::UniqueFd fd(::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd)
        return Failed(ErrorOfConnect(errno), errno);
    // Small exchanges go out at once; a server that vanishes without a word is found in time.
    SetOption(fd.get(), IPPROTO_TCP, TCP_NODELAY, 1);
    SetOption(fd.get(), SOL_SOCKET, SO_KEEPALIVE, 1);
    SetOption(fd.get(), IPPROTO_TCP, TCP_KEEPIDLE, 10);
    SetOption(fd.get(), IPPROTO_TCP, TCP_KEEPINTVL, 5);
    SetOption(fd.get(), IPPROTO_TCP, TCP_KEEPCNT, 3);
    const Clock::time_point start = Clock::now();
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0)
    {
        if (errno != EINPROGRESS && errno != EINTR)
            return Failed(ErrorOfConnect(errno), errno);
        const int events = WaitFor(fd.get(), POLLOUT, deadline, stopFd);
        if (events == kStopped)
            return Failed(OpenError::Other, ECANCELED);
        if (events == 0)
            return Failed(OpenError::NoAnswer, ETIMEDOUT);
        int error = 0;
        socklen_t size = sizeof error;
        if (events < 0 || ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0)
            return Failed(OpenError::Other, errno);
        if (error != 0)
            return Failed(ErrorOfConnect(error), error);
    }
    Connection c;
    c.roundTrip = Clock::now() - start;
    c.fd = std::move(fd);
    return c;
}
} // namespace

Connection TcpConnect(const std::string& host, unsigned short port, Clock::time_point deadline,
                      int stopFd)
{
    const auto lookup = std::make_shared<Lookup>();
    if (!lookup->done)
        return Failed(OpenError::Other, errno);
    try
    {
        std::thread([lookup, host, port] { Resolve(lookup, host, port); }).detach();
    }
    catch (const std::system_error&)
    {
        return Failed(OpenError::Other, EAGAIN);
    }
    const int events = WaitFor(lookup->done.get(), POLLIN, deadline, stopFd);
    if (events == kStopped)
        return Failed(OpenError::Other, ECANCELED);
    std::unique_lock<std::mutex> lock(lookup->mutex);
    if (!lookup->finished)
        return Failed(OpenError::NoAnswer, ETIMEDOUT);
    switch (lookup->status)
    {
    case 0:
        break;
    case EAI_NONAME:
    case EAI_FAIL:
    case EAI_NODATA:
    case EAI_ADDRFAMILY:
        return Failed(OpenError::UnknownHost, 0);
    case EAI_AGAIN:
        return Failed(OpenError::NoAnswer, 0);
    case EAI_SYSTEM:
        return Failed(OpenError::Other, lookup->sysError);
    default:
        return Failed(OpenError::Other, 0);
    }
    const std::vector<sockaddr_storage> addresses = lookup->addresses;
    const std::vector<socklen_t> lengths = lookup->lengths;
    lock.unlock();

    Connection best = Failed(OpenError::UnknownHost, 0);
    for (std::size_t i = 0; i < addresses.size(); ++i)
    {
        Connection c = ConnectTo(addresses[i], lengths[i], deadline, stopFd);
        if (c.fd || c.sysError == ECANCELED)
            return c;
        if (i == 0 || Rank(c.error) > Rank(best.error))
            best = std::move(c);
    }
    return best;
}
} // namespace net
