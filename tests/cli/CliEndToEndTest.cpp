// Each command of mirolan-cli against the simulated device: what the device got, what landed on
// disk, what was printed and the exit status.
#include "tests/cli/CliFixture.h"

#include "config/ProgramConfig.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace
{
// The progress lines of one label ("POM002:  85%  390 B ..."), each as its percentage and the
// rest of the line.
std::vector<std::pair<int, std::string>> ProgressOf(const std::string& err, const std::string& label)
{
    // Keeps the order of the lines, so back() is the last progress shown. Lines of other labels
    // and lines without a percentage are dropped.
    std::vector<std::pair<int, std::string>> values;
    for (const std::string& line : Lines(err))
    {
        // rfind with position 0 tests for a prefix only: the label must start the line, not merely
        // occur in it.
        if (line.rfind(label + ": ", 0) != 0)
            continue;
        // Skips the label and its colon; strtol then skips the blanks itself. For "POM002:  85%
        // 390 B" it reads 85 and leaves end at the '%', so the rest kept is "  390 B", leading
        // blanks included.
        const char* figures = line.c_str() + label.size() + 1;
        char* end = nullptr;
        const long percent = std::strtol(figures, &end, 10);
        // A message under the same label, such as "upload: Success", has no digits: strtol then
        // leaves end at figures and the line is no progress.
        if (end != figures && *end == '%')
            values.emplace_back(static_cast<int>(percent), std::string(end + 1));
    }
    return values;
}

// One upload target: the memory's name as the command line takes it, the image's file name, and
// whether the image is made by HexImage instead of RandomImage.
struct UploadCase
{
    const char* memory;
    const char* file;
    bool hex;
};

class CliUpload : public CliDeviceTest, public ::testing::WithParamInterface<UploadCase>
{
};

// Runs once for each target below. The upload is the same for all of them; the place where the
// simulated device keeps the image differs, so the check at the end branches on the memory.
TEST_P(CliUpload, TheDeviceStoresTheImage)
{
    StartDevice();
    const UploadCase& c = GetParam();
    const std::string image = c.hex ? HexImage(40) : RandomImage(1500, 7);
    WriteFile(WorkPath(c.file), image);

    const CliResult r = Run({"upload", "--memory", c.memory, WorkPath(c.file)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Success"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    // Whatever the protocol reported last (some variants stop short of 100, one goes past it).
    const auto progress = ProgressOf(r.err, "upload");
    ASSERT_FALSE(progress.empty()) << r.err;
    EXPECT_EQ(progress.back().first, 100) << r.err;

    // A std::string, because comparing the const char* with a literal would compare addresses.
    const std::string memory = c.memory;
    if (memory == "E3")
        EXPECT_EQ(ReadFile(Device().EMemoryPath(3)), image);
    else if (memory == "Bootloader K, M, R series")
        EXPECT_EQ(ReadFile(Device().LineImagePath()), image);
    else
    {
        // Stored under the header's name, the last block whole: the image, then fill bytes.
        const std::string stored = ReadFile(Device().BootImagePath(c.file));
        // Must stop the test here: with a shorter stored image the substr from image.size() would
        // throw and the fill count below would wrap around.
        ASSERT_GE(stored.size(), image.size()) << Device().ErrorText();
        EXPECT_EQ(stored.substr(0, image.size()), image);
        EXPECT_EQ(stored.substr(image.size()), std::string(stored.size() - image.size(), '\x1C'));
    }
}

INSTANTIATE_TEST_SUITE_P(EachBootTarget, CliUpload,
                         ::testing::Values(UploadCase{"E3", "image.bin", false},
                                           UploadCase{"Bootloader K, M, R series", "image.hex", true},
                                           UploadCase{"Bootloader QL series", "fw.bin", false}));

// The target exists beforehand with other content, so the test also shows that a download replaces
// a file instead of appending to it or refusing.
TEST_F(CliDeviceTest, DownloadReadsAnEMemoryIntoTheFile)
{
    StartDevice();
    const std::string target = WorkPath("e1.bin");
    WriteFile(target, "an older copy, to be replaced");

    const CliResult r = Run({"download", "--memory", "E1", target});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string memory = ReadFile(Device().EMemoryPath(1));
    // Two empty strings would be equal too, so the comparison below proves something only when the
    // memory holds data.
    ASSERT_FALSE(memory.empty());
    EXPECT_EQ(ReadFile(target), memory);
    // The staging folder is gone.
    EXPECT_EQ(FilesIn(WorkPath("")), std::vector<std::string>{"e1.bin"});
}

// The device is asked for the name without its extension: the target POM001.txt fetches the data
// file POM001.
TEST_F(CliDeviceTest, DownloadFetchesTheDataFileNamedLikeTheTarget)
{
    StartDevice();
    const CliResult r = Run({"download", "--memory", "Data QL series", WorkPath("POM001.txt")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(WorkPath("POM001.txt")), ReadFile(Device().DataFilePath("POM001")));
}

TEST_F(CliDeviceTest, ListPrintsTheDataFilesOneALine)
{
    StartDevice();
    const CliResult r = Run({"list"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> stored = FilesIn(Device().Dir() + "/data");
    // With fewer than two names the test could not tell one name a line from all names on one
    // line.
    ASSERT_GE(stored.size(), 2u);
    EXPECT_EQ(Lines(r.out), stored);
}

// -v says, before the transfer, what each setting is and where it came from.
TEST_F(CliDeviceTest, VerboseNamesEachSettingsSource)
{
    StartDevice();
    // Only the baud rate is given here, yet the write time-out below also reports an option as its
    // source: Run adds options of its own to the arguments.
    const CliResult r = Run({"list", "-v", "-b", "19200"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Each text is looked for with its line end, so nothing may follow it on the line; what comes
    // before it is left open.
    for (const std::string& expected :
         std::vector<std::string>{"mirolan-cli: baud: 19200 (option --baud)",
          "mirolan-cli: write time-out: 2000 ms (option --write-timeout)",
          "mirolan-cli: port: COM1 = " + Device().SlavePath() +
              " (default; device from environment MIROLAN_COM1)"})
        EXPECT_NE(r.err.find(expected + "\n"), std::string::npos) << expected << "\n" << r.err;
    // The explanations go to the error output; the list on standard output stays as it is without
    // -v.
    const std::vector<std::string> stored = FilesIn(Device().Dir() + "/data");
    EXPECT_EQ(Lines(r.out), stored);
}

TEST_F(CliDeviceTest, FetchWithoutNamesTakesEveryListedFileAsTheDialogNamesIt)
{
    StartDevice();
    std::filesystem::create_directory(WorkPath("out"));
    const CliResult r = Run({"fetch", "--dir", WorkPath("out")});
    EXPECT_EQ(r.status, 0) << r.err;

    // Both lists are built from the device's own folder: a stored POM001 must become
    // out/POM001.txt, and that same path must be printed, in the order of FilesIn.
    std::vector<std::string> expected, printed;
    for (const std::string& name : FilesIn(Device().Dir() + "/data"))
    {
        expected.push_back(name + ".txt");
        printed.push_back(WorkPath("out") + "/" + name + ".txt");
        EXPECT_EQ(ReadFile(WorkPath("out/" + name + ".txt")), ReadFile(Device().DataFilePath(name)))
            << name;
    }
    // Comparing the whole folder also catches extra files, which the loop above would not notice.
    EXPECT_EQ(FilesIn(WorkPath("out")), expected);
    EXPECT_EQ(Lines(r.out), printed);
}

TEST_F(CliDeviceTest, FetchWithNamesTakesOnlyThoseAndShowsTheProtocolsProgress)
{
    StartDevice();
    std::filesystem::create_directory(WorkPath("out"));
    // POM002 holds 20 measurements: progress 0 after the count, then records 1 and 17, then 100.
    const CliResult r = Run({"fetch", "--dir", WorkPath("out"), "POM002"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FilesIn(WorkPath("out")), std::vector<std::string>{"POM002.txt"});
    EXPECT_EQ(ReadFile(WorkPath("out/POM002.txt")), ReadFile(Device().DataFilePath("POM002")));
    const auto progress = ProgressOf(r.err, "POM002");
    std::vector<int> percentages;
    for (const auto& line : progress)
        percentages.push_back(line.first);
    // The figures are records received out of 20: 1 of 20 is 5, 17 of 20 is 85.
    EXPECT_EQ(percentages, (std::vector<int>{0, 5, 85, 100})) << r.err;
    // The byte count is what came in: the whole file by the last line.
    ASSERT_FALSE(progress.empty());
    const std::string size = std::to_string(ReadFile(Device().DataFilePath("POM002")).size());
    // The text after the '%' must begin with two blanks, the size and " B"; whatever follows is
    // not checked.
    EXPECT_EQ(progress.back().second.rfind("  " + size + " B", 0), 0u) << r.err;
}

// Both outputs are compared whole: no progress and no success message on the error output, and
// just the path of the fetched file on standard output.
TEST_F(CliDeviceTest, QuietPrintsNothingButTheResults)
{
    StartDevice();
    std::filesystem::create_directory(WorkPath("out"));
    const CliResult r = Run({"fetch", "-q", "--dir", WorkPath("out"), "POM002"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, WorkPath("out") + "/POM002.txt\n");
}

// The trace is compared as a dump: "->" marks bytes sent to the device, "<-" bytes received from
// it.
TEST_F(CliDeviceTest, TraceHoldsEveryByteBothWaysWithTheLineSettings)
{
    StartDevice();
    const std::string trace = WorkPath("trace.txt");
    const CliResult r = Run({"download", "--memory", "E2", WorkPath("e2.bin"), "--trace", trace});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string text = ReadFile(trace);
    EXPECT_NE(text.find("# port COM1 = " + Device().SlavePath() + ": 9600 baud"), std::string::npos)
        << text;
    // Opened; ENQ answered by ACK, then the selection "E2" CR answered by ACK.
    const std::vector<std::string> entries = TraceEntries(text);
    // The hex column is padded to 48 characters, so one byte (2 characters) takes 46 blanks and
    // three bytes (8 characters) take 40. Bytes that do not print, such as 05 and the CR, show as
    // dots in the text column.
    const std::vector<std::string> handshake = {
        "open",
        "->    05" + std::string(46, ' ') + "|.|",
        "<-    06" + std::string(46, ' ') + "|.|",
        "->    45 32 0d" + std::string(40, ' ') + "|E2.|",
        "<-    06" + std::string(46, ' ') + "|.|",
    };
    // std::search wants the five entries next to each other and in this order, so a byte sent
    // twice or an entry between them fails the test.
    EXPECT_NE(std::search(entries.begin(), entries.end(), handshake.begin(), handshake.end()),
              entries.end())
        << text;
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "close"), 1) << text;
}

// Two downloads with the same saved settings: the first takes its line settings from the file, the
// second overrides some of them. Neither may write to the file.
TEST_F(CliDeviceTest, SettingsSavedByTheWindowAreTheDefaultsAndStayUntouched)
{
    StartDevice();
    {
        // As the window's settings dialog stores them.
        CProgramConfig config;
        config.LoadConfig();
        config.SetParam("/Settings/Port", "COM4");
        // Stored with leading blanks; the trace below must still show 57600 baud.
        config.SetParam("/Settings/Baudrate", "  57600");
        config.SetParam("/Settings/Parity", "Even");
        config.SetParam("/Settings/Xon_Xoff", "1");
        config.SetParam("/Settings/OrderTimeout", "250");
        config.SetParam("/Settings/ReadTimeout", "150");
    }
    // Read after the block above has destroyed the config object; this copy is what the file is
    // compared with at the end.
    const std::string saved = ReadFile(ConfigFile());
    ASSERT_FALSE(saved.empty());
    const std::string trace = WorkPath("trace.txt");
    // A text file: with Xon/Xoff on, the line itself would take XON and XOFF bytes of a binary.
    const std::string target = WorkPath("POM001.txt");

    // No line option at all: everything comes from the settings file.
    const CliResult r = RunCli({"download", "--memory", "Data QL series", target, "--trace", trace},
                               {{"MIROLAN_COM4", Device().SlavePath()}});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string text = ReadFile(trace);
    EXPECT_NE(text.find("# port COM4 = " + Device().SlavePath() +
                        ": 57600 baud, 8 data bits, even parity, 1 stop bit, RTS/CTS off, "
                        "Xon/Xoff on"),
              std::string::npos)
        << text;
    // Order and read time-outs are the saved 250 and 150; the write time-out is not set above, so
    // 15000 ms is the default.
    EXPECT_NE(text.find("# time-outs: order 250 ms, write 15000 ms, read 150 ms"), std::string::npos)
        << text;
    EXPECT_EQ(ReadFile(target), ReadFile(Device().DataFilePath("POM001")));

    // The command line wins over them.
    const CliResult over = RunCli({"download", "--memory", "Data QL series", target, "--trace",
                                   trace, "--baud", "19200", "--no-xonxoff", "--port",
                                   Device().SlavePath()});
    EXPECT_EQ(over.status, 0) << over.err;
    EXPECT_NE(ReadFile(trace).find(": 19200 baud, 8 data bits, even parity, 1 stop bit, "
                                    "RTS/CTS off, Xon/Xoff off"),
              std::string::npos);
    EXPECT_EQ(ReadFile(ConfigFile()), saved);
}
} // namespace
