// Network port names: what is taken, what it means, and what a user is told about the rest.
#include "link/net/PortUrl.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using net::PortUrl;

// One name that must be accepted, with the parts it must parse into. The expected written form
// differs from the text where parsing normalises: the scheme comes back in lower case and the port
// without leading zeros.
struct Good
{
    const char* text;
    PortUrl::Scheme scheme;
    // An IPv6 address stands here without its brackets: "[::1]" gives "::1", and PortUrlText has
    // to put them back.
    const char* host;
    unsigned short port;
    const char* written; // PortUrlText of the result
};

const Good kGood[] = {
    {"rfc2217://localhost:7001", PortUrl::Scheme::Rfc2217, "localhost", 7001, "rfc2217://localhost:7001"},
    {"socket://192.168.1.20:4001", PortUrl::Scheme::Socket, "192.168.1.20", 4001, "socket://192.168.1.20:4001"},
    {"RFC2217://Box-3.lab_net.example:1", PortUrl::Scheme::Rfc2217, "Box-3.lab_net.example", 1, "rfc2217://Box-3.lab_net.example:1"},
    {"Socket://host:65535", PortUrl::Scheme::Socket, "host", 65535, "socket://host:65535"},
    {"rfc2217://[::1]:7001", PortUrl::Scheme::Rfc2217, "::1", 7001, "rfc2217://[::1]:7001"},
    {"socket://[fe80::1:2]:0100", PortUrl::Scheme::Socket, "fe80::1:2", 100, "socket://[fe80::1:2]:100"},
};

TEST(PortUrl, WellFormedNamesAreTaken)
{
    for (const Good& g : kGood)
    {
        SCOPED_TRACE(g.text);
        EXPECT_TRUE(net::IsNetworkPortName(g.text));
        // Only feeds the assertion's message below: if a good name is refused, the parser's own
        // words are printed.
        std::string refusal = "untouched";
        const auto url = net::ParsePortUrl(g.text, refusal);
        // An ASSERT, because the lines after it dereference url; a refused row therefore ends the
        // test, and the rows after it do not run.
        ASSERT_TRUE(url.has_value()) << refusal;
        EXPECT_EQ(url->scheme, g.scheme);
        EXPECT_EQ(url->host, g.host);
        EXPECT_EQ(url->port, g.port);
        EXPECT_EQ(net::PortUrlText(*url), g.written);
    }
}

struct Bad
{
    const char* text;
    bool network; // IsNetworkPortName: the scheme is there
    // Compared in full, so any rewording in the parser has to be repeated here.
    const char* refusal;
};

const Bad kBad[] = {
    {"socket://host", true, "'socket://host' has no port: write socket://HOST:PORT"},
    {"rfc2217://host:", true, "'rfc2217://host:' has no port: write rfc2217://HOST:PORT"},
    {"rfc2217://:7001", true, "'rfc2217://:7001' has no host: write rfc2217://HOST:PORT"},
    {"socket://", true, "'socket://' has no host: write socket://HOST:PORT"},
    {"rfc2217://host:0", true, "'rfc2217://host:0': the port '0' is not a number from 1 to 65535"},
    {"rfc2217://host:65536", true, "'rfc2217://host:65536': the port '65536' is not a number from 1 to 65535"},
    {"rfc2217://host:x1", true, "'rfc2217://host:x1': the port 'x1' is not a number from 1 to 65535"},
    {"rfc2217://host:99999999999", true, "'rfc2217://host:99999999999': the port '99999999999' is not a number from 1 to 65535"},
    {"socket://host:7001/x", true, "'socket://host:7001/x': nothing may follow the port: write socket://HOST:PORT"},
    {"socket://ho st:7001", true, "'socket://ho st:7001': a host name has no ' ': write socket://HOST:PORT"},
    {"socket://user@host:7001", true, "'socket://user@host:7001': a host name has no '@': write socket://HOST:PORT"},
    {"rfc2217://::1:7001", true, "'rfc2217://::1:7001': an IPv6 address goes in brackets: write rfc2217://[ADDRESS]:PORT"},
    {"rfc2217://[::1:7001", true, "'rfc2217://[::1:7001' has no ']' after its IPv6 address: write rfc2217://[ADDRESS]:PORT"},
    {"rfc2217://[::1]", true, "'rfc2217://[::1]' has no port: write rfc2217://HOST:PORT"},
    {"rfc2217://[::1]7001", true, "'rfc2217://[::1]7001': a ':' and the port go right after the address: write rfc2217://HOST:PORT"},
    {"rfc2217://[host]:7001", true, "'rfc2217://[host]:7001': 'host' is no IPv6 address"},
    {"telnet://host:23", false, "'telnet://host:23' is no network port: write rfc2217://HOST:PORT or socket://HOST:PORT"},
    {"/dev/ttyUSB0", false, "'/dev/ttyUSB0' is no network port: write rfc2217://HOST:PORT or socket://HOST:PORT"},
    {"rfc2217:/host:1", false, "'rfc2217:/host:1' is no network port: write rfc2217://HOST:PORT or socket://HOST:PORT"},
};

TEST(PortUrl, MalformedNamesAreRefusedInPlainWords)
{
    for (const Bad& b : kBad)
    {
        SCOPED_TRACE(b.text);
        EXPECT_EQ(net::IsNetworkPortName(b.text), b.network);
        // Fresh and empty for each row, so a match below shows that this very call wrote the
        // message.
        std::string refusal;
        EXPECT_FALSE(net::ParsePortUrl(b.text, refusal).has_value());
        EXPECT_EQ(refusal, b.refusal);
    }
}
} // namespace
