// How mirolan-cli ends when something is wrong: the transfer (1), the command line (2), the
// port (3).
#include "tests/cli/CliFixture.h"

#include "link/ctb/SerialPort.h"
#include "link/ctb/UucpLock.h"
#include "tests/link/LockFiles.h"
#include "version/Version.h"

#include <filesystem>

namespace
{
// Silent from the wake-up on, the device never gets to the image. The error output must carry both
// the short result text and the sentence that explains it.
TEST_F(CliDeviceTest, SilentEMemoryFailsWithTheWindowsMessageAndItsMeaning)
{
    StartDevice({"--demo", "--silent-at", "wake"});
    WriteFile(WorkPath("image.bin"), RandomImage(300, 1));
    const CliResult r = Run({"upload", "--memory", "E1", WorkPath("image.bin")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "upload failed: SOH error")) << r.err;
    EXPECT_TRUE(Has(r.err, "did not answer the wake-up byte (SOH)")) << r.err;
}

TEST_F(CliDeviceTest, SilentDataMemoryFailsAndLeavesTheOldFile)
{
    StartDevice({"--demo", "--silent-at", "record"});
    std::filesystem::create_directory(WorkPath("out"));
    // An older copy stands at the target: a fetch that receives nothing must neither empty nor
    // replace it.
    WriteFile(WorkPath("out/POM001.txt"), "yesterday's copy");

    const CliResult r = Run({"fetch", "--dir", WorkPath("out"), "POM001"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "nothing received")) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFile(WorkPath("out/POM001.txt")), "yesterday's copy");
    // The old file must also be the only one: no temporary of the failed fetch may remain beside
    // it.
    EXPECT_EQ(FilesIn(WorkPath("out")), std::vector<std::string>{"POM001.txt"});
}

TEST_F(CliDeviceTest, DataDownloadCutShortIsADataError)
{
    // POM001 announces three measurements; six header records, then only the first comes.
    StartDevice({"--demo", "--silent-at", "record:8"});
    const CliResult r = Run({"download", "--memory", "Data QL series", WorkPath("POM001.txt")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "download failed: Data error")) << r.err;
    // What did arrive must not be left under the target's name, where it would pass for a complete
    // file.
    EXPECT_FALSE(std::filesystem::exists(WorkPath("POM001.txt")));
}

// No device is started: MIROLAN_COM1 leads to a path that does not exist. The message must name
// the port, the path and the variable it came from, so the user can see which of them to correct.
TEST_F(CliDeviceTest, AbsentPortEndsWithThreeAndSaysWhy)
{
    const CliResult r = Run({"list"}, {{"MIROLAN_COM1", WorkPath("no-such-tty")}});
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(Has(r.err, "cannot open COM1 (" + WorkPath("no-such-tty") + ", from MIROLAN_COM1)"))
        << r.err;
    EXPECT_TRUE(Has(r.err, "no such device")) << r.err;
}

TEST_F(CliDeviceTest, PortInUseEndsWithThreeAndTheDeviceHearsNothing)
{
    StartDevice();
    // The test itself holds the port open while the command runs, which must then be turned away.
    ctb::SerialPort holder;
    ASSERT_GE(holder.Open(Device().SlavePath().c_str()), 0);
    WriteFile(WorkPath("image.bin"), RandomImage(300, 2));
    // Taken before the attempt; equal content afterwards shows that the refused upload did not
    // reach the memory.
    const std::string before = ReadFile(Device().EMemoryPath(1));

    const CliResult r = Run({"upload", "--memory", "E1", WorkPath("image.bin")});
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(Has(r.err, "in use by another program")) << r.err;
    holder.Close();
    EXPECT_EQ(ReadFile(Device().EMemoryPath(1)), before);
}

// Here nobody has the port open; the lock file alone must keep the command away. The lock folder
// is a temporary one, passed in MIROLAN_LOCK_DIR.
TEST_F(CliDeviceTest, PortLockedByAnotherProgramEndsWithThreeAndNamesIt)
{
    StartDevice();
    TempDir locks;
    // A real process that runs during the test, so that its number in the lock belongs to a living
    // owner and its name, "sleep", can appear in the message.
    SleepingChild holder;
    // The file's name is derived from the device path, as the command must derive it too in order
    // to find the lock.
    WriteLock(locks.Path() + "/" + ctb::UucpLockName(Device().SlavePath()), TextLock(holder.Pid()));
    WriteFile(WorkPath("image.bin"), RandomImage(300, 2));
    const std::string before = ReadFile(Device().EMemoryPath(1));

    const CliResult r = Run({"upload", "--memory", "E1", WorkPath("image.bin")},
                            {{"MIROLAN_LOCK_DIR", locks.Path()}});
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(Has(r.err, ": in use by process " + std::to_string(holder.Pid()) +
                               " (sleep); close it and try again\n"))
        << r.err;
    EXPECT_EQ(ReadFile(Device().EMemoryPath(1)), before);
}

