// A stop signal from outside says the registered reports and removes the registered files, and
// nothing else, then ends the process as the signal would.
#include "files/FdIo.h"
#include "files/StopSignals.h"
#include "files/TemporaryFile.h"
#include "files/UniqueFd.h"
#include "tests/support/ChildWait.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
namespace fs = std::filesystem;

class FixedReport : public StopReport
{
public:
    explicit FixedReport(const char* line) : m_line(line) {}
    // Copies at most capacity bytes, adds no terminating zero and returns the count: "said\n"
    // comes back as 5. The report keeps only the pointer it was given, so the text must outlive
    // it; string literals do.
    std::size_t Format(char* line, std::size_t capacity) const noexcept override
    {
        const std::size_t length = std::min(std::strlen(m_line), capacity);
        std::memcpy(line, m_line, length);
        return length;
    }

private:
    const char* m_line;
};

// Uses lstat, so a symbolic link counts as present even when its target is gone.
bool Exists(const std::string& path)
{
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

// Returns 0 for success, so that RunChild can chain the calls with || and leave at the first
// failure. The stream is a temporary and is closed before Exists looks.
int Touch(const std::string& path)
{
    std::ofstream(path) << "x";
    return Exists(path) ? 0 : 1;
}

// The child: registers what the parent then looks for, says it is ready, and waits for the stop.
[[noreturn]] void RunChild(const std::string& folder, int ready, int errors)
{
    ::dup2(errors, STDERR_FILENO);
    ::setenv("TMPDIR", folder.c_str(), 1);
    HandleStopSignals();
    const FixedReport said("said\n"), forgotten("forgotten\n");
    ReportOnStop(said);
    // Registered and withdrawn at once: if the withdrawal failed, this text would break the
    // parent's exact comparison with "said\n".
    ForgetReportOnStop(ReportOnStop(forgotten));
    PrivateTempFile copy;
    if (Touch(folder + "/removed") || Touch(folder + "/forgotten") || Touch(folder + "/kept") ||
        !copy.Create("copy", TemporaryName::Named))
        ::_exit(10);
    RemoveOnStop(folder + "/removed");
    ForgetOnStop(RemoveOnStop(folder + "/forgotten"));
    // Written only after all registrations are done, because the parent sends the signal as soon
    // as it has read this byte.
    files::WriteAll(ready, "r", 1);
    for (;;)
        ::pause();
}

// Reads to end of file, which comes only once no process holds a write end. The parent must
// therefore have closed its own copy and the child must have ended.
std::string ReadToEnd(int fd)
{
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = files::ReadSome(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    return text;
}

// False on a time-out and also when the child exits early: poll then reports the hang-up, but the
// read yields no byte.
bool ReadyWithin(int fd, int ms)
{
    pollfd wait = {fd, POLLIN, 0};
    char byte = 0;
    return ::poll(&wait, 1, ms) == 1 && files::ReadSome(fd, &byte, 1) == 1 && byte == 'r';
}

TEST(StopSignals, StopRemovesTheRegisteredFilesAndSaysTheReports)
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
    {
        SCOPED_TRACE(strsignal(signal));
        TempDir dir;
        int ready[2], errors[2];
        ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(errors, O_CLOEXEC), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            RunChild(dir.Path(), ready[1], errors[1]);
        const files::UniqueFd readyIn(ready[0]), errorsIn(errors[0]);
        ::close(ready[1]);
        ::close(errors[1]);
        const files::UniqueFd pidFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));

        // A child that never became ready gets SIGKILL instead, so the test fails on the signal
        // number below rather than hangs.
        const bool isReady = ReadyWithin(readyIn.get(), 5000);
        EXPECT_TRUE(isReady);
        ::kill(pid, isReady ? signal : SIGKILL);
        int status = 0;
        if (!WaitForChildRaw(pid, pidFd.get(), 5000, status))
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "the stop did not end the process";
        }
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(ReadToEnd(errorsIn.get()), "said\n");
        EXPECT_FALSE(Exists(dir.Path() + "/removed"));
        EXPECT_TRUE(Exists(dir.Path() + "/forgotten"));
        EXPECT_TRUE(Exists(dir.Path() + "/kept"));
        size_t left = 0;
        // Finding "copy-" at position 0 means that the name starts with it; each such entry adds
        // one.
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            left += entry.path().filename().string().rfind("copy-", 0) == 0;
        EXPECT_EQ(left, 0u) << "the private copy was left behind";
    }
}
} // namespace
