// A transfer succeeds only when the device proved it, against a scripted channel: an image that
// cannot go out sends nothing, silence, a hang-up or garbage before the device's end sign is a
// failure that leaves an existing target as it was, and no device can keep an operation going
// past its bounds.
#include "protocol/LongProtocol.h"
#include "tests/support/DeviceRecords.h"
#include "tests/support/FakeInterface.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WireFrames.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Milliseconds on the fake channel's clock. The three differ, so the wait for 'C', checked to end
// at 2 * 70 = 140, cannot pass with another timeout: twice the others would be 60 or 100.
constexpr long kOrderTimeout = 30;
constexpr long kWriteTimeout = 70;
constexpr long kReadTimeout = 50;
// This memory name makes download() ask for a measurement file by name, while "E1" to "E4" go
// through the ENQ handshake.
const char* const kData = "Data QL series";
using namespace wire;
const std::string kAck(1, ACK);
// Written to a target before a download. A failed one must leave exactly this text, so finding it
// again is the proof that nothing was replaced.
const std::string kOld = "the file as the user left it";

// File names are bytes: taken as the programs take them.
wxString PathOf(const std::string& bytes)
{
    return wxString(bytes.c_str(), wxConvFile);
}

// The five records that precede the measurements. The count is the third, straight after its
// title, and is passed as text so that a case can send "0" or an empty record.
std::string Headers(const std::string& count)
{
    return HeaderRecord("Device QL-7", "") + HeaderRecord("Liczno pomiarow:", "") +
           HeaderRecord(count, "") + HeaderRecord("Pomiary", "") + HeaderRecord("Nr  Wartosc", "");
}

// What a script item stands for: bytes that arrive together, silence, or the port going away.
struct Step
{
    enum Kind
    {
        Bytes,
        Silence,
        Hangup
    } kind;
    // Used for Kind::Bytes only; Play() ignores it for the other two.
    std::string bytes;
};
Step In(const std::string& bytes)
{
    return {Step::Bytes, bytes};
}
const Step kSilence{Step::Silence, {}};
const Step kHangup{Step::Hangup, {}};

// Queues the steps in order behind whatever the channel already holds, so a handshake must be fed
// first. A script that simply runs out counts as silence too, as the cases with no replies show.
void Play(FakeInterface& channel, const std::vector<Step>& steps)
{
    for (const Step& step : steps)
    {
        if (step.kind == Step::Bytes)
            channel.Feed(step.bytes);
        else if (step.kind == Step::Silence)
            channel.FeedSilence();
        else
            channel.FeedHangup();
    }
}

class ProofTest : public ::testing::Test
{
protected:
    ProofTest()
    {
        protocol.SetInterface(&fake);
        // Timeouts are measured on the channel's own clock, the one NowMs() reads, and not on real
        // time.
        protocol.SetClock(fake.Clock());
    }

    std::string At(const std::string& name) const { return dir.Path() + "/" + name; }

    // Everything in the folder: a failed download leaves no half-written file behind.
    std::vector<std::string> Files() const
    {
        // The names come in the order readdir gives them, which is unspecified: a caller that
        // expects more than one must sort first.
        std::vector<std::string> names;
        std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(dir.Path().c_str()), closedir);
        while (dirent* entry = readdir(folder.get()))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        return names;
    }

    TempDir dir;
    // Declared before protocol and therefore destroyed after it, so the channel set in the
    // constructor is still there when protocol goes.
    FakeInterface fake;
    CLongProtocol protocol{nullptr};
};

