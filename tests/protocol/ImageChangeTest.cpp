// The image as the upload finds it: only a regular file is one, and one that another program
// changes while it goes out is not taken for whole. And what the line bootloader got of it.
#include "tests/protocol/UploadFixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>

namespace upload_test
{
namespace
{
const std::string kAckC = std::string(1, ACK) + "C";
const std::string kLines = ":0000000000\r\n:0000000100\r\n:0000000200\r\n:0000000300\r\n";

// What another program does to the image while it is sent.
enum class Change
{
    None,
    Truncate, // cut to a third
    Append,   // 40 bytes more
    Rewrite   // the same length, other bytes, a later modification time
};

void Apply(Change change, const std::string& path)
{
    struct stat status;
    ASSERT_EQ(0, ::stat(path.c_str(), &status));
    switch (change)
    {
    case Change::None:
        break;
    case Change::Truncate:
        ASSERT_EQ(0, ::truncate(path.c_str(), status.st_size / 3));
        break;
    case Change::Append:
        std::ofstream(path, std::ios::binary | std::ios::app) << std::string(40, 'z');
        break;
    case Change::Rewrite:
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_LE(0, fd);
        const std::string other(static_cast<size_t>(status.st_size), 'r');
        EXPECT_EQ(status.st_size, ::pwrite(fd, other.data(), other.size(), 0));
        // Later than the opening's time whatever the clock's grain.
        const timespec times[2] = {{0, UTIME_OMIT}, {status.st_mtim.tv_sec + 10, 0}};
        EXPECT_EQ(0, ::futimens(fd, times));
        ::close(fd);
        break;
    }
    }
}

// A healthy device of each family, answering every request.
std::string Healthy(const char* memory, const std::string& out)
{
    if (std::string(memory) == kLine)
        return "f1\r\n";
    // The header (block 0 with a name) and EOT get ACK 'C'.
    const bool header = out.size() > 3 && out[1] == 0 && out[3] != 0;
    if (std::string(memory) == kBlock && (header || out == std::string(1, EOT)))
        return kAckC;
    return std::string(1, ACK);
}

TEST_F(UploadTest, ImageChangedWhileSentIsAFileErrorBeforeTheClosingStep)
{
    struct
    {
        const char* memory;
        std::string image;
        size_t at; // the write during which the image changes
    } uploads[] = {
        {"E3", Pattern(1000), 2},   // the first frame
        {kLine, kLines, 1},         // the second line
        {kBlock, Pattern(3000), 1}, // the first data block
    };
    for (const auto& u : uploads)
    {
        for (Change change : {Change::None, Change::Truncate, Change::Append, Change::Rewrite})
        {
            const std::string label = std::string(u.memory) + " change " +
                                      std::to_string(static_cast<int>(change));
            const std::string path = MakeImage(u.image);
            FakeInterface device;
            ProgressOwner reports;
            ReportingProtocol fresh(reports);
            fresh.SetInterface(&device);
            if (std::string(u.memory) == kBlock)
                device.FeedUnasked("C");
            size_t index = 0;
            device.Respond([&](const std::string& out) {
                if (index++ == u.at)
                    Apply(change, path);
                return Healthy(u.memory, out);
            });
            const int result = fresh.upload(u.memory, wxString::FromUTF8(path), kOrderTimeout,
                                            kWriteTimeout);
            const std::vector<std::string> writes = device.Writes();
            ASSERT_FALSE(writes.empty()) << label;
            if (change == Change::None)
            {
                EXPECT_EQ(UPLOAD_OK, result) << label;
                EXPECT_FALSE(fresh.ImageChanged()) << label;
                continue;
            }
            EXPECT_EQ(UPLOAD_FILE_ERROR, result) << label;
            EXPECT_TRUE(fresh.ImageChanged()) << label;
            // Nothing past the length noted at opening goes out.
            EXPECT_LE(fresh.ImageBytesSent(), u.image.size()) << label;
            if (std::string(u.memory) == kBlock)
            {
                // No EOT: the device must not take the blocks it got for the whole image.
                const std::string eot(1, EOT);
                EXPECT_EQ(writes.end(), std::find(writes.begin(), writes.end(), eot)) << label;
            }
            else if (u.memory[0] == 'E')
            {
                EXPECT_EQ(std::string(1, ETB), writes.back()) << label << ": ended as ever";
            }
        }
    }
}

// Only a regular file has a length to send and to check at the end. A FIFO without a writer is
// refused at once, not waited on; a device such as /dev/zero never ends.
TEST_F(UploadTest, ImageThatIsNoRegularFileIsRefusedBeforeThePortOpens)
{
    const std::string fifo = dir.Path() + "/fifo.bin";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/dev/null")})
    {
        for (const char* memory : {"E1", kLine, kBlock, "Data QL series"})
        {
            FakeInterface device;
            protocol.SetInterface(&device);
            device.FeedUnasked("C");
            // A device that stops answering after a while, so that an upload that takes the
            // path anyway ends.
            size_t index = 0;
            device.Respond([&](const std::string& out) {
                return index++ < 8 ? Healthy(memory, out) : std::string();
            });
            auto upload = std::async(std::launch::async, [&] { return Upload(memory, path); });
            if (upload.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
            {
                // A writer that comes and goes lets an open that waits for one go on, and the
                // reads find the end: the test ends.
                const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (writer >= 0)
                    ::close(writer);
                upload.wait();
                ADD_FAILURE() << path << " into " << memory << ": the upload waited";
                continue;
            }
            EXPECT_EQ(UPLOAD_FILE_ERROR, upload.get()) << path << " into " << memory;
            EXPECT_TRUE(device.Calls().empty()) << path << " into " << memory << ": port opened";
        }
    }
    protocol.SetInterface(&fake);
}

TEST_F(UploadTest, LineBootloaderTellsHowMuchOfTheImageWentOut)
{
    struct
    {
        const char* label;
        std::map<size_t, std::string> special; // by write
        std::uint64_t lines, bytes;
    } cases[] = {
        {"whole image", {}, 4, 52},
        {"f3 to the first line", {{0, "f3\r\n"}}, 1, 13},
        {"f3 to the second line, sent again once", {{1, "f2\r\n"}, {2, "f3\r\n"}}, 2, 26},
    };
    for (const auto& c : cases)
    {
        FakeInterface device;
        protocol.SetInterface(&device);
        device.Respond(Answers("f1\r\n", c.special));
        EXPECT_EQ(UPLOAD_OK, Upload(kLine, MakeImage(kLines + "\x1A"))) << c.label;
        EXPECT_EQ(4u, protocol.ImageLines()) << c.label;
        EXPECT_EQ(c.lines, protocol.LinesSent()) << c.label;
        EXPECT_EQ(c.bytes, protocol.ImageBytesSent()) << c.label;
        EXPECT_FALSE(protocol.ImageChanged()) << c.label;
    }
    protocol.SetInterface(&fake);
}
} // namespace
} // namespace upload_test
