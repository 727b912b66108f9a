#pragma once

#include "tests/support/TempHome.h"

#include <map>
#include <string>
#include <vector>

// Runs mirolan-cli as a child process and collects what it printed and how it ended.
struct CliResult
{
    int status = -1; // exit status; -1 when it did not end by itself (killed, signal)
    std::string out;
    std::string err;
};

// The child gets this process's environment (HOME and XDG_CONFIG_HOME included) with every
// MIROLAN_COMn removed, then env on top. A run that takes longer than timeoutMs is killed and
// fails the test.
CliResult RunCli(const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env = {}, int timeoutMs = 60000);

std::string CliBinaryPath();

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);
// The lines of a trace with the time column taken off ("->    05 ..."); a line whose time column
// is not seconds with six decimals comes back whole, after "BAD TIME: ".
std::vector<std::string> TraceEntries(const std::string& trace);

// Whole files, as bytes.
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
