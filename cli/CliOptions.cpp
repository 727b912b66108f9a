#include "cli/CliOptions.h"

#include "link/ctb/DeviceNames.h"
#include "link/PortDiscovery.h"
#include "link/ctb/PortSettings.h"
#include "protocol/LongProtocol.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>

namespace
{
using Family = CLongProtocol::Family;

bool IsDeviceCommand(CliCommand command)
{
    return command == CliCommand::Upload || command == CliCommand::Download ||
           command == CliCommand::List || command == CliCommand::Fetch;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Only plain decimal digits: a typo must not turn into a number.
bool ParseUnsigned(const std::string& text, long min, long max, long& value)
{
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long long number = std::stoll(text);
    if (number < min || number > max)
        return false;
    value = static_cast<long>(number);
    return true;
}

bool ParseSwitch(const std::string& text, bool& value)
{
    const std::string word = Lower(text);
    if (word == "1" || word == "on" || word == "yes")
        value = true;
    else if (word == "0" || word == "off" || word == "no")
        value = false;
    else
        return false;
    return true;
}

bool ParseParity(const std::string& text, int& value)
{
    static const char* const kNames[] = {"none", "odd", "even", "mark", "space"};
    const std::string word = Lower(text);
    for (int code = ctb::ParityNone; code <= ctb::ParitySpace; ++code)
    {
        if (word == kNames[code])
        {
            value = code;
            return true;
        }
    }
    return false;
}

// The kit's name for a port ("com3", "\\.\com12"), or a device path made absolute.
bool ParsePort(const std::string& text, std::string& port, std::string& error)
{
    // The port travels in the interface parameter string, where ';' separates the fields.
    if (text.find(';') != std::string::npos)
    {
        error = "--port: a device path with ';' in it cannot be used";
        return false;
    }
    if (const int number = ctb::PortNumberOf(text))
    {
        port = ctb::PortDeviceName(number);
        return true;
    }
    if (!text.empty() && text[0] == '/')
    {
        port = text;
        return true;
    }
    if (text.rfind("./", 0) == 0 || text.rfind("../", 0) == 0)
    {
        port = std::filesystem::absolute(text).lexically_normal().string();
        return true;
    }
    // "ttyUSB0", or the name of a /dev/serial/by-id link.
    port = DevicePathOfBareName(text);
    if (!port.empty())
        return true;
    error = "--port: '" + text + "' is neither a port name (COM1 to COM16), a device path, nor a "
            "device under /dev or /dev/serial/by-id";
    return false;
}

struct OptionDef
{
    const char* name;  // without the leading "--"
    char shortName;    // 0 when none
    bool takesValue;   // a value is required
    bool optionalValue; // "--name=VALUE" may give one
    enum Scope
    {
        Any,
        Device,
        Memory,
        Dir,
        Ports,
        Upload,
    } scope;
};

const OptionDef kOptions[] = {
    {"help", 'h', false, false, OptionDef::Any},
    {"version", 0, false, false, OptionDef::Any},
    {"quiet", 'q', false, false, OptionDef::Any},
    {"memory", 0, true, false, OptionDef::Memory},
    {"dir", 0, true, false, OptionDef::Dir},
    {"json", 0, false, false, OptionDef::Any},
    {"verify", 0, false, false, OptionDef::Upload},
    {"no-clobber", 0, false, false, OptionDef::Dir},
    {"trace", 0, true, false, OptionDef::Device},
    {"port", 0, true, false, OptionDef::Device},
    {"baud", 0, true, false, OptionDef::Device},
    {"data-bits", 0, true, false, OptionDef::Device},
    {"parity", 0, true, false, OptionDef::Device},
    {"stop-bits", 0, true, false, OptionDef::Device},
    {"rtscts", 0, false, true, OptionDef::Device},
    {"no-rtscts", 0, false, false, OptionDef::Device},
    {"xonxoff", 0, false, true, OptionDef::Device},
    {"no-xonxoff", 0, false, false, OptionDef::Device},
    {"order-timeout", 0, true, false, OptionDef::Device},
    {"write-timeout", 0, true, false, OptionDef::Device},
    {"read-timeout", 0, true, false, OptionDef::Device},
};

const OptionDef* FindLong(const std::string& name)
{
    for (const OptionDef& def : kOptions)
        if (name == def.name)
            return &def;
    return nullptr;
}

const OptionDef* FindShort(char name)
{
    for (const OptionDef& def : kOptions)
        if (def.shortName != 0 && def.shortName == name)
            return &def;
    return nullptr;
}

bool Applies(OptionDef::Scope scope, CliCommand command)
{
    switch (scope)
    {
    case OptionDef::Any:
        return true;
    case OptionDef::Device:
        return IsDeviceCommand(command);
    case OptionDef::Memory:
        return command == CliCommand::Upload || command == CliCommand::Download;
    case OptionDef::Dir:
        return command == CliCommand::Fetch;
    case OptionDef::Ports:
        return command == CliCommand::Ports;
    case OptionDef::Upload:
        return command == CliCommand::Upload;
    }
    return false;
}

CliCommand CommandFromName(const std::string& name)
{
    for (CliCommand command : {CliCommand::Upload, CliCommand::Download, CliCommand::List,
                               CliCommand::Fetch, CliCommand::Ports})
        if (name == CommandName(command))
            return command;
    return CliCommand::None;
}

bool Store(const OptionDef& def, const std::optional<std::string>& value, CliOptions& options,
           std::string& error)
{
    const std::string name = def.name;
    const std::string text = value.value_or("");
    long number = 0;
    const auto bad = [&](const std::string& what) {
        error = "--" + name + ": '" + text + "' is not " + what;
        return false;
    };
    LineOverrides& line = options.line;
    if (name == "help")
        options.help = true;
    else if (name == "version")
        options.version = true;
    else if (name == "quiet")
        options.quiet = true;
    else if (name == "json")
        options.json = true;
    else if (name == "verify")
        options.verify = true;
    else if (name == "no-clobber")
        options.noClobber = true;
    else if (name == "memory")
        options.memory = text;
    else if (name == "dir")
    {
        if (text.empty())
            return bad("a folder");
        options.dir = text;
    }
    else if (name == "trace")
    {
        if (text.empty())
            return bad("a file name");
        options.tracePath = text;
    }
    else if (name == "port")
    {
        // Again and again, or a comma list: every port takes the same job.
        std::size_t from = 0;
        do
        {
            const std::size_t comma = text.find(',', from);
            std::string port;
            if (!ParsePort(text.substr(from, comma - from), port, error))
                return false;
            if (std::find(options.ports.begin(), options.ports.end(), port) == options.ports.end())
                options.ports.push_back(port);
            from = comma == std::string::npos ? comma : comma + 1;
        } while (from != std::string::npos);
        line.port = options.ports.front();
    }
    else if (name == "baud")
    {
        if (!ParseUnsigned(text, 50, 4000000, number))
            return bad("a baud rate (50 to 4000000)");
        line.baud = number;
    }
    else if (name == "data-bits")
    {
        if (!ParseUnsigned(text, 5, 8, number))
            return bad("a number of data bits (5 to 8)");
        line.dataBits = static_cast<int>(number);
    }
    else if (name == "parity")
    {
        int parity = 0;
        if (!ParseParity(text, parity))
            return bad("a parity (none, odd, even, mark or space)");
        line.parity = parity;
    }
    else if (name == "stop-bits")
    {
        if (!ParseUnsigned(text, 1, 2, number))
            return bad("a number of stop bits (1 or 2)");
        line.stopBits = static_cast<int>(number);
    }
    else if (name == "rtscts" || name == "xonxoff")
    {
        bool on = true;
        if (value && !ParseSwitch(text, on))
            return bad("on or off");
        (name == "rtscts" ? line.rtscts : line.xonxoff) = on;
    }
    else if (name == "no-rtscts")
        line.rtscts = false;
    else if (name == "no-xonxoff")
        line.xonxoff = false;
    else
    {
        // The three time-outs.
        if (!ParseUnsigned(text, 0, INT32_MAX, number))
            return bad("a time in milliseconds (0 to 2147483647)");
        if (name == "order-timeout")
            line.orderTimeout = number;
        else if (name == "write-timeout")
            line.writeTimeout = number;
        else
            line.readTimeout = number;
    }
    return true;
}

bool CheckMemory(CliCommand command, const std::string& memory, std::string& error)
{
    const char* const verb = CommandName(command);
    if (memory.empty())
    {
        error = std::string(verb) + ": --memory is missing";
        return false;
    }
    const std::vector<std::string>& names = MemoryNames();
    if (std::find(names.begin(), names.end(), memory) == names.end())
    {
        error = "unknown memory '" + memory + "'";
        for (const std::string& name : names)
            if (Lower(name) == Lower(memory))
                error += " (did you mean '" + name + "'?)";
        return false;
    }
    const Family family = CLongProtocol::FamilyOf(memory);
    const bool fits = command == CliCommand::Upload
                          ? family == Family::EMemory || family == Family::LineBootloader ||
                                family == Family::BlockBootloader
                          : family == Family::EMemory || family == Family::DataMemory;
    if (!fits)
    {
        error = "the memory '" + memory + "' takes no " + verb;
        return false;
    }
    return true;
}

bool CheckFetchName(const std::string& name, std::string& error)
{
    // Each name becomes a file in the folder; it must stay there.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    {
        error = "fetch: '" + name + "' is not a file name of the device";
        return false;
    }
    return true;
}

bool CheckOperands(CliOptions& options, std::string& error)
{
    const CliCommand command = options.command;
    const std::vector<std::string>& operands = options.operands;
    const std::string verb = CommandName(command);
    switch (command)
    {
    case CliCommand::Upload:
    case CliCommand::Download:
        if (!CheckMemory(command, options.memory, error))
            return false;
        if (operands.size() != 1)
        {
            error = verb + (operands.empty() ? ": FILE is missing" : ": only one FILE is taken");
            return false;
        }
        if (operands[0].empty())
        {
            error = verb + ": the file name is empty";
            return false;
        }
        if (command == CliCommand::Download && operands[0] == "-" && options.ports.size() > 1)
        {
            error = "download: standard output ('-') takes the download of one port";
            return false;
        }
        return true;
    case CliCommand::Fetch:
        if (options.dir.empty())
        {
            error = "fetch: --dir is missing";
            return false;
        }
        for (const std::string& name : operands)
            if (!CheckFetchName(name, error))
                return false;
        return true;
    case CliCommand::List:
    case CliCommand::Ports:
        if (!operands.empty())
        {
            error = verb + ": unexpected argument '" + operands[0] + "'";
            return false;
        }
        return true;
    case CliCommand::None:
        break;
    }
    error = "no command given";
    return false;
}
} // namespace

