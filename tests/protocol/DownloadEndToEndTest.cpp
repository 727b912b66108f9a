// The file list and downloads over a pseudo-terminal, against the simulated device.
#include "link/SerialPort.h"
#include "protocol/LongProtocol.h"
#include "tests/support/DevSim.h"
#include "tests/support/DeviceRecords.h"
#include "tests/support/ReportSink.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// The simulated device answers at once; these only bound the waits for silence.
constexpr long kOrderTimeout = 150;
constexpr long kReadTimeout = 150;

// The path the file selection builds for a listed name.
wxString TargetFor(const std::string& folder, const wxString& name)
{
    wxString path = wxString::FromUTF8(folder) + "/" + name;
    // A dot anywhere in the name counts as an extension: ALPHA becomes ALPHA.txt, B.DAT stays as
    // it is.
    if (name.Find('.') == wxNOT_FOUND)
        path += ".txt";
    return path;
}

// Ties a real CSerialPort to the simulated device. The protocol holds only a raw pointer to the
// port, and the port works on the device's terminal path, so the members are declared in the order
// device, port, protocol and are destroyed the other way round.
class DownloadEndToEndTest : public ::testing::Test
{
protected:
    // The options are handed to the simulator when it is constructed, so a test that needs a
    // misbehaving device derives its own fixture instead of changing a setting later.
    explicit DownloadEndToEndTest(const std::vector<std::string>& options = {}) : device(options)
    {
        std::filesystem::create_directories(device.Dir() + "/data");
        port = std::make_unique<CSerialPort>(wxString::FromUTF8(device.SlavePath()), nullptr);
        protocol.SetInterface(port.get());
    }

    void TearDown() override
    {
        // Holds for each test, whether its transfer worked or not: the protocol must have closed
        // the port by itself. The device's log is printed only after a failure.
        EXPECT_FALSE(port->IsConnected());
        if (HasFailure())
            std::cerr << "device said:\n" << device.LogText() << device.ErrorText();
    }

    DevSim device;
    TempDir out;
    std::unique_ptr<CSerialPort> port;
    ProgressOwner owner;
    ReportingProtocol protocol{owner};
};

TEST_F(DownloadEndToEndTest, ListedFilesDownloadAsTheDeviceHoldsThem)
{
    // The byte 0xE9 followed by a plain letter is not valid UTF-8, so this name survives only if
    // it is carried byte by byte. The escape ends before the T, which is no hex digit.
    const std::string highName = "D\xe9TA";
    // The received list is compared with this one index by index, so the order here matters. The
    // counts give different progress: of 40 measurements, numbers 1, 17, 33 and 40 give 2, 42, 82
    // and 100 percent, rounded down.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"ALPHA", DataFile(3, 0x00)},
        {"B.DAT", DataFile(40, 0x80)},
        {highName, DataFile(0, 0x10)},
    };
    for (const auto& [name, content] : files)
        WriteFile(device.DataFilePath(name), content);

    wxArrayString list;
    ASSERT_EQ(protocol.PobierzListePlikow(list, kOrderTimeout, kReadTimeout), 0);
    ASSERT_EQ(list.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i)
    {
        SCOPED_TRACE(files[i].first);
        EXPECT_EQ(CLongProtocol::ToBytes(list[i]), files[i].first);
        const wxString target = TargetFor(out.Path(), list[i]);
        EXPECT_EQ(protocol.download("Data QL series", target, kOrderTimeout, kReadTimeout),
                  DOWNLOAD_OK);
        // The name must be converted with wxConvFile to find the file on disk.
        EXPECT_EQ(ReadFile(std::string(target.mb_str(wxConvFile))), files[i].second);
    }
    // 3, then 40 measurements, then a count of 0.
    EXPECT_EQ(owner.Reported(), (std::vector<int>{0, 33, 100, 0, 2, 42, 82, 100, 0}));
}

TEST_F(DownloadEndToEndTest, EMemoryReadEqualsTheDeviceImage)
{
    std::string image;
    // The shifted term keeps the pattern from repeating every 256 bytes, so swapped or repeated
    // frames would show: index 0 gives 0x00, index 256 gives 0x20.
    for (int i = 0; i < 1000; ++i)
        image.push_back(static_cast<char>((i * 7) ^ (i >> 3)));
    WriteFile(device.EMemoryPath(1), image);

    const std::string target = out.Path() + "/E1.bin";
    EXPECT_EQ(protocol.download("E1", target, kOrderTimeout, kReadTimeout), DOWNLOAD_OK);
    EXPECT_EQ(ReadFile(target), image);

    // An empty memory gives an empty file.
    const std::string empty = out.Path() + "/E2.bin";
    // The old contents make the check meaningful: the download has to replace them with nothing,
    // not merely leave a file in place.
    WriteFile(empty, "old contents");
    EXPECT_EQ(protocol.download("E2", empty, kOrderTimeout, kReadTimeout), DOWNLOAD_OK);
    EXPECT_TRUE(std::filesystem::exists(empty));
    EXPECT_EQ(ReadFile(empty), "");
}

// The device falls silent after the eighth record of a file that announces 40 measurements.
class SilentDeviceTest : public DownloadEndToEndTest
{
protected:
    SilentDeviceTest() : DownloadEndToEndTest({"--silent-at", "record:8"}) {}
};

TEST_F(SilentDeviceTest, MissingRecordsAreADataError)
{
    const std::string content = DataFile(40, 0x20);
    WriteFile(device.DataFilePath("CUT"), content);
    const std::string target = out.Path() + "/CUT.txt";
    EXPECT_EQ(protocol.download("Data QL series", target, kOrderTimeout, kReadTimeout),
              DOWNLOAD_DATA_ERROR);
    // What arrived is not the file: nothing is written.
    EXPECT_FALSE(std::filesystem::exists(target));
}
} // namespace
