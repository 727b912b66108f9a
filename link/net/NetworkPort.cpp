/*
 * Turns a URL and a line record into a connected SocketChannel, then forwards reads, writes and
 * discards to it while it holds a descriptor. Open runs in stages: reset, parse, check the record,
 * connect, and for rfc2217 settle the line. A stage that fails goes through State::Fail, which
 * closes the channel and stores the reason for the getters. These results sit beside the channel
 * in State, so they can still be read after Close, until the next Open resets them.
 */
#include "link/net/NetworkPort.h"

#include "link/net/ComPortOption.h"
#include "link/net/PortUrl.h"
#include "link/net/SocketChannel.h"
#include "link/net/TcpConnect.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace net
{
namespace
{
using ctb::OpenError;

// "115200 8N1".
std::string LineText(const ctb::SerialPort_DCS& dcs)
{
    // Indexed by the parity number: 0 gives N and 2 gives E, while a value outside 0 to 4 shows as
    // '?' instead of reading past the letters.
    static const char letters[] = "NOEMS";
    const char parity = dcs.parity >= 0 && dcs.parity <= 4 ? letters[dcs.parity] : '?';
    return std::to_string(dcs.baud) + " " + std::to_string(dcs.wordlen) + parity +
           (dcs.stopbits == 2 ? "2" : "1");
}
} // namespace

struct NetworkPort::State
{
    SocketChannel channel;
    OpenError error = OpenError::None;
    int sysError = 0;
    std::string detail;
    ctb::LowLatencyState latency; // nothing is asked of a driver
    unsigned int allowanceMs = 0;
    std::vector<std::string> notes;

    // Returns -1 so that Open can return the call itself. The notes go too, so a failed open
    // reports none.
    int Fail(OpenError why, int errnoValue, std::string more = {})
    {
        channel.Close();
        error = why;
        sysError = errnoValue;
        detail = std::move(more);
        notes.clear();
        return -1;
    }
};

NetworkPort::NetworkPort() : m_state(std::make_unique<State>()) {}

NetworkPort::~NetworkPort()
{
    Close();
}

int NetworkPort::Open(const char* url, const void* settings)
{
    Close();
    State& s = *m_state;
    s.error = OpenError::None;
    s.sysError = 0;
    s.detail.clear();
    s.notes.clear();
    s.allowanceMs = 0;
    // Close leaves this flag as it was, and Settle, Read, Write and Discard stop waiting while it
    // is set, so a new open has to clear it.
    s.channel.lost = false;

    const ctb::SerialPort_DCS defaults;
    const ctb::SerialPort_DCS& dcs =
        settings ? *static_cast<const ctb::SerialPort_DCS*>(settings) : defaults;
    s.channel.writeStallMs = dcs.writeStallMs;
    std::string refusal;
    const std::optional<PortUrl> parsed = ParsePortUrl(url ? url : "", refusal);
    if (!parsed)
        return s.Fail(OpenError::UnknownName, ENOENT, refusal);
    const bool telnet = parsed->scheme == PortUrl::Scheme::Rfc2217;
    if (telnet)
    {
        // Asked of a temporary object before connecting, so a record that cannot be sent costs no
        // connection.
        const std::string unaskable = ComPortOption(dcs).Unaskable();
        if (!unaskable.empty())
            return s.Fail(OpenError::BadSettings, EINVAL, unaskable);
    }

    // One deadline covers both the connect and the negotiation: of 5000 ms, a connect that takes
    // 3000 leaves Settle 2000.
    const Clock::time_point deadline = DeadlineAfter(Clock::now(), dcs.openTimeoutMs);
    Connection connection =
        TcpConnect(parsed->host, parsed->port, deadline, StopFd(s.channel.stop));
    if (!connection.fd)
        return s.Fail(connection.error, connection.sysError,
                      connection.sysError == ECANCELED ? "the open was stopped" : "");
    s.channel.fd = std::move(connection.fd);
    // Rounded up, so 0.3 ms counts as 1 and 12.2 ms as 13; the next line holds a round trip of
    // 2500 ms to 1000.
    const auto roundTrip = std::chrono::ceil<std::chrono::milliseconds>(connection.roundTrip);
    s.allowanceMs = static_cast<unsigned int>(std::min<long long>(1000, roundTrip.count()));

    if (!telnet)
    {
        s.notes = {PortUrlText(*parsed) + " is raw TCP: the line settings (" + LineText(dcs) +
                   ") cannot be set from here; the server's own apply"};
        return 0;
    }
    // Building the session queues its opening Telnet bytes; Settle sends them and returns None
    // only once the session is ready.
    s.channel.telnet.emplace(dcs);
    int sysError = 0;
    std::string detail;
    const OpenError settled = s.channel.Settle(deadline, sysError, detail);
    if (settled != OpenError::None)
        return s.Fail(settled, sysError, detail);
    s.notes = {PortUrlText(*parsed) + ": the server set " + s.channel.telnet->Confirmed()};
    return 0;
}

int NetworkPort::Close()
{
    m_state->channel.Close();
    return 0;
}

bool NetworkPort::IsOpen() const
{
    // A connection the server dropped keeps its descriptor, so this stays true after a loss until
    // Close; Lost tells the two apart.
    return static_cast<bool>(m_state->channel.fd);
}

int NetworkPort::Readv(char* buffer, unsigned int count, unsigned int timeoutMs)
{
    return IsOpen() ? m_state->channel.Read(buffer, count, timeoutMs) : -1;
}

int NetworkPort::Writev(const char* buffer, unsigned int count, unsigned int timeoutMs)
{
    return IsOpen() ? m_state->channel.Write(buffer, count, timeoutMs) : -1;
}

unsigned long NetworkPort::DiscardInput(unsigned int quietMs, unsigned int overallMs,
                                        unsigned long maxBytes)
{
    return IsOpen() ? m_state->channel.Discard(quietMs, overallMs, maxBytes) : 0;
}

void NetworkPort::WatchStop(const LinkStop* stop)
{
    // Only the pointer is kept, and Close does not clear it, so the stop must outlive its use
    // here. Set before Open, it covers the connect and the negotiation too.
    m_state->channel.stop = stop;
}

bool NetworkPort::Lost() const
{
    return m_state->channel.lost;
}

ctb::OpenError NetworkPort::LastOpenError() const
{
    return m_state->error;
}

int NetworkPort::LastOpenErrno() const
{
    return m_state->sysError;
}

std::string NetworkPort::LastOpenDetail() const
{
    return m_state->detail;
}

const ctb::LowLatencyState& NetworkPort::LowLatency() const
{
    return m_state->latency;
}

unsigned int NetworkPort::AllowanceMs() const
{
    return m_state->allowanceMs;
}

std::vector<std::string> NetworkPort::OpenNotes() const
{
    return m_state->notes;
}

// Judges only the URL's form and the connect: a server that would refuse the line settings still
// gives None.
ctb::OpenError ProbeNetworkPort(const std::string& url, unsigned int timeoutMs)
{
    std::string refusal;
    const std::optional<PortUrl> parsed = ParsePortUrl(url, refusal);
    if (!parsed)
        return OpenError::UnknownName;
    const Connection c =
        TcpConnect(parsed->host, parsed->port, DeadlineAfter(Clock::now(), timeoutMs), -1);
    if (c.fd)
        ::shutdown(c.fd.get(), SHUT_RDWR);
    return c.error;
}
} // namespace net
