/*
 * Runs the simulated device as a child process and lets tests follow it through its files. The
 * constructor spawns it and waits for the first line on its standard output, which is the terminal
 * path clients connect to. After that the log file tells what the device has done, and the stderr
 * file explains a failed start. Ending goes through Stop, which the destructor also calls, and
 * m_ended keeps a reaped child from being waited for again.
 */
#include "tests/support/ChildWait.h"
#include "tests/support/DevSim.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace
{
// Under the sanitizers start-up takes a while; a device that works prints at once.
constexpr int kStartTimeoutMs = 10000;

// Never below zero, since poll takes a negative timeout as no limit at all.
int MsLeft(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// The first line the device prints, read within the deadline.
std::string ReadFirstLine(int fd, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    for (;;)
    {
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, MsLeft(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return {};
        // One byte at a time, so nothing past the newline is taken. A timeout, an error or an end
        // of output before the newline gives an empty string, and a partial line is dropped.
        char byte;
        const ssize_t got = ::read(fd, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return {};
        if (byte == '\n')
            return line;
        line += byte;
    }
}
} // namespace

std::string DevSim::BinaryPath()
{
    return MIROLAN_BINARY_DIR "/devsim/mirolan-devsim";
}

DevSim::DevSim(const std::vector<std::string>& options)
    : m_dir(m_temp.Path() + "/store"), m_log(m_temp.Path() + "/devsim.log"),
      m_stderr(m_temp.Path() + "/stderr.txt")
{
    std::vector<std::string> args = {BinaryPath(), "--dir", m_dir, "--log", m_log};
    args.insert(args.end(), options.begin(), options.end());
    // The pointers lead into the strings of args, so args must not change from here until the
    // spawn.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int out[2];
    // Close-on-exec keeps both pipe ends out of the device; the copy that dup2 makes as descriptor
    // 1 does not inherit the flag and stays open.
    if (::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, m_stderr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The parent closes its write end right after this, so a device that dies early shows as end
    // of file instead of using up the whole timeout.
    const int spawned = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // posix_spawn returns the error number itself, so the text comes from spawned and not from
    // errno.
    if (spawned != 0)
    {
        ::close(out[0]);
        m_pid = -1;
        throw std::runtime_error(BinaryPath() + ": " + std::strerror(spawned));
    }
    // Called directly: glibc 2.36's declaration lacks C linkage in C++.
    m_pidFd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
    m_slavePath = ReadFirstLine(out[0], kStartTimeoutMs);
    ::close(out[0]);
    if (m_slavePath.empty())
    {
        // A constructor that throws gets no destructor call, so the child is ended here; its
        // stderr is then complete for the message.
        Stop();
        throw std::runtime_error("mirolan-devsim did not start: " + ErrorText());
    }
}

DevSim::~DevSim()
{
    // Ended first, because a leak report is written only as the process exits.
    Stop();
    // The device's own faults, under the sanitizers, would otherwise go unseen in its stderr file.
    const std::string errors = ErrorText();
    for (const char* sign : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
        if (errors.find(sign) != std::string::npos)
            ADD_FAILURE() << "mirolan-devsim: " << errors;
    if (m_pidFd >= 0)
        ::close(m_pidFd);
}

std::string DevSim::LogText() const
{
    return ReadFile(m_log);
}

std::string DevSim::ErrorText() const
{
    return ReadFile(m_stderr);
}

bool DevSim::WaitForLog(const std::string& text, int timeoutMs, int occurrences) const
{
    auto count = [&] {
        const std::string log = LogText();
        int found = 0;
        // Counts matches that do not overlap: "aa" is found twice in "aaaa". The text must not be
        // empty, or the search would not advance.
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
            ++found;
        return found;
    };
    // Watched before the first look, so that no write between the two is missed.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch >= 0)
        ::inotify_add_watch(watch, m_log.c_str(), IN_MODIFY);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool found = count() >= occurrences;
    // Without a watch the single look above decides.
    while (!found && watch >= 0)
    {
        pollfd pfd{watch, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, MsLeft(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char events[4096];
        // Drained so that the next poll sleeps until a new write; one recount covers all the
        // writes behind these events.
        while (::read(watch, events, sizeof events) > 0)
        {
        }
        found = count() >= occurrences;
    }
    if (watch >= 0)
        ::close(watch);
    return found;
}

bool DevSim::WaitForExit(int timeoutMs)
{
    // A child already reaped, or never started, counts as ended, so repeated calls are harmless
    // and m_status keeps its value.
    if (m_ended || m_pid < 0)
        return true;
    m_ended = WaitForChild(m_pid, m_pidFd, timeoutMs, m_status);
    return m_ended;
}

int DevSim::Stop()
{
    if (m_pid < 0 || m_ended)
        return m_status;
    ::kill(m_pid, SIGTERM);
    // A device that ignores SIGTERM for the whole limit is killed. SIGKILL cannot be caught, so
    // the wait after it needs no timeout.
    if (!WaitForExit(kStartTimeoutMs))
    {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR)
        {
        }
        m_ended = true;
        // The same value WaitForChild gives for a child ended by a signal.
        m_status = -1;
    }
    return m_status;
}
