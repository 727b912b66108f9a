// Reading, writing and discarding through an open network port, against a scripted server.
#include "link/LinkStop.h"
#include "link/net/NetworkPort.h"
#include "tests/net/Rfc2217Bytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;
using namespace std::string_literals;
using namespace rfc2217;
using S = ScriptedServer;

namespace
{
constexpr unsigned int kForAnHour = 60u * 60u * 1000u;

// The steps that open the port: for rfc2217 the agreeing server's, which leaves a "C" to read.
std::vector<S::Step> Opening(const std::string& scheme)
{
    return scheme == "rfc2217" ? AgreeingOpen(ctb::SerialPort_DCS()) : std::vector<S::Step>();
}

std::vector<S::Step> Then(std::vector<S::Step> first, const std::vector<S::Step>& more)
{
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

// Opens port on server, the line's write stall as given; for rfc2217 the "C" of the opening
// is left for the caller unless taken.
void Open(net::NetworkPort& port, const ScriptedServer& server, const std::string& scheme,
          bool takeC = true, unsigned int writeStallMs = ctb::kDefaultWriteStallMs)
{
    ctb::SerialPort_DCS line;
    line.writeStallMs = writeStallMs;
    ASSERT_EQ(port.Open(server.Url(scheme).c_str(), &line), 0) << port.LastOpenDetail();
    if (scheme == "rfc2217" && takeC)
    {
        char c = 0;
        ASSERT_EQ(port.Readv(&c, 1, kForAnHour), 1);
        ASSERT_EQ(c, 'C');
    }
}

std::string Read(net::NetworkPort& port, unsigned int count, unsigned int timeoutMs)
{
    std::string got(count, '\0');
    const int n = port.Readv(&got[0], count, timeoutMs);
    got.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return got;
}

TEST(NetworkPortIo, TelnetAmidDataIsTakenOutAndAnswered)
{
    const std::string IAC = "\xFF";
    ScriptedServer server(Then(Opening("rfc2217"), {
        S::Send("he" + IAC),
        S::Send("\xF1ll"), // NOP cut after its IAC
        S::Send(IAC + "\xFA\x2C\x6B"),
        S::Send("\x30" + IAC + "\xF0o"), // NOTIFY-MODEMSTATE cut in two
        S::Send(" x" + IAC),
        S::Send(IAC + "y" + IAC + "\xFB"), // a doubled 0xFF cut; WILL TERMINAL-TYPE cut
        S::Send("\x18z"),
        S::Expect(Neg(telnet::DONT, 24)),
        S::Send(Neg(telnet::WILL, 24) + Neg(telnet::DO, 6) + Neg(telnet::DO, 6) + "\r\0"s),
        S::Expect(Neg(telnet::WONT, 6)),
        S::Send(Com(106, 0x60) + IAC + "\xF9!"),
    }));
    net::NetworkPort port;
    Open(port, server, "rfc2217");
    const std::string data = "hello x\xFFyz\r\0!"s;
    EXPECT_EQ(Read(port, static_cast<unsigned int>(data.size()), kForAnHour), data);
    EXPECT_EQ(Read(port, 1, 20), "");
    EXPECT_FALSE(port.Lost());
    port.Close();
    EXPECT_EQ(server.Finish(), ""); // the second WILL 24 and DO 6 went unanswered
}

std::string Every(std::size_t size)
{
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i)
        bytes += static_cast<char>(i % 3 == 0 ? 0xFF : i);
    return bytes;
}

std::string Doubled(const std::string& bytes)
{
    std::string wire;
    telnet::AppendEscaped(wire, bytes.data(), bytes.size());
    return wire;
}

TEST(NetworkPortIo, BytesGoBothWaysDoubledOnlyForTelnet)
{
    const std::string small = "a\xFF\xFF" "b";
    const std::string raw = "\xFF\xFB\x01\xFF\xFF";
    const std::string big = Every(9000); // several slices, every third byte 0xFF
    struct Row
    {
        std::string scheme;
        std::string bytes;
        std::string wire;
    } rows[] = {
        {"rfc2217", small, "a\xFF\xFF\xFF\xFF" "b"},
        {"rfc2217", big, Doubled(big)},
        {"socket", raw, raw},
        {"socket", big, big},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.scheme + " " + std::to_string(row.bytes.size()));
        ScriptedServer server(Then(Opening(row.scheme), {S::Expect(row.wire), S::Send(row.wire)}));
        net::NetworkPort port;
        Open(port, server, row.scheme);
        const auto size = static_cast<unsigned int>(row.bytes.size());
        EXPECT_EQ(port.Writev(row.bytes.data(), size, kForAnHour), static_cast<int>(size));
        EXPECT_EQ(Read(port, size, kForAnHour), row.bytes);
        port.Close();
        EXPECT_EQ(server.Finish(), "");
    }
}

