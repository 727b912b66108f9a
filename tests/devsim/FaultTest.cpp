/*
 * Starts the device with options that make it misbehave at a chosen moment, and checks from the PC
 * side what then reaches the line. The moment is a protocol step such as "wake" or "frame:2", a
 * reply by its number, or a received (rx) or sent (tx) byte by its number, counted from 1. Tables
 * cover wrong, missing and repeated replies and hang-ups; single tests cover replies cut short or
 * split and a slow line. Most exchanges end with a short wait for silence, so that a surplus byte
 * fails them too.
 */
#include "tests/devsim/ScriptedPc.h"
#include "tests/support/DevSim.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WireFrames.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace wire;

struct ReplyFault
{
    const char* name;
    std::vector<std::string> options;
    std::string replies; // to SOH, "E1" CR, frame 1, frame 2
};

class DevSimReplyFaults : public testing::TestWithParam<ReplyFault>
{
};

// The four requests go out whatever was answered, which shows how long a fault lasts. A wrong
// reply is a single event: WrongWake gives NAK, then three ACKs. Silence stays: SilentAtSelect
// leaves just the ACK to SOH.
TEST_P(DevSimReplyFaults, ChangeTheRepliesAsTold)
{
    const std::string& expected = GetParam().replies;
    DevSim device(GetParam().options);
    ScriptedPc pc(device.SlavePath());
    std::string replies;
    // A reply is waited for while one is expected; beyond that, silence is checked.
    for (const std::string& request :
         {Ch(SOH), std::string("E1\r"), EFrame("data"), EFrame("data")})
    {
        ASSERT_TRUE(pc.Write(request));
        // With one reply expected, the first read may take up to kReplyMs and the other three wait
        // kSilenceMs each. A device that is rightly silent thus costs little time, while a slow
        // one still gets its chance.
        replies += pc.Read(1, replies.size() < expected.size() ? kReplyMs : kSilenceMs);
    }
    // Catches a surplus reply after the last request.
    replies += pc.Read(1, kSilenceMs);
    EXPECT_EQ(replies, expected);
}

// SOH is received byte 1, and "E1" CR are bytes 2 to 4. With rx:5 the next reply, the one to frame
// 1, turns into NAK and the one after it is right again. Each reply here is one byte, so tx:2 is
// the ACK to the selection; its bits are inverted, 0x06 becoming 0xF9. "frame" without a number
// hits both frames.
INSTANTIATE_TEST_SUITE_P(
    Cases, DevSimReplyFaults,
    testing::Values(ReplyFault{"None", {}, Ch(ACK) + Ch(ACK) + Ch(ACK) + Ch(ACK)},
                    ReplyFault{"WrongWake", {"--wrong-at", "wake"}, Ch(NAK) + Ch(ACK) + Ch(ACK) + Ch(ACK)},
                    ReplyFault{"WrongSecondFrame", {"--wrong-at", "frame:2"}, Ch(ACK) + Ch(ACK) + Ch(ACK) + Ch(NAK)},
                    ReplyFault{"WrongEveryFrame", {"--wrong-at", "frame"}, Ch(ACK) + Ch(ACK) + Ch(NAK) + Ch(NAK)},
                    ReplyFault{"WrongThirdReply", {"--wrong-at", "reply:3"}, Ch(ACK) + Ch(ACK) + Ch(NAK) + Ch(ACK)},
                    ReplyFault{"SilentAtSelect", {"--silent-at", "select"}, Ch(ACK)},
                    ReplyFault{"SilentAtFirstFrame", {"--silent-at", "frame:1"}, Ch(ACK) + Ch(ACK)},
                    // Byte 5 from the PC is the STX of frame 1.
                    ReplyFault{"SilentFromReceivedByte", {"--silent-at", "rx:5"}, Ch(ACK) + Ch(ACK)},
                    ReplyFault{"WrongAfterReceivedByte", {"--wrong-at", "rx:5"}, Ch(ACK) + Ch(ACK) + Ch(NAK) + Ch(ACK)},
                    ReplyFault{"WrongSentByte", {"--wrong-at", "tx:2"},
                               Ch(ACK) + static_cast<char>(~ACK) + Ch(ACK) + Ch(ACK)},
                    ReplyFault{"SilentFromSentByte", {"--silent-at", "tx:3"}, Ch(ACK) + Ch(ACK)}),
    [](const testing::TestParamInfo<ReplyFault>& info) { return info.param.name; });

TEST(DevSimFaults, SilentAtSentByteCutsAReply)
{
    // Replies: ACK, ACK, then the frame: bytes 3 and 4 (STX and the first data byte) still go.
    DevSim device({"--silent-at", "tx:5"});
    WriteFile(device.EMemoryPath(1), "abcdef");
    ScriptedPc pc(device.SlavePath());
    ASSERT_TRUE(pc.Write(Ch(ENQ)));
    ASSERT_EQ(pc.Read(1, kReplyMs), Ch(ACK));
    ASSERT_TRUE(pc.Write("E1\r"));
    ASSERT_EQ(pc.Read(1, kReplyMs), Ch(ACK));
    ASSERT_TRUE(pc.Write(Ch(ACK)));
    // The whole frame would be 8 bytes: STX, six letters, ETX. Asking for all of them makes the
    // read wait out its 200 ms, so a third byte would show up.
    EXPECT_EQ(pc.Read(8, 200), Ch(STX) + "a");
}

struct HangUpFault
{
    const char* name;
    std::string when;
    std::string replies; // what comes before the hang-up
};

class DevSimHangUps : public testing::TestWithParam<HangUpFault>
{
};

