#pragma once

#include "link/ctb/OpenError.h"
#include "link/ctb/UniqueFd.h"
#include "link/net/SocketWait.h"

#include <string>

namespace net
{
struct Connection
{
    files::UniqueFd fd; // non-blocking, no delay, kept alive; empty when the connect failed
    ctb::OpenError error = ctb::OpenError::None;
    int sysError = 0;
    // How long the connect that worked took, name resolution aside: a round trip to the server.
    Clock::duration roundTrip{};
};

// Resolves host (a name or an address) and connects to each of its addresses in turn, all
// before deadline; a raised stop ends it at once (Other, ECANCELED). UnknownHost for a name with
// no address, Refused when nothing listens there, NoAnswer when the time ran out, Absent when
// no way leads to the host.
Connection TcpConnect(const std::string& host, unsigned short port, Clock::time_point deadline,
                      int stopFd);
} // namespace net