// A write that stalls may stop inside a doubled 0xFF: the stream must stay whole, with just the
// bytes the write counted before the next write's.
TEST(NetworkPortIo, AWriteCutShortLeavesTheStreamWhole)
{
    ScriptedServer server(Then(Opening("rfc2217"), {S::Gate(), S::Collect()}));
    net::NetworkPort port;
    Open(port, server, "rfc2217", true, 50);
    // More than the connection holds while the server reads nothing; three bytes on the wire
    // for two, so that a cut may fall anywhere in a pair.
    std::string flood;
    for (std::size_t i = 0; i < (8u << 20); ++i)
        flood += "\xFF" "a";
    const int taken = port.Writev(flood.data(), static_cast<unsigned int>(flood.size()), ctb::kNoTimeLimit);
    ASSERT_GT(taken, 0);
    ASSERT_LT(taken, static_cast<int>(flood.size()));
    EXPECT_FALSE(port.Lost());
    server.Release();
    EXPECT_EQ(port.Writev("end", 3, ctb::kNoTimeLimit), 3);
    port.Close();
    ASSERT_EQ(server.Finish(), "");

    telnet::Decoder decoder;
    struct : telnet::Sink
    {
        void Data(const char* data, std::size_t size) override { text.append(data, size); }
        void Take(const telnet::Event&) override { ++events; }
        std::string text;
        int events = 0;
    } got;
    decoder.Feed(server.Collected().data(), server.Collected().size(), got);
    EXPECT_EQ(got.events, 0);
    EXPECT_EQ(got.text.size(), static_cast<std::size_t>(taken) + 3);
    EXPECT_EQ(got.text, flood.substr(0, static_cast<std::size_t>(taken)) + "end");
}

TEST(NetworkPortIo, TheServerGoingAwayEndsEveryWait)
{
    for (const std::string scheme : {"rfc2217", "socket"})
    {
        SCOPED_TRACE(scheme);
        {
            ScriptedServer server(Then(Opening(scheme), {S::Send("abc"), S::Close()}));
            net::NetworkPort port;
            Open(port, server, scheme);
            EXPECT_EQ(Read(port, 10, kForAnHour), "abc");
            EXPECT_TRUE(port.Lost());
            EXPECT_EQ(Read(port, 1, kForAnHour), "");
            EXPECT_EQ(port.Writev("x", 1, kForAnHour), 0);
            EXPECT_EQ(port.DiscardInput(kForAnHour, kForAnHour, 10), 0u);
            EXPECT_EQ(server.Finish(), "");
        }
        {
            // Writes only: the reset that answers them ends the writing, and no signal comes.
            ScriptedServer server(Then(Opening(scheme), {S::Close()}));
            net::NetworkPort port;
            Open(port, server, scheme);
            EXPECT_EQ(server.Finish(), "");
            const std::string chunk(1000, 'w');
            for (int i = 0; i < 1000 && !port.Lost(); ++i)
                port.Writev(chunk.data(), 1000, kForAnHour);
            EXPECT_TRUE(port.Lost());
        }
    }
}

TEST(NetworkPortIo, TheStopEndsReadsAndDiscardsAtOnce)
{
    ScriptedServer server(Opening("rfc2217"));
    net::NetworkPort port;
    Open(port, server, "rfc2217");
    LinkStop stop;
    port.WatchStop(&stop);
    std::thread raiser([&stop] {
        std::this_thread::sleep_for(20ms);
        stop.Raise();
    });
    EXPECT_EQ(Read(port, 1, kForAnHour), "");
    raiser.join();
    EXPECT_EQ(port.DiscardInput(kForAnHour, kForAnHour, 10), 0u);
    EXPECT_FALSE(port.Lost());
    port.Close();
    EXPECT_EQ(server.Finish(), "");
}

TEST(NetworkPortIo, DiscardCountsOnlyTheDevicesBytes)
{
    ScriptedServer server(Then(Opening("rfc2217"), {
        S::Send("ab" + Com(107, 0)),
        S::Send("cde"),
        S::Gate(),
        S::Send("k"),
    }));
    net::NetworkPort port;
    Open(port, server, "rfc2217", false);
    // The "C" kept at the open goes first, then "ab" and "cd": 'e' stays.
    EXPECT_EQ(port.DiscardInput(kForAnHour, kForAnHour, 5), 5u);
    server.Release();
    EXPECT_EQ(Read(port, 2, kForAnHour), "ek");
    port.Close();
    EXPECT_EQ(server.Finish(), "");
}

TEST(NetworkPortIo, WritesWaitWhileTheServerHoldsThem)
{
    ScriptedServer server(Then(Opening("rfc2217"), {
        S::Send(Com(108, 0) + "x"),
        S::Gate(),
        S::Send(Com(109, 0)),
        S::Expect("late"),
    }));
    net::NetworkPort port;
    Open(port, server, "rfc2217", true, 300);
    EXPECT_EQ(Read(port, 1, kForAnHour), "x"); // the suspend came with it
    // Held for the write stall: nothing goes.
    EXPECT_EQ(port.Writev("held", 4, ctb::kNoTimeLimit), 0);
    server.Release();
    EXPECT_EQ(port.Writev("late", 4, ctb::kNoTimeLimit), 4);
    port.Close();
    EXPECT_EQ(server.Finish(), "");
}
} // namespace
