// The simulated line's clock, driven with made-up time points: no real time passes.
#include "devsim/LineTiming.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Clock = LineTiming::Clock;
constexpr unsigned long kBaud = 115200;
// Ten bit times at 115200 baud, about 86.8 microseconds, cut to whole clock ticks. Expected times
// below are multiples of this rounded value, so they can be compared exactly.
const Clock::duration kByte =
    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(10.0 / kBaud));
// Away from the clock's epoch, so a time point left at its default cannot pass for an expected
// one.
const Clock::time_point kStart = Clock::time_point() + std::chrono::seconds(100);

struct Write
{
    Clock::time_point at;
    std::size_t count;
    bool last; // said to be the piece's last write
};

// Writes as the device does: wakes when the line says bytes are due, writes all that are.
std::vector<Write> WriteAll(LineTiming& line)
{
    std::vector<Write> writes;
    // The cap ends the loop if the line never runs empty; the largest reply here needs 94 writes.
    while (!line.OutboundEmpty() && writes.size() < 10000)
    {
        // Dereferenced unchecked: a line with bytes left to send must have a next due time.
        const LineTiming::Wake wake = *line.NextDue();
        // Time jumps straight to the wake-up, so a write's time is exactly what the line asked
        // for.
        const Clock::time_point now = wake.at;
        bool hangUp = false;
        const std::size_t count = line.Due(now, hangUp);
        if (count > 0)
        {
            line.Sent(count, now);
            writes.push_back({now, count, wake.last});
        }
    }
    return writes;
}

TEST(LineTiming, RepliesGoASliceAtATimeNoByteBeforeItsTimeAndTheLastOnIt)
{
    // 1 and 4 bytes fill less than one slice, 11 fill it exactly, and 258 = 23 * 11 + 5 and 1029 =
    // 93 * 11 + 6 leave a shorter rest.
    for (const std::size_t size : {1u, 4u, 11u, 258u, 1029u})
    {
        LineTiming line(kBaud);
        line.Queue(std::string(size, 'x'), {}, kStart);
        const std::vector<Write> writes = WriteAll(line);
        ASSERT_FALSE(writes.empty());
        std::size_t sent = 0;
        for (const Write& write : writes)
        {
            // Added before the check, since a write may not leave before its own last byte is due:
            // one that brings the total to 11 may go at kStart + 11 * kByte at the earliest.
            sent += write.count;
            EXPECT_GE(write.at, kStart + static_cast<long>(sent) * kByte) << size << " bytes: early";
        }
        EXPECT_EQ(sent, size);
        for (std::size_t i = 0; i < writes.size(); ++i)
            EXPECT_EQ(writes[i].last, i + 1 == writes.size()) << size << " bytes, write " << i;
        EXPECT_EQ(writes.back().at, kStart + static_cast<long>(size) * kByte) << size << " bytes: late";
        // A millisecond of line at a time: 11 bytes at this speed, not one.
        EXPECT_EQ(writes.size(), (size + 10) / 11) << size << " bytes";
    }
}

TEST(LineTiming, ReplyHandledLateStillLeavesWhenWhatItAnswersArrived)
{
    LineTiming line(kBaud);
    line.Received("ab", kStart);
    // Both bytes have long arrived by now, yet a run holds one byte, because at a set speed the
    // two have different arrival times.
    const Clock::time_point handled = kStart + 20 * kByte;
    const unsigned char* bytes = nullptr;
    Clock::time_point at;
    ASSERT_EQ(line.ArrivedRun(handled, bytes, at), 1u);
    line.TakeInbound(1);
    ASSERT_EQ(line.ArrivedRun(handled, bytes, at), 1u);
    EXPECT_EQ(*bytes, 'b');
    EXPECT_EQ(at, kStart + 2 * kByte);
    line.TakeInbound(1);
    // The reply is queued for the moment 'b' arrived, though handled later: its bytes are due.
    line.Queue("ACK", {}, at);
    bool hangUp = false;
    // Counted from the arrival of 'b' at 2 byte times, the three bytes fall due at 3, 4 and 5, all
    // before 20. Counted from the handling they would start at 21 and none would be due.
    EXPECT_EQ(line.Due(handled, hangUp), 3u);
}

TEST(LineTiming, BytesFromThePcAreHandedOnASliceAtATimeAndTheBurstsLastOnItsTime)
{
    LineTiming line(kBaud);
    const std::string block(1029, 'b');
    line.Received(block, kStart);
    std::size_t delivered = 0, wakeUps = 0;
    Clock::time_point lastAt;
    while (const auto wake = line.NextDelivery())
    {
        ++wakeUps;
        // The 93rd wake-up starts at 1012 delivered, and 1012 + 11 = 1023 is short of 1029; the
        // 94th starts at 1023 and must be marked last.
        EXPECT_EQ(wake->last, delivered + 11 >= block.size()) << delivered;
        const unsigned char* bytes = nullptr;
        Clock::time_point at;
        // Takes all that has arrived by this wake-up, byte by byte, so that the next wake-up is
        // for bytes still on their way.
        while (line.ArrivedRun(wake->at, bytes, at) > 0)
        {
            EXPECT_LE(at, wake->at);
            line.TakeInbound(1);
            ++delivered;
            lastAt = at;
        }
        // Stops the test if wake-ups keep coming without the block being used up.
        ASSERT_LT(wakeUps, 2000u);
    }
    EXPECT_EQ(delivered, block.size());
    EXPECT_EQ(lastAt, kStart + 1029 * kByte);
    EXPECT_EQ(wakeUps, (block.size() + 10) / 11);
}

TEST(LineTiming, ABurstKeepsItsClockWhenItIsReadInPieces)
{
    LineTiming line(kBaud);
    line.Received(std::string(10, 'a'), kStart);
    // Read again before the first piece has crossed the line: it follows on, with no gap.
    line.Received(std::string(10, 'b'), kStart + 3 * kByte);
    const unsigned char* bytes = nullptr;
    Clock::time_point at;
    line.TakeInbound(10);
    // The ten 'a' take the line until 10 byte times, so the first 'b' arrives at 11. Timed from
    // its own read it would have come at 3 + 1 = 4.
    ASSERT_EQ(line.ArrivedRun(kStart + 11 * kByte, bytes, at), 1u);
    EXPECT_EQ(*bytes, 'b');
    EXPECT_EQ(at, kStart + 11 * kByte);
}

TEST(LineTiming, WithoutABaudRateAWholeReadIsHandedOnAtOnce)
{
    // Speed 0 means no pacing: the bytes of one read share one arrival time, so they form a single
    // run, and a queued reply is due in full at the moment it is queued for.
    LineTiming line(0);
    line.Received(std::string(1029, 'x'), kStart);
    const unsigned char* bytes = nullptr;
    Clock::time_point at;
    EXPECT_EQ(line.ArrivedRun(kStart, bytes, at), 1029u);
    line.TakeInbound(1000);
    EXPECT_EQ(line.ArrivedRun(kStart, bytes, at), 29u);
    EXPECT_EQ(line.InboundCount(), 29u);
    line.Queue(std::string(258, 'y'), {}, kStart);
    bool hangUp = false;
    EXPECT_EQ(line.Due(kStart, hangUp), 258u);
}
} // namespace
