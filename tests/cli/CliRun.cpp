/*
 * Starts the command-line program with posix_spawn, waits for it against a deadline, hands back
 * its exit and output, and cuts texts and traces into lines for checking. CliChild's constructor
 * spawns the child and opens a pidfd; Wait polls that, reaps the child and then reads the scratch
 * files; the destructor kills and reaps a child that Wait has not. An m_pid above zero means a
 * child still to be reaped, and both go by that. RunCli does it all in one call.
 */
#include "tests/cli/CliRun.h"

#include <gtest/gtest.h>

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
#include <fstream>
#include <iterator>

extern char** environ;

std::string CliBinaryPath()
{
    return MIROLAN_BINARY_DIR "/cli/mirolan-cli";
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // "a\n\nb\n" gives "a", "" and "b": a final line end starts no further line, and an empty text
    // has no lines.
    while (start < text.size())
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> TraceEntries(const std::string& trace)
{
    std::vector<std::string> entries;
    for (const std::string& line : Lines(trace))
    {
        if (line.rfind("# ", 0) == 0)
        {
            entries.push_back(line);
            continue;
        }
        // "%12.6f  " and the entry.
        const std::size_t dot = line.find('.');
        // "    1.234567  -> 05" has its dot at 5, six digits up to 12, two blanks, and the entry
        // from 14 on.
        const bool timed = line.size() > 14 && dot != std::string::npos && dot + 7 < line.size() &&
                           line.compare(dot + 7, 2, "  ") == 0 &&
                           line.find_first_not_of(" 0123456789") == dot &&
                           line.find_first_not_of("0123456789", dot + 1) == dot + 7;
        entries.push_back(timed ? line.substr(dot + 9) : "BAD TIME: " + line);
    }
    return entries;
}

namespace
{
// Waits for the child within the deadline; false when it is still running.
bool WaitForChild(int pidFd, int timeoutMs)
{
    // A fixed end time, so that polls repeated after a signal do not start the timeout anew.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd pfd{pidFd, POLLIN, 0};
        // Never below zero, which poll would take as no time limit; with 0 it still looks once.
        const int ready = ::poll(&pfd, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}
} // namespace

// m_scratch is declared before the paths in the class, and so exists when they are built from it.
CliChild::CliChild(const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& env, const CliStreams& streams)
    : m_outPath(streams.out.empty() ? m_scratch.Path() + "/out" : streams.out),
      m_errPath(streams.err.empty() ? m_scratch.Path() + "/err" : streams.err),
      m_collectOut(streams.out.empty()), m_collectErr(streams.err.empty())
{
    std::vector<std::string> argStrings = {CliBinaryPath()};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    // argv points into argStrings, so the strings must all be in place first: growing that vector
    // later would move them. The same holds for envp and envStrings.
    std::vector<char*> argv;
    for (std::string& arg : argStrings)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStrings;
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "MIROLAN_COM", 11) != 0)
            envStrings.emplace_back(*entry);
    for (const auto& [name, value] : env)
        envStrings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& entry : envStrings)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    // A terminal given for a stream does not become the child's controlling one.
    const int outFlags = O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY;
    const int errFlags = outFlags;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, streams.in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, m_outPath.c_str(), outFlags, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, m_errPath.c_str(), errFlags, 0644);
    // The stop signals as a user's shell gives them, whatever this process inherited (a
    // background job has SIGINT ignored, and the program keeps it so).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t stop, none;
    sigemptyset(&stop);
    sigemptyset(&none);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        sigaddset(&stop, signal);
    posix_spawnattr_setsigdefault(&attributes, &stop);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Without these flags posix_spawn ignores both signal sets.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const int spawned =
        ::posix_spawn(&m_pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
    {
        ADD_FAILURE() << CliBinaryPath() << ": " << std::strerror(spawned);
        // After a failure posix_spawn leaves the pid unspecified; -1 keeps Wait and the destructor
        // from signalling a process that is not the child.
        m_pid = -1;
        return;
    }
    // Through syscall: Debian 12's <sys/pidfd.h> declares pidfd_open without C linkage.
    m_pidFd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
}

CliChild::~CliChild()
{
    if (m_pid > 0)
    {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR)
        {
        }
    }
    if (m_pidFd >= 0)
        ::close(m_pidFd);
}

CliResult CliChild::Wait(int timeoutMs)
{
    CliResult result;
    // Nothing started, or already waited for: the defaults, status -1 and signal 0.
    if (m_pid <= 0)
        return result;
    const bool ended = m_pidFd >= 0 && WaitForChild(m_pidFd, timeoutMs);
    if (!ended)
    {
        ::kill(m_pid, SIGKILL);
        ADD_FAILURE() << "mirolan-cli did not end within " << timeoutMs << " ms";
    }
    // Reaps the child, killed or not; the output is read only after this, when the child writes no
    // more.
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    m_pid = -1;
    // Exit code 3 gives status 3 and signal 0; a child ended by SIGKILL gives -1 and 9.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    // A given path (/dev/full, a terminal) is not read back.
    if (m_collectOut)
        result.out = ReadFile(m_outPath);
    if (m_collectErr)
        result.err = ReadFile(m_errPath);
    return result;
}

CliResult RunCli(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                 int timeoutMs)
{
    return CliChild(args, env).Wait(timeoutMs);
}

CliResult RunCli(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                 const CliStreams& streams, int timeoutMs)
{
    return CliChild(args, env, streams).Wait(timeoutMs);
}

std::string Contents(std::FILE* file)
{
    std::fflush(file);
    std::rewind(file);
    std::string text;
    // c is an int so that the byte 0xff is not taken for EOF.
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    return text;
}
