// mirolan-cli and the port it is given: bare port names, a port that hangs up as it is opened.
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
bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}
} // namespace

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
    EXPECT_EQ(ReadBytes(Device().DataFilePath("POM001")), ReadBytes(WorkPath("out/COM1/POM001.txt")));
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
