// A download that does not end by itself: killed, nothing is left in the target's folder or in
// TMPDIR; stopped by a signal, it says what became of its target. And an error of standard
// output is said once.
#include "tests/cli/CliFixture.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace
{
namespace fs = std::filesystem;

// The process's open files in folder: named ones, and unnamed ones ("FOLDER/#123 (deleted)");
// or, for a path that is no folder, that file.
int OpenFiles(pid_t pid, const std::string& path)
{
    int count = 0;
    std::error_code code;
    fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", code), end;
    for (; !code && it != end; it.increment(code))
    {
        std::error_code linkCode;
        const std::string to = fs::read_symlink(it->path(), linkCode).string();
        if (!linkCode && (to == path || to.compare(0, path.size() + 1, path + "/") == 0))
            ++count;
    }
    return count;
}

// True once the process holds the port and at least count files in folder: the transfer is
// under way, its own files made.
bool WaitForTransfer(pid_t pid, const std::string& port, const std::string& folder, int count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (OpenFiles(pid, port) > 0 && OpenFiles(pid, folder) >= count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

struct Transfer
{
    const char* what;
    std::vector<std::string> args; // OUT stands for the target folder
    bool fromStdin;
    const char* folder; // where its files are open: "out" or "tmp"
    int files;          // how many of them once the download itself is under way
};

// Each "OUT" in the texts made the target folder.
std::vector<std::string> Filled(std::vector<std::string> texts, const std::string& out)
{
    for (std::string& text : texts)
        for (size_t at = text.find("OUT"); at != std::string::npos; at = text.find("OUT", at))
        {
            text.replace(at, 3, out);
            at += out.size();
        }
    return texts;
}

class CliInterrupt : public CliDeviceTest
{
protected:
    void SetUp() override
    {
        fs::create_directory(WorkPath("out"));
        fs::create_directory(WorkPath("tmp"));
        WriteFile(WorkPath("out/kept.bin"), "kept");
        WriteFile(WorkPath("image.bin"), RandomImage(4096, 5));
    }
    std::unique_ptr<CliChild> StartTransfer(const Transfer& t, std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = Filled(t.args, WorkPath("out"));
        args.insert(args.end(), extra.begin(), extra.end());
        return Start(args, {{"TMPDIR", WorkPath("tmp")}},
                     {t.fromStdin ? WorkPath("image.bin") : "/dev/null", "", ""});
    }
};
} // namespace

// SIGKILL runs no handler: only files without a name are gone with the process.
TEST_F(CliInterrupt, KilledMidTransferLeavesNothingBehind)
{
    // A line of 2400 baud: an E-memory takes 17 s, SERIA3 5 s.
    StartDevice({"--demo", "--baud", "2400"});
    const Transfer transfers[] = {
        {"fetch", {"fetch", "--dir", "OUT", "SERIA3"}, false, "out", 1},
        {"download into a file", {"download", "--memory", "E3", "OUT/e3.bin"}, false, "out", 1},
        {"download onto a file", {"download", "--memory", "E3", "OUT/kept.bin"}, false, "out", 1},
        {"download to standard output", {"download", "--memory", "E3", "-"}, false, "tmp", 2},
        {"upload from standard input", {"upload", "--memory", "E3", "-"}, true, "tmp", 1},
    };
    for (const Transfer& t : transfers)
    {
        SCOPED_TRACE(t.what);
        const auto child = StartTransfer(t, {"--baud", "2400"});
        ASSERT_TRUE(
            WaitForTransfer(child->Pid(), Device().SlavePath(), WorkPath(t.folder), t.files));
        ::kill(child->Pid(), SIGKILL);
        const CliResult r = child->Wait(20000);
        EXPECT_EQ(r.signal, SIGKILL) << r.err;
        EXPECT_EQ(FilesIn(WorkPath("out")), std::vector<std::string>{"kept.bin"});
        EXPECT_EQ(ReadFile(WorkPath("out/kept.bin")), "kept");
        EXPECT_TRUE(FilesIn(WorkPath("tmp")).empty());
        // The device must see the port close before the next one opens it.
        ASSERT_TRUE(Device().WaitForLog("info: the PC closed the port\n", 20000,
                                        static_cast<int>(&t - transfers) + 1))
            << Device().LogText();
    }
}

// Ctrl+C or SIGTERM during a download: it says so, and what became of the target.
TEST_F(CliInterrupt, StoppedDownloadSaysWhatBecameOfItsTarget)
{
    // The device falls silent mid-way and the read time-out is long: the download waits there.
    StartDevice({"--demo", "--silent-at", "frame:3", "--silent-at", "record:10"});
    const struct
    {
        Transfer transfer;
        int signal;
        std::string said; // OUT stands for the target folder
    } cases[] = {
        {{"onto a file", {"download", "--memory", "E3", "OUT/kept.bin"}, false, "out", 1},
         SIGINT,
         "mirolan-cli: download interrupted: 'OUT/kept.bin' stays as it was\n"},
        {{"into a new file", {"download", "--memory", "E3", "OUT/new.bin"}, false, "out", 1},
         SIGTERM,
         "mirolan-cli: download interrupted: no 'OUT/new.bin' was made\n"},
        {{"to standard output", {"download", "--memory", "E3", "-"}, false, "tmp", 2},
         SIGINT,
         "mirolan-cli: download interrupted: nothing went to standard output\n"},
        {{"fetch", {"fetch", "--dir", "OUT", "SERIA3"}, false, "out", 1},
         SIGTERM,
         "mirolan-cli: SERIA3 interrupted: no 'OUT/SERIA3.txt' was made\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.transfer.what);
        const auto child =
            StartTransfer(c.transfer, {"--read-timeout", "20000", "--order-timeout", "20000"});
        ASSERT_TRUE(WaitForTransfer(child->Pid(), Device().SlavePath(), WorkPath(c.transfer.folder),
                                    c.transfer.files));
        ::kill(child->Pid(), c.signal);
        const CliResult r = child->Wait(20000);
        EXPECT_EQ(r.signal, c.signal) << r.err;
        EXPECT_EQ(Count(r.err, " interrupted: "), 1u) << r.err;
        EXPECT_TRUE(Has(r.err, Filled({c.said}, WorkPath("out"))[0])) << r.err;
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(FilesIn(WorkPath("out")), std::vector<std::string>{"kept.bin"});
        EXPECT_EQ(ReadFile(WorkPath("out/kept.bin")), "kept");
        EXPECT_TRUE(FilesIn(WorkPath("tmp")).empty());
        ASSERT_TRUE(Device().WaitForLog("info: the PC closed the port\n", 20000,
                                        static_cast<int>(&c - cases) + 1))
            << Device().LogText();
    }
}

// Standard output that takes nothing (a full disk): the download fails, and says it once.
TEST_F(CliDeviceTest, FullStandardOutputIsSaidOnce)
{
    StartDevice();
    const CliResult r =
        Run({"download", "--memory", "E1", "-"}, {}, {"/dev/null", "/dev/full", ""});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(Count(r.err, "cannot write to standard output: No space left on device"), 1u)
        << r.err;
}
