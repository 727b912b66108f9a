#pragma once

#include "link/ctb/OpenError.h"
#include "link/ctb/PortSettings.h"
#include "link/ctb/UniqueFd.h"
#include "link/net/Rfc2217Session.h"
#include "link/net/SocketWait.h"

#include <cstddef>
#include <optional>
#include <string>

class LinkStop;

namespace net
{
// One read's worth: the most taken from the socket at once, and the most kept of the device's
// data that came before a read asked for it (while opening or writing).
constexpr std::size_t kChunk = 4096;

// The connection of an open network port: the socket and, for rfc2217, its Telnet side. Reads,
// writes and discards keep the serial port's contract; a connection closed or reset by the
// server ends every wait and sets lost.
struct SocketChannel
{
    files::UniqueFd fd;
    std::optional<Rfc2217Session> telnet; // none for socket://
    std::string pending;                  // the device's data not yet read, at most kChunk
    const LinkStop* stop = nullptr;
    bool lost = false;
    unsigned int writeStallMs = ctb::kDefaultWriteStallMs;

    int Read(char* buffer, unsigned int count, unsigned int timeoutMs);
    int Write(const char* buffer, unsigned int count, unsigned int timeoutMs);
    unsigned long Discard(unsigned int quietMs, unsigned int overallMs, unsigned long maxBytes);
    // Talks with the server until it confirmed the line settings, or deadline. None, or why
    // not (with the errno and what to tell in sysError and detail).
    ctb::OpenError Settle(Clock::time_point deadline, int& sysError, std::string& detail);
    // Shuts the connection down and forgets it.
    void Close();

private:
    bool Queued() const { return telnet && telnet->HasOutgoing(); }
    bool Suspended() const { return telnet && telnet->Suspended(); }
    bool SendQueued();
    long Receive(char* out, std::size_t room);
    bool ReceivePending();
    int Wait(short events, Clock::time_point deadline);
    bool Gone();
};
} // namespace net
