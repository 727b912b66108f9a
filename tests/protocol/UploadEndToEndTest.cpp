// Each upload variant over a pseudo-terminal against the simulated device.
#include "tests/protocol/UploadFixture.h"

#include "link/SerialPort.h"
#include "tests/support/DevSim.h"
#include "tests/support/PtyPair.h"

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <thread>

namespace upload_test
{
namespace
{
// Runs uploads through a real serial port object on a pseudo-terminal and checks the files the
// simulated device stored, besides the result codes. Most tests go through Send, which makes a
// port and a protocol for one upload and drops both afterwards. The test of an upload after a
// failed one keeps its own pair, since the failure has to be remembered between the two calls. The
// last test uses no simulator: a thread plays the receiver on the other end of the terminal.
const std::string kAckC = std::string(1, ACK) + "C";

class EndToEnd : public ::testing::Test
{
protected:
    // Uploads through a serial port on the device's terminal.
    int Send(DevSim& device, const char* memory, const std::string& path, long writeTimeout = 2000)
    {
        CSerialPort port(wxString::FromUTF8(device.SlavePath()), nullptr);
        ReportingProtocol protocol(reports);
        protocol.SetInterface(&port);
        const int result = protocol.upload(memory, wxString::FromUTF8(path), 1000, writeTimeout);
        // The upload opens the port by itself and has to leave it closed, whether it succeeded or
        // not.
        EXPECT_FALSE(port.IsConnected());
        return result;
    }

    std::string MakeImage(const std::string& bytes, const std::string& name)
    {
        const std::string path = dir.Path() + "/" + name;
        WriteFile(path, bytes);
        return path;
    }