TEST_P(DevSimHangUps, ClosesTheTerminalAndEnds)
{
    DevSim device({"--hangup-at", GetParam().when});
    ScriptedPc pc(device.SlavePath());
    std::string replies;
    ASSERT_TRUE(pc.Write(Ch(SOH)));
    replies += pc.Read(1, 200);
    // The result is not checked: with "reply:1" the device may have closed the terminal before
    // this write.
    pc.Write("E1\r");
    replies += pc.Read(1, 200);
    EXPECT_EQ(replies, GetParam().replies);
    EXPECT_TRUE(pc.SeesHangUp(kReplyMs));
    ASSERT_TRUE(device.WaitForExit(kReplyMs));
    EXPECT_EQ(device.ExitStatus(), 0);
}

// rx:3 is the '1' of the selection, so the device goes before the CR counts. tx:2 is the ACK to
// the selection, which therefore never arrives. In both cases the ACK to SOH is all the PC gets.
INSTANTIATE_TEST_SUITE_P(Cases, DevSimHangUps,
                         testing::Values(HangUpFault{"AtStep", "select", Ch(ACK)},
                                         HangUpFault{"AtReceivedByte", "rx:3", Ch(ACK)},
                                         HangUpFault{"AtSentByte", "tx:2", Ch(ACK)},
                                         HangUpFault{"AtFirstReply", "reply:1", ""}),
                         [](const testing::TestParamInfo<HangUpFault>& info) { return info.param.name; });

TEST(DevSimFaults, SplitRepliesComeInPiecesWithAPause)
{
    // With --ready-repeat 0 silence brings no further 'C', so the 'C' read at the end belongs to
    // the reply to block 0.
    DevSim device({"--mode", "block", "--ready-repeat", "0", "--split", "1", "--split-pause", "400"});
    ScriptedPc pc(device.SlavePath());
    ASSERT_EQ(pc.Read(1, kReplyMs), "C");
    ASSERT_TRUE(pc.Write(CrcBlock(0, "s.bin", 128, '\0')));
    // ReadSome returns what one read() call delivers. Had ACK and 'C' come together, it would
    // return both and the comparison would fail.
    EXPECT_EQ(pc.ReadSome(kReplyMs), Ch(ACK));
    // The second piece waits for the pause.
    EXPECT_EQ(pc.Read(1, kSilenceMs), "");
    EXPECT_EQ(pc.Read(1, kReplyMs), "C");
}

TEST(DevSimFaults, BaudRateSlowsBothDirections)
{
    // 600 baud: 10 bits a byte take 16.7 ms. The 3-byte selection arrives after 50 ms and the
    // ACK takes 16.7 ms more; whatever else delays it only adds.
    DevSim device({"--baud", "600"});
    ScriptedPc pc(device.SlavePath());
    ASSERT_TRUE(pc.Write(Ch(SOH)));
    ASSERT_EQ(pc.Read(1, kReplyMs), Ch(ACK));
    // The clock starts after the first exchange, so the device's start-up is not measured.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(pc.Write("E1\r"));
    ASSERT_EQ(pc.Read(1, kReplyMs), Ch(ACK));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Pacing one direction alone would give about 50 ms or 16.7 ms. Only both together, 66.7 ms,
    // pass the 60 ms mark.
    EXPECT_GE(elapsed, std::chrono::milliseconds(60));
}

struct BurstFault
{
    const char* name;
    std::vector<std::string> options;
    std::string request;
    std::string replies; // all that comes for it
};

class DevSimBursts : public testing::TestWithParam<BurstFault>
{
};

TEST_P(DevSimBursts, SendTheReplySeveralTimesOverThenAnswerAsEver)
{
    const BurstFault& c = GetParam();
    DevSim device(c.options);
    ScriptedPc pc(device.SlavePath());
    ASSERT_TRUE(pc.Write(c.request));
    EXPECT_EQ(pc.Read(c.replies.size(), kReplyMs), c.replies);
    EXPECT_EQ(pc.Read(1, kSilenceMs), "") << "more than the burst";
    EXPECT_NE(device.LogText().find("fault: burst"), std::string::npos) << device.LogText();
}

// The line case gives no --burst-count and so expects the default of 8 replies, 32 bytes in all.
// Its record is a valid data record (01 + FF leaves 00 in the low byte), hence "f1" and not "f2"
// or "f3".
INSTANTIATE_TEST_SUITE_P(
    Cases, DevSimBursts,
    testing::Values(
        BurstFault{"Wake", {"--burst-at", "wake", "--burst-count", "3"}, Ch(SOH),
                   Ch(ACK) + Ch(ACK) + Ch(ACK)},
        BurstFault{"LineEightTimesByDefault", {"--burst-at", "line:1"}, ":0100000000FF\r\n",
                   [] {
                       std::string all;
                       for (int i = 0; i < 8; ++i)
                           all += "f1\r\n";
                       return all;
                   }()},
        BurstFault{"AfterReceivedByte", {"--burst-at", "rx:1", "--burst-count", "2"}, Ch(ENQ),
                   Ch(ACK) + Ch(ACK)}),
    [](const testing::TestParamInfo<BurstFault>& info) { return info.param.name; });

TEST(DevSimFaults, BurstThenSilenceLeavesOnlyTheBurst)
{
    DevSim device({"--burst-at", "wake", "--burst-count", "4", "--silent-at", "select"});
    ScriptedPc pc(device.SlavePath());
    ASSERT_TRUE(pc.Write(Ch(SOH)));
    ASSERT_EQ(pc.Read(4, kReplyMs), std::string(4, ACK));
    // Neither request is answered, so both are written without a read in between. A reply to
    // either one, or a fifth ACK of the burst, would break the silence.
    ASSERT_TRUE(pc.Write("E1\r"));
    ASSERT_TRUE(pc.Write(EFrame("data")));
    EXPECT_EQ(pc.Read(1, kSilenceMs), "");
}
