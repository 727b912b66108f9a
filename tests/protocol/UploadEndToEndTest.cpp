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
// Runs whole uploads over a terminal line and judges them by what the far side ends up with: the
// files the simulated device stores, or the bytes a test thread reads. Send opens a new port and
// protocol on the device's terminal for one upload and checks that the port is closed afterwards.
// Tests that need the same port twice, or a line without the simulated device, build their own.
const std::string kAckC = std::string(1, ACK) + "C";

std::string FileBytes(const std::string& path)
{
    // A missing file reads as an empty string, so a comparison with a non-empty image also catches
    // a file never stored.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An Intel HEX image of count data records of 16 bytes, then the end record.
std::string HexImage(int count)
{
    std::string image;
    char record[64];
    for (int r = 0; r < count; ++r)
    {
        // Four hex digits hold the address up to 0xFFFF, so count must not pass 4096.
        const unsigned address = static_cast<unsigned>(r) * 16;
        unsigned sum = 16 + (address >> 8) + (address & 0xFF);
        std::snprintf(record, sizeof record, ":10%04X00", address);
        image += record;
        for (int i = 0; i < 16; ++i)
        {
            const unsigned byte = (address + static_cast<unsigned>(i) * 37) & 0xFF;
            sum += byte;
            std::snprintf(record, sizeof record, "%02X", byte);
            image += record;
        }
        // The value that brings the sum to 0 modulo 256: the first record sums to 0x668, giving
        // 0x100 - 0x68 = 0x98. The outer mask turns 0x100 into 00 when the low byte is already 0.
        std::snprintf(record, sizeof record, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
        image += record;
    }
    return image + ":00000001FF\r\n";
}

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
        EXPECT_FALSE(port.IsConnected());
        return result;
    }

    std::string MakeImage(const std::string& bytes, const std::string& name)
    {
        const std::string path = dir.Path() + "/" + name;
        // The unnamed stream is destroyed at the end of the statement, so the file is written out
        // and closed before an upload reads it.
        std::ofstream(path, std::ios::binary) << bytes;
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
    // This failure is the set-up: the same port and protocol objects must carry it into the next
    // upload, which is why Send is not used.
    EXPECT_EQ(UPLOAD_EX_ERROR, protocol.upload("E9", wxString::FromUTF8(path), 300, 2000));
    EXPECT_EQ(UPLOAD_OK, protocol.upload("E3", wxString::FromUTF8(path), 300, 2000))
        << device.LogText();
    EXPECT_EQ(bytes, FileBytes(device.EMemoryPath(3)));
}

TEST_F(EndToEnd, EMemoryStoresTheImage)
{
    DevSim device;
    const std::string bytes = Pattern(1000);
    EXPECT_EQ(UPLOAD_OK, Send(device, "E3", MakeImage(bytes, "e3.bin"))) << device.ErrorText();
    EXPECT_EQ(bytes, FileBytes(device.EMemoryPath(3)));
    EXPECT_EQ(std::string::npos, device.ErrorText().find("] error:")) << device.ErrorText();
    EXPECT_EQ(std::string::npos, device.ErrorText().find("] warning:")) << device.ErrorText();
}

TEST_F(EndToEnd, LineBootloaderStoresEveryLineUpToTheEndRecord)
{
    DevSim device;
    const std::string image = HexImage(40);
    EXPECT_EQ(UPLOAD_OK, Send(device, kLine, MakeImage(image, "fw.hex"))) << device.ErrorText();
    EXPECT_EQ(image, FileBytes(device.LineImagePath()));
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
    // Data lines are 45 bytes, so the fifth starts at 180. The device had already stored it when
    // it answered f2, hence two copies side by side in its file.
    twice.insert(4 * 45, fifth);
    EXPECT_EQ(twice, FileBytes(device.LineImagePath()));
}

TEST_F(EndToEnd, BlockBootloaderStoresTheImageWithItsLastBlockWhole)
{
    for (const char* mode : {"all", "block"})
    {
        DevSim device({"--mode", mode});
        const std::string bytes = Pattern(3000);
        EXPECT_EQ(UPLOAD_OK, Send(device, kBlock, MakeImage(bytes, "qlboot.bin")))
            << mode << "\n" << device.ErrorText();
        // 3000 - 2 * 1024 leaves 952 bytes, so 72 fill bytes complete block 3; the device stores
        // them with the image.
        EXPECT_EQ(bytes + std::string(72, 0x1C), FileBytes(device.BootImagePath("qlboot.bin")))
            << mode;
    }
}

TEST_F(EndToEnd, BlockBootloaderRefusingABlockStoresNothing)
{
    DevSim device({"--mode", "block", "--wrong-at", "block:2"});
    EXPECT_EQ(UPLOAD_DATA_ERROR, Send(device, kBlock, MakeImage(Pattern(5000), "qlboot.bin")));
    EXPECT_FALSE(std::filesystem::exists(device.BootImagePath("qlboot.bin")));
}
TEST_F(EndToEnd, CsQueuedBeforeThePortOpensAreDiscarded)
{
    // A receiver that repeated 'C' while the port was closed; played here on the master side.
    PtyPair line;
    ASSERT_TRUE(line.Write("CCC"));
    const std::string bytes = Pattern(100);
    std::vector<std::string> received;
    // Plays the receiver while the upload runs in the main thread. Each step waits for an exact
    // length: 133 is 3 + 128 + 2 for a short block, 1 is EOT.
    std::thread receiver([&] {
        const std::chrono::milliseconds limit(3000);
        for (const auto& [length, reply] : std::vector<std::pair<size_t, std::string>>{
                 {133, kAckC}, {133, std::string(1, ACK)}, {1, kAckC}, {133, std::string(1, ACK)}})
        {
            received.push_back(line.Read(length, limit));
            if (received.back().size() != length || !line.Write(reply))
                return;
        }
    });
    CSerialPort port(wxString::FromUTF8(line.SlavePath()), nullptr);
    CLongProtocol protocol(nullptr);
    protocol.SetInterface(&port);
    const wxString image = wxString::FromUTF8(MakeImage(bytes, "x.bin"));
    // EXPECT, not ASSERT: leaving the test here would destroy a thread not yet joined and end the
    // whole program.
    EXPECT_EQ(UPLOAD_OK, protocol.upload(kBlock, image, 1000, 2000));
    // The thread fills received until this returns; reading the list earlier would be a data race.
    receiver.join();
    const std::vector<std::string> expected = {
        CrcBlockBytes(0, "x.bin", 128, '\0'), CrcBlockBytes(1, bytes, 128, 0x1C),
        std::string(1, EOT), CrcBlockBytes(0, "", 128, '\0')};
    EXPECT_EQ(expected, received);
}
} // namespace
} // namespace upload_test
