/*
 * Tests CSerialPort, the layer that connects by port name or path and exchanges requests and
 * replies through one buffer. The length argument goes in as the count to send or read and comes
 * back as the count received, so the tests set it again before each call. A pseudo-terminal stands
 * in for the line, and a thread plays the device wherever a request has to be answered. Return
 * values tell a port that is not connected (-1) from an exchange that merely brought nothing (0
 * with length 0).
 */
#include "link/SerialPort.h"
#include "link/ctb/DeviceNames.h"
#include "tests/support/PtyPair.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <thread>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace
{
// The port takes over the settings pointer: callers hand it over with release() and do not delete
// it. Null gives a fresh default record.
std::unique_ptr<CSerialPort> PortOn(const PtyPair& pty, ctb::SerialPort_DCS* settings = nullptr)
{
    return std::make_unique<CSerialPort>(wxString(pty.SlavePath()),
                                         settings ? settings : new ctb::SerialPort_DCS);
}

// Plays the device: takes a request of requestSize bytes, then answers reply.
class Responder
{
public:
    // Reading starts at once in its own thread, so create it before sending. It keeps a reference
    // to pty, which must outlive it.
    Responder(PtyPair& pty, std::size_t requestSize, std::string reply)
        : m_thread([this, &pty, requestSize, reply] {
              m_request = pty.Read(requestSize, 5s);
              if (!reply.empty())
                  pty.Write(reply);
          })
    {
    }
    ~Responder() { Join(); }
    // Waits for the thread first, so m_request is complete and no longer being written when the
    // reference is returned.
    const std::string& Request()
    {
        Join();
        return m_request;
    }

private:
    void Join()
    {
        // Both Request and the destructor come here; after the first join the thread is no longer
        // joinable and the second call does nothing. Destroying a joinable std::thread would end
        // the program.
        if (m_thread.joinable())
            m_thread.join();
    }
    // Declared before m_thread on purpose: members are built in this order, and the thread writes
    // here as soon as it starts.
    std::string m_request;
    std::thread m_thread;
};
} // namespace

TEST(SerialPort, NewPortIsNotConnectedAndKeepsItsName)
{
    CSerialPort port(ctb::COM10, new ctb::SerialPort_DCS);
    EXPECT_FALSE(port.IsConnected());
    // Disconnecting a port that was never connected succeeds.
    EXPECT_EQ(0, port.Disconnect());
    EXPECT_FALSE(port.IsConnected());
    EXPECT_EQ("\\\\.\\com10", port.GetInterfaceName());
}

TEST(SerialPort, ConnectToAMissingDeviceFails)
{
    CSerialPort port("/dev/mirolan-test-no-such-device", new ctb::SerialPort_DCS);
    EXPECT_EQ(-1, port.Connect());
    EXPECT_FALSE(port.IsConnected());
    EXPECT_EQ(ctb::OpenError::Absent, port.LastOpenError());
    EXPECT_EQ(0, port.Disconnect());
}

TEST(SerialPort, ConnectDisconnectConnect)
{
    PtyPair pty;
    auto port = PortOn(pty);
    EXPECT_EQ(0, port->Connect());
    EXPECT_TRUE(port->IsConnected());
    EXPECT_EQ(ctb::OpenError::None, port->LastOpenError());
    EXPECT_EQ(0, port->Disconnect());
    EXPECT_FALSE(port->IsConnected());
    EXPECT_EQ(0, port->Connect());
    EXPECT_TRUE(port->IsConnected());
}

TEST(SerialPort, AConnectedPortIsHeldUntilDisconnectOrDestruction)
{
    PtyPair pty;
    auto first = PortOn(pty);
    auto second = PortOn(pty);
    ASSERT_EQ(0, first->Connect());
    EXPECT_EQ(-1, second->Connect());
    EXPECT_EQ(ctb::OpenError::Busy, second->LastOpenError());
    EXPECT_FALSE(second->IsConnected());
    first->Disconnect();
    ASSERT_EQ(0, second->Connect());
    second.reset(); // destroyed while connected: the port is closed
    EXPECT_EQ(0, first->Connect());
}

TEST(SerialPort, PortNamesReachTheDeviceTheEnvironmentNames)
{
    TempHome home;
    PtyPair pty;
    ScopedEnv env("MIROLAN_COM7", pty.SlavePath().c_str());
    CSerialPort port(ctb::COM7, new ctb::SerialPort_DCS);
    ASSERT_EQ(0, port.Connect());
    char request[8] = "ping";
    char* buffer = request;
    unsigned int length = 4;
    Responder device(pty, 4, "pong");
    // The reply overwrites the request in the same buffer, and length changes from bytes sent to
    // bytes received.
    port.SendAndRead(buffer, length, 4, 5000, 0);
    EXPECT_EQ("ping", device.Request());
    EXPECT_EQ("pong", std::string(buffer, length));
}

