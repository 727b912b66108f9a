// Right at the loader's bounds: the largest list, E-memory and data file allowed arrive whole,
// one unit more fails and leaves the old target alone.
#include "link/SerialPort.h"
#include "protocol/LongProtocol.h"
#include "tests/faults/Streams.h"
#include "tests/faults/Transfers.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>

namespace faults
{
namespace
{
// Milliseconds. A good list ends in silence, so its last read has to run into the read time-out
// before the call can return.
constexpr long kOrderTimeout = 200;
constexpr long kReadTimeout = 200;

// One case: how many units the device sends, counted in entries, bytes or measurements depending
// on the test, and the result code the loader must give for it.
struct AtBound
{
    std::uint64_t units;
    int expected;
};

TEST(StreamBound, ListOfTheMostEntriesIsWholeOneMoreFails)
{
    for (const AtBound& at : {AtBound{kMaxEntries, DOWNLOAD_OK}, AtBound{kMaxEntries + 1, DOWNLOAD_DATA_ERROR}})
    {
        SCOPED_TRACE(at.units);
        // The device falls silent after the last entry: the list's end.
        EndlessDevice device({{5, ""}}, Entry, at.units * 13);
        CSerialPort port(wxString::FromUTF8(device.SlavePath()), nullptr);
        CLongProtocol protocol(nullptr);
        protocol.SetInterface(&port);
        wxArrayString names;
        EXPECT_EQ(at.expected, protocol.PobierzListePlikow(names, kOrderTimeout, kReadTimeout));
        if (at.expected == DOWNLOAD_OK)
        {
            // A fatal check, so the test stops before Last() is called on an array that could be
            // empty. At the bound the last entry is number 65535, whose name is F0065535.
            ASSERT_EQ(at.units, names.size());
            EXPECT_EQ(Entry(at.units - 1).substr(0, 8), CLongProtocol::ToBytes(names.Last()));
        }
    }
}

TEST(StreamBound, EMemoryOfTheMostBytesIsWholeOneMoreFails)
{
    for (const AtBound& at : {AtBound{kMaxDownload, DOWNLOAD_OK}, AtBound{kMaxDownload + 1, DOWNLOAD_DATA_ERROR}})
    {
        SCOPED_TRACE(at.units);
        const auto image = std::make_shared<const std::string>(Pattern(at.units));
        // Rounded up: 16777216 bytes make 65536 frames, and one byte more makes 65537, the last of
        // them carrying a single byte.
        const std::uint64_t frames = (at.units + 255) / 256;
        // A frame per ACK as the device sends them, then its ETB.
        auto unit = [image, frames](std::uint64_t i) {
            if (i == frames)
                return std::string(1, '\x17');
            return "\x02" + image->substr(i * 256, 256) + "\x03";
        };
        // The total counts the image, two framing bytes per frame and the closing ETB: 16777216 +
        // 131072 + 1 = 16908289 bytes at the bound.
        EndlessDevice device({{1, kAck}, {3, kAck}}, unit, at.units + 2 * frames + 1, true);
        TempDir out;
        const std::string target = out.Path() + "/E1.bin";
        WriteFile(target, kOldTarget);
        CSerialPort port(wxString::FromUTF8(device.SlavePath()), nullptr);
        CLongProtocol protocol(nullptr);
        protocol.SetInterface(&port);
        EXPECT_EQ(at.expected,
                  protocol.download("E1", wxString::FromUTF8(target), kOrderTimeout, kReadTimeout));
        EXPECT_TRUE(SameBytes(at.expected == DOWNLOAD_OK ? *image : kOldTarget, ReadFile(target)));
    }
}

TEST(StreamBound, DataFileOfTheMostBytesIsWholeOneMoreFails)
{
    // Five 25-byte header records, then as many 12-byte measurements as fit.
    constexpr std::uint64_t kMost = (kMaxDownload - 5 * 25) / 12;
    // At most 1398090 measurements fit: 125 + 12 * 1398090 = 16777205, 11 bytes below the bound.
    // One more gives 16777217, a single byte above it.
    for (const AtBound& at : {AtBound{kMost, DOWNLOAD_OK}, AtBound{kMost + 1, DOWNLOAD_DATA_ERROR}})
    {
        SCOPED_TRACE(at.units);
        const auto records = Records(std::to_string(at.units));
        std::string file;
        // Unit 0 is the whole group of five headers, so the loop has to include at.units itself to
        // take in that many measurements.
        for (std::uint64_t i = 0; i <= at.units; ++i)
            file += records(i);
        EndlessDevice device({{kDataRequest, ""}}, records, file.size());
        TempDir out;
        const std::string target = out.Path() + "/ALPHA.txt";
        WriteFile(target, kOldTarget);
        CSerialPort port(wxString::FromUTF8(device.SlavePath()), nullptr);
        CLongProtocol protocol(nullptr);
        protocol.SetInterface(&port);
        EXPECT_EQ(at.expected, protocol.download("Data QL series", wxString::FromUTF8(target),
                                                 kOrderTimeout, kReadTimeout));
        EXPECT_TRUE(SameBytes(at.expected == DOWNLOAD_OK ? file : kOldTarget, ReadFile(target)));
    }
}

} // namespace
} // namespace faults