// Every case gives a file error before any call on the channel. An image that is only found bad
// halfway would leave the device with a part of it.
TEST_F(ProofTest, ImageThatCannotGoOutWholeSendsNothingWhateverThePort)
{
    struct Case
    {
        const char* why;
        const char* memory;
        std::string name;
        const char* content; // null: no such file
    };
    // 302 bytes with its line end, against the limit of 258. It must outlive the cases, which hold
    // only a pointer to its text.
    const std::string longLine = std::string(300, 'A') + "\r\n";
    // In the hex images, ":01" lacks the CR LF that ends ":00". The bytes C5 82 are UTF-8 for
    // U+0142, which lies past U+00FF, the last character Latin-1 can hold.
    const std::vector<Case> cases = {
        {"missing image, E-memory", "E1", "missing.bin", nullptr},
        {"folder, E-memory", "E2", "folder", nullptr},
        {"missing image, no family", "None", "missing.bin", nullptr},
        {"missing image, block bootloader", "Bootloader QL series", "missing.bin", nullptr},
        {"last line without its end", "Bootloader K, M, R series", "a.hex", ":00\r\n:01"},
        {"line longer than 258 bytes", "Bootloader K, M, R series", "b.hex", longLine.c_str()},
        {"header name without a Latin-1 form", "Bootloader QL series", "\xc5\x82.bin", "data"},
    };
    // The folder case also has null content, but its path exists: it checks that a name which can
    // be found is still not enough.
    mkdir(At("folder").c_str(), 0755);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        if (c.content)
            WriteFile(At(c.name), c.content);
        // The same result for both connect outcomes shows that the image is judged before the port
        // is tried.
        for (const int connect : {0, -1})
        {
            FakeInterface channel;
            channel.FailConnect(connect);
            // Acknowledges whatever is sent, so an upload that did start would get further and
            // show up in Calls().
            channel.Respond([](const std::string&) { return kAck; });
            CLongProtocol upload(nullptr);
            upload.SetInterface(&channel);
            EXPECT_EQ(upload.upload(c.memory, PathOf(At(c.name)), kOrderTimeout, kWriteTimeout),
                      UPLOAD_FILE_ERROR);
            // Not even opened: the device is never woken, no memory is selected or erased.
            EXPECT_TRUE(channel.Calls().empty());
        }
    }
}

TEST_F(ProofTest, NamesThatAreNoUtf8AreTheFilesTheyName)
{
    // The byte FF occurs in no valid UTF-8 text, so the name survives only if it is converted back
    // to the very same bytes.
    const std::string image = At("img\xff.bin");
    WriteFile(image, "payload");
    fake.Respond([](const std::string&) { return kAck; });
    EXPECT_EQ(protocol.upload("E1", PathOf(image), kOrderTimeout, kWriteTimeout), UPLOAD_OK);
    const std::vector<std::string> writes = fake.Writes();
    // Seven bytes fit into one frame: two handshake writes, the frame at index 2, and the closing
    // write.
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_EQ(writes[2], EFrame("payload"));

    FakeInterface device;
    CLongProtocol download(nullptr);
    download.SetInterface(&device);
    // The replies are queued before the download starts: one ACK for ENQ, one for the memory name,
    // then a frame and the ETB that ends the memory.
    device.Feed(kAck);
    device.Feed(kAck);
    device.Feed(EFrame("E2 image"));
    device.Feed(std::string(1, ETB));
    const std::string target = At("out\xfe.bin");
    EXPECT_EQ(download.download("E2", PathOf(target), kOrderTimeout, kReadTimeout), DOWNLOAD_OK);
    EXPECT_EQ(ReadFile(target), "E2 image");
}

