#pragma once

#include <optional>
#include <string>

namespace net
{
// A network port's address, as a user writes it: "rfc2217://HOST:PORT" or "socket://HOST:PORT".
struct PortUrl
{
    enum class Scheme
    {
        Rfc2217, // Telnet with the COM-PORT-OPTION
        Socket,  // raw TCP
    };
    Scheme scheme = Scheme::Rfc2217;
    std::string host; // without the brackets of an IPv6 address
    unsigned short port = 0;
};

// True when the text begins with a network scheme ("rfc2217://", "socket://", any letter case),
// whether the rest is well formed or not: such a text is never a device name.
bool IsNetworkPortName(const std::string& text);

// The URL, or nothing (with why in refusal) for a text that is not a well-formed one: a host of
// letters, digits, '-', '.' and '_' or an IPv6 address in brackets, a port from 1 to 65535,
// nothing after it.
std::optional<PortUrl> ParsePortUrl(const std::string& text, std::string& refusal);

// "rfc2217://[::1]:7001": the form a user wrote, the scheme in lower case.
std::string PortUrlText(const PortUrl& url);
} // namespace net
