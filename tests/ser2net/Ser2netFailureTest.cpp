// What goes wrong with a device server: it goes away during a transfer, or nothing listens on
// its port. And a network port beside a terminal in one run.
#include "tests/ser2net/Ser2netTest.h"

#include "link/ctb/OpenError.h"


namespace
{
using Accepter = Ser2net::Accepter;

class Ser2netEachAccepter : public Ser2netTest, public ::testing::WithParamInterface<Accepter>
{
};

// The server ends while an E-memory download runs: the port is lost, the old target stays.
TEST_P(Ser2netEachAccepter, AServerThatEndsMidTransferIsALostPort)
{
    // A paced line, so that the download is still running once its first progress is out.
    Serve(GetParam(), {"--baud", "9600"});
    WriteFile(Device().EMemoryPath(1), RandomImage(64 * 1024, 3));
    const std::string target = WorkPath("e1.bin"), err = WorkPath("err.txt");
    WriteFile(target, "the copy of last week");

    const auto child = Start({"download", "-m", "E1", "-p", Url(), target}, {}, {"/dev/null", "", err});
    ASSERT_TRUE(Eventually([&] { return Has(ReadFile(err), "download: "); }, 10000)) << ReadFile(err);
    Server().Stop();
    const CliResult r = child->Wait(10000);
    const std::string text = ReadFile(err);
    EXPECT_EQ(r.status, 1) << text;
    EXPECT_TRUE(Has(text, ctb::kPortLostText)) << text;
    EXPECT_EQ(ReadFile(target), "the copy of last week");
    EXPECT_EQ(FilesIn(WorkPath("")), (std::vector<std::string>{"e1.bin", "err.txt"}));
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
    EXPECT_TRUE(Has(r.err, ctb::OpenErrorText(ctb::OpenError::Refused))) << r.err;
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
