// Block bootloader variant against the scripted fake device.
#include "tests/protocol/UploadFixture.h"

#include <fcntl.h>

#include <climits>
#include <cstdlib>
#include <fstream>

namespace upload_test
{
namespace
{
// Uploads images to a fake device through the block protocol and compares the writes, byte for
// byte, with blocks built here from the same bytes. WholeUpload puts together the expected
// sequence, and Receiver gives the replies that let an upload run to its end; the failure tests
// swap one of those replies for another. A write's index in that sequence is also its block
// number, so index 0 is the header and index n is data block n, with EOT and the end block behind
// the data. Tests with several cases use a new fake device for each.
const std::string kAckC = std::string(1, ACK) + "C";
// The block that follows EOT: number 0 like the header, but with an empty name, so its 128 data
// bytes are all zero.
const std::string kEnd = CrcBlock(0, "", 128, '\0');

// A healthy receiver: ACK 'C' for the header (the first block) and EOT, ACK for every other block.
class Receiver
{
public:
    std::string operator()(const std::string& out)
    {
        // The end block carries number 0 just as the header does, so the header is known by being
        // the first write. Judged by number, the end block would get two bytes where the upload
        // asks for one.
        const bool header = !m_started;
        m_started = true;
        return header || out == std::string(1, EOT) ? kAckC : std::string(1, ACK);
    }

private:
    // Not reset after an upload, so one Receiver serves one upload: a second header would get ACK
    // alone, which ends the upload with UPLOAD_DATA_ERROR.
    bool m_started = false;
};

std::string Header(const std::string& name)
{
    // A name of 127 bytes leaves one zero behind it in a short block; a name of 128 would leave
    // none there, so it takes a long block.
    return CrcBlock(0, name, name.size() < 128 ? 128 : 1024, '\0');
}

// The data blocks an image of these bytes should become.
std::vector<std::string> DataBlocks(const std::string& bytes)
{
    std::vector<std::string> blocks;
    for (size_t at = 0, number = 1; at < bytes.size(); at += 1024, ++number)
    {
        // The last part may be short: 1500 bytes give parts of 1024 and 476. A part below 128
        // bytes goes into a short block, a larger one into a long block, and 0x1C fills up either.
        const std::string part = bytes.substr(at, 1024);
        blocks.push_back(
            CrcBlock(static_cast<unsigned>(number), part, part.size() < 128 ? 128 : 1024, 0x1C));
    }
    return blocks;
}

std::vector<std::string> WholeUpload(const std::string& name, const std::string& bytes)
{
    // An empty image has no data blocks, which leaves three writes: header, EOT and end block.
    std::vector<std::string> writes = {Header(name)};
    for (const std::string& block : DataBlocks(bytes))
        writes.push_back(block);
    writes.push_back(std::string(1, EOT));
    writes.push_back(kEnd);
    return writes;
}

class BlockUploadTest : public UploadTest
{
protected:
    // The device is waiting: its 'C' is there before the upload starts.
    void Ready(std::map<size_t, std::string> special = {})
    {
        // This 'C' answers no write, so it is fed as input ahead of the upload; the other replies
        // come from the responder, one for each write.
        fake.Feed("C");
        Answer(Receiver(), std::move(special));
    }
};

TEST_F(BlockUploadTest, ImageOf1500BytesIsHeaderTwoBlocksEotAndEndBlock)
{
    const std::string bytes = Pattern(1500);
    Ready();
    EXPECT_EQ(UPLOAD_OK, Upload(kBlock, MakeImage(bytes, "ab.bin")));

    // Spelled out without CrcBlock, so a wrong layout in that helper shows here. 3 leading bytes,
    // 6 of name and 122 zeros make the 131 compared; the two CRC bytes behind them are left out.
    const std::string expected = std::string(1, SOH) + '\0' + '\xFF' + "ab.bin" +
                                 std::string(122, '\0');
    ASSERT_EQ(5u, fake.Writes().size());
    EXPECT_EQ(expected, fake.Writes()[0].substr(0, 131));
    EXPECT_EQ(WholeUpload("ab.bin", bytes), fake.Writes());
    // Block 2 has 1024 data bytes after its 3 leading ones. The image fills 1500 - 1024 = 476 of
    // them, the fill byte the other 548.
    EXPECT_EQ(std::string(548, 0x1C), fake.Writes()[2].substr(3 + 476, 548));
    // Progress sets whole blocks against the image size and so can pass 100: 2 * 102400 / 1500 is
    // 136.
    EXPECT_EQ((std::vector<int>{0, 68, 136}), Progress());

    // Waited for 'C' over twice the write time-out; each reply has its fixed length.
    const auto reads = CallsOf(FakeInterface::Call::Read);
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(1u, reads[0].wanted);
    EXPECT_EQ(2 * kWriteTimeout, reads[0].timeout);
    std::vector<unsigned> wanted;
    for (const auto& call : CallsOf(FakeInterface::Call::SendAndRead))
    {
        wanted.push_back(call.wanted);
        EXPECT_EQ(kWriteTimeout, call.timeout);
    }
    // The header and EOT are answered with two bytes, ACK and 'C', the data blocks and the end
    // block with one.
    EXPECT_EQ((std::vector<unsigned>{2, 1, 1, 2, 1}), wanted);
}

TEST_F(BlockUploadTest, ImageSizesGiveTheirBlocksAndProgress)
{
    // An empty image reports nothing, not even 0. A short block counts as 1024 bytes too, so 127
    // bytes give 102400 / 127 = 806, and the results are rounded down: 1025 bytes give 99 and 199.
    struct
    {
        size_t size;
        std::vector<int> progress;
    } cases[] = {
        {0, {}},
        {1, {0, 102400}},
        {127, {0, 806}},
        {128, {0, 800}},
        {1024, {0, 100}},
        {1025, {0, 99, 199}},
        {1500, {0, 68, 136}},
        {3072, {0, 33, 66, 100}},
    };
    for (const auto& c : cases)
    {
        FakeInterface device;
        ProgressOwner reports;
        ReportingProtocol fresh(reports);
        fresh.SetInterface(&device);
        device.Feed("C");
        device.Respond(Receiver());
        const std::string bytes = Pattern(c.size);
        const std::string path = MakeImage(bytes, "img" + std::to_string(c.size));
        EXPECT_EQ(UPLOAD_OK, fresh.upload(kBlock, path, kOrderTimeout, kWriteTimeout)) << c.size;
        EXPECT_EQ(WholeUpload("img" + std::to_string(c.size), bytes), device.Writes()) << c.size;
        EXPECT_EQ(c.progress, reports.Reported()) << c.size;
    }
}

TEST_F(BlockUploadTest, BlockNumberWrapsAfter255)
{
    // 257 full blocks and one byte more: 258 data blocks, the last of them short, and 261 writes
    // with the header, EOT and the end block.
    const std::string bytes = Pattern(257 * 1024 + 1);
    Ready();
    EXPECT_EQ(UPLOAD_OK, Upload(kBlock, MakeImage(bytes)));
    const auto sent = fake.Writes();
    ASSERT_EQ(1u + 258 + 2, sent.size());
    EXPECT_EQ(WholeUpload("image.bin", bytes), sent);
    // The second byte holds the low eight bits of the block number and the third their complement:
    // 256 goes out as 0x00 0xFF, 258 as 0x02 0xFD.
    EXPECT_EQ(Bytes({STX, 0xFF, 0x00}), sent[255].substr(0, 3)) << "block 255";
    EXPECT_EQ(Bytes({STX, 0x00, 0xFF}), sent[256].substr(0, 3)) << "block 256";
    EXPECT_EQ(Bytes({STX, 0x01, 0xFE}), sent[257].substr(0, 3)) << "block 257";
    EXPECT_EQ(Bytes({SOH, 0x02, 0xFD}), sent[258].substr(0, 3)) << "block 258, short";
    // The progress count does not wrap.
    const std::vector<int> progress = Progress();
    // The 0 of the start and one report for each data block, so progress[n] belongs to block n.
    // For block 256 that is 26214400 / 263169 = 99, for block 258 it is 100.
    ASSERT_EQ(259u, progress.size());
    EXPECT_EQ(static_cast<int>(256 * 102400ull / bytes.size()), progress[256]);
    EXPECT_EQ(static_cast<int>(258 * 102400ull / bytes.size()), progress[258]);
}

TEST_F(BlockUploadTest, HeaderIsShortUpTo127NameBytes)
{
    for (size_t length : {127, 128})
    {
        FakeInterface device;
        protocol.SetInterface(&device);
        device.Feed("C");
        device.Respond(Receiver());
        const std::string name(length, 'h');
        EXPECT_EQ(UPLOAD_OK, Upload(kBlock, MakeImage("x", name)));
        ASSERT_FALSE(device.Writes().empty());
        EXPECT_EQ(Header(name), device.Writes()[0]) << length;
        EXPECT_EQ(length == 127 ? 133u : 1029u, device.Writes()[0].size());
    }
    // The devices of the loop are gone by now, while the protocol lives on in the fixture and must
    // not keep a pointer to one of them.
    protocol.SetInterface(&fake);
}

TEST_F(BlockUploadTest, HeaderNameIsTheLastPathPartAsLatin1)
{
    // On disk the name is UTF-8; the device gets one byte per character.
    Ready();
    // The literal is split because 'b' and 'a' are hex digits and would otherwise be read as part
    // of the \xB3 escape.
    const std::string path = MakeImage("x", "pr\xC3\xB3" "ba.s19");
    EXPECT_EQ(UPLOAD_OK, Upload(kBlock, path));
    ASSERT_FALSE(fake.Writes().empty());
    EXPECT_EQ(Header("pr\xF3" "ba.s19"), fake.Writes()[0]);
}

TEST_F(BlockUploadTest, NameThatIsNoLatin1TextIsRefusedBeforeAnyByte)
{
    Ready();
    // U+0142, a letter beyond Latin-1.
    EXPECT_EQ(UPLOAD_FILE_ERROR, Upload(kBlock, MakeImage("x", "\xC5\x82" "ad.bin")));
    EXPECT_EQ("", fake.Written());
    EXPECT_TRUE(fake.Calls().empty()) << "the port was not even opened";
}

TEST_F(BlockUploadTest, ImageIsReadOnlyAndReadAsItIsSent)
{
    // 1 MiB lies far above the 64 KiB limit checked at the end, so an image read in one go would
    // leave the file position beyond it.
    const std::string bytes = Pattern(1 << 20);
    const std::string path = MakeImage(bytes);
    int mode = -1;
    long long position = -1;
    fake.Feed("C");
    Receiver receiver;
    // Answers as Receiver does, and looks at the open files once on the way. The second byte is
    // the block number, which blocks 257, 513 and 769 also carry as 1; mode, once set, keeps those
    // from looking again.
    Answer([&](const std::string& out) {
        // At the first data block, find the image among the open descriptors.
        if (out.size() > 2 && out[1] == 1 && mode < 0)
        {
            char target[PATH_MAX];
            for (int fd = 0; fd < 1024; ++fd)
            {
                const std::string link = "/proc/self/fd/" + std::to_string(fd);
                // readlink adds no terminating zero, so the returned length has to bound the name.
                // For a number that is not open it returns -1.
                const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
                if (n <= 0 || std::string(target, n) != path)
                    continue;
                std::ifstream info("/proc/self/fdinfo/" + std::to_string(fd));
                std::string key, value;
                while (info >> key >> value)
                {
                    if (key == "pos:")
                        position = std::stoll(value);
                    // The kernel prints the flags in octal, and O_ACCMODE keeps just the access
                    // mode of them.
                    if (key == "flags:")
                        mode = static_cast<int>(std::strtol(value.c_str(), nullptr, 8) & O_ACCMODE);
                }
            }
        }
        return receiver(out);
    });
    EXPECT_EQ(UPLOAD_OK, Upload(kBlock, path));
    EXPECT_EQ(O_RDONLY, mode);
    // The 1024 bytes of the first block have been read by now. Buffering may have read further
    // ahead, so the position is held to a range and not to one value.
    EXPECT_GE(position, 1024);
    EXPECT_LT(position, 1 << 16) << "the whole image was read at once";
}

TEST_F(BlockUploadTest, NoCGivesNoCWithoutAByteSent)
{
    struct
    {
        const char* label;
        std::vector<std::string> input;
        // How often the upload asks for input. An unwanted byte costs one read and the wait goes
        // on; silence or a zero byte ends it. In the last case the 'C' behind the zero byte is not
        // asked for any more.
        size_t reads;
    } cases[] = {
        {"silence", {}, 1},
        {"zero byte", {std::string(1, '\0')}, 1},
        {"other bytes, then silence", {"x", std::string(1, NAK), "q"}, 4},
        {"other bytes, then a zero byte", {"x", std::string(1, '\0'), "C"}, 2},
    };
    const std::string image = MakeImage("abc");
    for (const auto& c : cases)
    {
        FakeInterface device;
        protocol.SetInterface(&device);
        for (const std::string& chunk : c.input)
            device.Feed(chunk);
        EXPECT_EQ(UPLOAD_NO_C, Upload(kBlock, image)) << c.label;
        EXPECT_EQ("", device.Written()) << c.label;
        size_t reads = 0;
        for (const auto& call : device.Calls())
            if (call.kind == FakeInterface::Call::Read)
            {
                ++reads;
                // The wait starts anew with its full 140 ms after each dropped byte.
                EXPECT_EQ(2 * kWriteTimeout, call.timeout) << c.label;
            }
        EXPECT_EQ(c.reads, reads) << c.label;
    }
    protocol.SetInterface(&fake);
}

TEST_F(BlockUploadTest, OtherBytesBeforeCAreDropped)
{
    fake.Feed("\x15");
    fake.Feed("?");
    // Ready queues its 'C' behind the two bytes that have to be skipped, so it must come after
    // them.
    Ready();
    EXPECT_EQ(UPLOAD_OK, Upload(kBlock, MakeImage("abc")));
    EXPECT_EQ(WholeUpload("image.bin", "abc"), fake.Writes());
}

TEST_F(BlockUploadTest, QueuedCsAreDiscardedBeforeTheHeader)
{
    // The receiver repeated 'C' while nobody listened; one more arrived in a later burst.
    fake.Feed("CCC");
    fake.Feed("C");
    Answer(Receiver());
    // Left in the queue, two of the spare 'C's would be read as the two-byte reply to the header,
    // and the upload would fail there.
    EXPECT_EQ(UPLOAD_OK, Upload(kBlock, MakeImage("abc")));
    EXPECT_EQ(WholeUpload("image.bin", "abc"), fake.Writes());
    const auto reads = CallsOf(FakeInterface::Call::Read);
    ASSERT_LE(2u, reads.size());
    // reads[0] is the wait for the 'C' itself; the later reads clear what is still queued.
    for (size_t i = 1; i < reads.size(); ++i)
        EXPECT_EQ(0, reads[i].timeout) << "discarding waits for nothing";
}

TEST_F(BlockUploadTest, FailuresEndTheTransferAtTheirStep)
{
    const std::string bytes = Pattern(4 * 1024 + 100); // five data blocks
    const std::vector<std::string> whole = WholeUpload("image.bin", bytes);
    // n * 102400 / 4196, rounded down, for n from 0 to 5 blocks.
    const std::vector<int> allProgress = {0, 24, 48, 73, 97, 122};
    struct
    {
        const char* label;
        // Keyed by write index: 0 is the header, 1 to 5 are the data blocks, 6 is EOT and 7 the
        // end block.
        std::map<size_t, std::string> special;
        int result;
        size_t writes;
        // A data block is reported even if it is then refused: with block 2 refused there are
        // three reports, 0, 24 and 48.
        size_t reports;
        bool touched;            // a data block went out
        // Leaves out the fill: the fifth block adds 100 bytes to 4096, not 1024. A refused first
        // block sets touched but leaves this at 0.
        std::uint64_t confirmed; // image bytes acknowledged
    } cases[] = {
        {"header answered ACK alone", {{0, std::string(1, ACK)}}, UPLOAD_DATA_ERROR, 1, 1, false, 0},
        {"header answered C ACK", {{0, "C\x06"}}, UPLOAD_DATA_ERROR, 1, 1, false, 0},
        {"header unanswered", {{0, ""}}, UPLOAD_DATA_ERROR, 1, 1, false, 0},
        {"block 2 of 5 refused", {{2, std::string(1, NAK)}}, UPLOAD_DATA_ERROR, 3, 3, true, 1024},
        {"last block unanswered", {{5, ""}}, UPLOAD_DATA_ERROR, 6, 6, true, 4096},
        {"block answered with C", {{1, "C"}}, UPLOAD_DATA_ERROR, 2, 2, true, 0},
        {"EOT answered ACK alone", {{6, std::string(1, ACK)}}, UPLOAD_EOT_ERROR, 7, 6, true, 4196},
        {"EOT answered NAK", {{6, std::string(1, NAK)}}, UPLOAD_EOT_ERROR, 7, 6, true, 4196},
        {"EOT answered C ACK", {{6, "C\x06"}}, UPLOAD_EOT_ERROR, 7, 6, true, 4196},
        {"end block refused", {{7, std::string(1, NAK)}}, UPLOAD_END_ERROR, 8, 6, true, 4196},
        {"end block unanswered", {{7, ""}}, UPLOAD_END_ERROR, 8, 6, true, 4196},
    };
    const std::string image = MakeImage(bytes);
    for (const auto& c : cases)
    {
        FakeInterface device;
        ProgressOwner reports;
        ReportingProtocol fresh(reports);
        fresh.SetInterface(&device);
        device.Feed("C");
        Receiver receiver;
        device.Respond(Answers([&](const std::string& out) { return receiver(out); }, c.special));
        EXPECT_EQ(c.result, fresh.upload(kBlock, image, kOrderTimeout, kWriteTimeout)) << c.label;
        // A failure cuts the full sequence short: no block is sent a second time, and no EOT
        // follows a refused one.
        EXPECT_EQ(std::vector<std::string>(whole.begin(), whole.begin() + c.writes),
                  device.Writes())
            << c.label;
        EXPECT_EQ(std::vector<int>(allProgress.begin(), allProgress.begin() + c.reports),
                  reports.Reported())
            << c.label;
        EXPECT_EQ(c.touched, fresh.ImageTouched()) << c.label;
        EXPECT_EQ(c.confirmed, fresh.ImageBytesConfirmed()) << c.label;
        EXPECT_EQ(FakeInterface::Call::Disconnect, device.Calls().back().kind) << c.label;
    }
}
} // namespace
} // namespace upload_test
