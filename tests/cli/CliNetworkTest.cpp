// Ports on a serial device server as mirolan-cli takes them: refused in plain words, and run
// beside a serial port.
#include "tests/cli/CliFixture.h"
#include "tests/support/TcpListener.h"

#include <filesystem>

namespace
{
// The label of a port in a run on several: the last part of its path, or of its URL.
std::string LabelOf(const std::string& port)
{
    return port.substr(port.rfind('/') + 1);
}

// The lines that begin with prefix.
std::vector<std::string> LinesFrom(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : Lines(text))
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    return found;
}

const char kRefused[] =
    "the server refused the connection: is the serial device server running, and is that its "
    "port?";
} // namespace

TEST_F(CliDeviceTest, NothingListeningAtTheUrlIsAPortThatCannotBeOpened)
{
    WriteFile(WorkPath("fw.bin"), RandomImage(100, 3));
    const std::string url = "socket://127.0.0.1:" + std::to_string(ClosedTcpPort());
    const struct
    {
        std::string port;
        std::map<std::string, std::string> env;
        std::string said; // after "cannot open "
    } cases[] = {
        {url, {}, url + ": " + kRefused},
        {"COM3", {{"MIROLAN_COM3", url}}, "COM3 (" + url + ", from MIROLAN_COM3): " + kRefused},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.port);
        const CliResult r = Run({"upload", "--memory", "E2", "-p", c.port, WorkPath("fw.bin")}, c.env);
        EXPECT_EQ(3, r.status) << r.err;
        EXPECT_EQ(1u, Count(r.err, "mirolan-cli: cannot open " + c.said + "\n")) << r.err;
    }
}

// Nothing sets a network port apart in a run on several ports; -v says what its open did in
// place of the latency line a serial port gets.
TEST_F(CliDeviceTest, ANetworkPortAndASerialPortInOneRun)
{
    DevSim behindServer({"--demo"}), onTheLine({"--demo"});
    TcpBridge server(behindServer.SlavePath());
    const std::string image = RandomImage(3000, 5);
    WriteFile(WorkPath("image.bin"), image);

    const CliResult r = Run({"upload", "-v", "--memory", "E2", "-p",
                             server.Url() + "," + onTheLine.SlavePath(), WorkPath("image.bin")});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(image, ReadFile(behindServer.EMemoryPath(2)));
    EXPECT_EQ(image, ReadFile(onTheLine.EMemoryPath(2)));

    const std::string network = "mirolan-cli: " + LabelOf(server.Url()) + ": ";
    const std::string serial = "mirolan-cli: " + LabelOf(onTheLine.SlavePath()) + ": ";
    EXPECT_EQ(1u, LinesFrom(r.err, serial + "latency: ").size()) << r.err;
    EXPECT_TRUE(LinesFrom(r.err, network + "latency: ").empty()) << r.err;
    const std::vector<std::string> notes = LinesFrom(r.err, network + server.Url());
    ASSERT_EQ(1u, notes.size()) << r.err;
    EXPECT_TRUE(Has(notes[0], "line settings")) << notes[0];
}

// A fetch opens the port for the list and for every file; -v says the network port's notes once.
TEST_F(CliDeviceTest, VerboseSaysANetworkPortsNotesOnceARun)
{
    DevSim behindServer({"--demo"});
    TcpBridge server(behindServer.SlavePath());
    std::filesystem::create_directory(WorkPath("out"));
    const CliResult r = Run({"fetch", "-v", "--dir", WorkPath("out"), "-p", server.Url()});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(4u, FilesIn(WorkPath("out")).size()) << r.err;
    EXPECT_EQ(0u, Count(r.err, "latency: ")) << r.err;
    EXPECT_EQ(1u, LinesFrom(r.err, "mirolan-cli: " + server.Url()).size()) << r.err;
}
