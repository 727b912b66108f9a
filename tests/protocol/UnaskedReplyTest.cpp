// Bytes the device sent unasked (a burst of replies, a late reply to a request that timed out) are
// never taken for the reply to a later request.
#include "tests/protocol/UploadFixture.h"
#include "tests/support/DeviceRecords.h"

#include <algorithm>
#include <iterator>

namespace upload_test
{
namespace
{
const std::string kAckC = std::string(1, ACK) + "C";
const char* const kData = "Data QL series";

std::string Times(const std::string& reply, size_t count)
{
    std::string all;
    for (size_t i = 0; i < count; ++i)
        all += reply;
    return all;
}

// A data file of one measurement: the count title and record, then the measurement's titles.
std::string DataFile(const std::string& mark)
{
    std::string records;
    for (const std::string& text : {"Device " + mark, std::string("Liczno pomiarow:"),
                                    std::string("1"), std::string("Pomiary"), std::string("Nr")})
        records += HeaderRecord(text, "");
    return records + "M1 " + mark + std::string(8 - mark.size(), ' ') + '\n';
}

// Each device answers its first request or two, then repeats that answer several times over
// unasked, and falls silent. Only what it answered may count.
TEST_F(UploadTest, BurstOfRepliesThenSilenceIsNoSuccess)
{
    const std::string hex = ":0000000000\r\n:0000000100\r\n:0000000200\r\n:00000001FF\r\n";
    struct
    {
        const char* label;
        const char* memory;
        std::string image;
        std::vector<std::string> answers; // one chunk for each request, in order
        std::string burst;                // after the answers, unasked
        int result;
        std::uint64_t confirmed;
    } cases[] = {
        {"E-memory wake-up", "E2", Pattern(600), {std::string(1, ACK)}, Times("\x06", 8),
         UPLOAD_EX_ERROR, 0},
        {"line bootloader", kLine, hex, {"f1\r\n"}, Times("f1\r\n", 8), UPLOAD_DATA_ERROR, 13},
        {"block bootloader, data block", kBlock, Pattern(3000), {kAckC, std::string(1, ACK)},
         Times("\x06", 8), UPLOAD_DATA_ERROR, 1024},
        {"block bootloader, EOT", kBlock, Pattern(100), {kAckC, std::string(1, ACK), kAckC},
         Times(kAckC, 4), UPLOAD_END_ERROR, 100},
    };
    for (const auto& c : cases)
    {
        FakeInterface device;
        ProgressOwner reports;
        ReportingProtocol fresh(reports);
        fresh.SetInterface(&device);
        // The block bootloader's 'C' comes unasked too, and is awaited as such.
        if (std::string(c.memory) == kBlock)
            device.FeedUnasked("C");
        size_t index = 0;
        device.Respond([&](const std::string&) {
            const size_t i = index++;
            if (i + 1 == c.answers.size())
                device.FeedUnasked(c.burst);
            return i < c.answers.size() ? c.answers[i] : std::string();
        });
        const std::string image = MakeImage(c.image);
        EXPECT_EQ(c.result, fresh.upload(c.memory, image, kOrderTimeout, kWriteTimeout)) << c.label;
        EXPECT_EQ(c.confirmed, fresh.ImageBytesConfirmed()) << c.label;
        std::string dropped;
        for (const auto& discard : device.Discards())
            dropped += discard.dropped;
        EXPECT_EQ(c.burst, dropped) << c.label;
        // Every request was preceded by a discard that waits for nothing.
        for (size_t i = 0; i < device.Calls().size(); ++i)
        {
            if (device.Calls()[i].kind != FakeInterface::Call::SendAndRead)
                continue;
            const auto& discards = device.Discards();
            const bool before = std::any_of(discards.begin(), discards.end(), [&](const auto& d) {
                return d.at == i && d.quietMs == 0;
            });
            EXPECT_TRUE(before) << c.label << ": request " << i;
        }
    }
}

TEST_F(UploadTest, RejectedLineIsStillSentThreeTimesAfterABurst)
{
    const std::string line = ":0000000000\r\n";
    fake.Feed("f1\r\n");
    fake.FeedUnasked(Times("f1\r\n", 8));
    fake.Feed("f2\r\n");
    fake.Feed("f2\r\n");
    fake.Feed("f1\r\n");
    EXPECT_EQ(UPLOAD_OK, Upload(kLine, MakeImage(line + line)));
    EXPECT_EQ(std::vector<std::string>({line, line, line, line}), fake.Writes());
}

// A fetch runs downloads one after the other on one protocol object (the window's worker too):
// after one that failed, the answer that came too late for it must not become the next file.
TEST_F(UploadTest, LateReplyToAFailedRequestIsNotTheNextOnes)
{
    const std::string late = DataFile("late");
    const std::string wanted = DataFile("right");
    for (int i = 0; i < 3; ++i)
        fake.FeedSilence(); // the first file does not come in time...
    fake.FeedUnasked(late); // ...but after its download gave up
    fake.Feed(wanted);
    fake.Feed(DataFile("third"));

    const auto download = [&](const std::string& name) {
        return protocol.download(kData, wxString::FromUTF8(dir.Path() + "/" + name), kOrderTimeout,
                                 kWriteTimeout);
    };
    EXPECT_EQ(DOWNLOAD_DATA_ERROR, download("FIRST.txt"));
    EXPECT_EQ(DOWNLOAD_OK, download("SECOND.txt"));
    EXPECT_EQ(wanted, ReadFile(dir.Path() + "/SECOND.txt"));

    // The wait for quiet came once, right after the port was opened again, and no other one.
    std::vector<FakeInterface::Discard> waits;
    for (const auto& discard : fake.Discards())
        if (discard.quietMs > 0)
            waits.push_back(discard);
    ASSERT_EQ(1u, waits.size());
    EXPECT_EQ(kOrderTimeout, waits[0].quietMs);
    EXPECT_EQ(late, waits[0].dropped);
    ASSERT_LT(0u, waits[0].at);
    EXPECT_EQ(FakeInterface::Call::Connect, fake.Calls()[waits[0].at - 1].kind);
    EXPECT_EQ(2, fake.ConnectCount());

    // After a success the next operation starts at once.
    EXPECT_EQ(DOWNLOAD_OK, download("THIRD.txt"));
    for (const auto& discard : fake.Discards())
        EXPECT_TRUE(discard.quietMs == 0 || discard.at == waits[0].at);
}
// A device that streams E-memory frames without waiting for the ACKs: what is dropped as unasked
// was read all the same, and counts towards the download's bound. Without that the download reads
// on far past it, here up to the device's end sign.
TEST_F(UploadTest, FramesDroppedUnaskedCountTowardsTheDownloadsBound)
{
    const std::string frame = std::string(1, STX) + std::string(256, 'x') + std::string(1, ETX);
    std::string stream;
    for (int i = 0; i < 256; ++i)
        stream += frame; // 66 KiB before each reply is asked for
    constexpr int kFramesBeforeEnd = 1000; // 254 MiB of input in all: far past 16 MiB
    int frames = 0;
    fake.KeepLog(false);
    fake.Respond([&](const std::string& out) -> std::string {
        if (out == std::string(1, ENQ) || out.size() == 3) // wake-up, selection
            return std::string(1, ACK);
        if (++frames > kFramesBeforeEnd)
            return std::string(1, ETB);
        fake.FeedUnasked(stream);
        return frame;
    });
    EXPECT_EQ(DOWNLOAD_DATA_ERROR, protocol.download("E1", wxString::FromUTF8(dir.Path() + "/E1.bin"),
                                                     kOrderTimeout, kWriteTimeout));
    EXPECT_LT(frames, 300) << "read on past the bound";
    EXPECT_FALSE(FileExists(dir.Path() + "/E1.bin"));
}
} // namespace
} // namespace upload_test
