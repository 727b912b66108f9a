// download against a scripted channel: the data memory's records and the E-memories' frames.
#include "protocol/LongProtocol.h"
#include "tests/support/DeviceRecords.h"
#include "tests/support/FakeInterface.h"
#include "tests/support/ReportSink.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WireFrames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// The two timeouts differ so that the recorded calls show which one was passed on: the data
// memory's reads and the handshake take this one, the E-memory's frames the other.
constexpr long kOrderTimeout = 30;
constexpr long kReadTimeout = 70;
const char* const kData = "Data QL series";
using namespace wire;

// Everything a data file holds up to its measurements, with the given count record.
std::string Headers(const std::string& count)
{
    // Six records of 25 bytes. The count is the fourth, right after the one that announces it, and
    // two more follow before the first measurement.
    return HeaderRecord("Device QL-7", "") + HeaderRecord("Serial 0042", "") +
           HeaderRecord("Liczno pomiarow:", "") + HeaderRecord(count, "") +
           HeaderRecord("Pomiary", "") + HeaderRecord("Nr  Wartosc  Jedn", "");
}

// Runs download against a channel that is fed its replies beforehand and logs each call. One Feed
// is one burst, and a read does not reach across into the next. Tests that go through several
// cases make a new channel and protocol for each, so that leftover replies and logged calls do not
// mix.
class DownloadTest : public ::testing::Test
{
protected:
    DownloadTest() { protocol.SetInterface(&fake); }

    int Download(const wxString& memory, const wxString& path)
    {
        return protocol.download(memory, path, kOrderTimeout, kReadTimeout);
    }

    // Opened once, closed at the end, nothing used while closed.
    void ExpectFramed()
    {
        const auto& calls = fake.Calls();
        // Guards front() and back() below. An ASSERT in a helper leaves only the helper; the
        // calling test goes on.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front().kind, FakeInterface::Call::Connect);
        EXPECT_EQ(calls.back().kind, FakeInterface::Call::Disconnect);
        EXPECT_EQ(fake.ConnectCount(), 1);
        EXPECT_FALSE(fake.Connected());
        EXPECT_TRUE(fake.Faults().empty());
    }

    // The reads of the data memory, as (wanted, received).
    std::vector<std::pair<unsigned, size_t>> Reads()
    {
        // Holds plain reads only; a SendAndRead, such as the request, is left out.
        std::vector<std::pair<unsigned, size_t>> reads;
        for (const auto& call : fake.Calls())
            if (call.kind == FakeInterface::Call::Read)
                reads.emplace_back(call.wanted, call.in.size());
        return reads;
    }

    std::string Target(const std::string& name = "NAME.txt") { return dir.Path() + "/" + name; }

    TempDir dir;
    // Declared before the protocol, which keeps a pointer to it, so the channel outlives its user.
    FakeInterface fake;
    ProgressOwner owner;
    ReportingProtocol protocol{owner};
};

TEST_F(DownloadTest, DataFileIsStoredAsItArrivedUpToTheCount)
{
    // The whole expected file: 6 records of 25 bytes and 3 of 12, 186 bytes in all. Measurements 4
    // to 6 are fed behind it in the same burst to show that reading stops at the count.
    const std::string records = Headers("3") + Measurements(1, 3);
    fake.Feed(records + Measurements(4, 6)); // one burst: a record never spans a pause here
    EXPECT_EQ(Download(kData, Target()), DOWNLOAD_OK);
    ExpectFramed();

    ASSERT_GE(fake.Calls().size(), 2u);
    // Call 0 is the connect, so the request is call 1. It is sent without reading an answer; the
    // records are fetched by the separate reads that follow.
    const auto& request = fake.Calls()[1];
    EXPECT_EQ(request.out, std::string("OKONAME.txt\r\n"));
    EXPECT_NE(request.noRead, 0);
    EXPECT_EQ(ReadFile(Target()), records);
    // Six header records, then three measurements; what follows the count is not read.
    std::vector<std::pair<unsigned, size_t>> expected(6, {25u, 25u});
    expected.insert(expected.end(), 3, {12u, 12u});
    EXPECT_EQ(Reads(), expected);
    for (const auto& call : fake.Calls())
    {
        if (call.kind == FakeInterface::Call::Read)
        {
            EXPECT_EQ(call.timeout, kOrderTimeout);
        }
    }
    // The 36 bytes of measurements 4 to 6 are still waiting as the rest of the one burst.
    EXPECT_EQ(fake.PendingChunks(), 1u);
    EXPECT_EQ(owner.Reported(), (std::vector<int>{0, 33, 100}));
}

