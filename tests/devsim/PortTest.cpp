#include "tests/devsim/ScriptedPc.h"
#include "tests/support/DevSim.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WireFrames.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

using namespace wire;
namespace fs = std::filesystem;

TEST(DevSimPort, AllModeSendsReadyOnlyWhenThePcStaysSilent)
{
    // With a repeat of 0 a single 'C' is expected, so the second read must stay empty.
    DevSim device({"--ready-after", "20", "--ready-repeat", "0"});
    {
        ScriptedPc pc(device.SlavePath());
        EXPECT_EQ(pc.Read(1, kReplyMs), "C");
        EXPECT_EQ(pc.Read(1, kSilenceMs), "");
    }
    ScriptedPc pc(device.SlavePath());
    ASSERT_TRUE(pc.Write(Ch(SOH)));
    // An unasked 'C' would come first and spoil the handshake.
    EXPECT_EQ(pc.Read(1, kReplyMs), Ch(ACK));
    // Waits 20 + 50 = 70 ms, past the time at which a silent PC would get its 'C', to show that
    // the SOH called it off.
    EXPECT_EQ(pc.Read(1, 20 + kSilenceMs), "");
}

TEST(DevSimPort, BlockModeSendsReadyAtOpenAndAgainAfterSilence)
{
    DevSim device({"--mode", "block", "--ready-repeat", "30"});
    ScriptedPc pc(device.SlavePath());
    EXPECT_EQ(pc.Read(1, kReplyMs), "C");
    EXPECT_EQ(pc.Read(1, kReplyMs), "C");
}

TEST(DevSimPort, ReadyIsSentAgainWhenThePcFlushesIt)
{
    DevSim device({"--mode", "block", "--ready-repeat", "0"});
    ScriptedPc pc(device.SlavePath());
    // The first 'C' must be in the terminal before the flush. Flushing too early would discard
    // nothing, and the read would then pass on the first 'C' without any repeat.
    ASSERT_TRUE(pc.WaitForInput(kReplyMs));
    pc.FlushInput();
    EXPECT_EQ(pc.Read(1, kReplyMs), "C");
}

class DevSimLeftovers : public testing::TestWithParam<std::vector<std::string>>
{
};

TEST_P(DevSimLeftovers, WhatThePcDidNotTakeDoesNotReachTheNextSession)
{
    std::vector<std::string> options = {"--demo", "-v"};
    options.insert(options.end(), GetParam().begin(), GetParam().end());
    DevSim device(options);
    {
        ScriptedPc pc(device.SlavePath());
        ASSERT_TRUE(pc.Write("OKOSERIA3\r\n"));
        // Takes 25 bytes and leaves the rest of the answer, which is what must not leak into the
        // next session.
        ASSERT_EQ(pc.Read(25, kReplyMs).size(), 25u);
    }
    // The new session may open only after the device has noticed the close; otherwise this would
    // test a quick reopen instead.
    ASSERT_TRUE(device.WaitForLog("the PC closed the port", kReplyMs));
    ScriptedPc pc(device.SlavePath());
    ASSERT_TRUE(pc.Write(Ch(ENQ)));
    // A leftover record byte would be read in place of the ACK.
    EXPECT_EQ(pc.Read(1, kReplyMs), Ch(ACK)) << device.LogText();
}

// At once the records wait unread in the terminal; paced, most are not sent yet.
INSTANTIATE_TEST_SUITE_P(Cases, DevSimLeftovers,
                         testing::Values(std::vector<std::string>{}, std::vector<std::string>{"--baud", "19200"}));

TEST(DevSimPort, EachSessionStartsFromTheBeginning)
{
    DevSim device;
    {
        ScriptedPc pc(device.SlavePath());
        ASSERT_TRUE(pc.Write(Ch(SOH)));
        EXPECT_EQ(pc.Read(1, kReplyMs), Ch(ACK));
        // The frame is cut off after its STX, so the port closes while the device is still
        // collecting it. The ENQ of the next session must be taken as a request and not as more
        // frame data.
        ASSERT_TRUE(pc.Write("E1\r" + Ch(STX) + "half a frame"));
        EXPECT_EQ(pc.Read(1, kReplyMs), Ch(ACK));
    }
    ScriptedPc pc(device.SlavePath());
    ASSERT_TRUE(pc.Write(Ch(ENQ)));
    EXPECT_EQ(pc.Read(1, kReplyMs), Ch(ACK));
    ASSERT_TRUE(pc.Write("E2\r"));
    EXPECT_EQ(pc.Read(1, kReplyMs), Ch(ACK));
}

