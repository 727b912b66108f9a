#pragma once

#include "config/Memories.h"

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
    std::optional<bool> lowLatency; // only ever false: --no-low-latency
};

struct CliOptions
{
    CliCommand command = CliCommand::None;
    bool help = false;
    bool version = false;
    bool quiet = false;
    bool json = false;      // one JSON document on standard output; messages stay on standard error
    bool verbose = false;   // the effective settings and where each came from, on standard error
    bool verify = false;    // upload into an E-memory: read it back and compare
    bool noClobber = false; // fetch: a file that exists is kept, not downloaded again
    std::string memory;     // a Memory menu label, as MemoryNames() spells it (aliases resolved)
    std::string dir;
    std::string tracePath;
    std::vector<std::string> operands; // after the command: FILE ("-" for a stream), or the names to fetch
    // Every port given (--port may come again, or hold a comma list), each as line.port takes it,
    // in the order given, no port twice. line.port is the first of them.
    std::vector<std::string> ports;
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

// The long names of the options that apply to a command ("--port", ...); for None, of every option.
std::vector<std::string> OptionNames(CliCommand command);
