// mirolan-cli and the line it is given: time-outs that are not above 0, Xon/Xoff with the binary
// transfers, bare port names, a port that hangs up as it is opened.
#include "cli/LinkSettings.h"
#include "config/ProgramConfig.h"
#include "link/ctb/UniqueFd.h"
#include "tests/cli/CliFixture.h"
#include "tests/support/FakeSysfs.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace
{
const char kNoTimeout[] = "is not a positive number of milliseconds";
} // namespace

TEST(CliSavedTimeouts, NotAboveZeroIsTheDefaultWithANote)
{
    const struct
    {
        const char *order, *write, *read;
        std::int32_t orderMs, writeMs, readMs;
        std::vector<std::string> notes;
    } cases[] = {
        {"-5", "abc", "0", 1000, 15000, 2000,
         {std::string("saved OrderTimeout '-5': the order time-out ") + kNoTimeout + "; using 1000 ms",
          std::string("saved WriteTimeout 'abc': the write time-out ") + kNoTimeout + "; using 15000 ms",
          std::string("saved ReadTimeout '0': the read time-out ") + kNoTimeout + "; using 2000 ms"}},
        // By the number rule, as the window reads them.
        {"250", " 40ms", "+7", 250, 40, 7, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.order);
        TempHome home;
        {
            CProgramConfig config;
            config.SetParam("/Settings/OrderTimeout", c.order);
            config.SetParam("/Settings/WriteTimeout", c.write);
            config.SetParam("/Settings/ReadTimeout", c.read);
        }
        std::vector<std::string> notes;
        const InterfaceParams params = SavedInterfaceParams(notes);
        EXPECT_EQ(c.orderMs, params.orderTimeout);
        EXPECT_EQ(c.writeMs, params.writeTimeout);
        EXPECT_EQ(c.readMs, params.readTimeout);
        EXPECT_EQ(c.notes, notes);
    }
}

TEST(CliSavedTimeouts, VerboseSaysTheSavedOneIsNotUsable)
{
    TempHome home;
    {
        CProgramConfig config;
        config.SetParam("/Settings/OrderTimeout", "-5");
    }
    const std::vector<std::string> lines = DescribeSettingSources({});
    ASSERT_EQ(10u, lines.size());
    EXPECT_EQ("order time-out: 1000 ms (default; the settings file " + home.ConfigFile() +
                  ", key /Settings/OrderTimeout holds '-5', which is not usable)",
              lines[7]);
    LineOverrides given;
    given.orderTimeout = 300;
    EXPECT_EQ("order time-out: 300 ms (option --order-timeout)", DescribeSettingSources(given)[7]);
}

// Refused before the port is opened: a port that is not there would be exit 3.
TEST(CliXonXoff, BinaryTransfersAreAUsageErrorBeforeThePortIsOpened)
{
    TempHome home;
    TempDir work;
    const std::string image = work.Path() + "/image.bin";
    WriteFile(image, std::string("\x13\x11", 2));
    const std::string nowhere = work.Path() + "/no-such-tty";
    const struct
    {
        std::vector<std::string> args;
        std::string memory;
    } cases[] = {
        {{"upload", "-m", "e2", "--xonxoff", image}, "E2"},
        {{"upload", "-m", "e1", "--verify", "--xonxoff=on", image}, "E1"},
        {{"download", "-m", "E4", "--xonxoff", work.Path() + "/e4.bin"}, "E4"},
        {{"upload", "-m", "ql-boot", "--xonxoff", image}, "Bootloader QL series"},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-p", nowhere});
        SCOPED_TRACE(args[2]);
        const CliResult r = RunCli(args);
        EXPECT_EQ(2, r.status) << r.err;
        EXPECT_TRUE(Has(r.err, "mirolan-cli: Xon/Xoff flow control cannot carry the binary frames of " +
                                   c.memory + ": turn Xon/Xoff off\n"))
            << r.err;
        EXPECT_TRUE(Has(r.err, "Xon/Xoff is on by the option --xonxoff.")) << r.err;
        EXPECT_FALSE(Has(r.err, "cannot open")) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(work.Path() + "/e4.bin"));

    // Turned on by the window's saved settings: the option turns it off for one run.
    {
        CProgramConfig config;
        config.SetParam("/Settings/Xon_Xoff", "1");
    }
    const CliResult saved = RunCli({"upload", "-m", "e2", "-p", nowhere, image});
    EXPECT_EQ(2, saved.status) << saved.err;
    EXPECT_TRUE(Has(saved.err, "Xon/Xoff is on in the saved settings; --no-xonxoff turns it off for "
                               "this run."))
        << saved.err;
    const CliResult off = RunCli({"upload", "-m", "e2", "--no-xonxoff", "-p", nowhere, image});
    EXPECT_EQ(3, off.status) << off.err;
}

