// Uploads against a device that repeats its replies unasked, an image that another program
// changes or that is no regular file, and a line bootloader that ends the upload early.
#include "transfer/UploadEnd.h"
#include "tests/cli/CliFixture.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace
{
struct BurstCase
{
    const char* name;
    const char* memory;
    std::vector<std::string> faults;
    const char* failure; // the result's message
    const char* holds;   // what the memory holds, after its name
};

void PrintTo(const BurstCase& c, std::ostream* os)
{
    *os << c.name;
}

class CliBurstOfReplies : public CliDeviceTest, public ::testing::WithParamInterface<BurstCase>
{
};

// The device answers one step with a burst of the same reply and then falls silent: the burst
// is no answer to the requests after it.
TEST_P(CliBurstOfReplies, IsNoSuccess)
{
    const BurstCase& c = GetParam();
    std::vector<std::string> options = {"--demo"};
    options.insert(options.end(), c.faults.begin(), c.faults.end());
    StartDevice(options);
    const bool lines = std::string(c.memory).find("K, M, R") != std::string::npos;
    const std::string image = WorkPath(lines ? "fw.hex" : "fw.bin");
    WriteFile(image, lines ? HexImage(4) : RandomImage(4096, 5));

    const CliResult r = Run({"upload", "--memory", c.memory, "--write-timeout", "200", image});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(Has(r.err, std::string("upload failed: ") + c.failure)) << r.err;
    EXPECT_TRUE(Has(r.err, c.holds)) << r.err;
    EXPECT_FALSE(Has(r.err, "Success")) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliBurstOfReplies,
    ::testing::Values(
        BurstCase{"EMemoryWakeUp", "E2", {"--burst-at", "wake", "--silent-at", "select"},
                  "Ex error", "E2 was not touched"},
        BurstCase{"LineBootloader",
                  "Bootloader K, M, R series",
                  {"--burst-at", "line:1", "--silent-at", "line:2"},
                  "Data error",
                  "holds a partial image (45 of 193 bytes)"},
        BurstCase{"BlockBootloaderBlock",
                  "Bootloader QL series",
                  {"--burst-at", "block:1", "--silent-at", "block:2"},
                  "Data error",
                  "holds a partial image (1024 of 4096 bytes)"},
        BurstCase{"BlockBootloaderEot",
                  "Bootloader QL series",
                  {"--burst-at", "eot", "--silent-at", "end"},
                  "End error",
                  "took all 4096 bytes of the image but did not confirm its end"}),
    [](const ::testing::TestParamInfo<BurstCase>& info) { return info.param.name; });

TEST_F(CliDeviceTest, ImageCutDuringTheUploadIsAFileError)
{
    // A line at 9600 baud: the upload takes seconds, and the image is cut once the first frame
    // is stored (no demo content: the memory's file is made by the upload).
    StartDevice({"--baud", "9600"});
    const std::string image = WorkPath("fw.bin");
    WriteFile(image, RandomImage(16384, 7));
    auto child = Start({"upload", "--memory", "E2", image});
    const std::string stored = Device().EMemoryPath(2);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    struct stat status{};
    while ((::stat(stored.c_str(), &status) != 0 || status.st_size < 256) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(status.st_size, 256) << Device().LogText();
    ASSERT_EQ(0, ::truncate(image.c_str(), 1000));

    const CliResult r = child->Wait();
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(Has(r.err, "upload failed: File error: the image changed during the upload"))
        << r.err;
    EXPECT_TRUE(Has(r.err, "E2 holds a partial image (")) << r.err;
    EXPECT_TRUE(Has(r.err, " of 16384 bytes): run the upload again")) << r.err;
}

TEST(CliUploadEnd, AnImageThatGrewOrWasRewrittenIsNotCalledWhole)
{
    EXPECT_EQ(UploadEndText("E2", true, 4096, 4096, true),
              "E2 holds 4096 bytes of an image that changed while it was sent: run the upload "
              "again");
    EXPECT_EQ(UploadEndText("E2", true, 1024, 4096, true),
              "E2 holds a partial image (1024 of 4096 bytes): run the upload again");
}

TEST_F(CliDeviceTest, ImageThatIsNoRegularFileIsRefusedBeforeThePortOpens)
{
    StartDevice();
    const std::string fifo = WorkPath("fifo.bin");
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    for (const std::string& path : {fifo, std::string("/dev/zero")})
    {
        for (const char* memory : {"E1", "Bootloader QL series"})
        {
            // A FIFO without a writer must not hold the command.
            const CliResult r = Start({"upload", "--memory", memory, path})->Wait(20000);
            EXPECT_EQ(r.status, 1) << path << " " << memory << ": " << r.err;
            EXPECT_TRUE(Has(r.err, "upload failed: File error")) << r.err;
            EXPECT_TRUE(Has(r.err, "'" + path + "' is not a regular file")) << r.err;
        }
    }
    EXPECT_FALSE(Has(Device().LogText(), "the PC opened the port")) << Device().LogText();
}

TEST_F(CliDeviceTest, LineBootloaderThatEndsEarlySaysHowFarItGot)
{
    StartDevice({"--demo", "--last-line", "1"});
    const std::string image = WorkPath("fw.hex");
    WriteFile(image, HexImage(8)); // 9 lines, 373 bytes
    const CliResult r = Run({"upload", "--memory", "kmr-boot", "--json", image});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.err, "the device ended the upload after line 1 of 9 (45 of 373 bytes)"))
        << r.err;
    EXPECT_FALSE(Has(r.err, "373 B")) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["ports"][0]["bytes"], 45) << r.out;
}
} // namespace