TEST(DevSimPort, ClosingEtbIsTakenAlsoWhenThePortClosesAtOnce)
{
    DevSim device({"-v"});
    for (int round = 0; round < 3; ++round)
    {
        // Opened again before the device saw the close, the next request would still reach the
        // last session, as on a real line.
        ASSERT_TRUE(device.WaitForLog("the PC closed the port", 5000, round));
        ScriptedPc pc(device.SlavePath());
        ASSERT_TRUE(pc.Write(Ch(SOH)));
        ASSERT_EQ(pc.Read(1, kReplyMs), Ch(ACK)) << device.LogText();
        ASSERT_TRUE(pc.Write("E1\r"));
        ASSERT_EQ(pc.Read(1, kReplyMs), Ch(ACK));
        ASSERT_TRUE(pc.Write(EFrame("z")));
        ASSERT_EQ(pc.Read(1, kReplyMs), Ch(ACK));
        ASSERT_TRUE(pc.Write(Ch(ETB)));
    }
    ASSERT_TRUE(device.WaitForLog("the PC closed the port", 5000, 3));
    ScriptedPc last(device.SlavePath());
    ASSERT_TRUE(last.Write(Ch(ENQ)));
    ASSERT_EQ(last.Read(1, kReplyMs), Ch(ACK));
    last.Close();
    EXPECT_EQ(device.Stop(), 0);
    EXPECT_EQ(device.LogText().find("without ETB"), std::string::npos) << device.LogText();
}

TEST(DevSimPort, StopSignalEndsCleanlyAndRemovesTheLink)
{
    TempDir folder;
    const std::string link = folder.Path() + "/device";
    DevSim device({"--link", link});
    EXPECT_EQ(fs::read_symlink(link).string(), device.SlavePath());
    EXPECT_EQ(device.Stop(), 0);
    // symlink_status looks at the link itself. Following it would report a link left dangling as
    // not there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST(DevSimPort, LinkDoesNotReplaceAFile)
{
    TempDir folder;
    const std::string file = folder.Path() + "/device";
    WriteFile(file, "keep");
    EXPECT_THROW(DevSim({"--link", file}), std::runtime_error);
    EXPECT_TRUE(fs::is_regular_file(file));
}

class DevSimCommandLine : public testing::TestWithParam<std::string>
{
};

TEST_P(DevSimCommandLine, BadCommandLineEndsWithStatusTwo)
{
    // The parameter is not quoted, so the shell splits it: "--mode fast" arrives as two arguments.
    // Input comes from /dev/null, so the program cannot wait for the keyboard.
    const std::string command = DevSim::BinaryPath() + " " + GetParam() + " >/dev/null 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    // system() returns a wait status, and the exit code in it has a meaning only after a normal
    // exit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, DevSimCommandLine,
                         testing::Values("--nonsense", "--mode fast", "--baud x", "--wrong-at blok:2",
                                         "--silent-at rx", "--hangup-at frame:0", "--demo", "stray",
                                         "--version=1"));

TEST(DevSimCommandLine, HelpEndsWithStatusZero)
{
    const std::string command = DevSim::BinaryPath() + " --help >/dev/null </dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(DevSimPort, AllModeTakesALoneSohAfterReadyForAnEMemoryWakeUp)
{
    // A PC that waits for quiet after opening gets the 'C' meant for a block bootloader.
    DevSim device({"--ready-after", "20", "--ready-repeat", "0"});
    ScriptedPc pc(device.SlavePath());
    ASSERT_EQ(pc.Read(1, kReplyMs), "C");
    // The 'C' has already gone out, so the device must still accept the other protocol after
    // offering this one.
    ASSERT_TRUE(pc.Write(Ch(SOH)));
    EXPECT_EQ(pc.Read(1, kReplyMs), Ch(ACK));
    ASSERT_TRUE(pc.Write("E1\r"));
    EXPECT_EQ(pc.Read(1, kReplyMs), Ch(ACK));
}

// The PC closes the port and opens it again at once, as a verify after an upload does: the next
// request belongs to the new session, also when the device reads it before it has seen the close.
TEST(DevSimPort, RequestRightAfterAReopenBelongsToTheNewSession)
{
    // No ready sign 'C': a PC slowed by a busy machine would get it before its first reply, and
    // the sessions' boundary is what this is about.
    DevSim device({"--ready-after", "600000"});
    for (int round = 0; round < 200; ++round)
    {
        {
            ScriptedPc pc(device.SlavePath());
            ASSERT_TRUE(pc.Write(Ch(SOH)));
            ASSERT_EQ(pc.Read(1, kReplyMs), Ch(ACK)) << round;
            ASSERT_TRUE(pc.Write("E1\r"));
            ASSERT_EQ(pc.Read(1, kReplyMs), Ch(ACK)) << round;
            ASSERT_TRUE(pc.Write(EFrame("z")));
            ASSERT_EQ(pc.Read(1, kReplyMs), Ch(ACK)) << round;
            ASSERT_TRUE(pc.Write(Ch(ETB)));
        }
        ScriptedPc pc(device.SlavePath());
        ASSERT_TRUE(pc.Write(Ch(ENQ)));
        ASSERT_EQ(pc.Read(1, kReplyMs), Ch(ACK)) << "round " << round << "\n" << device.LogText();
        ASSERT_TRUE(pc.Write("E1\r"));
        ASSERT_EQ(pc.Read(1, kReplyMs), Ch(ACK)) << "round " << round << "\n" << device.LogText();
    }
}