// Status 1, not 3: the image is at fault, not the port. The device's log shows that the port was
// never opened, so a wrong file name does not disturb the device.
TEST_F(CliDeviceTest, MissingImageFailsBeforeThePortIsOpened)
{
    StartDevice();
    const CliResult r = Run({"upload", "--memory", "E1", WorkPath("missing.bin")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "upload failed: File error")) << r.err;
    EXPECT_TRUE(Has(r.err, "No such file or directory")) << r.err;
    EXPECT_FALSE(Has(Device().LogText(), "opened the port")) << Device().LogText();
}

// The folder is checked first as well; otherwise the device would be asked for files that have
// nowhere to go.
TEST_F(CliDeviceTest, MissingFetchFolderFailsBeforeThePortIsOpened)
{
    StartDevice();
    const CliResult r = Run({"fetch", "--dir", WorkPath("nowhere")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "there is no folder")) << r.err;
    EXPECT_FALSE(Has(Device().LogText(), "opened the port"));
}

// A command line and a piece of the message it must end with; the piece need not be the whole
// line.
struct UsageCase
{
    std::vector<std::string> args;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// UsageCase. Without it a failing case would be shown as raw bytes. The quotes keep arguments with
// blanks apart.
void PrintTo(const UsageCase& c, std::ostream* os)
{
    for (const std::string& arg : c.args)
        *os << "'" << arg << "' ";
}

class CliUsage : public ::testing::TestWithParam<UsageCase>
{
};

// Needs no device: a bad command line must end before any port is used. Standard output stays
// empty, so a script that reads it gets no error text as a result.
TEST_P(CliUsage, EndsWithTwoAndTellsWhat)
{
    TempHome home;
    const CliResult r = RunCli(GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(Has(r.err, GetParam().message)) << r.err;
    // The closing quote belongs to the text looked for: the message must quote a command that ends
    // in --help.
    EXPECT_TRUE(Has(r.err, "--help'")) << r.err;
}

// Some cases sit just past a limit: COM17 follows the last port name, 9 data bits and 3 stop bits
// are one too many, and E22 is close enough to E2 to earn a suggestion. Others check options
// against the command: --memory is refused for list even when it stands before it, and "../secret"
// is refused because it would lead out of the folder.
INSTANTIATE_TEST_SUITE_P(
    BadCommandLines, CliUsage,
    ::testing::Values(
        UsageCase{{}, "no command given"},
        UsageCase{{"flash"}, "unknown command 'flash'"},
        UsageCase{{"upload", "image.bin"}, "--memory is missing"},
        UsageCase{{"upload", "--memory", "E7", "image.bin"}, "unknown memory 'E7'"},
        UsageCase{{"upload", "--memory", "E22", "image.bin"}, "did you mean 'E2'?"},
        UsageCase{{"upload", "--memory", "Data QL series", "x"}, "takes no upload"},
        UsageCase{{"download", "--memory", "Bootloader QL series", "x"}, "takes no download"},
        UsageCase{{"upload", "--memory", "E1"}, "FILE is missing"},
        UsageCase{{"download", "--memory", "E1", "a", "b"}, "only one FILE"},
        UsageCase{{"list", "--baud", "fast"}, "--baud: 'fast' is not a baud rate"},
        UsageCase{{"list", "--baud"}, "option --baud needs a value"},
        UsageCase{{"list", "--parity", "sometimes"}, "is not a parity"},
        UsageCase{{"list", "--stop-bits", "3"}, "is not a number of stop bits"},
        UsageCase{{"list", "--data-bits", "9"}, "is not a number of data bits"},
        UsageCase{{"list", "--read-timeout", "-5"}, "is not a time in milliseconds"},
        UsageCase{{"list", "--rtscts=maybe"}, "is not on or off"},
        UsageCase{{"list", "--port", "ptmx"}, "neither a port name (COM1 to COM16)"},
        UsageCase{{"list", "--port", "COM17"}, "neither a port name"},
        UsageCase{{"--memory", "E1", "list"}, "option --memory does not apply to 'list'"},
        UsageCase{{"ports", "--port", "COM1"}, "does not apply to 'ports'"},
        UsageCase{{"list", "--verbos"}, "unknown option '--verbos'"},
        UsageCase{{"list", "--quiet=yes"}, "option --quiet takes no value"},
        UsageCase{{"--version=1"}, "option --version takes no value"},
        UsageCase{{"list", "extra"}, "unexpected argument 'extra'"},
        UsageCase{{"fetch", "POM001"}, "--dir is missing"},
        UsageCase{{"fetch", "--dir", ".", "../secret"}, "is not a file name of the device"}));

// The port opens and is lost during the third record, so the status is 1, the transfer's, and not
// 3, which is for a port that cannot be opened. The old copy must survive this as it survives
// silence.
TEST_F(CliDeviceTest, DeviceThatHangsUpIsAPortLostNotADataError)
{
    StartDevice({"--demo", "--hangup-at", "record:3"});
    std::filesystem::create_directory(WorkPath("out"));
    WriteFile(WorkPath("out/POM001.txt"), "yesterday's copy");
    const CliResult r = Run({"fetch", "--dir", WorkPath("out"), "POM001"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "failed: Port lost: the serial port went away (adapter unplugged?)"))
        << r.err;
    EXPECT_EQ(ReadFile(WorkPath("out/POM001.txt")), "yesterday's copy");
    EXPECT_EQ(FilesIn(WorkPath("out")), std::vector<std::string>{"POM001.txt"});
}

// Silence is no failure of the list command, so the status is 0. The message alone tells a device
// that did not answer from one that has no files, hence the check that the other text is absent.
TEST_F(CliDeviceTest, ListFromASilentDeviceSaysTheDeviceSentNothing)
{
    StartDevice({"--silent-at", "entry"});
    const CliResult r = Run({"list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(Has(r.err, "No files listed: the device sent nothing")) << r.err;
    EXPECT_FALSE(Has(r.err, "The device listed no files.")) << r.err;
}

// Unlike silence, a hang-up while the names arrive gives status 1: a list that broke off must not
// pass for a complete one.
TEST_F(CliDeviceTest, ListCutByAHangUpFails)
{
    StartDevice({"--demo", "--hangup-at", "entry:2"});
    const CliResult r = Run({"list"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "list failed: Port lost")) << r.err;
}

// Names are bytes: one that is no UTF-8 is the file it names, both ways.
TEST_F(CliDeviceTest, NamesThatAreNoUtf8AreKeptByteForByte)
{
    StartDevice();
    const std::string image = RandomImage(300, 3);
    // The byte ff occurs nowhere in UTF-8. The escape ends at the dot, which is no hex digit, so
    // the literal can stay in one piece.
    WriteFile(WorkPath("img\xff.bin"), image);
    const CliResult up = Run({"upload", "--memory", "E2", WorkPath("img\xff.bin")});
    EXPECT_EQ(up.status, 0) << up.err;
    EXPECT_EQ(ReadFile(Device().EMemoryPath(2)), image);

    // Reads back from E2 what the upload above stored there, so the image must return unchanged
    // under another name that is not UTF-8.
    const CliResult down = Run({"download", "--memory", "E2", WorkPath("out\xfe.bin")});
    EXPECT_EQ(down.status, 0) << down.err;
    EXPECT_EQ(ReadFile(WorkPath("out\xfe.bin")), image);
}

// The device gets names one byte a character: one without that form is refused, and said so,
// before the device is woken.
TEST_F(CliDeviceTest, NameWithoutALatin1FormIsRefusedBeforeThePortOpens)
{
    // Two literals on purpose: 'a' and 'd' are hex digits, and in a single literal they would be
    // taken into the escape after \x82.
    const std::string name = "\xc5\x82" "ad.bin"; // U+0142
    WriteFile(WorkPath(name), "image");
    // Both directions send the file's name to the device, so both must refuse it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"upload", "--memory", "Bootloader QL series", WorkPath(name)},
          std::vector<std::string>{"download", "--memory", "Data QL series", WorkPath(name)}})
    {
        // No device at all: the port is never reached.
        const CliResult r = Run(args, {{"MIROLAN_COM1", WorkPath("no-such-tty")}});
        // The absent port makes the order visible: had the command tried to open it, the status
        // would be 3.
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_TRUE(Has(r.err, "the name '" + name + "' cannot be sent to the device")) << r.err;
        EXPECT_TRUE(Has(r.err, "Latin-1")) << r.err;
    }
    // The same path was the download's target, so this also shows that the refused download left
    // the existing file alone.
    EXPECT_EQ(ReadFile(WorkPath(name)), "image");
}

TEST(CliHelp, TellsAboutTheProgramAndEachCommand)
{
    TempHome home;
    const CliResult program = RunCli({"--help"});
    EXPECT_EQ(program.status, 0);
    // Fragments only, so the help may be reworded around them; each command's usage and the
    // section on exit statuses must stay.
    for (const char* command : {"upload --memory NAME FILE", "download --memory NAME FILE", "list",
                                "fetch --dir DIR [NAME]...", "ports", "Exit status"})
        EXPECT_TRUE(Has(program.out, command)) << command;

    const CliResult fetch = RunCli({"fetch", "--help"});
    EXPECT_EQ(fetch.status, 0);
    EXPECT_TRUE(Has(fetch.out, "Usage: mirolan-cli fetch --dir DIR")) << fetch.out;
    EXPECT_TRUE(Has(fetch.out, "--read-timeout MS")) << fetch.out;
}

TEST(CliVersion, NamesTheProgramAndItsVersionAlone)
{
    TempHome home;
    // Before or after a command, which then does not run.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--version"}, {"upload", "--version"}, {"--version", "ports"}})
    {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 0) << args[0];
        // MIROLAN_VERSION has to be a string literal, since it is joined to its neighbours at
        // compile time. The output is compared whole, so no list of ports may follow it in the
        // third case.
        EXPECT_EQ(r.out, "mirolan-cli " MIROLAN_VERSION "\n") << args[0];
        EXPECT_EQ(r.err, "") << args[0];
    }
    EXPECT_TRUE(Has(RunCli({"--help"}).out, "--version")) << "the help names it";
}
} // namespace
