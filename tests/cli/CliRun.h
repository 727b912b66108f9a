#pragma once

#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

#include <sys/types.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Runs mirolan-cli as a child process and collects what it printed and how it ended.
struct CliResult
{
    int status = -1; // exit status; -1 when it did not end by itself (killed, signal)
    int signal = 0;  // the signal that ended it, if one did
    std::string out;
    std::string err;
};

// Where the child's standard streams go: a file or device path each; an empty out or err is
// collected into CliResult.
struct CliStreams
{
    std::string in = "/dev/null";
    std::string out;
    std::string err;
};

// mirolan-cli running as a child process, for a test that acts while it runs. The child gets
// this process's environment (HOME and XDG_CONFIG_HOME included) with every MIROLAN_COMn removed,
// then env on top. Killed on destruction if it still runs.
class CliChild
{
public:
    CliChild(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {},
             const CliStreams& streams = {});
    ~CliChild();
    CliChild(const CliChild&) = delete;
    CliChild& operator=(const CliChild&) = delete;

    pid_t Pid() const { return m_pid; }
    // Waits for its end; one that takes longer than timeoutMs is killed and fails the test.
    CliResult Wait(int timeoutMs = 60000);

private:
    TempDir m_scratch;
    std::string m_outPath, m_errPath;
    bool m_collectOut, m_collectErr;
    pid_t m_pid = -1;
    int m_pidFd = -1;
};

// Runs it to its end (see CliChild).
CliResult RunCli(const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env = {}, int timeoutMs = 60000);
CliResult RunCli(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                 const CliStreams& streams, int timeoutMs = 60000);

std::string CliBinaryPath();

// Whether the text holds part anywhere.
inline bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// How many times part occurs in text (overlapping ones too).
inline std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);
// The lines of a trace with the time column taken off ("->    05 ..."); a line whose time column
// is not seconds with six decimals comes back whole, after "BAD TIME: ".
std::vector<std::string> TraceEntries(const std::string& trace);

// What was written so far to a temporary file (std::tmpfile) that a test hands to the code.
std::string Contents(std::FILE* file);
struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;
