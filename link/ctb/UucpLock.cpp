/*
 * Finds out whether another live process claims a device through a lock file. UucpLockHolderOf
 * builds the file's path from the folder and the device's lock name, reads the whole file, parses
 * a process id from it and probes that process with signal 0. Anything doubtful on the way counts
 * as no holder. Nothing here writes or removes a lock, and the answer is only a snapshot.
 */
#include "link/ctb/UucpLock.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace ctb
{
namespace
{
// The text form: blanks, digits, blanks (the newline). Nothing when it is not that.
std::optional<long> TextPid(const std::string& content)
{
    // For "      1234" and a newline, digits is 6 and i stops at 10; only the newline follows, so
    // the result is 1234. Blank content leaves both at npos.
    std::size_t i = content.find_first_not_of(" \t\n");
    const std::size_t digits = i;
    while (i < content.size() && content[i] >= '0' && content[i] <= '9')
        ++i;
    if (digits == std::string::npos || i == digits || i - digits > 10)
        return std::nullopt;
    if (content.find_first_not_of(" \t\n", i) != std::string::npos)
        return std::nullopt;
    return std::strtol(content.c_str() + digits, nullptr, 10);
}

std::optional<long> LockPid(const std::string& content)
{
    // Text goes first because four bytes can be either form: "123" with a newline is process 123,
    // not a binary number.
    if (const std::optional<long> pid = TextPid(content))
        return pid;
    // The old binary form: the pid as this machine stores an int.
    if (content.size() == sizeof(std::int32_t))
    {
        std::int32_t pid = 0;
        std::memcpy(&pid, content.data(), sizeof pid);
        return pid;
    }
    return std::nullopt;
}

std::string ProgramName(pid_t pid)
{
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    // A process that has gone or cannot be read leaves the name empty, which UucpLockText allows
    // for.
    std::getline(comm, name);
    return name;
}
} // namespace

std::string UucpLockFolder()
{
    const char* folder = std::getenv("MIROLAN_LOCK_DIR");
    // A variable set to nothing counts as unset.
    return folder && *folder ? folder : "/var/lock";
}

std::string UucpLockName(const std::string& devicePath)
{
    std::string path = devicePath;
    // When the path cannot be resolved, the name is built from the path as given. The buffer is
    // malloc's, hence the free.
    if (char* real = ::realpath(devicePath.c_str(), nullptr))
    {
        path = real;
        std::free(real);
    }
    const std::string dev = "/dev/";
    std::string name;
    if (path.compare(0, dev.size(), dev) == 0)
        name = path.substr(dev.size());
    else
        name = path.substr(path.find_last_of('/') + 1);
    for (char& c : name)
        if (c == '/')
            c = '_';
    return "LCK.." + name;
}

std::optional<UucpLockHolder> UucpLockHolderOf(const std::string& devicePath)
{
    std::ifstream file(UucpLockFolder() + "/" + UucpLockName(devicePath), std::ios::binary);
    if (!file)
        return std::nullopt;
    const std::string content{std::istreambuf_iterator<char>(file), {}};
    const std::optional<long> pid = LockPid(content);
    // Zero and negative ids must not reach kill, where they mean process groups; the upper bound
    // keeps the cast to pid_t exact.
    if (!pid || *pid <= 0 || *pid > INT_MAX || *pid == ::getpid())
        return std::nullopt;
    const pid_t holder = static_cast<pid_t>(*pid);
    // EPERM: alive, only another user's.
    if (::kill(holder, 0) != 0 && errno == ESRCH)
        return std::nullopt;
    return UucpLockHolder{holder, ProgramName(holder)};
}

std::string UucpLockText(const UucpLockHolder& holder)
{
    std::string text = "in use by process " + std::to_string(holder.pid);
    return holder.program.empty() ? text : text + " (" + holder.program + ")";
}
} // namespace ctb