TEST_F(ProofTest, EMemoryDownloadEndsOnlyWithTheDevicesEtb)
{
    struct Case
    {
        const char* why;
        std::vector<Step> replies; // to the ACKs after the handshake
        int result;
        std::string stored;
    };
    const std::string etb(1, ETB);
    // Success needs an ETB that arrives alone; an empty memory then replaces the old file with an
    // empty one. The literal "\x02" "abc" is split because a hex escape takes all hex digits that
    // follow, so a, b and c would become part of it.
    const std::vector<Case> cases = {
        {"frames then ETB", {In(EFrame("abc")), In(EFrame("de")), In(etb)}, DOWNLOAD_OK, "abcde"},
        {"an empty frame stores nothing", {In(EFrame("")), In(etb)}, DOWNLOAD_OK, ""},
        {"ETB at once: an empty memory", {In(etb)}, DOWNLOAD_OK, ""},
        {"silence at once", {}, DOWNLOAD_DATA_ERROR, kOld},
        {"silence after a frame", {In(EFrame("abc")), kSilence}, DOWNLOAD_DATA_ERROR, kOld},
        {"hang-up after a frame", {In(EFrame("abc")), kHangup}, DOWNLOAD_DATA_ERROR, kOld},
        {"frame cut by a pause", {In("\x02" "abc"), In("d\x03"), In(etb)}, DOWNLOAD_DATA_ERROR, kOld},
        {"no STX", {In("Xabc\x03"), In(etb)}, DOWNLOAD_DATA_ERROR, kOld},
        {"a lone byte other than ETB", {In("\x55"), In(etb)}, DOWNLOAD_DATA_ERROR, kOld},
        {"ETB with more after it", {In(etb + "x")}, DOWNLOAD_DATA_ERROR, kOld},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        FakeInterface channel;
        CLongProtocol download(nullptr);
        download.SetInterface(&channel);
        // These answer ENQ and the memory name. Without them the first replies of the case would
        // be taken for the handshake.
        channel.Feed(kAck);
        channel.Feed(kAck);
        Play(channel, c.replies);
        const std::string target = At("E1.bin");
        WriteFile(target, kOld);
        EXPECT_EQ(download.download("E1", target, kOrderTimeout, kReadTimeout), c.result);
        EXPECT_EQ(ReadFile(target), c.stored);
        EXPECT_EQ(Files(), std::vector<std::string>{"E1.bin"});
        // Only a hang-up counts as a lost port; silence and bad frames do not. The std::string
        // makes this a comparison of text, where two char pointers would compare addresses.
        EXPECT_EQ(channel.PortLost(), c.why == std::string("hang-up after a frame"));
        // The handshake, then one ACK per reply until the first that is not a frame.
        const std::vector<std::string> writes = channel.Writes();
        // At least one ACK follows the two handshake writes, even when the device then stays
        // silent: it is what asks for the first reply.
        ASSERT_GE(writes.size(), 3u);
        EXPECT_EQ(writes[0], std::string(1, ENQ));
        EXPECT_EQ(writes[1], "E1\r");
        for (size_t i = 2; i < writes.size(); ++i)
            EXPECT_EQ(writes[i], kAck);
    }
}