    TempDir dir;
    ProgressOwner reports;
};

// After a failure the next upload first waits for the line to fall quiet, longer than the device
// waits before it offers the block bootloader's 'C': the E-memory is still woken.
TEST_F(EndToEnd, UploadAfterAFailedOneOnTheSamePortGoesThrough)
{
    DevSim device;
    CSerialPort port(wxString::FromUTF8(device.SlavePath()), nullptr);
    ReportingProtocol protocol(reports);
    protocol.SetInterface(&port);
    const std::string bytes = Pattern(1000);
    const std::string path = MakeImage(bytes, "e3.bin");
    // Both uploads use the same protocol object. With Send, the second would start on a new one
    // that knows of no failure, and the wait for quiet would go untested.
    EXPECT_EQ(UPLOAD_EX_ERROR, protocol.upload("E9", wxString::FromUTF8(path), 300, 2000));
    EXPECT_EQ(UPLOAD_OK, protocol.upload("E3", wxString::FromUTF8(path), 300, 2000))
        << device.LogText();
    EXPECT_EQ(bytes, ReadFile(device.EMemoryPath(3)));
}

TEST_F(EndToEnd, EMemoryStoresTheImage)
{
    DevSim device;
    const std::string bytes = Pattern(1000);
    EXPECT_EQ(UPLOAD_OK, Send(device, "E3", MakeImage(bytes, "e3.bin"))) << device.ErrorText();
    EXPECT_EQ(bytes, ReadFile(device.EMemoryPath(3)));
    // The device may accept an image and still complain about how it arrived, so its messages are
    // searched as well as the result.
    EXPECT_EQ(std::string::npos, device.ErrorText().find("] error:")) << device.ErrorText();
    EXPECT_EQ(std::string::npos, device.ErrorText().find("] warning:")) << device.ErrorText();
}

TEST_F(EndToEnd, LineBootloaderStoresEveryLineUpToTheEndRecord)
{
    DevSim device;
    const std::string image = HexImage(40);
    EXPECT_EQ(UPLOAD_OK, Send(device, kLine, MakeImage(image, "fw.hex"))) << device.ErrorText();
    EXPECT_EQ(image, ReadFile(device.LineImagePath()));
    // Lines of 45 bytes, 1813 in all: after lines 1, 17 and 33.
    EXPECT_EQ((std::vector<int>{2, 42, 81}), reports.Reported());
}

TEST_F(EndToEnd, LineBootloaderSendsARejectedLineAgain)
{
    // The device takes the fifth line but its reply reads "f2": the line comes a second time.
    DevSim device({"--wrong-at", "line:5"});
    const std::string image = HexImage(8);
    EXPECT_EQ(UPLOAD_OK, Send(device, kLine, MakeImage(image, "fw.hex"))) << device.ErrorText();
    const std::string fifth = image.substr(4 * 45, 45);
    std::string twice = image;
    // The fifth line starts at byte 4 * 45 = 180. The device stored it both times it came, so its
    // file holds the line twice in a row.
    twice.insert(4 * 45, fifth);
    EXPECT_EQ(twice, ReadFile(device.LineImagePath()));
}

TEST_F(EndToEnd, BlockBootloaderStoresTheImageWithItsLastBlockWhole)
{
    for (const char* mode : {"all", "block"})
    {
        DevSim device({"--mode", mode});
        const std::string bytes = Pattern(3000);
        EXPECT_EQ(UPLOAD_OK, Send(device, kBlock, MakeImage(bytes, "qlboot.bin")))
            << mode << "\n" << device.ErrorText();
        // 3000 bytes fill two blocks and 952 bytes of a third; 72 fill bytes complete it. The
        // header carries a name but no size, so the device cannot tell fill from image and stores
        // both.
        EXPECT_EQ(bytes + std::string(72, 0x1C), ReadFile(device.BootImagePath("qlboot.bin")))
            << mode;
    }
}

TEST_F(EndToEnd, BlockBootloaderRefusingABlockStoresNothing)
{
    DevSim device({"--mode", "block", "--wrong-at", "block:2"});
    EXPECT_EQ(UPLOAD_DATA_ERROR, Send(device, kBlock, MakeImage(Pattern(5000), "qlboot.bin")));
    // Block 1 had been accepted by then, but an unfinished transfer must not leave a file under
    // the image's name.
    EXPECT_FALSE(std::filesystem::exists(device.BootImagePath("qlboot.bin")));
}
TEST_F(EndToEnd, CsQueuedBeforeThePortOpensAreDiscarded)
{
    // A receiver that repeated 'C' while the port was closed; played here on the master side.
    PtyPair line;
    // The first 'C' starts the upload. If the other two were not discarded, they would be read as
    // the two-byte reply to the header.
    ASSERT_TRUE(line.Write("CCC"));
    // Below 128 bytes, so the one data block is short and 133 bytes long, like the header and the
    // end block.
    const std::string bytes = Pattern(100);
    std::vector<std::string> received;
    std::thread receiver([&] {
        const std::chrono::milliseconds limit(3000);
        for (const auto& [length, reply] : std::vector<std::pair<size_t, std::string>>{
                 {133, kAckC}, {133, std::string(1, ACK)}, {1, kAckC}, {133, std::string(1, ACK)}})
        {
            received.push_back(line.Read(length, limit));
            // Gives up on the first short read or failed write. Each read is limited to 3 seconds,
            // so the join below returns even if the upload stops early.
            if (received.back().size() != length || !line.Write(reply))
                return;
        }
    });
    CSerialPort port(wxString::FromUTF8(line.SlavePath()), nullptr);
    CLongProtocol protocol(nullptr);
    protocol.SetInterface(&port);
    const wxString image = wxString::FromUTF8(MakeImage(bytes, "x.bin"));
    EXPECT_EQ(UPLOAD_OK, protocol.upload(kBlock, image, 1000, 2000));
    // The thread fills received without a lock, so it may be looked at only after the join. The
    // check before it is an EXPECT, as leaving the test with the thread unjoined would end the
    // whole program.
    receiver.join();
    const std::vector<std::string> expected = {CrcBlock(0, "x.bin", 128, '\0'),
                                               CrcBlock(1, bytes, 128, 0x1C), std::string(1, EOT),
                                               CrcBlock(0, "", 128, '\0')};
    EXPECT_EQ(expected, received);
}
} // namespace
} // namespace upload_test
