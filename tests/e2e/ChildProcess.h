#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A program run as a child process, with its output going to a file. Stopped (SIGTERM, then
// SIGKILL) on destruction if it is still running. Throws std::runtime_error when it cannot start.
class ChildProcess
{
public:
    // args[0] is looked up in PATH when it has no "/"; outputFile takes stdout and stderr
    // (empty: they stay the test's own).
    ChildProcess(const std::vector<std::string>& args, const std::string& outputFile);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    // True once the process has ended, waiting up to timeoutMs for it.
    bool WaitForExit(int timeoutMs);
    bool Running() { return !WaitForExit(0); }
    // The exit status once ended; -1 while running or when a signal ended it.
    int ExitStatus() const { return m_status; }
    void Stop();

private:
    pid_t m_pid = -1;
    int m_pidFd = -1;
    bool m_ended = false;
    int m_status = -1;
};

// Runs a short command to its end; returns its exit status, or -1 when it did not end within
// timeoutMs (it is killed then) or could not start.
int RunCommand(const std::vector<std::string>& args, int timeoutMs, const std::string& outputFile = {});
