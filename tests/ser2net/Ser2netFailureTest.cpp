// What goes wrong with a device server: it goes away during a transfer, or nothing listens on
// its port. And a network port beside a terminal in one run.
#include "tests/ser2net/Ser2netTest.h"

#include "link/ctb/OpenError.h"

#include <filesystem>


namespace
{
using Accepter = Ser2net::Accepter;

class Ser2netEachAccepter : public Ser2netTest, public ::testing::WithParamInterface<Accepter>
{
};

// The server ends while an E-memory download waits for the device's next frame: the port is
// lost, the old target stays.
TEST_P(Ser2netEachAccepter, AServerThatEndsMidTransferIsALostPort)
{
    // The device falls silent after two frames; the loader would wait long for the third.
    Serve(GetParam(), {"--demo", "--silent-at", "frame:3"});
    WriteFile(Device().EMemoryPath(1), RandomImage(4000, 3));
    const std::string target = WorkPath("e1.bin");
    WriteFile(target, "the copy of last week");

    const auto child = Start({"download", "-m", "E1", "-p", Url(), "--read-timeout", "20000", target});
    ASSERT_TRUE(Device().WaitForLog("fault: silent at frame:3", 10000)) << Device().LogText();
    Server().Stop();
    const CliResult r = child->Wait(10000);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(Has(r.err, ctb::kPortLostText)) << r.err;
    EXPECT_EQ(ReadFile(target), "the copy of last week");
    EXPECT_EQ(FilesIn(WorkPath("")), std::vector<std::string>{"e1.bin"});
}

// Where the server was and is no more, the connection is refused: the port cannot be opened.
TEST_P(Ser2netEachAccepter, NoServerOnThePortIsARefusal)
{
    Serve(GetParam());
    const std::string url = Url();
    Server().Stop();
    const std::string before = ReadFile(Device().EMemoryPath(2));
    WriteFile(WorkPath("image.bin"), RandomImage(500, 4));

    const CliResult r = Run({"upload", "-m", "E2", "-p", url, WorkPath("image.bin")});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_TRUE(Has(r.err, "the server refused the connection")) << r.err;
    EXPECT_TRUE(Has(r.err, url)) << r.err;
    EXPECT_EQ(ReadFile(Device().EMemoryPath(2)), before);
}

INSTANTIATE_TEST_SUITE_P(BothAccepters, Ser2netEachAccepter,
                         ::testing::Values(Accepter::Rfc2217, Accepter::Raw),
                         [](const ::testing::TestParamInfo<Accepter>& info) { return AccepterName(info.param); });

// One upload to three devices: COM1 a terminal (from the environment), COM2 over Telnet named in
// the settings file, COM3 over raw TCP named in the environment.
TEST_F(Ser2netTest, ATerminalAndTwoNetworkPortsInOneRun)
{
    StartDevice();
    DevSim telnet({"--demo"}), raw({"--demo"});
    Ser2net server({{telnet.SlavePath(), Accepter::Rfc2217}, {raw.SlavePath(), Accepter::Raw}});
    std::filesystem::create_directories(std::filesystem::path(ConfigFile()).parent_path());
    WriteFile(ConfigFile(), "[Ports]\nCOM2=" + server.Url(0) + "\n");
    const std::string image = RandomImage(2000, 8);
    WriteFile(WorkPath("image.bin"), image);

    const CliResult r = Run({"upload", "-m", "E2", "-p", "COM1,COM2,COM3", WorkPath("image.bin")},
                            {{"MIROLAN_COM3", server.Url(1)}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(Device().EMemoryPath(2)), image);
    EXPECT_EQ(ReadFile(telnet.EMemoryPath(2)), image);
    EXPECT_EQ(ReadFile(raw.EMemoryPath(2)), image);
}
} // namespace
