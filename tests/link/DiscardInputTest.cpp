// The serial port throws away what the device sent unasked, and a wait for quiet ends even
// against a device that never stops talking.
#include "link/SerialPort.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace
{
std::unique_ptr<CSerialPort> PortOn(const PtyPair& pty)
{
    return std::make_unique<CSerialPort>(wxString(pty.SlavePath()), new ctb::SerialPort_DCS);
}

std::string ReadFrom(CSerialPort& port, unsigned int count, long timeout)
{
    char storage[64];
    char* buffer = storage;
    unsigned int length = count;
    port.Read(buffer, length, timeout);
    return std::string(buffer, length);
}

TEST(DiscardInput, DropsWhatHasArrivedAndLeavesWhatComesAfter)
{
    for (long quietMs : {0L, 30L})
    {
        SCOPED_TRACE(quietMs);
        PtyPair pty;
        auto port = PortOn(pty);
        ASSERT_EQ(0, port->Connect());
        // One write arrives as one: once its first byte is read, the rest is there.
        ASSERT_TRUE(pty.Write("f1\r\nf1\r\nf1\r\n"));
        ASSERT_EQ("f", ReadFrom(*port, 1, 5000));
        EXPECT_EQ(11u, port->DiscardInput(quietMs));
        ASSERT_TRUE(pty.Write("f3\r\n"));
        EXPECT_EQ("f3\r\n", ReadFrom(*port, 4, 5000));
        EXPECT_FALSE(port->PortLost());
    }
}

TEST(DiscardInput, WaitForQuietEndsAgainstADeviceThatNeverStops)
{
    PtyPair pty;
    auto port = PortOn(pty);
    ASSERT_EQ(0, port->Connect());
    std::atomic<bool> stop{false};
    std::thread talker([&] {
        while (!stop && pty.Write(std::string(16, 'x'), 1000ms))
            std::this_thread::sleep_for(1ms);
    });
    auto discard = std::async(std::launch::async, [&] { return port->DiscardInput(20); });
    const bool ended = discard.wait_for(30s) == std::future_status::ready;
    stop = true;
    talker.join();
    ASSERT_TRUE(ended) << "the wait for quiet did not end";
    EXPECT_GT(discard.get(), 0u);
}

} // namespace
