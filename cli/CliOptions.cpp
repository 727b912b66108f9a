#include "cli/CliOptions.h"

#include "link/PortDiscovery.h"
#include "link/ctb/DeviceNames.h"
#include "link/ctb/PortSettings.h"
#include "protocol/LongProtocol.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>

namespace
{
using Family = CLongProtocol::Family;

// A refusal in our words. Thrown from the options' callbacks, which run as each option is met,
// so that the first bad value on the line is the one reported.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The commands an option applies to, as bits.
enum : unsigned
{
    kUpload = 1,
    kDownload = 2,
    kList = 4,
    kFetch = 8,
    kPorts = 16,
    kTransfer = kUpload | kDownload,
    kDevice = kUpload | kDownload | kList | kFetch,
    kAny = kDevice | kPorts,
};

unsigned Bit(CliCommand command)
{
    switch (command)
    {
    case CliCommand::Upload:
        return kUpload;
    case CliCommand::Download:
        return kDownload;
    case CliCommand::List:
        return kList;
    case CliCommand::Fetch:
        return kFetch;
    case CliCommand::Ports:
        return kPorts;
    case CliCommand::None:
        break;
    }
    return 0;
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
std::string ParsePort(const std::string& text)
{
    // The port travels in the interface parameter string, where ';' separates the fields.
    if (text.find(';') != std::string::npos)
        throw UsageError("--port: a device path with ';' in it cannot be used");
    if (const int number = ctb::PortNumberOf(text))
        return ctb::PortDeviceName(number);
    if (!text.empty() && text[0] == '/')
        return text;
    if (text.rfind("./", 0) == 0 || text.rfind("../", 0) == 0)
        return std::filesystem::absolute(text).lexically_normal().string();
    // "ttyUSB0", or the name of a /dev/serial/by-id link. One that is missing is found out when
    // its port is opened, as with any port: the other ports still run.
    const std::string path = DevicePathOfBareName(text);
    if (path.empty())
        throw UsageError("--port: '" + text + "' is neither a port name (COM1 to COM16), a device "
                         "path, nor the name of a serial device (ttyUSB0, pts/3, a "
                         "/dev/serial/by-id link)");
    return path;
}

// Edits (insert, delete, replace, swap two neighbours) between a and b, letter case ignored.
std::size_t Distance(const std::string& a, const std::string& b)
{
    const std::string x = Lower(a), y = Lower(b);
    std::vector<std::vector<std::size_t>> d(x.size() + 1, std::vector<std::size_t>(y.size() + 1));
    for (std::size_t i = 0; i <= x.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= y.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= x.size(); ++i)
        for (std::size_t j = 1; j <= y.size(); ++j)
        {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[x.size()][y.size()];
}

// A name as it may be typed, and what it stands for: two spellings of one thing are one
// suggestion.
struct Candidate
{
    std::string spelling;
    std::string meaning;
};

// " (did you mean 'E1'?)" for a name close to one of the candidates, or nothing. Names that begin
// with what was typed come first; else the closest within a few edits.
std::string DidYouMean(const std::string& given, const std::vector<Candidate>& candidates)
{
    // Past that length nothing is within a few edits of any name here.
    if (given.empty() || given.size() > 64)
        return {};
    const std::string typed = Lower(given);
    std::vector<const Candidate*> best;
    const auto add = [&best](const Candidate& c) {
        for (const Candidate* seen : best)
            if (seen->meaning == c.meaning)
                return;
        best.push_back(&c);
    };
    if (typed.size() >= 2)
        for (const Candidate& c : candidates)
            if (Lower(c.spelling).rfind(typed, 0) == 0)
                add(c);
    if (best.empty())
    {
        std::size_t least = std::max<std::size_t>(1, typed.size() / 4);
        for (const Candidate& c : candidates)
            least = std::min(least, Distance(typed, c.spelling));
        for (const Candidate& c : candidates)
            if (Distance(typed, c.spelling) == least)
                add(c);
    }
    if (best.empty())
        return {};
    std::string text = " (did you mean ";
    for (std::size_t i = 0; i < best.size(); ++i)
        text += (i == 0 ? "" : i + 1 == best.size() ? " or " : ", ") + ("'" + best[i]->spelling + "'");
    return text + "?)";
}

struct MemoryAlias
{
    const char* alias;
    const char* label;
};

const MemoryAlias kMemoryAliases[] = {
    {"kmr-boot", "Bootloader K, M, R series"},
    {"ql-boot", "Bootloader QL series"},
    {"data", "Data QL series"},
    {"e1", "E1"},
    {"e2", "E2"},
    {"e3", "E3"},
    {"e4", "E4"},
};

// Every option and the commands it applies to.
struct OptionRule
{
    const char* names; // as CLI11 takes them: "-p,--port"
    unsigned commands;
};

const OptionRule kRules[] = {
    {"-h,--help", kAny},
    {"-V,--version", kAny},
    {"-q,--quiet", kAny},
    {"--json", kAny},
    {"-v,--verbose", kDevice},
    {"-m,--memory", kTransfer},
    {"--verify", kUpload},
    {"--dir", kFetch},
    {"--no-clobber", kFetch},
    {"--trace", kDevice},
    {"-p,--port", kDevice},
    {"-b,--baud", kDevice},
    {"--data-bits", kDevice},
    {"--parity", kDevice},
    {"--stop-bits", kDevice},
    {"--rtscts", kDevice},
    {"--no-rtscts", kDevice},
    {"--xonxoff", kDevice},
    {"--no-xonxoff", kDevice},
    {"--order-timeout", kDevice},
    {"--write-timeout", kDevice},
    {"--read-timeout", kDevice},
};

const OptionRule& RuleNamed(const char* names)
{
    for (const OptionRule& rule : kRules)
        if (std::string(rule.names) == names)
            return rule;
    throw std::logic_error(std::string("no rule for ") + names);
}

std::string LongName(const OptionRule& rule)
{
    const std::string names = rule.names;
    return names.substr(names.rfind(',') + 1);
}

CliCommand CommandFromName(const std::string& name)
{
    for (CliCommand command : {CliCommand::Upload, CliCommand::Download, CliCommand::List,
                               CliCommand::Fetch, CliCommand::Ports})
        if (name == CommandName(command))
            return command;
    return CliCommand::None;
}

// Inside a command CLI11 takes "++" for the command's end; here it is a word like any other, so it
// passes CLI11 as a text that no command-line argument can be (it holds a zero byte).
const std::string kMaskedPlusPlus("\0++", 3);

std::string Unmasked(const std::string& text)
{
    return text == kMaskedPlusPlus ? "++" : text;
}

// Two ports that open the same device: one name twice, or two paths to one file.
bool SamePort(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    std::error_code error;
    return !a.empty() && !b.empty() && a[0] == '/' && b[0] == '/' &&
           std::filesystem::equivalent(a, b, error);
}

// What CLI11 parses into.
class Parser
{
public:
    explicit Parser(CliOptions& options) : m_options(options) { Define(); }

    // args: before "--"; rest: after it.
    void Parse(std::vector<std::string> args, const std::vector<std::string>& rest);

private:
    void Define();
    void Value(const char* names, std::function<void(const std::string&)> store);
    void Flag(const char* names, std::function<void()> store);
    void Switch(const char* names, std::function<void(const std::string&)> store);
    // How an option takes a value.
    enum class Kind
    {
        Value,  // always one
        Flag,   // never
        Switch, // "--name=VALUE" may give one
    };
    void Ruled(CLI::Option* option, const char* names, Kind kind)
    {
        m_rules[option] = {&RuleNamed(names), kind};
    }
    std::vector<std::string> EmptyValuesKept(const std::vector<std::string>& args) const;
    const OptionRule& RuleOf(const CLI::Option* option) const;
    void StorePorts(const std::string& list);
    [[noreturn]] void Refuse(const CLI::Error& error) const;
    void RefuseExtras(const std::vector<std::string>& args, const std::vector<std::string>& rest);
    void CheckScope() const;

    CliOptions& m_options;
    CLI::App m_app;
    std::vector<std::string> m_beforeCommand;
    std::vector<std::string> m_portsGiven;
    std::map<const CLI::Option*, std::pair<const OptionRule*, Kind>> m_rules;
};

const OptionRule& Parser::RuleOf(const CLI::Option* option) const
{
    const auto found = m_rules.find(option);
    if (found == m_rules.end())
        throw std::logic_error("no rule for " + option->get_name());
    return *found->second.first;
}

void Parser::Value(const char* names, std::function<void(const std::string&)> store)
{
    // Each use stores its value at once: the last one given counts, and the first bad one is
    // reported.
    const auto unmasked = [store = std::move(store)](const std::string& text) { store(Unmasked(text)); };
    Ruled(m_app.add_option_function<std::string>(names, unmasked)->trigger_on_parse(), names,
          Kind::Value);
}

void Parser::Flag(const char* names, std::function<void()> store)
{
    Ruled(m_app.add_flag_callback(names, std::move(store))->disable_flag_override()->trigger_on_parse(),
          names, Kind::Flag);
}

// "--rtscts" alone is on; "--rtscts=VALUE" says which.
void Parser::Switch(const char* names, std::function<void(const std::string&)> store)
{
    Ruled(m_app.add_flag(names + std::string("{on}"))->trigger_on_parse()->each(std::move(store)),
          names, Kind::Switch);
}

void Parser::Define()
{
    CliOptions& o = m_options;
    LineOverrides& line = o.line;
    // Our own help and version: main prints them, the text is ours.
    m_app.set_help_flag();
    // Options may come after the command: a command hands what it does not know to the program,
    // where every option is defined; what nobody knows is left for us to name.
    m_app.fallthrough();
    m_app.allow_extras();
    // One command: a command's name after it is an operand (a file may be called "list").
    m_app.require_subcommand(0, 1);
    m_app.add_option("before-command", m_beforeCommand);

    const auto number = [](const char* option, long min, long max, const char* what) {
        return [=](const std::string& text) {
            long value = 0;
            if (!ParseUnsigned(text, min, max, value))
                throw UsageError(std::string(option) + ": '" + text + "' is not " + what);
            return value;
        };
    };
    const auto baud = number("--baud", 50, 4000000, "a baud rate (50 to 4000000)");
    const auto dataBits = number("--data-bits", 5, 8, "a number of data bits (5 to 8)");
    const auto stopBits = number("--stop-bits", 1, 2, "a number of stop bits (1 or 2)");
    // 0 would end every wait at once: a device that answers would look silent.
    const char* const ms = "a time in milliseconds (1 to 2147483647)";
    const auto order = number("--order-timeout", 1, INT32_MAX, ms);
    const auto write = number("--write-timeout", 1, INT32_MAX, ms);
    const auto read = number("--read-timeout", 1, INT32_MAX, ms);
    const auto onOff = [](const char* option, std::optional<bool>& target) {
        return [option, &target](const std::string& text) {
            bool on = true;
            if (!ParseSwitch(text, on))
                throw UsageError(std::string(option) + ": '" + text + "' is not on or off");
            target = on;
        };
    };

    Flag("-h,--help", [&o] { o.help = true; });
    Flag("-V,--version", [&o] { o.version = true; });
    Flag("-q,--quiet", [&o] { o.quiet = true; });
    Flag("--json", [&o] { o.json = true; });
    Flag("-v,--verbose", [&o] { o.verbose = true; });
    Value("-m,--memory", [&o](const std::string& text) { o.memory = text; });
    Flag("--verify", [&o] { o.verify = true; });
    Value("--dir", [&o](const std::string& text) {
        if (text.empty())
            throw UsageError("--dir: '' is not a folder");
        o.dir = text;
    });
    Flag("--no-clobber", [&o] { o.noClobber = true; });
    Value("--trace", [&o](const std::string& text) {
        if (text.empty())
            throw UsageError("--trace: '' is not a file name");
        o.tracePath = text;
    });
    Value("-p,--port", [this](const std::string& text) { StorePorts(text); });
    Value("-b,--baud", [&line, baud](const std::string& text) { line.baud = baud(text); });
    Value("--data-bits", [&line, dataBits](const std::string& text) {
        line.dataBits = static_cast<int>(dataBits(text));
    });
    Value("--parity", [&line](const std::string& text) {
        int parity = 0;
        if (!ParseParity(text, parity))
            throw UsageError("--parity: '" + text +
                             "' is not a parity (none, odd, even, mark or space)");
        line.parity = parity;
    });
    Value("--stop-bits", [&line, stopBits](const std::string& text) {
        line.stopBits = static_cast<int>(stopBits(text));
    });
    Switch("--rtscts", onOff("--rtscts", line.rtscts));
    Flag("--no-rtscts", [&line] { line.rtscts = false; });
    Switch("--xonxoff", onOff("--xonxoff", line.xonxoff));
    Flag("--no-xonxoff", [&line] { line.xonxoff = false; });
    Value("--order-timeout",
          [&line, order](const std::string& text) { line.orderTimeout = order(text); });
    Value("--write-timeout",
          [&line, write](const std::string& text) { line.writeTimeout = write(text); });
    Value("--read-timeout",
          [&line, read](const std::string& text) { line.readTimeout = read(text); });

    for (CliCommand command : {CliCommand::Upload, CliCommand::Download, CliCommand::List,
                               CliCommand::Fetch, CliCommand::Ports})
    {
        CLI::App* sub = m_app.add_subcommand(CommandName(command));
        sub->allow_extras();
        sub->add_option("operands", o.operands);
        // Known from here on: a refusal after the command points at the command's help.
        sub->preparse_callback([&o, command](std::size_t) { o.command = command; });
    }
}

// One use of --port: a port, or several with commas between.
void Parser::StorePorts(const std::string& list)
{
    std::vector<std::string> texts;
    for (std::size_t at = 0;; )
    {
        const std::size_t comma = list.find(',', at);
        texts.push_back(list.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    for (const std::string& text : texts)
    {
        if (text.empty() && texts.size() > 1)
            throw UsageError("--port: '" + list + "' holds an empty port name");
        const std::string port = ParsePort(text);
        for (std::size_t i = 0; i < m_options.ports.size(); ++i)
        {
            if (!SamePort(port, m_options.ports[i]))
                continue;
            if (Lower(text) == Lower(m_portsGiven[i]))
                throw UsageError("--port: '" + text + "' is given twice");
            throw UsageError("--port: '" + m_portsGiven[i] + "' and '" + text +
                             "' are the same port");
        }
        m_options.ports.push_back(port);
        m_portsGiven.push_back(text);
    }
    if (!m_options.ports.empty())
        m_options.line.port = m_options.ports.front();
}

// CLI11's own refusals, said our way.
void Parser::Refuse(const CLI::Error& error) const
{
    const std::string what = error.what();
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error))
    {
        // "--baud: 1 required TEXT missing": a value-taking option ended the line.
        if (what.find(" required ") != std::string::npos)
            if (const CLI::Option* option = m_app.get_option_no_throw(what.substr(0, what.find(':'))))
                throw UsageError("option " + LongName(RuleOf(option)) + " needs a value");
        // "quiet was given a disallowed flag override": "--quiet=yes".
        const std::string name = what.substr(0, what.find(' '));
        for (const char* dashes : {"--", "-"})
            if (const CLI::Option* option = m_app.get_option_no_throw(std::string(dashes) + name))
                throw UsageError("option " + LongName(RuleOf(option)) + " takes no value");
    }
    std::string line = what;
    std::replace(line.begin(), line.end(), '\n', ' ');
    throw UsageError(line);
}

void Parser::RefuseExtras(const std::vector<std::string>& args, const std::vector<std::string>& rest)
{
    // What no option and no command took, reported in the order given: an unknown option, or a
    // word before the command, which then is no command.
    std::vector<std::string> unknown = m_app.remaining(true);
    const auto at = [&args](const std::string& arg) {
        return std::find(args.begin(), args.end(), arg) - args.begin();
    };
    std::string first;
    if (!unknown.empty())
        first = *std::min_element(unknown.begin(), unknown.end(),
                                  [&](const std::string& a, const std::string& b) {
                                      return at(a) < at(b);
                                  });
    // The word that stands where the command should: before it, or first after "--".
    std::string word;
    if (!m_beforeCommand.empty())
        word = m_beforeCommand.front();
    else if (m_options.command == CliCommand::None && !rest.empty())
        word = rest.front();
    if (!word.empty() && (first.empty() || at(word) < at(first)) &&
        CommandFromName(word) == CliCommand::None)
    {
        // A command named after the unknown one is none: the help to point at is the program's.
        m_options.command = CliCommand::None;
        throw UsageError("unknown command '" + Unmasked(word) + "'");
    }
    if (!first.empty())
    {
        std::string name = first;
        if (name.rfind("--", 0) == 0)
            name = name.substr(0, name.find('='));
        std::vector<Candidate> candidates;
        for (const OptionRule& rule : kRules)
            candidates.push_back({LongName(rule), rule.names});
        throw UsageError("unknown option '" + name + "'" +
                         (name.rfind("--", 0) == 0 ? DidYouMean(name, candidates) : std::string()));
    }
}

// Options may come before the command: whether they fit is known only now.
void Parser::CheckScope() const
{
    for (const CLI::Option* option : m_app.parse_order())
    {
        if (option->get_positional())
            continue;
        const OptionRule& rule = RuleOf(option);
        if ((rule.commands & Bit(m_options.command)) == 0)
            throw UsageError("option " + LongName(rule) + " does not apply to '" +
                             CommandName(m_options.command) + "'");
    }
}

// CLI11 reads "--name=" as "--name" alone: a value option would take the next argument for its
// value, a flag would be set. An empty value is a value, and refused as such.
std::vector<std::string> Parser::EmptyValuesKept(const std::vector<std::string>& args) const
{
    std::vector<std::string> kept;
    for (const std::string& arg : args)
    {
        const CLI::Option* option = nullptr;
        if (arg.size() > 3 && arg.compare(0, 2, "--") == 0 && arg.find('=') == arg.size() - 1)
            option = m_app.get_option_no_throw(arg.substr(0, arg.size() - 1));
        const auto found = m_rules.find(option);
        if (found == m_rules.end())
        {
            kept.push_back(arg);
            continue;
        }
        const std::string name = LongName(*found->second.first);
        switch (found->second.second)
        {
        case Kind::Flag:
            throw UsageError("option " + name + " takes no value");
        case Kind::Switch:
            throw UsageError(name + ": '' is not on or off");
        case Kind::Value:
            kept.push_back(name);
            kept.push_back("");
            break;
        }
    }
    return kept;
}

void Parser::Parse(std::vector<std::string> args, const std::vector<std::string>& rest)
{
    args = EmptyValuesKept(args);
    std::replace(args.begin(), args.end(), std::string("++"), kMaskedPlusPlus);
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try
    {
        m_app.parse(reversed);
    }
    catch (const CLI::Error& error)
    {
        Refuse(error);
    }
    RefuseExtras(args, rest);
    std::vector<std::string>& taken = m_options.operands;
    std::transform(taken.begin(), taken.end(), taken.begin(), Unmasked);
    std::vector<std::string> operands = rest;
    if (m_options.command == CliCommand::None && !operands.empty())
    {
        // "-- upload FILE": the command after the end of the options.
        m_options.command = CommandFromName(operands.front());
        operands.erase(operands.begin());
    }
    m_options.operands.insert(m_options.operands.end(), operands.begin(), operands.end());
    if (m_options.command != CliCommand::None)
        CheckScope();
}

void CheckMemory(CliOptions& options)
{
    const CliCommand command = options.command;
    const char* const verb = CommandName(command);
    const std::string given = options.memory;
    if (given.empty())
        throw UsageError(std::string(verb) + ": --memory is missing");
    options.memory = CanonicalMemoryName(given);
    if (options.memory.empty())
    {
        std::vector<Candidate> candidates;
        for (const std::string& name : MemoryNames())
            candidates.push_back({name, name});
        for (const MemoryAlias& alias : kMemoryAliases)
            candidates.push_back({alias.alias, alias.label});
        throw UsageError("unknown memory '" + given + "'" + DidYouMean(given, candidates));
    }
    const Family family = CLongProtocol::FamilyOf(options.memory);
    const bool fits = command == CliCommand::Upload
                          ? family == Family::EMemory || family == Family::LineBootloader ||
                                family == Family::BlockBootloader
                          : family == Family::EMemory || family == Family::DataMemory;
    if (!fits)
        throw UsageError("the memory '" + options.memory + "' takes no " + verb);
    if (options.verify && family != Family::EMemory)
        throw UsageError("--verify: there is nothing to read back from '" + options.memory +
                         "'; only an E-memory (E1 to E4) can be verified");
}

void CheckFetchName(const std::string& name)
{
    // Each name becomes a file in the folder; it must stay there.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        throw UsageError("fetch: '" + name + "' is not a file name of the device");
}

void CheckOperands(CliOptions& options)
{
    const CliCommand command = options.command;
    const std::vector<std::string>& operands = options.operands;
    const std::string verb = CommandName(command);
    if (command == CliCommand::None)
        throw UsageError("no command given");
    if (command == CliCommand::List && options.ports.size() > 1)
        throw UsageError("list: it reads one device; " + std::to_string(options.ports.size()) +
                         " ports were given");
    switch (command)
    {
    case CliCommand::Upload:
    case CliCommand::Download:
        CheckMemory(options);
        if (operands.size() != 1)
            throw UsageError(verb + (operands.empty() ? ": FILE is missing"
                                                      : ": only one FILE is taken"));
        if (operands[0].empty())
            throw UsageError(verb + ": the file name is empty");
        if (command == CliCommand::Download && operands[0] == "-" && options.ports.size() > 1)
            throw UsageError("download: '-' (standard output) takes one port; for several, name a "
                             "FILE (each port's name is added to it)");
        // These send the file's own name to the device: a stream has none.
        if (operands[0] == "-" && (CLongProtocol::FamilyOf(options.memory) == Family::BlockBootloader ||
                                   CLongProtocol::FamilyOf(options.memory) == Family::DataMemory))
            throw UsageError(verb + ": '-' cannot be used with '" + options.memory +
                             "': the device is given the file's name; name a FILE");
        return;
    case CliCommand::Fetch:
        if (options.dir.empty())
            throw UsageError("fetch: --dir is missing");
        for (const std::string& name : operands)
            CheckFetchName(name);
        return;
    case CliCommand::List:
    case CliCommand::Ports:
        if (!operands.empty())
            throw UsageError(verb + ": unexpected argument '" + operands[0] + "'");
        return;
    case CliCommand::None:
        break;
    }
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

std::string CanonicalMemoryName(const std::string& given)
{
    const std::string typed = Lower(given);
    for (const std::string& name : MemoryNames())
        if (Lower(name) == typed)
            return name;
    for (const MemoryAlias& alias : kMemoryAliases)
        if (typed == alias.alias)
            return alias.label;
    return {};
}

std::vector<std::string> OptionNames(CliCommand command)
{
    std::vector<std::string> names;
    for (const OptionRule& rule : kRules)
        if (command == CliCommand::None || (rule.commands & Bit(command)) != 0)
            names.push_back(LongName(rule));
    return names;
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    ParsedCommandLine parsed;
    CliOptions& options = parsed.options;
    try
    {
        // Everything after the first "--" is an operand. Taken off here: CLI11 ends the options
        // there only while the command still lacks an operand.
        const auto end = std::find(args.begin(), args.end(), "--");
        Parser parser(options);
        parser.Parse(std::vector<std::string>(args.begin(), end),
                     std::vector<std::string>(end == args.end() ? end : end + 1, args.end()));
        if (!options.help && !options.version)
            CheckOperands(options);
        parsed.ok = true;
    }
    catch (const UsageError& error)
    {
        parsed.error = error.what();
    }
    return parsed;
}
