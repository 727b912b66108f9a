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

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd pfd{pidFd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}
} // namespace

CliResult RunCli(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                 int timeoutMs)
{
    CliResult result;
    TempDir scratch;
    const std::string outPath = scratch.Path() + "/out", errPath = scratch.Path() + "/err";

    std::vector<std::string> argStrings = {CliBinaryPath()};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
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

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
    {
        ADD_FAILURE() << CliBinaryPath() << ": " << std::strerror(spawned);
        return result;
    }

    // Through syscall: Debian 12's <sys/pidfd.h> declares pidfd_open without C linkage.
    const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    const bool ended = pidFd >= 0 && WaitForChild(pidFd, timeoutMs);
    if (!ended)
    {
        ::kill(pid, SIGKILL);
        ADD_FAILURE() << "mirolan-cli did not end within " << timeoutMs << " ms";
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (pidFd >= 0)
        ::close(pidFd);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadBytes(outPath);
    result.err = ReadBytes(errPath);
    return result;
}
