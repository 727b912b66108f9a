/*
 * Plays the PC against a running simulated device and checks uploads to and downloads from its E
 * memories byte by byte. SOH opens an upload and ENQ a download, a name such as "E2" with CR
 * selects the memory, and the data then moves in STX/ETX frames of at most 256 bytes. What was
 * stored is checked through the device's files. The table-driven cases check that a bad selection
 * or frame gets NAK and a logged reason.
 */
#include "tests/devsim/ScriptedPc.h"
#include "tests/support/DevSim.h"
#include "tests/support/Images.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WireFrames.h"

#include <gtest/gtest.h>

using namespace wire;

TEST(DevSimEMemory, UploadAcknowledgesEachStepAndStoresTheFrames)
{
    DevSim device;
    ScriptedPc pc(device.SlavePath());
    // The image's last chunk ends in 0x03 right before the closing ETX, and ETX bytes occur
    // inside the frames: only the ETX after which nothing follows ends a frame.
    std::string image = SeededPattern(300, 3);
    image.back() = ETX;
    ASSERT_TRUE(pc.Write(Ch(SOH)));
    EXPECT_EQ(pc.Read(1, kReplyMs), Ch(ACK));
    ASSERT_TRUE(pc.Write("E2\r"));
    EXPECT_EQ(pc.Read(1, kReplyMs), Ch(ACK));
    // 300 bytes make frames of 256 and 44 data bytes. The second one ends in 0x03 0x03: the
    // image's own last byte, then the closing ETX.
    ASSERT_TRUE(pc.Write(EFrame(image.substr(0, 256))));
    EXPECT_EQ(pc.Read(1, kReplyMs), Ch(ACK));
    ASSERT_TRUE(pc.Write(EFrame(image.substr(256))));
    EXPECT_EQ(pc.Read(1, kReplyMs), Ch(ACK));
    // Each frame is on disk before its ACK.
    EXPECT_EQ(ReadFile(device.EMemoryPath(2)), image);
    ASSERT_TRUE(pc.Write(Ch(ETB)));
    EXPECT_EQ(pc.Read(1, kSilenceMs), "");
}

TEST(DevSimEMemory, DownloadSendsAckPacedFramesThenALoneEtb)
{
    DevSim device;
    const std::string memory = SeededPattern(300, 7);
    // The device is already running, so this content is found only if the file is looked up after
    // its start.
    WriteFile(device.EMemoryPath(3), memory);
    ScriptedPc pc(device.SlavePath());
    ASSERT_TRUE(pc.Write(Ch(ENQ)));
    EXPECT_EQ(pc.Read(1, kReplyMs), Ch(ACK));
    ASSERT_TRUE(pc.Write("E3\r"));
    EXPECT_EQ(pc.Read(1, kReplyMs), Ch(ACK));
    // Nothing comes unasked.
    EXPECT_EQ(pc.Read(1, kSilenceMs), "");
    ASSERT_TRUE(pc.Write(Ch(ACK)));
    // STX and ETX add two bytes to the data: 256 make 258 here, and the remaining 44 make 46
    // below.
    EXPECT_EQ(pc.Read(258, kReplyMs), EFrame(memory.substr(0, 256)));
    ASSERT_TRUE(pc.Write(Ch(ACK)));
    EXPECT_EQ(pc.Read(46, kReplyMs), EFrame(memory.substr(256)));
    ASSERT_TRUE(pc.Write(Ch(ACK)));
    EXPECT_EQ(pc.Read(1, kReplyMs), Ch(ETB));
    EXPECT_EQ(pc.Read(1, kSilenceMs), "");
}

TEST(DevSimEMemory, MissingMemoryDownloadsAsEmpty)
{
    DevSim device;
    ScriptedPc pc(device.SlavePath());
    ASSERT_TRUE(pc.Write(Ch(ENQ)));
    EXPECT_EQ(pc.Read(1, kReplyMs), Ch(ACK));
    ASSERT_TRUE(pc.Write("E4\r"));
    EXPECT_EQ(pc.Read(1, kReplyMs), Ch(ACK));
    // This ACK asks for the first frame. With no file there is none, so ETB comes at once, not NAK
    // or an empty frame.
    ASSERT_TRUE(pc.Write(Ch(ACK)));
    EXPECT_EQ(pc.Read(1, kReplyMs), Ch(ETB));
    EXPECT_EQ(pc.Read(1, kSilenceMs), "");
}

struct BadUpload
{
    const char* name;
    std::string selection;
    std::string frame; // sent after an accepted selection; empty: none
    const char* logged;
};

class DevSimEMemoryRejects : public testing::TestWithParam<BadUpload>
{
};

TEST_P(DevSimEMemoryRejects, AnswersNakAndSaysWhy)
{
    const BadUpload& bad = GetParam();
    DevSim device;
    ScriptedPc pc(device.SlavePath());
    ASSERT_TRUE(pc.Write(Ch(SOH)));
    EXPECT_EQ(pc.Read(1, kReplyMs), Ch(ACK));
    ASSERT_TRUE(pc.Write(bad.selection));
    // With no frame in the case, the selection itself must be refused. Otherwise it must be
    // accepted first, so that the NAK can only be meant for the frame.
    if (bad.frame.empty())
        EXPECT_EQ(pc.Read(1, kReplyMs), Ch(NAK));
    else
    {
        EXPECT_EQ(pc.Read(1, kReplyMs), Ch(ACK));
        ASSERT_TRUE(pc.Write(bad.frame));
        EXPECT_EQ(pc.Read(1, kReplyMs), Ch(NAK));
    }
    EXPECT_NE(device.LogText().find(bad.logged), std::string::npos) << device.LogText();
    EXPECT_NE(device.ErrorText().find(bad.logged), std::string::npos);
}

// SingleLetterName gives its length, 3, because the NUL in the literal would otherwise end the
// string after "E". NoEtxAfter256 has an 'x' as byte 257, where only ETX may follow.
INSTANTIATE_TEST_SUITE_P(
    Cases, DevSimEMemoryRejects,
    testing::Values(BadUpload{"UnknownMemory", "E5\r", "", "expected \"E1\" to \"E4\""},
                    BadUpload{"SingleLetterName", std::string("E\0\r", 3), "", "expected \"E1\" to \"E4\""},
                    BadUpload{"NoCr", "E1\n", "", "expected \"E1\" to \"E4\""},
                    BadUpload{"NoEtxAfter256", "E1\r", Ch(STX) + std::string(257, 'x'), "expected ETX after 256"},
                    BadUpload{"EmptyFrame", "E1\r", Ch(STX) + Ch(ETX), "is empty"},
                    BadUpload{"NoStx", "E1\r", "x", "expected STX or ETB"}),
    [](const testing::TestParamInfo<BadUpload>& info) { return info.param.name; });
