// Every family end to end through ser2net, over Telnet with the COM-PORT-OPTION and over raw
// TCP: what the device stored, or what arrived, is exactly what was sent. And what the server
// did to the line.
#include "tests/ser2net/Ser2netTest.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <tuple>

namespace
{
using Accepter = Ser2net::Accepter;

enum class Family
{
    EUpload,
    EDownload,
    LineUpload,
    BlockUpload,
    List,
    Fetch,
};

const char* FamilyName(Family family)
{
    static const char* const names[] = {"EUpload", "EDownload", "LineUpload", "BlockUpload", "List", "Fetch"};
    return names[static_cast<int>(family)];
}

void PrintTo(Family family, std::ostream* out)
{
    *out << FamilyName(family);
}

class Ser2netFamily : public Ser2netTest, public ::testing::WithParamInterface<std::tuple<Family, Accepter>>
{
};

TEST_P(Ser2netFamily, ArrivesWhole)
{
    const auto [family, accepter] = GetParam();
    Serve(accepter);
    const std::string port = Url();
    switch (family)
    {
    case Family::EUpload:
    {
        const std::string image = RandomImage(3000, 5);
        WriteFile(WorkPath("image.bin"), image);
        const CliResult r = Run({"upload", "-m", "E2", "-p", port, WorkPath("image.bin")});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadFile(Device().EMemoryPath(2)), image);
        break;
    }
    case Family::EDownload:
    {
        const CliResult r = Run({"download", "-m", "E1", "-p", port, WorkPath("e1.bin")});
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string memory = ReadFile(Device().EMemoryPath(1));
        ASSERT_FALSE(memory.empty());
        EXPECT_EQ(ReadFile(WorkPath("e1.bin")), memory);
        break;
    }
    case Family::LineUpload:
    {
        const std::string image = HexImage(40);
        WriteFile(WorkPath("image.hex"), image);
        const CliResult r = Run({"upload", "-m", "kmr-boot", "-p", port, WorkPath("image.hex")});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadFile(Device().LineImagePath()), image);
        break;
    }
    case Family::BlockUpload:
    {
        const std::string image = RandomImage(2500, 6);
        WriteFile(WorkPath("fw.bin"), image);
        const CliResult r = Run({"upload", "-m", "ql-boot", "-p", port, WorkPath("fw.bin")});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadFile(Device().BootImagePath("fw.bin")), StoredBlockImage(image));
        break;
    }
    case Family::List:
    {
        const CliResult r = Run({"list", "-p", port});
        EXPECT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> stored = FilesIn(Device().Dir() + "/data");
        ASSERT_GE(stored.size(), 2u);
        EXPECT_EQ(Lines(r.out), stored);
        break;
    }
    case Family::Fetch:
    {
        // The list, then each file it names.
        std::filesystem::create_directory(WorkPath("out"));
        const CliResult r = Run({"fetch", "-p", port, "--dir", WorkPath("out")});
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> expected;
        for (const std::string& name : FilesIn(Device().Dir() + "/data"))
        {
            expected.push_back(name + ".txt");
            EXPECT_EQ(ReadFile(WorkPath("out/" + name + ".txt")), ReadFile(Device().DataFilePath(name)))
                << name;
        }
        EXPECT_EQ(FilesIn(WorkPath("out")), expected);
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachFamilyBothAccepters, Ser2netFamily,
    ::testing::Combine(::testing::Values(Family::EUpload, Family::EDownload, Family::LineUpload,
                                         Family::BlockUpload, Family::List, Family::Fetch),
                       ::testing::Values(Accepter::Rfc2217, Accepter::Raw)),
    [](const ::testing::TestParamInfo<std::tuple<Family, Accepter>>& info) {
        return std::string(FamilyName(std::get<0>(info.param))) + "_" + AccepterName(std::get<1>(info.param));
    });

// 0xFF is Telnet's command byte: every one goes doubled over the wire and must arrive single,
// both ways (the upload is read back and compared).
TEST_F(Ser2netTest, AnImageOfCommandBytesArrivesWholeAndReadsBack)
{
    Serve(Accepter::Rfc2217);
    const std::string image(3000, '\xFF');
    WriteFile(WorkPath("ff.bin"), image);
    const CliResult r = Run({"upload", "-m", "E3", "--verify", "-p", Url(), WorkPath("ff.bin")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(Device().EMemoryPath(3)), image);
}

// The line settings as the server's terminal holds them while the loader is connected (ser2net
// puts its own back when the client goes): the device falls silent after the first frame, and
// the loader waits for its answer meanwhile. A pseudo-terminal keeps baud, stop bits and RTS/CTS;
// it always reads 8 data bits and no parity, whatever is set.
TEST_F(Ser2netTest, TheServerSetsTheLineTheLoaderAsks)
{
    Serve(Accepter::Rfc2217, {"--silent-at", "frame:2"});
    WriteFile(WorkPath("image.bin"), RandomImage(3000, 9));
    const auto child = Start({"upload", "-m", "E4", "-p", Url(), "-b", "115200", "--stop-bits", "2",
                              "--rtscts", "--read-timeout", "20000", WorkPath("image.bin")});
    ASSERT_TRUE(Eventually([&] { return !ReadFile(Device().EMemoryPath(4)).empty(); }, 10000))
        << Device().LogText();

    termios line{};
    const int fd = ::open(Device().SlavePath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0) << Device().SlavePath();
    const bool read = ::tcgetattr(fd, &line) == 0;
    ::close(fd);
    ASSERT_TRUE(read);
    EXPECT_EQ(::cfgetospeed(&line), static_cast<speed_t>(B115200));
    EXPECT_TRUE(line.c_cflag & CSTOPB);
    EXPECT_TRUE(line.c_cflag & CRTSCTS);
}
} // namespace
