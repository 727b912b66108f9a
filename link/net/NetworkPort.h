#pragma once

#include "link/ctb/Port.h"

#include <memory>
#include <string>

namespace net
{
// A serial port on a serial device server, reached by TCP: "rfc2217://HOST:PORT" (Telnet with the
// COM-PORT-OPTION: the line settings are set on the server and checked) or "socket://HOST:PORT"
// (bytes as they are; the line settings are the server's). HOST is a name, an IPv4 address or an
// IPv6 address in brackets.
//
// Open connects, and for rfc2217 negotiates and sets the line, all within the record's
// openTimeoutMs. Reads and writes wait on the socket and the stop, never sleep; a connection
// that closes or resets ends every wait and counts as lost.
class NetworkPort : public ctb::Port
{
public:
    NetworkPort();
    ~NetworkPort() override;
    NetworkPort(const NetworkPort&) = delete;
    NetworkPort& operator=(const NetworkPort&) = delete;

    // url: as above. settings: a ctb::SerialPort_DCS*, or null for the defaults. 0 when open,
    // -1 with LastOpenError (UnknownName for a text that is no such URL, UnknownHost, Refused,
    // NoAnswer, Unreachable, BadSettings, Lost) when not.
    int Open(const char* url, const void* settings = nullptr) override;
    int Close() override;
    bool IsOpen() const override;
    int Readv(char* buffer, unsigned int count, unsigned int timeoutMs) override;
    int Writev(const char* buffer, unsigned int count, unsigned int timeoutMs) override;
    unsigned long DiscardInput(unsigned int quietMs, unsigned int overallMs,
                               unsigned long maxBytes) override;
    void WatchStop(const LinkStop* stop) override;
    bool Lost() const override;
    ctb::OpenError LastOpenError() const override;
    int LastOpenErrno() const override;
    std::string LastOpenDetail() const override;
    const ctb::LowLatencyState& LowLatency() const override;
    // The connect's round trip, at most 1000 ms.
    unsigned int AllowanceMs() const override;
    std::vector<std::string> OpenNotes() const override;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// A connect to the URL's host and port within timeoutMs, closed at once, as the port lists probe
// (no Telnet, no line settings). None when it connected.
ctb::OpenError ProbeNetworkPort(const std::string& url, unsigned int timeoutMs);
} // namespace net
