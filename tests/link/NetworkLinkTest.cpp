// The byte channel to a port on a serial device server: what it waits, what comes through, and a
// connection that ends.
#include "link/InterfaceLine.h"
#include "link/SerialPort.h"
#include "tests/support/FakePort.h"
#include "tests/support/TcpListener.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <memory>

using namespace std::chrono_literals;

namespace
{
// The waits one round of exchanges asks of a port whose allowance is allowanceMs.
std::vector<unsigned int> WaitsWith(unsigned int allowanceMs)
{
    std::vector<unsigned int> waits;
    CSerialPort port("socket://127.0.0.1:4001", new ctb::SerialPort_DCS, [&](const std::string&) {
        auto fake = std::make_unique<FakePort>();
        fake->allowanceMs = allowanceMs;
        fake->waits = &waits;
        return fake;
    });
    EXPECT_EQ(0, port.Connect());
    char bytes[16] = "request";
    char* buffer = bytes;
    unsigned int length = 7;
    port.SendAndRead(buffer, length, 8, 100, 0);
    length = 4;
    port.Read(buffer, length, 50);
    length = 4;
    port.Read(buffer, length, 0);
    port.DiscardInput(20);
    port.DiscardInput(0);
    return waits;
}

std::string ReadFrom(int fd, std::size_t count)
{
    std::string bytes;
    pollfd p{fd, POLLIN, 0};
    char byte;
    while (bytes.size() < count && ::poll(&p, 1, 2000) == 1 && ::read(fd, &byte, 1) == 1)
        bytes += byte;
    return bytes;
}
} // namespace

// What the way to the server takes comes on top of the line's time, for every wait but a look at
// what has arrived already.
TEST(NetworkLink, ThePortsAllowanceLengthensEachWait)
{
    const std::vector<unsigned int> plain = WaitsWith(0), allowed = WaitsWith(40);
    // SendAndRead, Read, Read without waiting, a quiet discard (quiet, overall), a plain discard.
    const std::vector<unsigned int> added = {40, 40, 0, 40, 40, 0, 0};
    ASSERT_EQ(added.size(), plain.size());
    ASSERT_EQ(added.size(), allowed.size());
    for (std::size_t i = 0; i < added.size(); ++i)
        EXPECT_EQ(added[i], allowed[i] - plain[i]) << "wait " << i;
}

TEST(NetworkLink, AReplyComesThroughAndAConnectionThatEndsIsALostPort)
{
    TcpListener server;
    CSerialPort port(server.Url(), new ctb::SerialPort_DCS);
    ASSERT_EQ(0, port.Connect());
    EXPECT_TRUE(port.IsNetwork());
    files::UniqueFd device = server.Accept(2s);
    ASSERT_TRUE(device);
    ASSERT_EQ(3, ::write(device.get(), "OK!", 3));

    char bytes[8] = "REQ";
    char* buffer = bytes;
    unsigned int length = 3;
    ASSERT_EQ(0, port.SendAndRead(buffer, length, 3, 2000, 0));
    EXPECT_EQ("OK!", std::string(buffer, length));
    EXPECT_EQ("REQ", ReadFrom(device.get(), 3));
    EXPECT_FALSE(port.PortLost());

    device.reset();
    length = 4;
    ASSERT_EQ(0, port.Read(buffer, length, 2000));
    EXPECT_EQ(0u, length);
    EXPECT_TRUE(port.PortLost());
}

TEST(NetworkLink, NothingListeningIsARefusedConnection)
{
    CSerialPort port("socket://127.0.0.1:" + std::to_string(ClosedTcpPort()), new ctb::SerialPort_DCS);
    EXPECT_EQ(-1, port.Connect());
    EXPECT_FALSE(port.IsConnected());
    EXPECT_EQ(ctb::OpenError::Refused, port.LastOpenError());
}

// The order time-out bounds a network port's connect and line set-up; one that is no time-out
// leaves the port's own.
TEST(NetworkLink, TheOrderTimeOutIsTheOpenTimeOut)
{
    const unsigned int ownLimit = ctb::SerialPort_DCS().openTimeoutMs;
    const std::pair<std::int32_t, unsigned int> cases[] = {
        {250, 250u}, {1, 1u}, {0, ownLimit}, {-5, ownLimit}};
    for (const auto& [order, open] : cases)
    {
        InterfaceParams params;
        params.orderTimeout = order;
        EXPECT_EQ(open, LineSettingsOf(params).openTimeoutMs) << order;
    }
}
