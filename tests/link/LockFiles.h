#pragma once

// Lock files as programs that lock a port write them, and processes to name in them.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

// A child that sleeps until it is killed: a live process id that is not this process's.
class SleepingChild
{
public:
    SleepingChild()
    {
        m_pid = ::fork();
        if (m_pid == 0)
        {
            ::execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Until the exec is done the child still has this program's name.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (Comm() != "sleep" && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~SleepingChild()
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    SleepingChild(const SleepingChild&) = delete;
    SleepingChild& operator=(const SleepingChild&) = delete;
    pid_t Pid() const { return m_pid; }

private:
    std::string Comm() const
    {
        std::ifstream in("/proc/" + std::to_string(m_pid) + "/comm");
        std::string name;
        std::getline(in, name);
        return name;
    }
    pid_t m_pid = -1;
};

// A process id that was alive and is gone: a child that ended and was reaped.
inline pid_t DeadPid()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// minicom's form: ten characters, right-aligned, and a newline.
inline std::string TextLock(pid_t pid)
{
    char text[32];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
    return text;
}

// Old programs' form: the pid's four bytes.
inline std::string BinaryLock(pid_t pid)
{
    const std::int32_t value = pid;
    std::string bytes(sizeof value, '\0');
    std::memcpy(&bytes[0], &value, sizeof value);
    return bytes;
}

inline void WriteLock(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}