TEST_F(CliDeviceTest, XonXoffRefusesTheEMemoryThatItWouldCutAndCarriesTextWhole)
{
    StartDevice();
    // 0x13 and 0x11 are the stop and go signs of software flow control.
    const std::string memory = std::string(100, 'A') + "\x13\x11" + std::string(498, 'B');
    WriteFile(Device().EMemoryPath(2), memory);
    const CliResult e2 = Run({"download", "-m", "e2", "--xonxoff", WorkPath("e2.bin")});
    EXPECT_EQ(2, e2.status) << e2.err;
    EXPECT_FALSE(std::filesystem::exists(WorkPath("e2.bin")));

    // Text: the line bootloader's lines and the data memory's records and list.
    const std::string hex = HexImage(20);
    WriteFile(WorkPath("image.hex"), hex);
    const CliResult lines = Run({"upload", "-m", "kmr-boot", "--xonxoff", WorkPath("image.hex")});
    EXPECT_EQ(0, lines.status) << lines.err;
    EXPECT_EQ(hex, ReadFile(Device().LineImagePath()));
    std::filesystem::create_directory(WorkPath("out"));
    const CliResult fetch = Run({"fetch", "--xonxoff", "--dir", WorkPath("out"), "POM001"});
    EXPECT_EQ(0, fetch.status) << fetch.err;
    EXPECT_EQ(ReadFile(Device().DataFilePath("POM001")), ReadFile(WorkPath("out/POM001.txt")));
}

// An unplugged adapter given by its bare name is a port that cannot be opened, as COM5 would
// be: the other ports still run.
TEST_F(CliDeviceTest, AnUnpluggedAdapterByItsBareNameIsExitThreeAndTheOthersRun)
{
    StartDevice();
    FakeSysfs tree; // ttyUSB0 is plugged in there, ttyUSB7 is not
    std::filesystem::create_directory(WorkPath("out"));
    const CliResult r = Run({"fetch", "-p", "ttyUSB7,COM1", "--dir", WorkPath("out"), "POM001"},
                            {{"MIROLAN_DEV_ROOT", tree.Dev()}});
    EXPECT_EQ(3, r.status) << r.err;
    EXPECT_TRUE(Has(r.err, "cannot open " + tree.Dev() + "/ttyUSB7: no such device")) << r.err;
    EXPECT_EQ(ReadFile(Device().DataFilePath("POM001")), ReadFile(WorkPath("out/COM1/POM001.txt")));
}

TEST(CliPortNames, NodesOfDevThatAreNoSerialDeviceAreRefused)
{
    TempHome home;
    for (const char* name : {"ptmx", "tty", "console", "null", "zero"})
    {
        SCOPED_TRACE(name);
        const CliResult r = RunCli({"list", "-p", name, "--order-timeout", "50"});
        EXPECT_EQ(2, r.status) << r.err;
        EXPECT_TRUE(Has(r.err, std::string("--port: '") + name + "' is neither a port name")) << r.err;
    }
}

TEST(CliPortNames, APortThatHangsUpAsItIsOpenedIsSaidLost)
{
    TempHome home;
    PtyPair pair;
    // A descriptor on the terminal keeps a path to it after the device side has closed.
    const ctb::UniqueFd held(
        ::open(pair.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_TRUE(held);
    pair.CloseMaster();
    const std::string path =
        "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(held.get());
    const CliResult r = RunCli({"list", "-p", path, "--order-timeout", "50"});
    EXPECT_EQ(3, r.status) << r.err;
    EXPECT_EQ("mirolan-cli: cannot open " + path +
                  ": Port lost: the serial port went away (adapter unplugged?)\n",
              r.err);
}
