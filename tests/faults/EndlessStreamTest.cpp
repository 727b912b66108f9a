// A device that never stops sending: every reading loop must give up at its bound, fail, keep its
// memory flat and leave the old target alone.
#include "link/SerialPort.h"
#include "protocol/LongProtocol.h"
#include "tests/faults/Streams.h"
#include "tests/faults/Transfers.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <iostream>

namespace faults
{
namespace
{
constexpr long kOrderTimeout = 200;
constexpr long kReadTimeout = 200;

// What the line itself may hold between the device and the reader.
constexpr std::uint64_t kLineSlack = 256 * 1024;
// The device sends this much past the bound, so that a reader without one is seen to read on.
constexpr std::uint64_t kPastBound = 2 * kMiB;
// Memory the reader may take: the names of a full list, and little more for the downloads,
// which are not to be held whole.
constexpr std::uint64_t kListMemory = 16 * kMiB;
constexpr std::uint64_t kDownloadMemory = 8 * kMiB;
// Not a timing claim: the bound of a reader stuck in its loop.
constexpr std::chrono::seconds kHangBound(90);

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer keeps freed memory aside: the resident set says nothing about the reader.
constexpr bool kMemoryMeaningful = false;
#else
constexpr bool kMemoryMeaningful = true;
#endif

struct Stream
{
    enum Kind
    {
        List,
        EMemory,
        DataFile
    } kind;
    const char* what;
    std::vector<EndlessDevice::Exchange> opening;
    std::function<std::string(std::uint64_t)> unit;
    std::uint64_t bound; // stream bytes a reader may take before it must fail
    std::uint64_t memory;
};

void PrintTo(const Stream& stream, std::ostream* out)
{
    *out << stream.what;
}

class EndlessStream : public ::testing::TestWithParam<Stream>
{
};

TEST_P(EndlessStream, EndsInFailureAtItsBoundWithFlatMemory)
{
    const Stream& stream = GetParam();
    const bool list = stream.kind == Stream::List;
    const bool eMemory = stream.kind == Stream::EMemory;
    EndlessDevice device(stream.opening, stream.unit, stream.bound + kPastBound);
    TempDir out;
    const std::string target = out.Path() + (eMemory ? "/E1.bin" : "/ALPHA.txt");
    WriteFile(target, kOldTarget);

    CSerialPort port(wxString::FromUTF8(device.SlavePath()), nullptr);
    CLongProtocol protocol(nullptr);
    protocol.SetInterface(&port);
    const std::uint64_t before = EndlessDevice::Resident();
    const auto start = std::chrono::steady_clock::now();
    wxArrayString names;
    const int code = list ? protocol.PobierzListePlikow(names, kOrderTimeout, kReadTimeout)
                          : protocol.download(eMemory ? "E1" : "Data QL series",
                                              wxString::FromUTF8(target), kOrderTimeout,
                                              kReadTimeout);
    const auto took = std::chrono::steady_clock::now() - start;
    const std::uint64_t taken = device.Streamed();
    const std::uint64_t peak = std::max(device.PeakResident(), EndlessDevice::Resident());
    const std::uint64_t grown = peak > before ? peak - before : 0;

    EXPECT_EQ(DOWNLOAD_DATA_ERROR, code);
    EXPECT_FALSE(device.ReachedCap()) << "read on past its bound until the device stopped";
    EXPECT_LE(taken, stream.bound + kLineSlack);
    EXPECT_LT(took, kHangBound);
    if (kMemoryMeaningful)
    {
        EXPECT_LT(grown, stream.memory) << "memory grew with the stream";
    }
    if (!list)
    {
        EXPECT_TRUE(SameBytes(kOldTarget, ReadFile(target))) << "the old target changed";
    }
    EXPECT_FALSE(port.IsConnected());
    std::printf("[faults] endless %s: result %d, %.1f MiB taken of the stream, %zu names, memory "
                "grew %.1f MiB%s, %.1f s\n",
                stream.what, code, static_cast<double>(taken) / kMiB, names.size(),
                static_cast<double>(grown) / kMiB, kMemoryMeaningful ? "" : " (not judged here)",
                std::chrono::duration<double>(took).count());
    std::fflush(stdout);
}

INSTANTIATE_TEST_SUITE_P(
    Families, EndlessStream,
    ::testing::Values(
        Stream{Stream::List, "file list", {{5, ""}}, Entry, (kMaxEntries + 1) * 13, kListMemory},
        Stream{Stream::EMemory,
               "E-memory download",
               {{1, kAck}, {3, kAck}},
               Frame,
               (kMaxDownload / 256 + 1) * 258,
               kDownloadMemory},
        Stream{Stream::DataFile, "data file, count 0", {{kDataRequest, ""}}, Records("0"), kMaxDownload + 12,
               kDownloadMemory},
        Stream{Stream::DataFile,
               "data file, count past the bound",
               {{kDataRequest, ""}},
               Records("99999999"),
               kMaxDownload + 12,
               kDownloadMemory},
        Stream{Stream::DataFile,
               "data file, no count title",
               {{kDataRequest, ""}},
               [](std::uint64_t i) { return HeaderRecord("Naglowek " + std::to_string(i)); },
               kMaxDownload + 25,
               kDownloadMemory}),
    [](const ::testing::TestParamInfo<Stream>& info) {
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });
} // namespace
} // namespace faults
