/*
 * Defines the command line for CLI11: the options, the commands they apply to, their checks and
 * the place where their values go. Define runs in the constructor and creates the options through
 * Value, Flag and Switch, which pass them to Add; Add records a rule and keeps the order for the
 * help. CLI11 accepts an option before or after a command whether or not it fits there, and Takes
 * answers from the rules whether it does. During parsing, callbacks write straight into the
 * caller's CliOptions, so that object must outlive the list.
 */
#include "cli/OptionList.h"

#include "config/LineChoices.h"
#include "link/GivenPort.h"

#include <algorithm>
#include <cctype>
#include <iterator>

// An argument from the command line cannot contain a null character, so nothing a user types is
// mistaken for this text. The length is given because the constructor would otherwise stop at the
// leading null and make an empty string.
const std::string kMaskedPlusPlus("\0++", 3);

std::string Unmasked(const std::string& text)
{
    return text == kMaskedPlusPlus ? "++" : text;
}

namespace
{
// The commands an option applies to, as bits in the order of CliCommand.
enum : unsigned
{
    // These values must match what Bit computes from CliCommand; a command added or moved there
    // needs the same change here.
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
    // Enum value 1 gives bit 1 and value 4 gives 1u << 3 = 8. None has no bit, and Takes handles
    // it separately.
    return command == CliCommand::None ? 0u : 1u << (static_cast<int>(command) - 1);
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Gives, for example, "'9' is not a number of data bits (5 to 8)". Checks see the text before
// Value's wrapper has unmasked it, so it is unmasked here for the message.
std::string NotA(const std::string& text, const std::string& what)
{
    return "'" + Unmasked(text) + "' is not " + what;
}

// Only plain decimal digits: a typo must not turn into a number.
CLI::Validator Whole(long min, long max, const std::string& what)
{
    return CLI::Validator(
        [=](std::string& text) {
            // Stays -1 for anything but plain digits, which is below the minimum of each range
            // used here, so "+5", "1e3" and an empty text are refused. Ten digits are enough for
            // 2147483647 and cannot overflow a long long.
            long long number = -1;
            if (!text.empty() && text.size() <= 10 &&
                text.find_first_not_of("0123456789") == std::string::npos)
                number = std::stoll(text);
            // To CLI11 an empty string means accepted, and any other is the error message.
            return number >= min && number <= max ? std::string() : NotA(text, what);
        },
        what);
}

// The index of the word given among words, letter case aside; -1 for none.
int WordIndex(const std::string& text, const std::vector<std::string>& words)
{
    // Only the given text is turned to lower case, so the words themselves must be in lower case
    // to be found.
    const auto found = std::find(words.begin(), words.end(), Lower(text));
    return found == words.end() ? -1 : static_cast<int>(found - words.begin());
}

CLI::Validator OneOf(std::vector<std::string> words, const std::string& what)
{
    return CLI::Validator(
        [=](std::string& text) { return WordIndex(text, words) >= 0 ? std::string() : NotA(text, what); },
        what);
}

CLI::Validator NotEmpty(const std::string& what)
{
    return CLI::Validator([=](std::string& text) { return text.empty() ? NotA(text, what) : std::string(); },
                          what);
}

// The position of a name is the number stored as the parity, so the order of kParityNames matters.
const std::vector<std::string> kParities(std::begin(kParityNames), std::end(kParityNames));
// The first three words mean off and the last three on; Switch relies on this when it tests for an
// index of 3 or more.
const std::vector<std::string> kOnOff = {"off", "0", "no", "on", "1", "yes"};

} // namespace

OptionList::OptionList(CliOptions& options) : m_options(options)
{
    Define();
}

bool OptionList::Takes(CliCommand command, const CLI::Option* option) const
{
    // For None, which stands for the program, any option with a rule counts. Options not created
    // through Add, such as the operands, have no rule and are taken by no command.
    const auto found = m_rules.find(option);
    return found != m_rules.end() && (command == CliCommand::None || (found->second.commands & Bit(command)));
}

OptionList::Kind OptionList::KindOf(const CLI::Option* option) const
{
    // at throws for an option that was not created through Add.
    return m_rules.at(option).kind;
}

std::string OptionList::LongName(const CLI::Option* option)
{
    // Needs an option with a long name, as those made in Define have; -m,--memory gives
    // "--memory".
    return "--" + option->get_lnames().front();
}

CLI::Option* OptionList::Add(CLI::Option* option, unsigned commands, Kind kind, const char* help)
{
    // The heading is whatever m_group holds now, so Define sets it before the options of a group.
    // trigger_on_parse runs the callback as soon as the option is read, not after the whole line.
    option->group(m_group)->description(help)->trigger_on_parse();
    m_rules[option] = {commands, kind};
    // The rules are looked up by pointer and say nothing of sequence, so the order of definition
    // is kept apart.
    m_order.push_back(option);
    return option;
}

// Each use stores its value at once: the last one given counts, and the first bad one is reported.
CLI::Option* OptionList::Value(const char* names, unsigned commands, const char* value, const char* help,
                               std::function<void(const std::string&)> store)
{
    const auto unmasked = [store = std::move(store)](const std::string& text) { store(Unmasked(text)); };
    return Add(m_app.add_option_function<std::string>(names, unmasked), commands, Kind::Value, help)
        ->option_text(std::string(" ") + value);
}

CLI::Option* OptionList::Flag(const char* names, unsigned commands, const char* help,
                              std::function<void()> store)
{
    // Without disable_flag_override, CLI11 would also accept a value after the flag, as in
    // "--verify=false".
    return Add(m_app.add_flag_callback(names, std::move(store))->disable_flag_override(), commands,
               Kind::Flag, help);
}

// "--rtscts" alone is on; "--rtscts=VALUE" says which.
CLI::Option* OptionList::Switch(const char* names, unsigned commands, const char* help,
                                std::optional<bool>& store)
{
    // "{on}" is the value CLI11 supplies when the option stands alone, so "--rtscts" arrives as
    // "on", index 3, and stores true; "--rtscts=no" is index 2 and stores false. The check comes
    // before each, so an unknown word is refused and not stored.
    CLI::Option* option = Add(m_app.add_flag(names + std::string("{on}")), commands, Kind::Switch, help);
    return option->option_text("[=on|off]")
        ->check(OneOf(kOnOff, "on or off"))
        ->each([&store](const std::string& text) { store = WordIndex(text, kOnOff) >= 3; });
}

void OptionList::Define()
{
    // The callbacks below run long after Define has returned. They refer to the caller's object
    // behind these references, not to the local names.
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
    // Defined without Add, so it has no rule and does not appear in the help.
    m_app.add_option("before-command", m_beforeCommand);

    m_group = "Transfer";
    Value("-m,--memory", kTransfer, "NAME", "upload, download: the memory (see Memories)",
          [&o](const std::string& text) { o.memory = text; });
    Flag("--verify", kUpload,
         "upload into E1 to E4: read the memory back and compare;\n"
         "a difference fails (exit 1) with the first offset that\ndiffers",
         [&o] { o.verify = true; });
    Value("--dir", kFetch, "DIR", "fetch: the folder for the files (it must exist)",
          [&o](const std::string& text) { o.dir = text; })
        ->check(NotEmpty("a folder"));
    Flag("--no-clobber", kFetch, "fetch: keep a file that DIR already holds: it is not\ndownloaded again",
         [&o] { o.noClobber = true; });

    // What is not given is what the window has saved, else the window's default (-v says which).
    m_group = "Port and line (by default as the window has saved them)";
    Value("-p,--port", kDevice, "PORT",
          "COM1 ... COM16, a device path (/dev/ttyUSB0), a serial\ndevice's name under /dev (ttyUSB0, "
          "pts/3), a\n/dev/serial/by-id link's name, or a serial device\nserver's port: rfc2217://HOST:PORT, socket://HOST:PORT",
          [this](const std::string& text) { StorePorts(text); });
    // CLI11 runs the check before the callback, so stol gets nothing but digits within the range
    // and cannot throw. The other numeric options rely on the same order.
    Value("-b,--baud", kDevice, "RATE", "bits per second (50 to 4000000)",
          [&line](const std::string& text) { line.baud = std::stol(text); })
        ->check(Whole(50, 4000000, "a baud rate (50 to 4000000)"));
    Value("--data-bits", kDevice, "N", "5 to 8",
          [&line](const std::string& text) { line.dataBits = std::stoi(text); })
        ->check(Whole(5, 8, "a number of data bits (5 to 8)"));
    Value("--parity", kDevice, "P", "none, odd, even, mark or space",
          [&line](const std::string& text) { line.parity = WordIndex(text, kParities); })
        ->check(OneOf(kParities, "a parity (none, odd, even, mark or space)"));
    Value("--stop-bits", kDevice, "N", "1 or 2",
          [&line](const std::string& text) { line.stopBits = std::stoi(text); })
        ->check(Whole(1, 2, "a number of stop bits (1 or 2)"));
    Switch("--rtscts", kDevice, "RTS/CTS hardware handshake", line.rtscts);
    // Writes the same field as --rtscts, so if both are given the later one counts.
    Flag("--no-rtscts", kDevice, "no RTS/CTS handshake", [&line] { line.rtscts = false; });
    Switch("--xonxoff", kDevice,
           "Xon/Xoff flow control; it carries text only, not E1 to\nE4 nor the block bootloader",
           line.xonxoff);
    Flag("--no-xonxoff", kDevice, "no Xon/Xoff flow control", [&line] { line.xonxoff = false; });
    Flag("--no-low-latency", kDevice, "leave a USB adapter's latency timer as it is\n(by default: 1 ms)",
         [&line] { line.lowLatency = false; });

    m_group = "Time-outs in milliseconds, 1 or more (by default as saved)";
    // The upper limit is the largest 32-bit signed number, so the value still fits when
    // LinkSettings.cpp stores it as std::int32_t.
    const CLI::Validator ms = Whole(1, 2147483647, "a time in milliseconds (1 to 2147483647)");
    const auto timeout = [&](const char* names, const char* help, std::optional<long>& store) {
        Value(names, kDevice, "MS", help, [&store](const std::string& text) { store = std::stol(text); })
            ->check(ms);
    };
    timeout("--order-timeout", "waits for the device's answer to an order", line.orderTimeout);
    timeout("--write-timeout", "waits for the device to confirm what was sent", line.writeTimeout);
    timeout("--read-timeout", "waits for data (E-memory download)", line.readTimeout);

    m_group = "Output";
    Flag("--json", kAny, "the result as one JSON document on standard output", [&o] { o.json = true; });
    Value("--trace", kDevice, "FILE",
          "write every byte sent and received, with time stamps,\nin hex to FILE (for support)",
          [&o](const std::string& text) { o.tracePath = text; })
        ->check(NotEmpty("a file name"));
    Flag("-v,--verbose", kDevice,
         "first show each line setting and time-out in use and\nwhere it came from (option, "
         "environment, settings\nfile or default), on standard error",
         [&o] { o.verbose = true; });
    Flag("-q,--quiet", kAny, "no progress and no success message; errors still show",
         [&o] { o.quiet = true; });
    Flag("-h,--help", kAny, "show this text", [&o] { o.help = true; });
    Flag("-V,--version", kAny, "show the program's version", [&o] { o.version = true; });

    for (CliCommand command : {CliCommand::Upload, CliCommand::Download, CliCommand::List,
                               CliCommand::Fetch, CliCommand::Ports})
    {
        // The commands are created after fallthrough is set on the program, because a CLI11
        // subcommand copies that setting when it is added.
        CLI::App* sub = m_app.add_subcommand(CommandName(command));
        sub->allow_extras();
        // The commands share one list of operands, which works because at most one command is
        // accepted in a run.
        sub->add_option("operands", o.operands);
        // Known from here on: a refusal after the command points at the command's help.
        sub->preparse_callback([&o, command](std::size_t) { o.command = command; });
    }
}

// One use of --port: a port, or several with commas between.
void OptionList::StorePorts(const std::string& list)
{
    std::vector<std::string> texts;
    // "COM5,COM6" is cut at 4: the first part is "COM5", and the next search starts at 5 and
    // yields "COM6". A comma at the end leaves an empty last part, which is refused below.
    for (std::size_t at = 0;;)
    {
        const std::size_t comma = list.find(',', at);
        texts.push_back(list.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    for (const std::string& text : texts)
    {
        // An empty text on its own is passed on to GivenPort; this message is for a list with a
        // gap in it.
        if (text.empty() && texts.size() > 1)
            throw UsageError("--port: '" + list + "' holds an empty port name");
        std::string refusal;
        const std::string port = GivenPort(text, refusal);
        if (port.empty())
            throw UsageError("--port: " + refusal);
        // Compares with the ports of earlier uses of --port as well as those of this list, since
        // both vectors grow over the whole parse. They must grow together: m_portsGiven[i] is the
        // spelling that led to ports[i], and the messages quote it.
        for (std::size_t i = 0; i < m_options.ports.size(); ++i)
        {
            if (!SamePort(port, m_options.ports[i]))
                continue;
            // "COM5,com5" differs in letter case alone and counts as given twice; two different
            // spellings of one port are both named, so the user sees which ones clash.
            if (Lower(text) == Lower(m_portsGiven[i]))
                throw UsageError("--port: '" + text + "' is given twice");
            throw UsageError("--port: '" + m_portsGiven[i] + "' and '" + text + "' are the same port");
        }
        m_options.ports.push_back(port);
        m_portsGiven.push_back(text);
    }
    // There is at least one port here, because the split yields at least one text and each either
    // adds a port or throws. With "-p COM5 -p COM6" the line keeps the first, COM5.
    m_options.line.port = m_options.ports.front();
}
