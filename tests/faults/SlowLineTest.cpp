// Slow lines with the default time-outs: one reply or request takes longer on the line than the
// time-out alone allows, so the waits must make room for it at the port's baud rate.
#include "link/SerialPort.h"
#include "protocol/LongProtocol.h"
#include "tests/faults/Transfers.h"
#include "tests/support/DevSim.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>

namespace faults
{
namespace
{
// The loader's defaults.
constexpr long kOrderTimeout = 1000;
constexpr long kWriteTimeout = 15000;
constexpr long kReadTimeout = 2000;

// The port set to the rate the device imitates: the pseudo-terminal ignores it, the waits do not.
ctb::SerialPort_DCS* LineAt(int baud)
{
    auto* settings = new ctb::SerialPort_DCS;
    settings->baud = baud;
    return settings;
}

double LineSeconds(std::size_t bytes, int baud)
{
    return static_cast<double>(bytes) * 10 / baud;
}

// Bounds a hang only: every wait of the transfer at its full time-out, and the line time on top.
void ExpectReturnedWithin(std::chrono::steady_clock::duration took, double seconds)
{
    EXPECT_LT(std::chrono::duration<double>(took).count(), seconds) << "the transfer hung";
}

TEST(SlowLine, EMemoryDownloadAt1200BaudReadsFramesLongerThanTheReadTimeout)
{
    constexpr int kBaud = 1200;
    DevSim device({"--baud", std::to_string(kBaud)});
    // One full frame (258 bytes: 2.15 s on the line) and a short one.
    const std::string image = Pattern(300);
    WriteFile(device.EMemoryPath(1), image);
    ASSERT_GT(LineSeconds(258, kBaud) * 1000, kReadTimeout);
    TempDir out;
    const std::string target = out.Path() + "/E1.bin";
    WriteFile(target, "old contents");

    CSerialPort port(wxString::FromUTF8(device.SlavePath()), LineAt(kBaud));
    CLongProtocol protocol(nullptr);
    protocol.SetInterface(&port);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DOWNLOAD_OK, protocol.download("E1", wxString::FromUTF8(target), kOrderTimeout,
                                             kReadTimeout))
        << device.LogText();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(SameBytes(image, ReadFile(target)));
    // Wake-up, selection, three frame requests.
    ExpectReturnedWithin(took, 2 * kOrderTimeout / 1000.0 + 3 * kReadTimeout / 1000.0 +
                                   LineSeconds(2 + 258 + 46 + 1 + 7, kBaud) + 3);
    std::cout << "[faults] E-memory download at 1200 baud: "
              << std::chrono::duration<double>(took).count() << " s" << std::endl;
}

TEST(SlowLine, BlockBootloaderUploadAt600BaudSendsABlockLongerThanTheWriteTimeout)
{
    constexpr int kBaud = 600;
    DevSim device({"--mode", "block", "--baud", std::to_string(kBaud)});
    // One long block: 1029 bytes, 17.15 s on the line.
    const std::string image = Pattern(1000);
    ASSERT_GT(LineSeconds(1029, kBaud) * 1000, kWriteTimeout);
    TempDir dir;
    const std::string path = dir.Path() + "/boot.bin";
    WriteFile(path, image);

    CSerialPort port(wxString::FromUTF8(device.SlavePath()), LineAt(kBaud));
    CLongProtocol protocol(nullptr);
    protocol.SetInterface(&port);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(UPLOAD_OK, protocol.upload("Bootloader QL series", wxString::FromUTF8(path),
                                         kOrderTimeout, kWriteTimeout))
        << device.LogText();
    const auto took = std::chrono::steady_clock::now() - start;
    // The header gives no size: the block is stored whole, fill included.
    EXPECT_TRUE(SameBytes(image + std::string(24, '\x1C'), ReadFile(device.BootImagePath("boot.bin"))));
    // 'C', header, block, EOT, end block.
    ExpectReturnedWithin(took, 6 * kWriteTimeout / 1000.0 +
                                   LineSeconds(133 + 1029 + 1 + 133 + 7, kBaud) + 3);
    std::cout << "[faults] block bootloader upload at 600 baud: "
              << std::chrono::duration<double>(took).count() << " s" << std::endl;
}
} // namespace
} // namespace faults