TEST_F(DownloadTest, TwentyMeasurementsReportProgressEverySixteenRecords)
{
    fake.Feed(Headers("20") + Measurements(1, 25));
    EXPECT_EQ(Download(kData, Target()), DOWNLOAD_OK);
    EXPECT_EQ(ReadFile(Target()), Headers("20") + Measurements(1, 20));
    // After the opening 0, these are measurements 1, 17 and 20 out of 20: 5, 85 and 100 percent.
    // The last is reported although it does not fall on a step of sixteen.
    EXPECT_EQ(owner.Reported(), (std::vector<int>{0, 5, 85, 100}));
}

// Without a usable count the transfer runs until three reads in a row come back empty.
TEST_F(DownloadTest, WithoutCountEverythingIsKeptUntilSilence)
{
    struct Case
    {
        const char* name;
        std::string records;
        std::vector<int> progress;
    };
    // A digit helps only where a number can begin: "abc 12" gives no count, and a zero byte in
    // front ends the text before the 7. With no total to measure against, progress stays at the
    // single 0.
    const std::vector<Case> cases = {
        {"count 0", Headers("0") + Measurements(1, 4), {0}},
        {"no digits", Headers("abc 12") + Measurements(1, 4), {0}},
        {"blank", Headers("") + Measurements(1, 4), {0}},
        {"zero byte first", Headers(Bytes({0, '7'})) + Measurements(1, 4), {0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeInterface channel;
        ProgressOwner progress;
        ReportingProtocol data(progress);
        data.SetInterface(&channel);
        channel.Feed(c.records);
        // The loop variable refers to the element inside the vector, so the pointer difference is
        // its index and each case gets its own file.
        const std::string target = Target(std::string("t") + std::to_string(&c - cases.data()));
        EXPECT_EQ(data.download(kData, target, kOrderTimeout, kReadTimeout), DOWNLOAD_OK);
        EXPECT_EQ(ReadFile(target), c.records);
        EXPECT_EQ(progress.Reported(), c.progress);
        const auto& calls = channel.Calls();
        ASSERT_GE(calls.size(), 4u);
        // The last call is the disconnect, and the three before it are the empty reads that ended
        // the transfer.
        for (size_t i = calls.size() - 4; i < calls.size() - 1; ++i)
            EXPECT_TRUE(calls[i].kind == FakeInterface::Call::Read && calls[i].in.empty());
        // The read before those three still brought data, so the transfer stopped at the third
        // empty read and not later.
        EXPECT_NE(calls[calls.size() - 5].in.size(), 0u);
    }
}

// The count is the record's text up to a zero byte, read as a decimal number.
TEST_F(DownloadTest, CountIsReadLikeADecimalNumber)
{
    // Each of these means 2: blanks and a plus sign in front, leading zeros and text behind change
    // nothing. In the sixth the zero byte ends the text, so the two nines behind it are not read.
    const std::vector<std::string> counts = {"2", "  2  ", "+2", "2 pomiary", "0002",
                                             Bytes({'2', 0, '9', '9'}), "\t2"};
    for (size_t i = 0; i < counts.size(); ++i)
    {
        SCOPED_TRACE(i);
        FakeInterface channel;
        // With no owner there is nobody to report progress to; the download has to work all the
        // same.
        CLongProtocol data(nullptr);
        data.SetInterface(&channel);
        // Five measurements are on offer and two are expected in the file, so a count that was
        // misread as none or as a larger number shows in the contents.
        channel.Feed(Headers(counts[i]) + Measurements(1, 5));
        const std::string target = Target("c" + std::to_string(i));
        EXPECT_EQ(data.download(kData, target, kOrderTimeout, kReadTimeout), DOWNLOAD_OK);
        EXPECT_EQ(ReadFile(target), Headers(counts[i]) + Measurements(1, 2));
    }
}

TEST_F(DownloadTest, SilenceBeforeTheCountIsReachedIsADataError)
{
    // The third stream has its count in the second record and still fails on silence, so the count
    // is found by the record before it and not by its position. In the last, 4294967298 is 2^32 +
    // 2: wrapped to 2, it would be satisfied by the three measurements and end as a success.
    const std::vector<std::string> streams = {
        Headers("5") + Measurements(1, 3),
        Headers("5"),
        HeaderRecord("Liczno", "") + HeaderRecord("5", ""),
        // Beyond 32 bits the count stays large: it does not wrap round to 2.
        Headers("4294967298") + Measurements(1, 3),
    };
    for (size_t i = 0; i < streams.size(); ++i)
    {
        SCOPED_TRACE(i);
        FakeInterface channel;
        CLongProtocol data(nullptr);
        data.SetInterface(&channel);
        channel.Feed(streams[i]);
        const std::string target = Target("d" + std::to_string(i));
        EXPECT_EQ(data.download(kData, target, kOrderTimeout, kReadTimeout), DOWNLOAD_DATA_ERROR);
        // An incomplete file is not written at all.
        EXPECT_FALSE(std::filesystem::exists(target));
        EXPECT_FALSE(channel.Connected());
    }
}

// There is no resynchronisation: a record cut by a pause is lost, and the file with it.
TEST_F(DownloadTest, RecordCutByAPauseIsADataError)
{
    // Both ways of ending are tried. With a count of 0 silence would normally end the file well,
    // but the fragment must spoil it there too.
    for (const char* count : {"2", "0"})
    {
        SCOPED_TRACE(count);
        FakeInterface channel;
        CLongProtocol data(nullptr);
        data.SetInterface(&channel);
        const std::string first = Measurements(1, 1);
        // Five of the record's 12 bytes come before the pause. The other seven open the next
        // burst, where reading on in steps of 12 would take every later record out of place.
        channel.Feed(Headers(count) + first.substr(0, 5));
        channel.Feed(first.substr(5) + Measurements(2, 2) + Measurements(3, 3));
        EXPECT_EQ(data.download(kData, Target(), kOrderTimeout, kReadTimeout), DOWNLOAD_DATA_ERROR);
        EXPECT_FALSE(std::filesystem::exists(Target()));
    }
}

TEST_F(DownloadTest, EMemoryFramesAreStoredWithoutTheirFramingBytes)
{
    // Holds each byte value once, so ACK and ETB also occur as data and must not be taken for
    // control bytes there. It is also the largest content: 256 bytes and 2 of framing make the 258
    // asked for below.
    std::string full;
    for (int i = 0; i < 256; ++i)
        full.push_back(static_cast<char>(i));
    // The first ACK answers the ENQ, the second the selection of the memory. Each later chunk is
    // the reply to one ACK sent by the protocol.
    fake.Feed(std::string(1, ACK));
    fake.Feed(std::string(1, ACK));
    fake.Feed(EFrame(full));
    fake.Feed(EFrame("")); // acknowledged, nothing stored
    fake.Feed(EFrame("abc"));
    fake.Feed(std::string(1, ETB));
    fake.Feed(EFrame("never asked for"));
    EXPECT_EQ(Download("E2", Target("E2.bin")), DOWNLOAD_OK);
    ExpectFramed();
    EXPECT_EQ(ReadFile(Target("E2.bin")), full + "abc");

    const auto writes = fake.Writes();
    // Four ACKs go out: one after the handshake to ask for the first frame, then one for each of
    // the three frames, the empty one included. The ETB gets no answer.
    std::vector<std::string> expected = {std::string(1, ENQ), std::string("E2\r")};
    expected.insert(expected.end(), 4, std::string(1, ACK));
    EXPECT_EQ(writes, expected);
    for (const auto& call : fake.Calls())
        if (call.kind == FakeInterface::Call::SendAndRead && call.out == std::string(1, ACK))
        {
            EXPECT_EQ(call.wanted, 258u);
            EXPECT_EQ(call.timeout, kReadTimeout);
            EXPECT_EQ(call.noRead, 0);
        }
    // The frame fed after the ETB is still waiting, so nothing was read past the end of the image.
    EXPECT_EQ(fake.PendingChunks(), 1u);
    // The size is unknown: each stored frame is a sign of activity.
    EXPECT_EQ(owner.Reported(), std::vector<int>(3, CLongProtocol::kProgressActivity));
}

// Only the device's ETB ends the image: silence before it leaves an image that may be cut.
TEST_F(DownloadTest, EMemorySilenceBeforeEtbIsADataError)
{
    fake.Feed(std::string(1, ACK));
    fake.Feed(std::string(1, ACK));
    fake.Feed(EFrame("one"));
    fake.Feed(EFrame("two"));
    EXPECT_EQ(Download("E", Target("E.bin")), DOWNLOAD_DATA_ERROR);
    ExpectFramed();
    EXPECT_FALSE(std::filesystem::exists(Target("E.bin")));
    ASSERT_GE(fake.Writes().size(), 2u);
    // A memory name without a digit still gives a selection of three bytes, with a zero where "E2"
    // has its digit.
    EXPECT_EQ(fake.Writes()[1], Bytes({'E', 0, 0x0D}));
    EXPECT_EQ(fake.Writes().size(), 5u); // ENQ, selection, three ACKs
}

TEST_F(DownloadTest, HandshakeFailureLeavesTargetUntouched)
{
    // The number of writes shows how far the handshake got: 1 is the ENQ alone, 2 the ENQ and the
    // selection.
    struct Case
    {
        std::vector<std::string> replies;
        int result;
        size_t writes;
    };
    // At both steps silence and a wrong byte count alike as a failure; only the step decides which
    // error is returned.
    const std::vector<Case> cases = {
        {{}, DOWNLOAD_ENQ_ERROR, 1},
        {{"\x15"}, DOWNLOAD_ENQ_ERROR, 1},
        {{std::string(1, ACK)}, DOWNLOAD_EX_ERROR, 2},
        {{std::string(1, ACK), "E"}, DOWNLOAD_EX_ERROR, 2},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        FakeInterface channel;
        CLongProtocol eMemory(nullptr);
        eMemory.SetInterface(&channel);
        for (const std::string& reply : cases[i].replies)
            channel.Feed(reply);
        const std::string target = Target("h" + std::to_string(i));
        // Existing contents prove that a failed handshake neither empties nor replaces the target.
        WriteFile(target, "keep me");
        EXPECT_EQ(eMemory.download("E1", target, kOrderTimeout, kReadTimeout), cases[i].result);
        EXPECT_EQ(ReadFile(target), "keep me");
        EXPECT_EQ(channel.Writes().size(), cases[i].writes);
        EXPECT_EQ(channel.Calls().back().kind, FakeInterface::Call::Disconnect);
        EXPECT_FALSE(channel.Connected());
        for (const auto& call : channel.Calls())
        {
            if (call.kind == FakeInterface::Call::SendAndRead)
            {
                EXPECT_EQ(call.timeout, kOrderTimeout);
            }
        }
    }
}

TEST_F(DownloadTest, OtherMemoriesExchangeNothingAndLeaveTheTarget)
{
    const std::string existing = Target("exists.txt");
    WriteFile(existing, "keep me");
    // Names are compared exactly: "e1" and "Data QL Series" differ from known memories only in
    // case and are treated like any other name. The result is still DOWNLOAD_OK, with the port
    // opened and closed once per call.
    for (const char* memory : {"Bootloader QL series", "Bootloader K, M, R series", "None", "",
                               "e1", "Data QL Series"})
    {
        SCOPED_TRACE(memory);
        FakeInterface channel;
        CLongProtocol other(nullptr);
        other.SetInterface(&channel);
        // A reply lies ready so that a handshake started by mistake would not stop at silence; its
        // bytes would show in Written.
        channel.Feed(std::string(1, ACK));
        EXPECT_EQ(other.download(memory, existing, kOrderTimeout, kReadTimeout), DOWNLOAD_OK);
        EXPECT_EQ(other.download(memory, Target("new.txt"), kOrderTimeout, kReadTimeout),
                  DOWNLOAD_OK);
        EXPECT_EQ(ReadFile(existing), "keep me");
        EXPECT_FALSE(std::filesystem::exists(Target("new.txt")));
        EXPECT_TRUE(channel.Written().empty());
        EXPECT_EQ(channel.ConnectCount(), 2);
        EXPECT_FALSE(channel.Connected());
    }
}

TEST_F(DownloadTest, FailingConnectIsReturnedAndNothingHappens)
{
    const std::string existing = Target();
    WriteFile(existing, "keep me");
    // Both kinds of memory take the same way out: the connect's own result is returned, and a
    // disconnect is still made after the failed connect.
    for (const char* memory : {kData, "E1"})
    {
        SCOPED_TRACE(memory);
        FakeInterface channel;
        CLongProtocol data(nullptr);
        data.SetInterface(&channel);
        channel.FailConnect(-1);
        EXPECT_EQ(data.download(memory, existing, kOrderTimeout, kReadTimeout), -1);
        EXPECT_TRUE(channel.Written().empty());
        EXPECT_EQ(ReadFile(existing), "keep me");
        EXPECT_EQ(channel.Calls().back().kind, FakeInterface::Call::Disconnect);
    }
}

TEST_F(DownloadTest, TargetThatCannotBeCreatedIsAFileError)
{
    const std::string missing = dir.Path() + "/no such folder/NAME.txt";
    // Found out before the device is woken: the port is not even opened.
    fake.Feed(Headers("1") + Measurements(1, 1));
    EXPECT_EQ(Download(kData, missing), DOWNLOAD_FILE_ERROR);
    EXPECT_TRUE(fake.Calls().empty());

    FakeInterface channel;
    CLongProtocol eMemory(nullptr);
    eMemory.SetInterface(&channel);
    // The replies of a good transfer are ready, so the error can come only from the target.
    channel.Feed(std::string(1, ACK));
    channel.Feed(std::string(1, ACK));
    channel.Feed(EFrame("data"));
    EXPECT_EQ(eMemory.download("E3", missing, kOrderTimeout, kReadTimeout), DOWNLOAD_FILE_ERROR);
    EXPECT_TRUE(channel.Calls().empty());
    // The missing folder is not created on the way either.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/no such folder"));
}

// A device file is no place for a download: refused before the device is woken.
TEST_F(DownloadTest, TargetThatIsNoRegularFileIsAFileError)
{
    // On Linux this device can be opened for writing, and only the writes fail for lack of space.
    // Trying to open the target would therefore not be enough to refuse it.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    for (const char* memory : {kData, "E1"})
    {
        SCOPED_TRACE(memory);
        FakeInterface channel;
        CLongProtocol other(nullptr);
        other.SetInterface(&channel);
        channel.Feed(std::string(1, ACK));
        EXPECT_EQ(other.download(memory, "/dev/full", kOrderTimeout, kReadTimeout),
                  DOWNLOAD_FILE_ERROR);
        EXPECT_TRUE(channel.Calls().empty());
    }
}

TEST_F(DownloadTest, NameWithHighBytesIsRequestedUnchanged)
{
    // E9 B1 80 would pass as a single UTF-8 character, while FF never occurs in UTF-8. Decoding
    // the name that way would merge bytes or fail, so the request shows whether each byte was
    // kept.
    const std::string name = Bytes({'P', 0xE9, 0xB1, 0x80, 0xFF});
    // The way a listed name reaches a path: the list's text, joined to the folder.
    const wxString path = wxString::FromUTF8(dir.Path()) + "/" +
                          CLongProtocol::FromBytes(name.data(), name.size()) + ".txt";
    fake.Feed(Headers("1") + Measurements(1, 1));
    EXPECT_EQ(Download(kData, path), DOWNLOAD_OK);
    ASSERT_GE(fake.Writes().size(), 1u);
    EXPECT_EQ(fake.Writes()[0], "OKO" + name + ".txt\r\n");
    // On disk the name is in the file-name encoding.
    const std::string onDisk(path.mb_str(wxConvFile));
    EXPECT_EQ(ReadFile(onDisk), Headers("1") + Measurements(1, 1));
}

// The request holds at most 251 name bytes; a longer name is refused, not cut.
TEST_F(DownloadTest, NameTooLongForTheRequestIsAFileError)
{
    // "OKO" and the line end add 5 bytes, which brings the request to exactly 256.
    const std::string longest(251, 'n');
    // A count of 0 lets the transfer end well on silence, so no measurements are needed to test
    // the name.
    fake.Feed(Headers("0"));
    EXPECT_EQ(Download(kData, Target(longest)), DOWNLOAD_OK);
    ASSERT_GE(fake.Writes().size(), 1u);
    EXPECT_EQ(fake.Writes()[0].size(), 256u);
    EXPECT_EQ(fake.Writes()[0], "OKO" + longest + "\r\n");

    // The second name begins with a character beyond 0xFF, which has no single byte to stand for
    // it. Its literal is split because the letters "ab" would otherwise be read as further digits
    // of the hex escape.
    for (const wxString& name : {wxString(std::string(252, 'n')),
                                 wxString::FromUTF8("\xc5\xbc" "ab.txt")}) // not one byte each
    {
        FakeInterface channel;
        CLongProtocol data(nullptr);
        data.SetInterface(&channel);
        const wxString path = wxString::FromUTF8(dir.Path()) + "/" + name;
        EXPECT_EQ(data.download(kData, path, kOrderTimeout, kReadTimeout), DOWNLOAD_FILE_ERROR);
        EXPECT_TRUE(channel.Written().empty());
        EXPECT_FALSE(channel.Connected());
        EXPECT_FALSE(std::filesystem::exists(std::string(path.mb_str(wxConvFile))));
    }
}

TEST_F(DownloadTest, NoInterfaceFailsLikeAClosedPort)
{
    // SetInterface is not called here. The result is the same -1 that the tests use for a failing
    // connect, and no file is made.
    CLongProtocol unbound(nullptr);
    EXPECT_EQ(unbound.download(kData, Target(), kOrderTimeout, kReadTimeout), -1);
    EXPECT_FALSE(std::filesystem::exists(Target()));
}
} // namespace