TEST_F(ProofTest, DataFileNeedsItsCountTitleAndCountRecord)
{
    struct Case
    {
        const char* why;
        std::vector<Step> replies;
        int result;
        bool stored; // the records replace the old file
    };
    const std::string garbage(300, '\x5a');
    // A count of 2 is complete with its second record. With a count of 0 or an empty one the
    // records run until silence, so a hang-up there proves nothing and fails, as does silence in
    // the middle of a record.
    const std::vector<Case> cases = {
        {"count 2, two records", {In(Headers("2") + Measurements(1, 2))}, DOWNLOAD_OK, true},
        {"count 0 until silence", {In(Headers("0") + Measurements(1, 2))}, DOWNLOAD_OK, true},
        {"empty count record", {In(Headers("") + Measurements(1, 1))}, DOWNLOAD_OK, true},
        {"nothing at all", {}, DOWNLOAD_DATA_ERROR, false},
        {"garbage", {In(garbage)}, DOWNLOAD_DATA_ERROR, false},
        {"no count title",
         {In(HeaderRecord("Device", "") + HeaderRecord("Pomiary", "") + HeaderRecord("x", ""))},
         DOWNLOAD_DATA_ERROR, false},
        {"title without its count record",
         {In(HeaderRecord("Device", "") + HeaderRecord("Liczno", ""))},
         DOWNLOAD_DATA_ERROR, false},
        {"hang-up before the count",
         {In(HeaderRecord("Device", "") + HeaderRecord("Liczno", "")), kHangup},
         DOWNLOAD_DATA_ERROR, false},
        {"count 0, then a hang-up", {In(Headers("0") + Measurements(1, 2)), kHangup},
         DOWNLOAD_DATA_ERROR, false},
        {"count 2, one record and a hang-up", {In(Headers("2") + Measurements(1, 1)), kHangup},
         DOWNLOAD_DATA_ERROR, false},
        {"count 0, a record cut by a pause",
         {In(Headers("0") + Measurements(1, 2).substr(0, 17)), kSilence},
         DOWNLOAD_DATA_ERROR, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        FakeInterface channel;
        CLongProtocol download(nullptr);
        download.SetInterface(&channel);
        Play(channel, c.replies);
        const std::string target = At("LOG.txt");
        WriteFile(target, kOld);
        EXPECT_EQ(download.download(kData, target, kOrderTimeout, kReadTimeout), c.result);
        // Checks only whether the old text was replaced, not what the new file holds.
        EXPECT_EQ(ReadFile(target) == kOld, !c.stored);
        EXPECT_EQ(Files(), std::vector<std::string>{"LOG.txt"});
        // The request is OKO, the target's file name without its folder, and CR LF. Nothing else
        // is written: records are not acknowledged one by one, unlike E-memory frames.
        EXPECT_EQ(channel.Written(), "OKOLOG.txt\r\n");
    }
}

// The echo returns the request itself, which is neither a header nor a count, so it must not pass
// for a file.
TEST_F(ProofTest, EchoingDeviceGivesNoDataFile)
{
    fake.Respond([](const std::string& out) { return out; });
    const std::string target = At("LOG.txt");
    WriteFile(target, kOld);
    EXPECT_EQ(protocol.download(kData, target, kOrderTimeout, kReadTimeout), DOWNLOAD_DATA_ERROR);
    EXPECT_EQ(ReadFile(target), kOld);
    // A missing target stays missing.
    FakeInterface channel;
    channel.Respond([](const std::string& out) { return out; });
    protocol.SetInterface(&channel);
    EXPECT_EQ(protocol.download(kData, At("NEW.txt"), kOrderTimeout, kReadTimeout),
              DOWNLOAD_DATA_ERROR);
    // Neither NEW.txt nor a partial file was created by the second download.
    EXPECT_EQ(Files(), std::vector<std::string>{"LOG.txt"});
}

TEST_F(ProofTest, ListEndsBySilenceAndNothingElse)
{
    struct Case
    {
        const char* why;
        std::vector<Step> replies;
        int result;
        std::vector<std::string> names;
        unsigned long long received;
    };
    // Each entry is 13 bytes on the wire, so two make 26, and one with the three bytes "xyz" makes
    // 16.
    const std::string two = ListEntry("POM001", "    3") + ListEntry("SERIA3", "    3");
    const std::vector<Case> cases = {
        {"silence: nothing sent", {}, 0, {}, 0},
        {"two entries, then silence", {In(two)}, 0, {"POM001", "SERIA3"}, 26},
        {"two entries, then a hang-up", {In(two), kHangup}, DOWNLOAD_DATA_ERROR, {}, 26},
        {"a hang-up at once", {kHangup}, DOWNLOAD_DATA_ERROR, {}, 0},
        {"an echo of the request", {In("OSK\r\n")}, DOWNLOAD_DATA_ERROR, {}, 5},
        {"an entry and garbage", {In(ListEntry("POM001", "    3") + "xyz")}, DOWNLOAD_DATA_ERROR,
         {}, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        FakeInterface channel;
        CLongProtocol list(nullptr);
        list.SetInterface(&channel);
        Play(channel, c.replies);
        wxArrayString names;
        EXPECT_EQ(list.PobierzListePlikow(names, kOrderTimeout, kReadTimeout), c.result);
        // The names are compared only on success; after a failure the test demands nothing of the
        // list.
        if (c.result == 0)
        {
            ASSERT_EQ(names.size(), c.names.size());
            for (size_t i = 0; i < names.size(); ++i)
                EXPECT_EQ(names[i], c.names[i]);
        }
        // Bytes count as received even when the list fails, as the 5 of the echoed request do.
        EXPECT_EQ(list.BytesReceived(), c.received);
        EXPECT_EQ(channel.Written(), "OSK\r\n");
        // The port is closed again after failures too.
        EXPECT_FALSE(channel.Connected());
    }
}

// If each arriving byte restarted the wait, neither device would ever let it end.
TEST_F(ProofTest, WaitForCHasOneDeadlineWhateverArrives)
{
    struct Case
    {
        const char* why;
        std::string byte;
        long paceMs;
    };
    const std::vector<Case> cases = {
        {"a NAK every 200 ms", std::string(1, NAK), 200},
        {"a steady stream", "x", 1},
    };
    const std::string image = At("fw.bin");
    // The image must be readable, or the upload would end with a file error before it waited at
    // all.
    WriteFile(image, "firmware");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        FakeInterface channel;
        channel.FeedForever(c.byte);
        channel.SetPace(c.paceMs);
        CLongProtocol upload(nullptr);
        upload.SetInterface(&channel);
        // The protocol and the checks below must use one clock, or NowMs() would say nothing about
        // the deadline.
        upload.SetClock(channel.Clock());
        EXPECT_EQ(upload.upload("Bootloader QL series", image, kOrderTimeout, kWriteTimeout),
                  UPLOAD_NO_C);
        // The wait may overrun by one gap between bytes at most: 140 to 340 ms for the NAK every
        // 200 ms, 140 to 141 ms for the steady stream.
        EXPECT_GE(channel.NowMs(), 2 * kWriteTimeout);
        EXPECT_LE(channel.NowMs(), 2 * kWriteTimeout + c.paceMs);
        // Without a 'C' not even the header block goes out.
        EXPECT_EQ(channel.Written(), "");
    }
}

// A device that never stops sending: each operation fails at its bound, and the old file stays.
TEST_F(ProofTest, EndlessDeviceEndsAtTheBounds)
{
    {
        SCOPED_TRACE("list");
        // No check here reads the log, and an endless stream would keep adding to it.
        fake.KeepLog(false);
        fake.FeedForever(ListEntry("AGAIN", "    3"));
        wxArrayString names;
        EXPECT_EQ(protocol.PobierzListePlikow(names, kOrderTimeout, kReadTimeout),
                  DOWNLOAD_DATA_ERROR);
        EXPECT_LE(names.size(), CLongProtocol::kMaxListEntries);
        // One read beyond the bound is allowed: the one that brings the entry too many.
        EXPECT_LE(fake.ReadCount(), CLongProtocol::kMaxListEntries + 1);
    }
    {
        SCOPED_TRACE("E-memory");
        FakeInterface channel;
        channel.KeepLog(false);
        channel.Feed(kAck);
        channel.Feed(kAck);
        channel.FeedForever(EFrame(std::string(256, 'e')));
        CLongProtocol download(nullptr);
        download.SetInterface(&channel);
        const std::string target = At("E3.bin");
        WriteFile(target, kOld);
        EXPECT_EQ(download.download("E3", target, kOrderTimeout, kReadTimeout), DOWNLOAD_DATA_ERROR);
        EXPECT_EQ(ReadFile(target), kOld);
        // The bound counts stored bytes, the channel all bytes. On top of 16 MiB come STX and ETX
        // for 65,536 full frames, one more frame of 256 + 2 bytes that crosses the bound, and the
        // two handshake ACKs: 16,908,548 in all.
        EXPECT_LE(channel.BytesServed(), CLongProtocol::kMaxDownloadBytes + 2 * 65536 + 258 + 2);
    }
    {
        SCOPED_TRACE("data file with a count of 0");
        FakeInterface channel;
        channel.KeepLog(false);
        channel.Feed(Headers("0"));
        // A count of 0 sets no end and the silence that would give one never comes, so only the
        // byte bound can stop this download.
        channel.FeedForever(Measurements(1, 1000));
        CLongProtocol download(nullptr);
        download.SetInterface(&channel);
        const std::string target = At("ALL.txt");
        WriteFile(target, kOld);
        EXPECT_EQ(download.download(kData, target, kOrderTimeout, kReadTimeout), DOWNLOAD_DATA_ERROR);
        EXPECT_EQ(ReadFile(target), kOld);
        EXPECT_LE(channel.BytesServed(), CLongProtocol::kMaxDownloadBytes + 12);
    }
    // Sorted because the folder's order is unspecified. The exact list also shows that the large
    // partial downloads left no file behind.
    std::vector<std::string> files = Files();
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"ALL.txt", "E3.bin"}));
}

// The bound is inclusive: 65,536 * 256 = 16,777,216 bytes pass, while the endless E-memory above
// fails by going on.
TEST_F(ProofTest, ImageOfExactlyTheBoundStillDownloads)
{
    // 16 MiB in 65,536 full frames, then the device's ETB.
    fake.KeepLog(false);
    fake.Feed(kAck);
    fake.Feed(kAck);
    // The fill byte runs through all 256 values, so some frames consist wholly of STX, ETX or ETB
    // bytes. Frame 23 is all 0x17, the ETB value, and must be stored as data and not end the
    // download.
    for (int i = 0; i < 65536; ++i)
        fake.Feed(EFrame(std::string(256, static_cast<char>(i))));
    fake.Feed(std::string(1, ETB));
    const std::string target = At("E4.bin");
    EXPECT_EQ(protocol.download("E4", target, kOrderTimeout, kReadTimeout), DOWNLOAD_OK);
    struct stat status;
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(static_cast<std::uint64_t>(status.st_size), CLongProtocol::kMaxDownloadBytes);
}
} // namespace
