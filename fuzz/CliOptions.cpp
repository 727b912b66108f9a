// mirolan-cli's command line: arbitrary argument vectors. A parse that says ok gives a command that
// can run as given; one that does not says why, on one line. Input: a byte that chooses a command
// line to begin with (so that more parses get as far as ok), then arguments separated by zero
// bytes.
#include "fuzz/support/Check.h"

#include "cli/CliOptions.h"
#include "cli/PortLabels.h"
#include "link/ctb/DeviceNames.h"
#include "protocol/LongProtocol.h"

#include <algorithm>
#include <cstdint>

namespace
{
// An unset optional passes: a setting that was not given has no range to keep. Both ends are
// inclusive, so with 50 and 4000000 a baud of 50 passes and 49 fails.
template <typename T>
bool Within(const std::optional<T>& value, long long low, long long high)
{
    return !value || (static_cast<long long>(*value) >= low && static_cast<long long>(*value) <= high);
}

// Names each field by hand: one added to LineOverrides but not here would slip past the check for
// 'ports'. The optionals are tested for presence, not value, so a parity of 0 still counts as a
// setting.
bool NoLineSettings(const LineOverrides& line)
{
    return !line.port && !line.baud && !line.dataBits && !line.parity && !line.stopBits && !line.rtscts &&
           !line.xonxoff && !line.orderTimeout && !line.writeTimeout && !line.readTimeout;
}

// Holds an accepted command line to the rules a command needs to run, first those of its own
// command, then those that cut across commands. Meant for a parse that is ok and asks for neither
// help nor version, since a missing command fails at once.
void ExpectSensible(const CliOptions& options, const std::string& shown)
{
    using Family = CLongProtocol::Family;
    const CliCommand command = options.command;
    FUZZ_CHECK(command != CliCommand::None, "ok without a command: " + shown);
    const std::vector<std::string>& operands = options.operands;
    // Worked out for every command, though the memory is empty for most; only the upload and
    // download rules use it.
    const Family family = CLongProtocol::FamilyOf(options.memory);
    const auto& names = MemoryNames();
    // Checked apart from the family, so that a name outside MemoryNames() fails whatever family it
    // is given.
    const bool known = std::find(names.begin(), names.end(), options.memory) != names.end();
    switch (command)
    {
    // The bootloader families can only be written and the data memory only read; E-memory goes
    // both ways.
    case CliCommand::Upload:
        FUZZ_CHECK(known && (family == Family::EMemory || family == Family::LineBootloader ||
                             family == Family::BlockBootloader),
                   "an upload into " + Printable(options.memory) + ": " + shown);
        FUZZ_CHECK(operands.size() == 1 && !operands[0].empty(), "an upload without one file: " + shown);
        break;
    case CliCommand::Download:
        FUZZ_CHECK(known && (family == Family::EMemory || family == Family::DataMemory),
                   "a download from " + Printable(options.memory) + ": " + shown);
        FUZZ_CHECK(operands.size() == 1 && !operands[0].empty(), "a download without one file: " + shown);
        break;
    case CliCommand::Fetch:
        FUZZ_CHECK(!options.dir.empty(), "a fetch without a folder: " + shown);
        // No names at all is accepted, as the loop then checks nothing.
        for (const std::string& name : operands)
            FUZZ_CHECK(!name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos,
                       "a fetch of " + Printable(name) + ", which is no file in the folder: " + shown);
        break;
    case CliCommand::List:
    case CliCommand::Ports:
        FUZZ_CHECK(operands.empty(), "operands for a command that takes none: " + shown);
        break;
    case CliCommand::None:
        break;
    }
    const bool transfer = command == CliCommand::Upload || command == CliCommand::Download;
    // The reverse of the switch above: an option that belongs to one command must not be accepted
    // with another.
    FUZZ_CHECK(transfer || options.memory.empty(), "a memory for " + std::string(CommandName(command)));
    FUZZ_CHECK(command == CliCommand::Fetch || options.dir.empty(), "a folder for " + std::string(CommandName(command)));
    if (command == CliCommand::Ports)
        FUZZ_CHECK(NoLineSettings(options.line) && options.tracePath.empty(),
                   "line settings or a trace for 'ports': " + shown);

    const LineOverrides& line = options.line;
    // Settings left out pass. A time-out given as 0 fails, because its range starts at 1.
    FUZZ_CHECK(Within(line.baud, 50, 4000000) && Within(line.dataBits, 5, 8) && Within(line.parity, 0, 4) &&
                   Within(line.stopBits, 1, 2) && Within(line.orderTimeout, 1, INT32_MAX) &&
                   Within(line.writeTimeout, 1, INT32_MAX) && Within(line.readTimeout, 1, INT32_MAX),
               "a line setting out of its range: " + shown);
    for (const std::string& port : options.ports)
    {
        FUZZ_CHECK(port.find(';') == std::string::npos, "a port with ';': " + Printable(port));
        FUZZ_CHECK(ctb::PortNumberOf(port) != 0 || (!port.empty() && port[0] == '/'),
                   "a port that is neither a port name nor a device path: " + Printable(port));
        // The count includes the port itself, so 1 means no duplicate. The text is compared: two
        // spellings of one device count as different ports.
        FUZZ_CHECK(std::count(options.ports.begin(), options.ports.end(), port) == 1,
                   "a port twice: " + Printable(port) + " in " + shown);
    }
    // With ports "/dev/a" and "/dev/b" the line must hold "/dev/a"; with no ports it must hold
    // none.
    FUZZ_CHECK(options.ports.empty() ? !line.port : line.port == options.ports.front(),
               "the line's port is not the first port given: " + shown);
    FUZZ_CHECK(options.ports.size() <= 1 || command == CliCommand::Upload || command == CliCommand::Download ||
                   command == CliCommand::Fetch,
               "several ports for " + std::string(CommandName(command)) + ": " + shown);
    // Reading operands[0] relies on the switch having required exactly one operand for a download;
    // the command is tested first so that other commands never get there.
    FUZZ_CHECK(!(command == CliCommand::Download && options.ports.size() > 1 && operands[0] == "-"),
               "a download of several ports to standard output: " + shown);
    // A placeholder in the folder part is what can keep the files of different ports apart.
    FUZZ_CHECK(!(command == CliCommand::Download && options.ports.size() > 1 && family == Family::DataMemory &&
                 !PlaceholderInFolder(operands[0])),
               "a data file from several ports into one folder: " + shown);
    FUZZ_CHECK(!options.verify || (command == CliCommand::Upload && family == Family::EMemory),
               "--verify where nothing can be read back: " + shown);
    FUZZ_CHECK(!options.noClobber || command == CliCommand::Fetch, "--no-clobber for " + std::string(CommandName(command)));
    FUZZ_CHECK(!options.verbose || command != CliCommand::Ports, "--verbose for 'ports': " + shown);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetUpToolkit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Eight entries, one for each value of the mask 7 below; a change in their number must change
    // the mask too. A first byte of 0x0B gives 11 & 7 = 3, the upload line. The two empty entries
    // leave the whole line to the input.
    static const std::vector<std::vector<std::string>> kBeginnings = {
        {}, {"list"}, {"ports"}, {"upload", "--memory", "E1", "image.bin"},
        {"download", "--memory", "Data QL series", "LOG1.txt"}, {"fetch", "--dir", "d"}, {"--quiet"}, {},
    };
    // A copy, so the arguments added below do not alter the shared table. Empty input has no first
    // byte to read and parses an empty command line.
    std::vector<std::string> args = size > 0 ? kBeginnings[data[0] & 7] : std::vector<std::string>();
    if (size > 1)
    {
        const std::string all(reinterpret_cast<const char*>(data + 1), size - 1);
        // Ends only at the break, after the piece behind the last zero byte. Empty pieces are
        // kept: "a", zero, "b" gives two arguments, and a lone zero byte gives two empty ones.
        // After a trailing zero, at equals the size, which substr accepts and answers with an
        // empty string.
        for (std::size_t at = 0;;)
        {
            const std::size_t end = all.find('\0', at);
            args.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
            if (end == std::string::npos)
                break;
            at = end + 1;
        }
    }
    std::string shown;
    // The quotes keep empty arguments visible in a failure message.
    for (const std::string& arg : args)
        shown += (shown.empty() ? "" : " ") + ("'" + Printable(arg, 40) + "'");
    const ParsedCommandLine parsed = ParseCommandLine(args);
    if (!parsed.ok)
    {
        FUZZ_CHECK(!parsed.error.empty(), "refused without a reason: " + shown);
        // A reason may quote an argument, newline and all, so one line is demanded only when no
        // argument holds a newline.
        const bool newlines = std::any_of(args.begin(), args.end(),
                                          [](const std::string& arg) { return arg.find('\n') != std::string::npos; });
        FUZZ_CHECK(newlines || parsed.error.find('\n') == std::string::npos,
                   "a reason of more than one line: " + Printable(parsed.error));
        return 0;
    }
    FUZZ_CHECK(parsed.error.empty(), "ok with a reason: " + Printable(parsed.error));
    // Help and the version are shown whatever else the line holds; nothing runs.
    if (!parsed.options.help && !parsed.options.version)
        ExpectSensible(parsed.options, shown);
    return 0;
}
