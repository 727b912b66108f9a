// The imitated USB adapter: its rules with made-up time points, then through the terminal.
#include "devsim/Adapter.h"
#include "tests/devsim/ScriptedPc.h"
#include "tests/support/DevSim.h"
#include "tests/support/WireFrames.h"

#include <gtest/gtest.h>

#include <string>

using namespace wire;

namespace
{
using Clock = Adapter::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;
const Clock::time_point kStart = Clock::time_point() + std::chrono::seconds(100);

const unsigned char* Bytes(const std::string& text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

TEST(Adapter, HoldsAShortReplyUntilTheLatencyHasPassedSinceItsFirstByte)
{
    Adapter adapter(milliseconds(16), 62);
    adapter.Take(Bytes("f1\r\n"), 4, kStart, microseconds(87));
    ASSERT_EQ(adapter.NextRelease(), kStart + milliseconds(16));
    adapter.Release(kStart + milliseconds(16) - microseconds(1));
    EXPECT_EQ(adapter.Released(), "");
    adapter.Release(kStart + milliseconds(16));
    EXPECT_EQ(adapter.Released(), "f1\r\n");
    EXPECT_FALSE(adapter.NextRelease());
}

TEST(Adapter, LetsAFullPacketGoAtOnceAndTimesTheRestFromItsOwnFirstByte)
{
    const std::string reply(150, 'x');
    const auto byteTime = microseconds(87);
    Adapter adapter(milliseconds(16), 62);
    adapter.Take(Bytes(reply), reply.size(), kStart, byteTime);
    EXPECT_EQ(adapter.Released().size(), 124u);
    EXPECT_EQ(adapter.NextRelease(), kStart + 124 * byteTime + milliseconds(16));
    adapter.Release(*adapter.NextRelease());
    EXPECT_EQ(adapter.Released(), reply);
}

TEST(Adapter, ByteAfterTheTimerRanOutBeginsTheNextPacket)
{
    // Ten bytes a millisecond: the timer of 1 ms cuts the run into tens.
    const std::string run = "0123456789abcdefghijKLMNOPQRST";
    Adapter adapter(milliseconds(1), 62);
    adapter.Take(Bytes(run), run.size(), kStart, microseconds(100));
    EXPECT_EQ(adapter.Released(), run.substr(0, 20));
    EXPECT_EQ(adapter.NextRelease(), kStart + milliseconds(3));
}

TEST(Adapter, HoldsNoMoreThanItsRoomForAPcThatDoesNotRead)
{
    Adapter adapter(milliseconds(1), 62);
    const std::string lot(100000, 'y');
    std::size_t taken = 0;
    while (adapter.Room() > 0 && taken < lot.size())
    {
        const std::size_t count = std::min<std::size_t>(adapter.Room(), 1000);
        adapter.Take(Bytes(lot) + taken, count, kStart, {});
        taken += count;
    }
    EXPECT_LT(taken, lot.size());
    adapter.Release(kStart + milliseconds(1));
    const std::size_t held = adapter.Released().size();
    EXPECT_EQ(held, taken);
    adapter.Delivered(100);
    EXPECT_EQ(adapter.Room(), 100u);
    adapter.Drop();
    EXPECT_TRUE(adapter.Empty());
}

// Through the terminal, with a timer long against what the test waits first.
TEST(DevSimAdapter, ReplyComesWholeOnlyAfterTheLatency)
{
    DevSim device({"--adapter-latency", "255"});
    ScriptedPc pc(device.SlavePath());
    ASSERT_TRUE(pc.Write(Ch(SOH)));
    EXPECT_EQ(pc.Read(1, kSilenceMs), "");
    EXPECT_EQ(pc.Read(1, kReplyMs), Ch(ACK));
}

TEST(DevSimAdapter, LongReplyComesInPacketsAndTheRestAfterTheLatency)
{
    std::string listing;
    {
        DevSim plain({"--demo"});
        ScriptedPc pc(plain.SlavePath());
        ASSERT_TRUE(pc.Write("OSK\r\n"));
        for (std::string more = pc.Read(1, kReplyMs); !more.empty(); more = pc.Read(1, kSilenceMs))
            listing += more;
    }
    ASSERT_EQ(listing.size() % 13, 0u);
    ASSERT_GT(listing.size() % 8, 0u) << "the listing must not fill its last packet";
    const std::size_t packets = listing.size() / 8 * 8;

    DevSim device({"--demo", "--adapter-latency", "255", "--adapter-packet", "8"});
    ScriptedPc pc(device.SlavePath());
    ASSERT_TRUE(pc.Write("OSK\r\n"));
    EXPECT_EQ(pc.Read(packets, kReplyMs), listing.substr(0, packets));
    EXPECT_EQ(pc.Read(1, kSilenceMs), "");
    EXPECT_EQ(pc.Read(listing.size() - packets, kReplyMs), listing.substr(packets));
}
} // namespace
