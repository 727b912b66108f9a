/*
 * Turns a typed network address into scheme, host and port, and back into text. ParsePortUrl works
 * from left to right: SchemeOf finds the prefix, then the host is cut out by a bracketed or a
 * plain route. Both routes leave afterHost just behind the host, where the shared port checks go
 * on. The first check that fails writes its sentence into refusal and ends the parse, so later
 * steps can rely on earlier ones; a successful parse leaves refusal untouched.
 */
#include "link/net/PortUrl.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace net
{
namespace
{
struct SchemeName
{
    PortUrl::Scheme scheme;
    const char* prefix;
};

// The prefixes must stay in lower case: SchemeOf lowers only the user's letters before it
// compares.
constexpr SchemeName kSchemes[] = {
    {PortUrl::Scheme::Rfc2217, "rfc2217://"},
    {PortUrl::Scheme::Socket, "socket://"},
};

const SchemeName* SchemeOf(const std::string& text)
{
    for (const SchemeName& s : kSchemes)
    {
        // The size test comes first because std::equal reads as many characters of text as the
        // prefix has.
        const std::string prefix = s.prefix;
        if (text.size() >= prefix.size() &&
            std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
                return a == std::tolower(static_cast<unsigned char>(b));
            }))
            return &s;
    }
    return nullptr;
}

bool IsHostChar(char c)
{
    // The cast matters: isalnum is undefined for a negative char, which a byte above 0x7F can be.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}
} // namespace

bool IsNetworkPortName(const std::string& text)
{
    return SchemeOf(text) != nullptr;
}

std::optional<PortUrl> ParsePortUrl(const std::string& text, std::string& refusal)
{
    const SchemeName* scheme = SchemeOf(text);
    if (!scheme)
    {
        refusal = Quoted(text) +
                  " is no network port: write rfc2217://HOST:PORT or socket://HOST:PORT";
        return std::nullopt;
    }
    const std::string form = std::string(scheme->prefix) + "HOST:PORT";
    const std::string rest = text.substr(std::string(scheme->prefix).size());

    PortUrl url;
    url.scheme = scheme->scheme;
    std::string::size_type afterHost = 0;
    if (!rest.empty() && rest[0] == '[')
    {
        const std::string::size_type close = rest.find(']');
        if (close == std::string::npos)
        {
            refusal = Quoted(text) + " has no ']' after its IPv6 address: write " +
                      scheme->prefix + "[ADDRESS]:PORT";
            return std::nullopt;
        }
        // For "[::1]:7001" close is 4, so the host is the 3 characters "::1" and afterHost becomes
        // 5, the ':' before the port.
        url.host = rest.substr(1, close - 1);
        in6_addr address{};
        // Empty brackets fail here as well, since an empty text is no address, and so does a zone
        // suffix such as "%eth0".
        if (::inet_pton(AF_INET6, url.host.c_str(), &address) != 1)
        {
            refusal = Quoted(text) + ": '" + url.host + "' is no IPv6 address";
            return std::nullopt;
        }
        afterHost = close + 1;
    }
    else
    {
        // Without a ':' find gives npos, and min turns that into the end of the text: all of it is
        // host, and the port check below refuses it.
        afterHost = std::min(rest.find(':'), rest.size());
        url.host = rest.substr(0, afterHost);
        // A second ':' means an unbracketed IPv6 address such as "::1:7001", where host and port
        // cannot be told apart.
        if (rest.find(':', afterHost + 1) != std::string::npos)
        {
            refusal = Quoted(text) + ": an IPv6 address goes in brackets: write " +
                      scheme->prefix + "[ADDRESS]:PORT";
            return std::nullopt;
        }
        const auto bad = std::find_if_not(url.host.begin(), url.host.end(), IsHostChar);
        if (bad != url.host.end())
        {
            refusal = Quoted(text) + ": a host name has no '" + std::string(1, *bad) +
                      "': write " + form;
            return std::nullopt;
        }
    }
    if (url.host.empty())
    {
        refusal = Quoted(text) + " has no host: write " + form;
        return std::nullopt;
    }
    // The length is tested before the character is read. "host" and "host:" both end up as having
    // no port, "[::1]7001" as lacking the ':'.
    if (afterHost >= rest.size() || rest[afterHost] != ':' || afterHost + 1 == rest.size())
    {
        if (afterHost < rest.size() && rest[afterHost] != ':')
            refusal = Quoted(text) + ": a ':' and the port go right after the address: write " +
                      form;
        else
            refusal = Quoted(text) + " has no port: write " + form;
        return std::nullopt;
    }
    const std::string portText = rest.substr(afterHost + 1);
    const auto digitsEnd = std::find_if_not(portText.begin(), portText.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
    // Catches digits with a tail, as in "7001/x". A text that starts with no digit, or is all
    // digits, goes on to the range check.
    if (digitsEnd != portText.end() && digitsEnd != portText.begin())
    {
        refusal = Quoted(text) + ": nothing may follow the port: write " + form;
        return std::nullopt;
    }
    // Six digits are past the largest port whatever they are; more would not fit a number.
    if (digitsEnd == portText.begin() || portText.size() > 5 || std::stoul(portText) == 0 ||
        std::stoul(portText) > 65535)
    {
        refusal = Quoted(text) + ": the port '" + portText + "' is not a number from 1 to 65535";
        return std::nullopt;
    }
    // The checks above leave 1 to 5 digits worth at most 65535, so the cast loses nothing.
    url.port = static_cast<unsigned short>(std::stoul(portText));
    return url;
}

std::string PortUrlText(const PortUrl& url)
{
    // A parsed host holds a ':' only when it came in brackets, so they are put back just then. The
    // port is written as a number: "07001" comes back as "7001".
    const bool v6 = url.host.find(':') != std::string::npos;
    return std::string(url.scheme == PortUrl::Scheme::Rfc2217 ? "rfc2217://" : "socket://") +
           (v6 ? "[" + url.host + "]" : url.host) + ":" + std::to_string(url.port);
}
} // namespace net