TEST(SerialPort, SendAndReadWritesTheRequestAndCollectsTheReply)
{
    // One exchange. With noRead set the call only sends, so the buffer still holds the request and
    // length stays 4.
    struct Case
    {
        const char* name;
        std::string reply;
        unsigned int maxRead;
        long timeout;
        int noRead;
        std::string expected; // what the buffer holds after, from its start
        bool waitsOutTheTimeout;
    };
    const Case cases[] = {
        {"full count returns early", "ABCDEF", 4, 5000, 0, "ABCD", false},
        {"short reply after the time-out", "AB", 4, 40, 0, "AB", true},
        {"silence", "", 4, 30, 0, "", true},
        {"maxRead 0", "", 0, 5000, 0, "", false},
        {"noRead", "", 4, 5000, 1, "REQ!", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PtyPair pty;
        auto port = PortOn(pty);
        ASSERT_EQ(0, port->Connect());
        char storage[16];
        // The filler makes a byte that was never written stand out from a terminator or reply
        // data.
        std::memset(storage, 'x', sizeof storage);
        std::memcpy(storage, "REQ!", 4);
        char* buffer = storage;
        unsigned int length = 4;

        Responder device(pty, 4, c.reply);
        const auto start = Clock::now();
        EXPECT_EQ(0, port->SendAndRead(buffer, length, c.maxRead, c.timeout, c.noRead));
        const auto took = Clock::now() - start;

        EXPECT_EQ(storage, buffer) << "the buffer pointer was changed";
        EXPECT_EQ("REQ!", device.Request());
        EXPECT_EQ(c.expected.size(), length);
        EXPECT_EQ(c.expected, std::string(buffer, length));
        if (!c.noRead && c.expected.empty())
        {
            // An empty reply still terminates the buffer, so the old request cannot be read as an
            // answer.
            EXPECT_EQ(0, buffer[0]);
        }
        if (c.waitsOutTheTimeout)
        {
            // A short reply is not known to be complete, so the call has to wait the full time for
            // more.
            EXPECT_GE(took, std::chrono::milliseconds(c.timeout));
        }
        else
        {
            EXPECT_LT(took, std::chrono::milliseconds(c.timeout));
        }
        // Nothing beyond maxRead is taken: the rest stays for the next read.
        if (c.reply.size() > c.maxRead && !c.noRead)
        {
            // For "ABCDEF" with maxRead 4, "EF" is still in the line; this asks for 8 and gets
            // those 2 after 50 ms.
            length = 8;
            EXPECT_EQ(0, port->Read(buffer, length, 50));
            EXPECT_EQ(c.reply.substr(c.maxRead), std::string(buffer, length));
        }
    }
}

TEST(SerialPort, ReadCollectsUpToTheWantedCountWithinTheTimeOut)
{
    struct Case
    {
        const char* name;
        std::string arriving;
        unsigned int wanted;
        long timeout;
        std::string expected;
    };
    const Case cases[] = {
        {"silence", "", 13, 30, ""},
        {"fewer than wanted", "12345", 13, 30, "12345"},
        {"more than wanted", "0123456789ABCDEF", 13, 5000, "0123456789ABC"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PtyPair pty;
        auto port = PortOn(pty);
        ASSERT_EQ(0, port->Connect());
        ASSERT_TRUE(pty.Write(c.arriving));
        char storage[32];
        std::memset(storage, 'x', sizeof storage);
        char* buffer = storage;
        unsigned int length = c.wanted;
        EXPECT_EQ(0, port->Read(buffer, length, c.timeout));
        EXPECT_EQ(c.expected, std::string(buffer, length));
        if (c.expected.empty())
        {
            EXPECT_EQ(0, buffer[0]);
        }
        // The byte after the wanted count must stay untouched even when 16 bytes arrive for 13, so
        // a full read adds no terminator there.
        EXPECT_EQ('x', storage[c.wanted]) << "read past the wanted count";
    }
}

TEST(SerialPort, ANotConnectedPortSendsNothingAndReportsNoReply)
{
    PtyPair pty;
    auto port = PortOn(pty);
    char storage[8] = "REQ!";
    char* buffer = storage;
    unsigned int length = 4;
    EXPECT_EQ(-1, port->SendAndRead(buffer, length, 4, 20, 0));
    EXPECT_EQ(0u, length) << "the request would pass for a reply";
    length = 4;
    EXPECT_EQ(-1, port->Read(buffer, length, 20));
    EXPECT_EQ(0u, length);
    ASSERT_EQ(0, port->Connect());
    // Connecting afterwards shows that the refused request was not kept and sent late.
    EXPECT_EQ("", pty.Read(4, 30ms));
}

TEST(SerialPort, AStalledRequestEndsWithoutAReply)
{
    PtyPair pty; // never reads what is sent
    auto settings = std::make_unique<ctb::SerialPort_DCS>();
    settings->rtscts = true;
    settings->writeStallMs = 40;
    auto port = PortOn(pty, settings.release());
    ASSERT_EQ(0, port->Connect());
    std::string request(1 << 20, 'x');
    char* buffer = request.data();
    unsigned int length = static_cast<unsigned int>(request.size());
    // The stall is not reported by the return value, which is 0 as for silence; the zero length is
    // what keeps the request from passing for a reply.
    EXPECT_EQ(0, port->SendAndRead(buffer, length, 4, 20, 0));
    EXPECT_EQ(0u, length);
    EXPECT_EQ(0, port->Disconnect());
}

TEST(SerialPort, LineTimeCountsEveryBitOfEveryByte)
{
    struct Case
    {
        std::int32_t baud;
        std::uint8_t wordlen;
        std::int32_t parity;
        std::uint8_t stopbits;
        unsigned long long bytes;
        long ms;
    };
    // A byte costs a start bit, the data bits, a parity bit if used, and the stop bits. So 1029
    // bytes of 10 bits at 600 baud are 10290 / 600 = 17.15 s, and one 9-bit byte at 9600 takes
    // 0.94 ms, given as 1.
    const Case cases[] = {
        {600, 8, ctb::ParityNone, 1, 1029, 17150},  // a 1 KiB block: 10 bits a byte
        {1200, 8, ctb::ParityNone, 1, 258, 2150},   // an E-memory frame
        {9600, 8, ctb::ParityEven, 2, 100, 125},    // 12 bits a byte
        {9600, 7, ctb::ParityNone, 1, 1, 1},        // rounded up
        {115200, 8, ctb::ParityNone, 1, 0, 0},
        {0, 8, ctb::ParityNone, 1, 1, 10000},       // no rate: taken as 1 baud, never a division by 0
    };
    for (const Case& c : cases)
    {
        ctb::SerialPort_DCS settings;
        settings.baud = c.baud;
        settings.wordlen = c.wordlen;
        settings.parity = c.parity;
        settings.stopbits = c.stopbits;
        EXPECT_EQ(c.ms, CSerialPort::LineTimeMs(settings, c.bytes)) << c.baud << " " << c.bytes;
    }
    // A byte count too large for the result gives the largest long instead of wrapping round.
    EXPECT_EQ(LONG_MAX, CSerialPort::LineTimeMs(ctb::SerialPort_DCS{}, ~0ull));
}

// A reply that takes longer on a slow line than the time-out alone allows still arrives whole.
TEST(SerialPort, AReplyWaitAllowsTheLineTimeOfRequestAndReply)
{
    PtyPair pty;
    auto settings = std::make_unique<ctb::SerialPort_DCS>();
    settings->baud = 1200; // 260 bytes: 2167 ms on such a line
    auto port = PortOn(pty, settings.release());
    ASSERT_EQ(0, port->Connect());
    const std::string frame(258, 'f');
    std::thread device([&pty, &frame] {
        pty.Read(1, 5s);
        // Half the frame at once, the rest well after the bare time-out.
        pty.Write(frame.substr(0, 129));
        // The pseudo-terminal does not slow bytes down to the baud rate, so the pause imitates the
        // slow line. At 300 ms it is well past the 50 ms passed to SendAndRead; only the added
        // line time, over two seconds at 1200 baud, lets the second half in.
        std::this_thread::sleep_for(300ms);
        pty.Write(frame.substr(129));
    });
    // One byte longer than the 258-byte reply.
    std::string buffer(259, '\0');
    buffer[0] = 0x06;
    char* data = buffer.data();
    unsigned int length = 1;
    EXPECT_EQ(0, port->SendAndRead(data, length, 258, 50, 0));
    device.join();
    EXPECT_EQ(258u, length);
    EXPECT_FALSE(port->PortLost());
    EXPECT_EQ(0, port->Disconnect());
}

TEST(SerialPort, ADeviceThatGoesAwayIsToldApartFromSilence)
{
    PtyPair pty;
    auto port = PortOn(pty);
    ASSERT_EQ(0, port->Connect());
    char bytes[16] = {};
    char* buffer = bytes;
    unsigned int length = sizeof bytes;
    EXPECT_EQ(0, port->Read(buffer, length, 20));
    EXPECT_FALSE(port->PortLost()) << "silence is not a lost port";

    pty.CloseMaster();
    length = sizeof bytes;
    const auto start = Clock::now();
    // The same 0 and empty length as for silence, so PortLost is what tells the two apart.
    EXPECT_EQ(0, port->Read(buffer, length, 5000));
    EXPECT_LT(Clock::now() - start, 4s) << "a hang-up ends the wait";
    EXPECT_EQ(0u, length);
    EXPECT_TRUE(port->PortLost());
    // Still said after the port is closed, for whoever reads it after the transfer.
    EXPECT_EQ(0, port->Disconnect());
    EXPECT_TRUE(port->PortLost());
}
