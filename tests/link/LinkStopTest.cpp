// A raised stop ends the port's waits at once, whatever their time-outs: the waits here would
// outlast the test's own time limit many times over.
#include "link/LinkStop.h"
#include "link/MeteredInterface.h"
#include "link/SerialPort.h"
#include "link/ctb/SerialPort.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace
{
constexpr unsigned int kForAnHour = 60u * 60u * 1000u;

// When the stop is raised: before the call, or while it waits (from another thread).
enum class When
{
    Before,
    During,
};

std::string Name(When when)
{
    return when == When::Before ? "RaisedBefore" : "RaisedWhileWaiting";
}

// Raises the stop now, or from another thread a little later, joined on the way out.
class Raiser
{
public:
    Raiser(LinkStop& stop, When when)
    {
        if (when == When::Before)
            stop.Raise();
        else
            m_thread = std::thread([&stop] {
                std::this_thread::sleep_for(20ms);
                stop.Raise();
            });
    }
    ~Raiser()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    Raiser(const Raiser&) = delete;
    Raiser& operator=(const Raiser&) = delete;

private:
    std::thread m_thread;
};

class KitStop : public ::testing::TestWithParam<When>
{
protected:
    void SetUp() override
    {
        // A write that stalls must not end by its own bound either.
        ctb::SerialPort_DCS settings;
        settings.writeStallMs = kForAnHour;
        ASSERT_EQ(0, port.Open(pty.SlavePath().c_str(), &settings));
        port.WatchStop(&stop);
    }

    PtyPair pty;
    LinkStop stop;
    ctb::SerialPort port;
};

TEST_P(KitStop, EndsAReadWithWhatHadArrived)
{
    ASSERT_TRUE(pty.Write("ab"));
    char buffer[16] = {};
    {
        const Raiser raiser(stop, GetParam());
        EXPECT_EQ(GetParam() == When::Before ? 0 : 2,
                  port.Readv(buffer, sizeof buffer, kForAnHour));
    }
    EXPECT_FALSE(port.Lost());
    if (GetParam() == When::During)
    {
        EXPECT_EQ("ab", std::string(buffer, 2));
    }
}

TEST_P(KitStop, EndsAWriteThatNobodyReads)
{
    // Far more than the terminal holds: the write must wait for room that never comes.
    const std::string big(4 * 1024 * 1024, 'x');
    int written = 0;
    {
        const Raiser raiser(stop, GetParam());
        written = port.Writev(big.data(), static_cast<unsigned>(big.size()), ctb::kNoTimeLimit);
    }
    EXPECT_GE(written, 0);
    EXPECT_LT(written, static_cast<int>(big.size()));
    EXPECT_FALSE(port.Lost());
    // What the stopped write left queued is dropped: closing does not wait for it.
    EXPECT_EQ(0, port.Close());
}

TEST_P(KitStop, EndsAWaitForSilence)
{
    ASSERT_TRUE(pty.Write("xyz"));
    std::this_thread::sleep_for(5ms);
    unsigned long dropped = 0;
    {
        const Raiser raiser(stop, GetParam());
        dropped = port.DiscardInput(kForAnHour, kForAnHour, 1024 * 1024);
    }
    // Raised before, even what is there stays: a stopped port reads nothing more.
    EXPECT_EQ(GetParam() == When::Before ? 0u : 3u, dropped);
}

INSTANTIATE_TEST_SUITE_P(Stop, KitStop, ::testing::Values(When::Before, When::During),
                         [](const auto& info) { return Name(info.param); });

TEST(KitStop, AStopNotRaisedLeavesTheWaitsAlone)
{
    PtyPair pty;
    LinkStop stop;
    ctb::SerialPort port;
    ASSERT_EQ(0, port.Open(pty.SlavePath().c_str()));
    port.WatchStop(&stop);
    ASSERT_TRUE(pty.Write("hello"));
    char buffer[8] = {};
    EXPECT_EQ(5, port.Readv(buffer, 5, 5000));
    EXPECT_EQ("hello", std::string(buffer, 5));
    EXPECT_EQ(3, port.Writev("abc", 3, 5000));
    EXPECT_EQ("abc", pty.Read(3, 5000ms));
    // A short wait still runs into its time-out rather than ending at once as stopped.
    EXPECT_EQ(0, port.Readv(buffer, 1, 20));
    EXPECT_FALSE(stop.Raised());
}

// How the stop reaches the port: given before the port is opened, after, or through a
// decorator.
enum class Route
{
    BeforeConnect,
    AfterConnect,
    ThroughDecorator,
};

class InterfaceStop : public ::testing::TestWithParam<Route>
{
};

TEST_P(InterfaceStop, ReachesThePortAndEndsItsWaits)
{
    PtyPair pty;
    LinkStop stop;
    CSerialPort serial(wxString(pty.SlavePath()), new ctb::SerialPort_DCS);
    MeteredInterface metered(serial);
    CInterface& port = GetParam() == Route::ThroughDecorator ? static_cast<CInterface&>(metered)
                                                             : serial;
    if (GetParam() != Route::AfterConnect)
        port.SetStop(&stop);
    ASSERT_EQ(0, port.Connect());
    if (GetParam() == Route::AfterConnect)
        port.SetStop(&stop);
    stop.Raise();

    char request[8] = {'S', 'O', 'H'};
    char* buffer = request;
    unsigned int length = 1;
    EXPECT_EQ(0, port.SendAndRead(buffer, length, 1, static_cast<long>(kForAnHour), 0));
    EXPECT_EQ(0u, length);
    // A write with room goes out: the closing steps of a stopped transfer still reach the device.
    EXPECT_EQ("S", pty.Read(1, 5000ms));
    length = 4;
    EXPECT_EQ(0, port.Read(buffer, length, static_cast<long>(kForAnHour)));
    EXPECT_EQ(0u, length);
    EXPECT_FALSE(port.PortLost());
}

INSTANTIATE_TEST_SUITE_P(Stop, InterfaceStop,
                         ::testing::Values(Route::BeforeConnect, Route::AfterConnect,
                                           Route::ThroughDecorator));
} // namespace
