/*
 * Sends text lines to the device and checks the four-byte answer to each: "f1" for a line taken,
 * "f2" for one refused, "f3" for the last one. Lines taken are appended unchanged to an image
 * file, which the tests compare with what was sent. The next line goes out only after the answer
 * to the one before.
 */
#include "tests/devsim/ScriptedPc.h"
#include "tests/support/DevSim.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

namespace
{
// Two data records of 16 bytes each, then the end record (type 01), which is what draws "f3".
const std::string kHex[] = {
    ":10010000214601360121470136007EFE09D2190140\r\n",
    ":100110002146017E17C20001FF5F16002148011928\r\n",
    ":00000001FF\r\n",
};
} // namespace

TEST(DevSimLineBootloader, AnswersEachLineAndF3TheEndRecord)
{
    DevSim device;
    ScriptedPc pc(device.SlavePath());
    ASSERT_TRUE(pc.Write(kHex[0]));
    EXPECT_EQ(pc.Read(4, kReplyMs), "f1\r\n");
    ASSERT_TRUE(pc.Write(kHex[1]));
    EXPECT_EQ(pc.Read(4, kReplyMs), "f1\r\n");
    ASSERT_TRUE(pc.Write(kHex[2]));
    EXPECT_EQ(pc.Read(4, kReplyMs), "f3\r\n");
    EXPECT_EQ(ReadFile(device.LineImagePath()), kHex[0] + kHex[1] + kHex[2]);
}

TEST(DevSimLineBootloader, TakesSRecordsAndPlainTextAndF3TheToldLine)
{
    // These lines hold no hex end record, so the device is told that the third one is the last.
    DevSim device({"--last-line", "3"});
    ScriptedPc pc(device.SlavePath());
    const std::string lines[] = {"S00F000068656C6C6F202020202000003C\r\n", "any text\r\n",
                                 "S1130000285F245F2212226A000424290008237C2A\r\n"};
    EXPECT_TRUE(pc.Write(lines[0]));
    EXPECT_EQ(pc.Read(4, kReplyMs), "f1\r\n");
    EXPECT_TRUE(pc.Write(lines[1]));
    EXPECT_EQ(pc.Read(4, kReplyMs), "f1\r\n");
    EXPECT_TRUE(pc.Write(lines[2]));
    EXPECT_EQ(pc.Read(4, kReplyMs), "f3\r\n");
    EXPECT_EQ(ReadFile(device.LineImagePath()), lines[0] + lines[1] + lines[2]);
}

struct BadLine
{
    const char* name;
    std::string line;
    const char* logged;
};

class DevSimLineRejects : public testing::TestWithParam<BadLine>
{
};

TEST_P(DevSimLineRejects, AnswersF2SaysWhyAndKeepsItOutOfTheImage)
{
    DevSim device;
    ScriptedPc pc(device.SlavePath());
    // A good line goes first, so that the final comparison shows both that the bad line was left
    // out and that earlier content survived.
    ASSERT_TRUE(pc.Write(kHex[0]));
    EXPECT_EQ(pc.Read(4, kReplyMs), "f1\r\n");
    ASSERT_TRUE(pc.Write(GetParam().line));
    EXPECT_EQ(pc.Read(4, kReplyMs), "f2\r\n");
    EXPECT_NE(device.LogText().find(GetParam().logged), std::string::npos) << device.LogText();
    EXPECT_EQ(ReadFile(device.LineImagePath()), kHex[0]);
}

// HexLength announces 0F, 15 bytes, but carries 16. That upsets the checksum as well, yet the log
// has to name the data bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, DevSimLineRejects,
    testing::Values(BadLine{"HexChecksum", ":10010000214601360121470136007EFE09D2190141\r\n", "checksum"},
                    BadLine{"HexLength", ":0F010000214601360121470136007EFE09D2190140\r\n", "data bytes"},
                    BadLine{"SRecordChecksum", "S1130000285F245F2212226A000424290008237C2B\r\n", "checksum"},
                    BadLine{"LfWithoutCr", "ab\ncd\r\n", "LF without CR"},
                    BadLine{"CrWithoutLf", "ab\rcd\r\n", "CR not followed by LF"},
                    BadLine{"TooLong", std::string(300, 'x') + "\r\n", "longer than 258"}),
    [](const testing::TestParamInfo<BadLine>& info) { return info.param.name; });
