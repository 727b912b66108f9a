/*
 * Starts a program with posix_spawnp, waits for it with a time limit and makes sure it is reaped.
 * The process id serves for signals and the pidfd goes to the shared wait helper along with it.
 * Once the end has been recorded, neither waiting nor stopping touches the process id again,
 * because the system may give it to another process. RunCommand wraps one such object for short
 * commands.
 */
#include "tests/e2e/ChildProcess.h"
#include "tests/support/ChildWait.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

extern char** environ;

ChildProcess::ChildProcess(const std::vector<std::string>& args, const std::string& outputFile)
{
    // posix_spawnp wants writable char pointers. They point into this copy, which must stay
    // unchanged until the call returns.
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& arg : copy)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!outputFile.empty())
    {
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        // Must follow the open of descriptor 1. As a duplicate it shares the file position, so the
        // two streams do not overwrite each other.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    const int spawned = ::posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
    {
        // Reset so that no later call acts on a process that does not exist.
        m_pid = -1;
        throw std::runtime_error(args[0] + ": " + std::strerror(spawned));
    }
    // Called directly: glibc 2.36's declaration lacks C linkage in C++.
    m_pidFd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
}

ChildProcess::~ChildProcess()
{
    Stop();
    if (m_pidFd >= 0)
        ::close(m_pidFd);
}

bool ChildProcess::WaitForExit(int timeoutMs)
{
    // A process that was never started counts as ended, so callers do not wait for it.
    if (m_ended || m_pid < 0)
        return true;
    m_ended = WaitForChild(m_pid, m_pidFd, timeoutMs, m_status);
    return m_ended;
}

void ChildProcess::Stop()
{
    if (m_pid < 0 || m_ended)
        return;
    ::kill(m_pid, SIGTERM);
    if (WaitForExit(5000))
        return;
    ::kill(m_pid, SIGKILL);
    // SIGKILL cannot be caught or ignored, so this wait has no time limit; it still has to reap
    // the child.
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    m_ended = true;
    m_status = -1;
}

int RunCommand(const std::vector<std::string>& args, int timeoutMs, const std::string& outputFile)
{
    try
    {
        ChildProcess command(args, outputFile);
        // Returning here runs the destructor, whose polite stop can add up to 5 seconds to the
        // time-out.
        if (!command.WaitForExit(timeoutMs))
            return -1;
        return command.ExitStatus();
    }
    catch (const std::runtime_error&)
    {
        return -1;
    }
}
