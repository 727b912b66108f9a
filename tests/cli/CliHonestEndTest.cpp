// After an upload that did not end well the user learns what the memory now holds; an upload with
// --verify is read back and compared.
#include "tests/cli/CliFixture.h"

#include <nlohmann/json.hpp>

#include <signal.h>

#include <filesystem>

namespace
{
struct EndCase
{
    const char* memory;
    std::vector<std::string> fault;
    const char* said; // after the memory's name
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.memory << " " << c.fault[0] << " " << c.fault[1];
}

class CliUploadEnd : public CliDeviceTest, public ::testing::WithParamInterface<EndCase>
{
};

TEST_P(CliUploadEnd, SaysWhatTheMemoryHoldsAndTheBarStopsShort)
{
    const EndCase& c = GetParam();
    std::vector<std::string> options = {"--demo"};
    options.insert(options.end(), c.fault.begin(), c.fault.end());
    StartDevice(options);
    WriteFile(WorkPath("fw.bin"), RandomImage(4096, 3));

    const CliResult r =
        Run({"upload", "--memory", c.memory, "--write-timeout", "100", WorkPath("fw.bin")});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(Has(r.err, std::string(c.said))) << r.err;
    EXPECT_FALSE(Has(r.err, "upload: 100%")) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    FaultsMidway, CliUploadEnd,
    ::testing::Values(
        EndCase{"E2", {"--silent-at", "frame:5"}, "E2 holds a partial image (1024 of 4096 bytes): "
                                                  "run the upload again"},
        EndCase{"E2", {"--hangup-at", "frame:3"}, "E2 holds a partial image (512 of 4096 bytes)"},
        EndCase{"E2", {"--silent-at", "wake"}, "E2 was not touched"},
        EndCase{"Bootloader QL series",
                {"--silent-at", "block:3"},
                "\"Bootloader QL series\" holds a partial image (2048 of 4096 bytes)"},
        EndCase{"Bootloader QL series",
                {"--silent-at", "eot"},
                "took all 4096 bytes of the image but did not confirm its end"},
        EndCase{"Bootloader QL series", {"--silent-at", "c"}, "\"Bootloader QL series\" was not "
                                                              "touched"}));

// Ctrl+C during an upload: the message, the end by the signal, and no temporary left behind.
TEST_F(CliDeviceTest, InterruptedUploadSaysHowFarItGot)
{
    StartDevice({"--demo", "--silent-at", "frame:5"});
    TempDir tmp;
    WriteFile(WorkPath("fw.bin"), RandomImage(4096, 4));
    // From standard input, so that there is a private copy to remove.
    const auto child = Start({"upload", "--memory", "E2", "--write-timeout", "20000", "-"},
                             {{"TMPDIR", tmp.Path()}}, {WorkPath("fw.bin"), "", ""});
    ASSERT_TRUE(Device().WaitForLog("fault: silent", 20000)) << Device().LogText();
    ::kill(child->Pid(), SIGINT);
    const CliResult r = child->Wait(20000);
    EXPECT_TRUE(r.signal == SIGINT || r.status == 130) << r.status << " " << r.signal;
    EXPECT_TRUE(Has(r.err, "mirolan-cli: upload interrupted: E2 holds a partial image (1024 of "
                           "4096 bytes): run the upload again"))
        << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(tmp.Path()));
}

TEST_F(CliDeviceTest, VerifyReadsTheMemoryBackAndSaysVerified)
{
    StartDevice();
    TempDir tmp;
    WriteFile(WorkPath("cal.bin"), RandomImage(1000, 6));
    const CliResult r = Run({"upload", "--memory", "E4", "--verify", "--json", WorkPath("cal.bin")},
                            {{"TMPDIR", tmp.Path()}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.err, "Verified: E4 holds " + WorkPath("cal.bin"))) << r.err;
    const nlohmann::json doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["ports"][0]["verified"], true);
    EXPECT_EQ(doc["ports"][0]["bytes"], 1000);
    EXPECT_TRUE(std::filesystem::is_empty(tmp.Path()));
}

TEST_F(CliDeviceTest, VerifyFindsTheFirstByteThatDiffers)
{
    // The upload gets 6 bytes of answers; in the read-back the 100th byte the device sends is the
    // 97th of the memory (after ACK, ACK and STX), and it comes inverted.
    StartDevice({"--demo", "--wrong-at", "tx:100"});
    WriteFile(WorkPath("cal.bin"), RandomImage(1000, 6));
    const CliResult r = Run({"upload", "--memory", "E4", "--verify", WorkPath("cal.bin")});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(Has(r.err, "verify failed: E4 differs from " + WorkPath("cal.bin") + " at byte 96"))
        << r.err;
    EXPECT_FALSE(Has(r.err, "Verified")) << r.err;
}
} // namespace
