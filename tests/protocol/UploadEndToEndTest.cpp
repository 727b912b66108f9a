// Each upload variant over a pseudo-terminal against the simulated device.
#include "tests/protocol/UploadFixture.h"

#include "link/SerialPort.h"
#include "tests/support/DevSim.h"

#include <cstdio>
#include <filesystem>
#include <iterator>

namespace upload_test
{
namespace
{
std::string FileBytes(const std::string& path)
{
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
        CLongProtocol protocol(reports.Owner());
        protocol.SetInterface(&port);
        const int result = protocol.upload(memory, wxString::FromUTF8(path), 1000, writeTimeout);
        EXPECT_FALSE(port.IsConnected());
        return result;
    }

    std::string MakeImage(const std::string& bytes, const std::string& name)
    {
        const std::string path = dir.Path() + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    TempDir dir;
    ProgressOwner reports;
};

TEST_F(EndToEnd, EMemoryStoresTheImage)
{
    DevSim device;
    const std::string bytes = Pattern(1000);
    EXPECT_EQ(UPLOAD_OK, Send(device, "E3", MakeImage(bytes, "e3.bin"))) << device.ErrorText();
    EXPECT_EQ(bytes, FileBytes(device.EMemoryPath(3)));
    EXPECT_EQ("", device.ErrorText());
}

TEST_F(EndToEnd, LineBootloaderStoresEveryLineUpToTheEndRecord)
{
    DevSim device;
    const std::string image = HexImage(40);
    EXPECT_EQ(UPLOAD_OK, Send(device, kLine, MakeImage(image, "fw.hex"))) << device.ErrorText();
    EXPECT_EQ(image, FileBytes(device.LineImagePath()));
    EXPECT_EQ((std::vector<int>{0, 41, 82}), reports.Progress());
}

TEST_F(EndToEnd, LineBootloaderSendsARejectedLineAgain)
{
    DevSim device({"--wrong-at", "line:5"});
    const std::string image = HexImage(8);
    EXPECT_EQ(UPLOAD_OK, Send(device, kLine, MakeImage(image, "fw.hex"))) << device.ErrorText();
    EXPECT_EQ(image, FileBytes(device.LineImagePath()));
}

TEST_F(EndToEnd, BlockBootloaderStoresTheImageWithItsLastBlockWhole)
{
    for (const char* mode : {"all", "block"})
    {
        DevSim device({"--mode", mode});
        const std::string bytes = Pattern(3000);
        EXPECT_EQ(UPLOAD_OK, Send(device, kBlock, MakeImage(bytes, "qlboot.bin")))
            << mode << "\n" << device.ErrorText();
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
} // namespace
} // namespace upload_test
