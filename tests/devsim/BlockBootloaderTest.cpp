#include "tests/devsim/ScriptedPc.h"
#include "tests/support/DevSim.h"
#include "tests/support/Images.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WireFrames.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace wire;
namespace fs = std::filesystem;

namespace
{
const std::string kAckC = Ch(ACK) + "C";

// A device that is the block bootloader alone, and a PC that has had its 'C'.
struct BlockSession
{
    // Must stay declared before the PC, which is built from this device's path; destruction runs
    // in reverse, so the PC goes first.
    DevSim device{{"--mode", "block", "--ready-repeat", "0"}};
    ScriptedPc pc{device.SlavePath()};

    void Ready() { ASSERT_EQ(pc.Read(1, kReplyMs), "C"); }
    // Ask for 2 bytes where ACK and 'C' are due, for 1 where a lone ACK or NAK is. The write uses
    // EXPECT because ASSERT needs a function returning void.
    std::string Exchange(const std::string& bytes, std::size_t replyLength)
    {
        EXPECT_TRUE(pc.Write(bytes));
        return pc.Read(replyLength, kReplyMs);
    }
};
} // namespace

TEST(DevSimBlockBootloader, TakesTheLoadersTransferAndStoresItUnderTheHeaderName)
{
    BlockSession s;
    s.Ready();
    const std::string image = SeededPattern(1500, 1);
    EXPECT_EQ(s.Exchange(CrcBlock(0, "ab.bin", 128, '\0'), 2), kAckC);
    EXPECT_EQ(s.Exchange(CrcBlock(1, image.substr(0, 1024), 1024, 0x1C), 1), Ch(ACK));
    EXPECT_EQ(s.Exchange(CrcBlock(2, image.substr(1024), 1024, 0x1C), 1), Ch(ACK));
    EXPECT_EQ(s.Exchange(Ch(EOT), 2), kAckC);
    // Without a size in the header the last block is kept whole.
    std::string stored = image;
    stored.resize(2048, 0x1C);
    EXPECT_EQ(ReadFile(s.device.BootImagePath("ab.bin")), stored);
    EXPECT_EQ(s.Exchange(CrcBlock(0, "", 128, '\0'), 1), Ch(ACK));
}

TEST(DevSimBlockBootloader, HeaderSizeCutsTheImageAsSzSendsIt)
{
    BlockSession s;
    s.Ready();
    const std::string image = SeededPattern(1100, 2);
    // sz: "name NUL size mtime mode ...", 0x1A fill, a short last block of 128 bytes.
    const std::string header = std::string("sz.img\0", 7) + "1100 14600000000 100644 0 1 1100";
    EXPECT_EQ(s.Exchange(CrcBlock(0, header, 128, '\0'), 2), kAckC);
    EXPECT_EQ(s.Exchange(CrcBlock(1, image.substr(0, 1024), 1024, 0x1A), 1), Ch(ACK));
    EXPECT_EQ(s.Exchange(CrcBlock(2, image.substr(1024), 128, 0x1A), 1), Ch(ACK));
    EXPECT_EQ(s.Exchange(Ch(EOT), 2), kAckC);
    EXPECT_EQ(ReadFile(s.device.BootImagePath("sz.img")), image);
}

struct BadBlock
{
    const char* name;
    std::string block; // sent in place of data block 1
    const char* logged;
};

class DevSimBlockRejects : public testing::TestWithParam<BadBlock>
{
};

// A refused block must leave the transfer where it was: block 1 is still due, and the good copy
// sent next is stored.
TEST_P(DevSimBlockRejects, AnswersNakSaysWhyAndStillTakesTheRightBlock)
{
    BlockSession s;
    s.Ready();
    EXPECT_EQ(s.Exchange(CrcBlock(0, "x.bin", 128, '\0'), 2), kAckC);
    EXPECT_EQ(s.Exchange(GetParam().block, 1), Ch(NAK));
    EXPECT_NE(s.device.LogText().find(GetParam().logged), std::string::npos) << s.device.LogText();
    EXPECT_NE(s.device.ErrorText().find(GetParam().logged), std::string::npos);
    EXPECT_EQ(s.Exchange(CrcBlock(1, "good", 128, 0x1C), 1), Ch(ACK));
    EXPECT_EQ(s.Exchange(Ch(EOT), 2), kAckC);
    EXPECT_EQ(ReadFile(s.device.BootImagePath("x.bin")).substr(0, 4), "good");
}

std::string WithBadCrc()
{
    std::string block = CrcBlock(1, "good", 128, 0x1C);
    block.back() ^= 0x01;
    return block;
}

// Byte 2 holds 0xFF minus the block number, 0xFE for block 1. The CRC covers the payload alone, so
// it stays right and only the number check can fail.
std::string WithBadComplement()
{
    std::string block = CrcBlock(1, "good", 128, 0x1C);
    block[2] = 0x00;
    return block;
}

// The payload starts at byte 3, so byte 5 is the second 'o' of "good": 0x6F becomes 0x2F under the
// old CRC.
std::string WithBadPayload()
{
    std::string block = CrcBlock(1, "good", 128, 0x1C);
    block[5] ^= 0x40;
    return block;
}

