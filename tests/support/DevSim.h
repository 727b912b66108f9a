#pragma once

#include "tests/support/TempHome.h"

#include <sys/types.h>

#include <string>
#include <vector>

// Runs mirolan-devsim, the simulated device, as a child process with a fresh storage folder and
// log file, and stops it on destruction. Throws std::runtime_error when it does not start.
//
//   DevSim device({"--demo"});
//   setenv("MIROLAN_COM1", device.SlavePath().c_str(), 1);
class DevSim
{
public:
    // options: further command-line options, e.g. {"--demo"} or {"--wrong-at", "block:2"}.
    explicit DevSim(const std::vector<std::string>& options = {});
    ~DevSim();
    DevSim(const DevSim&) = delete;
    DevSim& operator=(const DevSim&) = delete;

    // The terminal the loader opens.
    const std::string& SlavePath() const { return m_slavePath; }
    // The storage folder (--dir); its layout is in mirolan-devsim --help.
    const std::string& Dir() const { return m_dir; }
    std::string EMemoryPath(int number) const { return m_dir + "/E" + std::to_string(number) + ".bin"; }
    std::string LineImagePath() const { return m_dir + "/lines.hex"; }
    std::string BootImagePath(const std::string& name) const { return m_dir + "/boot/" + name; }
    std::string DataFilePath(const std::string& name) const { return m_dir + "/data/" + name; }

    // What the device has said so far: its log file, and its stderr.
    std::string LogText() const;
    std::string ErrorText() const;

    // True once the log holds text at least occurrences times, waiting up to timeoutMs for it:
    // e.g. WaitForLog("the PC closed the port") before opening the port again.
    bool WaitForLog(const std::string& text, int timeoutMs, int occurrences = 1) const;

    // True once the device has ended, waiting up to timeoutMs for it.
    bool WaitForExit(int timeoutMs);
    // The exit status once ended (-1 while running or when it ended by a signal).
    int ExitStatus() const { return m_status; }
    // Asks the device to stop (SIGTERM) and waits; kills it when it does not. Returns ExitStatus().
    int Stop();
    pid_t Pid() const { return m_pid; }

    static std::string BinaryPath();

private:
    TempDir m_temp;
    std::string m_dir, m_log, m_stderr, m_slavePath;
    pid_t m_pid = -1;
    int m_pidFd = -1;
    bool m_ended = false;
    int m_status = -1;
};
