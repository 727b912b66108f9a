#pragma once

#include <optional>
#include <string>
#include <vector>

enum class CliCommand
{
    None,
    Upload,
    Download,
    List,
    Fetch,
    Ports,
};

// The command's name as typed ("upload"), or empty for None.
const char* CommandName(CliCommand command);

// Line settings and time-outs given on the command line; what is not given comes from the saved
// settings.
struct LineOverrides
{
    std::optional<std::string> port; // a port name as the kit takes it, or a device path
    std::optional<long> baud;
    std::optional<int> dataBits;
    std::optional<int> parity; // ctb::Parity
    std::optional<int> stopBits;
    std::optional<bool> rtscts;
    std::optional<bool> xonxoff;
    std::optional<long> orderTimeout;
    std::optional<long> writeTimeout;
    std::optional<long> readTimeout;
};

struct CliOptions
{
    CliCommand command = CliCommand::None;
    bool help = false;
    bool version = false;
    bool quiet = false;
    bool json = false; // ports: one JSON document on standard output
    std::string memory;
    std::string dir;
    std::string tracePath;
    std::vector<std::string> operands; // after the command: FILE, or the names to fetch
    LineOverrides line;
};

struct ParsedCommandLine
{
    bool ok = false;
    std::string error; // when not ok: one line, without the program's name
    CliOptions options;
};

// args: the command line without the program's name. Options may come before or after the
// command; "--" ends them.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The memory names a transfer takes: the Memory menu's labels.
const std::vector<std::string>& MemoryNames();