const char* CommandName(CliCommand command)
{
    switch (command)
    {
    case CliCommand::Upload:
        return "upload";
    case CliCommand::Download:
        return "download";
    case CliCommand::List:
        return "list";
    case CliCommand::Fetch:
        return "fetch";
    case CliCommand::Ports:
        return "ports";
    case CliCommand::None:
        break;
    }
    return "";
}

const std::vector<std::string>& MemoryNames()
{
    static const std::vector<std::string> names = {
        "Bootloader K, M, R series", "Bootloader QL series", "Data QL series", "E1", "E2", "E3", "E4"};
    return names;
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    ParsedCommandLine parsed;
    CliOptions& options = parsed.options;
    std::string& error = parsed.error;
    std::vector<const OptionDef*> given;
    bool optionsEnded = false;

    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        const OptionDef* def = nullptr;
        std::optional<std::string> value;
        std::string shown = arg;
        if (!optionsEnded && arg == "--")
        {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && arg.size() > 2 && arg.compare(0, 2, "--") == 0)
        {
            const std::size_t equals = arg.find('=');
            const std::string name = arg.substr(2, equals == std::string::npos ? equals : equals - 2);
            shown = "--" + name;
            def = FindLong(name);
            if (!def)
            {
                error = "unknown option '" + shown + "'";
                return parsed;
            }
            if (equals != std::string::npos)
            {
                if (!def->takesValue && !def->optionalValue)
                {
                    error = "option " + shown + " takes no value";
                    return parsed;
                }
                value = arg.substr(equals + 1);
            }
        }
        else if (!optionsEnded && arg.size() == 2 && arg[0] == '-' && arg[1] != '-')
        {
            def = FindShort(arg[1]);
            if (!def)
            {
                error = "unknown option '" + arg + "'";
                return parsed;
            }
        }
        else if (!optionsEnded && arg.size() > 2 && arg[0] == '-' && arg[1] != '-')
        {
            error = "unknown option '" + arg + "'";
            return parsed;
        }

        if (!def)
        {
            // The first operand is the command.
            if (options.command == CliCommand::None)
            {
                options.command = CommandFromName(arg);
                if (options.command == CliCommand::None)
                {
                    error = "unknown command '" + arg + "'";
                    return parsed;
                }
            }
            else
                options.operands.push_back(arg);
            continue;
        }
        if (def->takesValue && !value)
        {
            if (i + 1 >= args.size())
            {
                error = "option " + shown + " needs a value";
                return parsed;
            }
            value = args[++i];
        }
        if (!Store(*def, value, options, error))
            return parsed;
        given.push_back(def);
    }

    // Options may come before the command: whether they fit is known only now.
    if (options.command != CliCommand::None)
    {
        for (const OptionDef* def : given)
        {
            if (!Applies(def->scope, options.command))
            {
                error = std::string("option --") + def->name + " does not apply to '" +
                        CommandName(options.command) + "'";
                return parsed;
            }
        }
    }
    if (options.help || options.version)
    {
        parsed.ok = true;
        return parsed;
    }
    parsed.ok = CheckOperands(options, error);
    return parsed;
}
