// Standard input and output as FILE, output that cannot be written, and what the terminal gets:
// the bar's width and names with control bytes.
#include "tests/cli/CliFixture.h"

#include "tests/support/PtyPair.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace
{
TEST_F(CliDeviceTest, StandardInputAndOutputRoundTripLeavesNoTemporary)
{
    StartDevice();
    TempDir tmp;
    const std::string image = RandomImage(2000, 5);
    WriteFile(WorkPath("image.bin"), image);
    const std::map<std::string, std::string> env = {{"TMPDIR", tmp.Path()}};

    const CliResult up = Run({"upload", "--memory", "E3", "-"}, env, {WorkPath("image.bin"), "", ""});
    EXPECT_EQ(up.status, 0) << up.err;
    EXPECT_TRUE(Has(up.err, "Success: standard input sent into \"E3\"")) << up.err;
    EXPECT_EQ(ReadFile(Device().EMemoryPath(3)), image);

    const CliResult down =
        Run({"download", "--memory", "E3", "-"}, env, {"/dev/null", WorkPath("copy.bin"), ""});
    EXPECT_EQ(down.status, 0) << down.err;
    EXPECT_EQ(ReadFile(WorkPath("copy.bin")), image);
    EXPECT_TRUE(std::filesystem::is_empty(tmp.Path()));
}

struct FullCase
{
    std::vector<std::string> args;
};

void PrintTo(const FullCase& c, std::ostream* os)
{
    for (const std::string& arg : c.args)
        *os << arg << " ";
}

class CliFullOutput : public CliDeviceTest, public ::testing::WithParamInterface<FullCase>
{
};

// A result that cannot be written is no success.
TEST_P(CliFullOutput, EndsWithOneAndSaysSo)
{
    StartDevice();
    std::filesystem::create_directory(WorkPath("out"));
    std::vector<std::string> args = GetParam().args;
    for (std::string& arg : args)
        if (arg == "OUT")
            arg = WorkPath("out");
    const CliResult r = Run(args, {}, {"/dev/null", "/dev/full", ""});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(Has(r.err, "cannot write to standard output: No space left on device")) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    ResultsOnStandardOutput, CliFullOutput,
    ::testing::Values(FullCase{{"list"}}, FullCase{{"download", "--memory", "E1", "-"}},
                      FullCase{{"fetch", "--dir", "OUT", "POM001"}},
                      FullCase{{"list", "--json"}}));

// The bar on a terminal of 40 columns: no drawing is wider, and the last one says the bytes that
// the closing message says.
TEST_F(CliDeviceTest, TheBarFitsANarrowTerminalAndEndsAtTheClosingCount)
{
    StartDevice();
    WriteFile(WorkPath("image.bin"), RandomImage(6000, 9));
    PtyPair terminal;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 40;
    ASSERT_EQ(::ioctl(terminal.MasterFd(), TIOCSWINSZ, &size), 0);

    const auto child = Start({"upload", "--memory", "E2", WorkPath("image.bin")}, {},
                             {"/dev/null", "", terminal.SlavePath()});
    // Read as it comes: a terminal that is not read would hold the program up.
    std::string screen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;)
    {
        const std::string got = terminal.Read(4096, std::chrono::milliseconds(50));
        screen += got;
        if (got.empty() && (Has(screen, "Success") || std::chrono::steady_clock::now() > deadline))
            break;
    }
    const CliResult r = child->Wait();
    EXPECT_EQ(r.status, 0) << screen;

    // Each drawing: the text between line starts, the cursor movements taken out.
    std::vector<std::string> drawings;
    std::string line;
    for (std::size_t i = 0; i < screen.size(); ++i)
    {
        const char c = screen[i];
        if (c == '\033')
        {
            while (i + 1 < screen.size() && !std::isalpha(static_cast<unsigned char>(screen[i + 1])))
                ++i;
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n')
        {
            if (Has(line, "%"))
                drawings.push_back(line);
            line.clear();
            continue;
        }
        line += c;
    }
    ASSERT_FALSE(drawings.empty()) << screen;
    for (const std::string& drawing : drawings)
        EXPECT_LE(drawing.size(), 40u) << "'" << drawing << "'";
    EXPECT_TRUE(Has(drawings.back(), "100%")) << drawings.back();
    EXPECT_TRUE(Has(drawings.back(), "5.9 KiB")) << drawings.back();
    EXPECT_TRUE(Has(screen, "sent into \"E2\" (5.9 KiB in")) << screen;
}

// The device's names are bytes: control bytes and non-ASCII ones reach no terminal raw.
TEST_F(CliDeviceTest, NamesWithControlBytesArePrintedEscaped)
{
    StartDevice();
    const std::string name = "N\x1b\x07\xe9";
    std::filesystem::copy_file(Device().DataFilePath("POM001"), Device().DataFilePath(name));
    std::filesystem::create_directory(WorkPath("out"));

    // Not offered as a file of its own (see CliListedNamesTest), and said so.
    const CliResult list = Run({"list"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_TRUE(Has(list.err, "Left out 'N\\x1b\\x07\\xe9' (holds a control byte)\n")) << list.err;

    const CliResult fetch = Run({"fetch", "--dir", WorkPath("out"), name});
    EXPECT_EQ(fetch.status, 0) << fetch.err;
    // Kept on disk as the dialog keeps it: the name's characters in the locale's encoding.
    EXPECT_EQ(ReadFile(WorkPath("out/N\x1b\x07\xc3\xa9.txt")),
              ReadFile(Device().DataFilePath(name)));
    EXPECT_EQ(fetch.out, WorkPath("out") + "/N\\x1b\\x07\xc3\xa9.txt\n");
    EXPECT_TRUE(Has(fetch.err, "N\\x1b\\x07\\xe9: 100%")) << fetch.err;
    for (const std::string& text : {list.out, list.err, fetch.out, fetch.err})
    {
        EXPECT_FALSE(Has(text, "\x1b")) << text;
        EXPECT_FALSE(Has(text, "\x07")) << text;
    }
}
} // namespace
