#pragma once

// What an rfc2217 client and server say, as bytes, for the scripted server's steps.
#include "link/ctb/PortSettings.h"
#include "link/net/TelnetCodec.h"
#include "tests/net/ScriptedServer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rfc2217
{
namespace telnet = net::telnet;

inline std::string Neg(unsigned char verb, unsigned char option)
{
    return telnet::Negotiation(verb, option);
}

// A COM-PORT-OPTION sub-negotiation of code and a one-byte value.
inline std::string Com(int code, int value)
{
    return telnet::Subnegotiation(telnet::kComPort, {static_cast<char>(code), static_cast<char>(value)});
}

inline std::string Baud(int code, std::uint32_t baud)
{
    std::string payload(1, static_cast<char>(code));
    for (int shift = 24; shift >= 0; shift -= 8)
        payload += static_cast<char>((baud >> shift) & 0xFF);
    return telnet::Subnegotiation(telnet::kComPort, payload);
}

// The client's first words: WILL BINARY, DO BINARY, WILL COM-PORT-OPTION.
inline std::string ClientHello()
{
    return Neg(telnet::WILL, 0) + Neg(telnet::DO, 0) + Neg(telnet::WILL, 44);
}

// The line as the requests carry it.
struct Wire
{
    std::uint32_t baud;
    int size, parity, stop, flow; // parity 1 none ... 5 space; flow 1 none 2 XON/XOFF 3 RTS/CTS
};

inline Wire WireOf(const ctb::SerialPort_DCS& d)
{
    return {static_cast<std::uint32_t>(d.baud), d.wordlen, d.parity + 1, d.stopbits == 2 ? 2 : 1,
            d.rtscts ? 3 : d.xonxoff ? 2 : 1};
}

// The requests a client sends once the server said DO COM-PORT-OPTION.
inline std::string Requests(const Wire& w)
{
    return Baud(1, w.baud) + Com(2, w.size) + Com(3, w.parity) + Com(4, w.stop) + Com(5, w.flow) +
           Com(12, 3) + Com(5, 8) + (w.flow == 3 ? "" : Com(5, 11));
}

// A server that agrees to everything, and answers out of order with the device's data amid the
// answers: "A" before the purge's answer (dropped), "C" after it (kept). DTR and RTS get no
// answer, as from a pseudo-terminal behind it.
inline std::vector<ScriptedServer::Step> AgreeingOpen(const ctb::SerialPort_DCS& line)
{
    using S = ScriptedServer;
    const Wire w = WireOf(line);
    return {
        S::Expect(ClientHello()),
        S::Send(Neg(telnet::WILL, 3) + Neg(telnet::DO, 3) + Neg(telnet::WILL, 1)),
        S::Send(Neg(telnet::DONT, 1) + Neg(telnet::DO, 0) + "\xFF"),
        S::Send("\xFB" + std::string(1, '\0') + Neg(telnet::DO, 44)),
        S::Expect(Neg(telnet::DO, 3) + Neg(telnet::WILL, 3) + Neg(telnet::DONT, 1) + Requests(w)),
        S::Send(Com(107, 0) + "A"),
        S::Send(Baud(101, w.baud) + Com(112, 3) + "C"),
        S::Send(Com(102, w.size) + Com(103, w.parity)),
        S::Send(Com(104, w.stop) + Com(105, w.flow)),
    };
}
} // namespace rfc2217