// The last two blocks have a matching complement and CRC, so only their number, 2 or 3 where 1 is
// due, gets them refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, DevSimBlockRejects,
    testing::Values(BadBlock{"CrcByte", WithBadCrc(), "CRC"},
                    BadBlock{"PayloadByte", WithBadPayload(), "CRC"},
                    BadBlock{"Complement", WithBadComplement(), "do not match"},
                    BadBlock{"NumberAhead", CrcBlock(2, "good", 128, 0x1C), "where block 1"},
                    BadBlock{"LongBlockNumber", CrcBlock(3, "good", 1024, 0x1C), "where block 1"}),
    [](const testing::TestParamInfo<BadBlock>& info) { return info.param.name; });

// A sender that missed an ACK repeats its block. The repeat needs an ACK too, but must not be
// stored again: 128 bytes, not 256.
TEST(DevSimBlockBootloader, RepeatedBlockIsAcknowledgedAndDropped)
{
    BlockSession s;
    s.Ready();
    EXPECT_EQ(s.Exchange(CrcBlock(0, "r.bin", 128, '\0'), 2), kAckC);
    EXPECT_EQ(s.Exchange(CrcBlock(1, "one", 128, 0x1C), 1), Ch(ACK));
    EXPECT_EQ(s.Exchange(CrcBlock(1, "one", 128, 0x1C), 1), Ch(ACK));
    EXPECT_EQ(s.Exchange(Ch(EOT), 2), kAckC);
    EXPECT_EQ(ReadFile(s.device.BootImagePath("r.bin")).size(), 128u);
}

TEST(DevSimBlockBootloader, TransferClosedBeforeEotStoresNothing)
{
    BlockSession s;
    const std::string boot = fs::path(s.device.BootImagePath("x")).parent_path().string();
    WriteFile(s.device.BootImagePath("kept.bin"), "old image");
    s.Ready();
    EXPECT_EQ(s.Exchange(CrcBlock(0, "cut.bin", 128, '\0'), 2), kAckC);
    EXPECT_EQ(s.Exchange(CrcBlock(1, "part", 128, 0x1C), 1), Ch(ACK));
    s.pc.Close();
    ASSERT_TRUE(s.device.WaitForLog("the PC closed the port", kReplyMs));
    EXPECT_NE(s.device.LogText().find("nothing stored"), std::string::npos);
    // Nothing of the cut transfer is left, and a file of that name keeps what it had.
    EXPECT_FALSE(fs::exists(s.device.BootImagePath("cut.bin")));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(boot))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"kept.bin"});

    // The next session begins afresh: 'C', and a header is a header again.
    ScriptedPc again(s.device.SlavePath());
    EXPECT_EQ(again.Read(1, kReplyMs), "C");
    ASSERT_TRUE(again.Write(CrcBlock(0, "kept.bin", 128, '\0')));
    EXPECT_EQ(again.Read(2, kReplyMs), kAckC);
    ASSERT_TRUE(again.Write(CrcBlock(1, "new", 128, 0x1C)));
    EXPECT_EQ(again.Read(1, kReplyMs), Ch(ACK));
    again.Close();
    ASSERT_TRUE(s.device.WaitForLog("the PC closed the port", kReplyMs, 2));
    EXPECT_EQ(ReadFile(s.device.BootImagePath("kept.bin")), "old image");
}

class DevSimBlockNames : public testing::TestWithParam<std::string>
{
};

TEST_P(DevSimBlockNames, NameThatWouldLeaveTheFolderIsRefused)
{
    BlockSession s;
    s.Ready();
    EXPECT_EQ(s.Exchange(CrcBlock(0, GetParam(), 128, '\0'), 1), Ch(NAK));
    EXPECT_EQ(s.pc.Read(1, kSilenceMs), "");
    EXPECT_TRUE(s.device.WaitForLog("header block refused", kReplyMs)) << s.device.LogText();
    std::size_t files = 0;
    // The search starts one folder above the device's own, so a file written there through ".." is
    // counted too. The log and the captured error output are not.
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(s.device.Dir()).parent_path()))
        files += entry.is_regular_file() && entry.path().filename() != "devsim.log" &&
                 entry.path().filename() != "stderr.txt";
    EXPECT_EQ(files, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, DevSimBlockNames, testing::Values("../up.bin", "a/b.bin", ".."));

TEST(DevSimBlockBootloader, AcceptsWhatSzSends)
{
    if (::access("/usr/bin/sz", X_OK) != 0)
        GTEST_SKIP() << "lrzsz's sz is not installed";
    DevSim device;
    TempDir folder;
    const std::string image = SeededPattern(5000, 9);
    const std::string path = folder.Path() + "/sz-image.bin";
    WriteFile(path, image);
    // sz talks through its standard input and output; it gives up on its own time-outs.
    const std::string command = "cd '" + folder.Path() + "' && timeout 20 /usr/bin/sz --ymodem -k -q sz-image.bin <'" +
                                device.SlavePath() + "' >'" + device.SlavePath() + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << device.LogText();
    EXPECT_EQ(ReadFile(device.BootImagePath("sz-image.bin")), image);
}
