#pragma once

#include "link/ctb/OpenError.h"
#include "link/ctb/PortSettings.h"
#include "link/net/ComPortOption.h"
#include "link/net/TelnetCodec.h"
#include "link/net/TelnetOptions.h"

#include <cstddef>
#include <string>

namespace net
{
// The Telnet side of an rfc2217 port, without the socket: what the server sends goes in, the
// device's data and the answers due come out. The line settings go out as soon as the server
// agrees to the COM-PORT-OPTION; the device's data is kept from the purge's answer on.
class Rfc2217Session : private telnet::Sink
{
public:
    explicit Rfc2217Session(const ctb::SerialPort_DCS& line);

    // Decodes size bytes from the server; out has room for size bytes and gets the data kept.
    // The count kept.
    std::size_t Take(const char* input, std::size_t size, char* out);
    // Bytes to send before any data: our requests and answers. Bounded: each option is answered
    // once unless the server changes its mind.
    std::string& Outgoing() { return m_outgoing; }
    bool HasOutgoing() const { return !m_outgoing.empty(); }

    // The server confirmed every line setting as asked.
    bool Ready() const { return m_com.Done() && Error() == ctb::OpenError::None; }
    // BadSettings when the server refused the option or set a value otherwise.
    ctb::OpenError Error() const;
    std::string Detail() const;
    // For a time-out: what did not come.
    std::string Missing() const;
    bool Suspended() const { return m_com.Suspended(); }
    // The first bytes the server sent as data before the purge: a server that closes at once
    // may have said why ("Port's device already in use").
    const std::string& Unkept() const { return m_unkept; }
    // "115200 8N1, no flow control".
    std::string Confirmed() const { return m_com.Confirmed(); }

private:
    void Data(const char* data, std::size_t size) override;
    void Take(const telnet::Event& event) override;
    bool Refused() const;

    telnet::Decoder m_decoder;
    telnet::Options m_options;
    ComPortOption m_com;
    std::string m_outgoing;
    bool m_asked = false;   // the line settings went out
    bool m_refused = false; // the server said WONT of the COM-PORT-OPTION
    std::string m_unkept;
    char* m_out = nullptr;
    std::size_t m_kept = 0;
};
} // namespace net
