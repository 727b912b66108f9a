#include "cli/CliOptions.h"

#include "cli/OptionList.h"
#include "cli/PortLabels.h"
#include "config/NameSuggestions.h"
#include "transfer/Requests.h"

#include <algorithm>

namespace
{
CliCommand CommandFromName(const std::string& name)
{
    for (CliCommand command : {CliCommand::Upload, CliCommand::Download, CliCommand::List,
                               CliCommand::Fetch, CliCommand::Ports})
        if (name == CommandName(command))
            return command;
    return CliCommand::None;
}

// The first option given that the command does not take.
void CheckScope(const OptionList& list, const CliOptions& options)
{
    for (const CLI::Option* option : list.App().parse_order())
        if (!option->get_positional() && !list.Takes(options.command, option))
            throw UsageError("option " + OptionList::LongName(option) + " does not apply to '" +
                             CommandName(options.command) + "'");
}

// CLI11's own refusals, said our way.
[[noreturn]] void Refuse(const OptionList& list, const CLI::Error& error)
{
    const std::string what = error.what();
    const CLI::App& app = list.App();
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error))
    {
        // "--baud: 1 required TEXT missing": a value-taking option ended the line.
        if (what.find(" required ") != std::string::npos)
            if (const CLI::Option* option = app.get_option_no_throw(what.substr(0, what.find(':'))))
                throw UsageError("option " + OptionList::LongName(option) + " needs a value");
        // "quiet was given a disallowed flag override": "--quiet=yes".
        const std::string name = what.substr(0, what.find(' '));
        for (const char* dashes : {"--", "-"})
            if (const CLI::Option* option = app.get_option_no_throw(dashes + name))
                throw UsageError("option " + OptionList::LongName(option) + " takes no value");
    }
    std::string line = what;
    std::replace(line.begin(), line.end(), '\n', ' ');
    throw UsageError(line);
}

// What no option and no command took, reported in the order given: an unknown option, or a word
// before the command, which then is no command.
void RefuseExtras(const OptionList& list, CliOptions& options, const std::vector<std::string>& args,
                  const std::vector<std::string>& rest)
{
    const std::vector<std::string> unknown = list.App().remaining(true);
    const auto at = [&args](const std::string& arg) {
        return std::find(args.begin(), args.end(), arg) - args.begin();
    };
    std::string first;
    if (!unknown.empty())
        first = *std::min_element(unknown.begin(), unknown.end(),
                                  [&](const std::string& a, const std::string& b) { return at(a) < at(b); });
    // The word that stands where the command should: before it, or first after "--".
    std::string word;
    if (!list.BeforeCommand().empty())
        word = list.BeforeCommand().front();
    else if (options.command == CliCommand::None && !rest.empty())
        word = rest.front();
    if (!word.empty() && (first.empty() || at(word) < at(first)) &&
        CommandFromName(word) == CliCommand::None)
    {
        // A command named after the unknown one is none: the help to point at is the program's.
        options.command = CliCommand::None;
        throw UsageError("unknown command '" + Unmasked(word) + "'");
    }
    if (first.empty())
        return;
    std::string name = first;
    if (name.rfind("--", 0) == 0)
        name = name.substr(0, name.find('='));
    std::vector<Candidate> candidates;
    for (const CLI::Option* option : list.Options())
        candidates.push_back({OptionList::LongName(option), option->get_name()});
    throw UsageError("unknown option '" + name + "'" +
                     (name.rfind("--", 0) == 0 ? DidYouMean(name, candidates) : std::string()));
}

// CLI11 reads "--name=" as "--name" alone: a value option would take the next argument for its
// value, a flag would be set. An empty value is a value, and refused as such.
std::vector<std::string> EmptyValuesKept(const OptionList& list, const std::vector<std::string>& args)
{
    std::vector<std::string> kept;
    for (const std::string& arg : args)
    {
        const CLI::Option* option = nullptr;
        if (arg.size() > 3 && arg.compare(0, 2, "--") == 0 && arg.find('=') == arg.size() - 1)
            option = list.App().get_option_no_throw(arg.substr(0, arg.size() - 1));
        if (!option || option->get_positional())
        {
            kept.push_back(arg);
            continue;
        }
        const std::string name = OptionList::LongName(option);
        switch (list.KindOf(option))
        {
        case OptionList::Kind::Flag:
            throw UsageError("option " + name + " takes no value");
        case OptionList::Kind::Switch:
            throw UsageError(name + ": '' is not on or off");
        case OptionList::Kind::Value:
            kept.push_back(name);
            kept.push_back("");
            break;
        }
    }
    return kept;
}

// args: before "--"; rest: after it.
void Parse(CliOptions& options, std::vector<std::string> args, const std::vector<std::string>& rest)
{
    OptionList list(options);
    args = EmptyValuesKept(list, args);
    std::replace(args.begin(), args.end(), std::string("++"), kMaskedPlusPlus);
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try
    {
        list.App().parse(reversed);
    }
    catch (const CLI::Error& error)
    {
        Refuse(list, error);
    }
    CheckScope(list, options);
    RefuseExtras(list, options, args, rest);
    std::vector<std::string>& operands = options.operands;
    std::transform(operands.begin(), operands.end(), operands.begin(), Unmasked);
    std::vector<std::string> after = rest;
    if (options.command == CliCommand::None && !after.empty())
    {
        // "-- upload FILE": the command after the end of the options, which CLI11 never saw.
        options.command = CommandFromName(after.front());
        after.erase(after.begin());
        if (options.command != CliCommand::None)
            CheckScope(list, options);
    }
    operands.insert(operands.end(), after.begin(), after.end());
}

void CheckMemory(CliOptions& options, TransferKind kind)
{
    const char* const verb = CommandName(options.command);
    const std::string given = options.memory;
    if (given.empty())
        throw UsageError(std::string(verb) + ": --memory is missing");
    options.memory = CanonicalMemoryName(given);
    if (options.memory.empty())
        throw UsageError("unknown memory '" + given + "'" + MemorySuggestion(given));
    const std::string refusal = TransferRefusal(kind, options.memory);
    if (!refusal.empty())
        throw UsageError(refusal);
    if (options.verify && !CanReadBack(options.memory))
        throw UsageError("--verify: there is nothing to read back from '" + options.memory +
                         "'; only an E-memory (E1 to E4) can be verified");
}

void CheckFile(const CliOptions& options)
{
    const std::vector<std::string>& operands = options.operands;
    const std::string verb = CommandName(options.command);
    if (operands.size() != 1)
        throw UsageError(verb + (operands.empty() ? ": FILE is missing" : ": only one FILE is taken"));
    if (operands[0].empty())
        throw UsageError(verb + ": the file name is empty");
    const bool several = options.ports.size() > 1;
    if (options.command == CliCommand::Download && operands[0] == "-" && several)
        throw UsageError("download: '-' (standard output) takes one port; for several, name a FILE "
                         "(each port's name is added to it)");
    // These send the file's own name to the device: a stream has none.
    if (operands[0] == "-" && NeedsFileName(options.memory))
        throw UsageError(verb + ": '-' cannot be used with '" + options.memory +
                         "': the device is given the file's name; name a FILE");
    if (several && options.command == CliCommand::Download && NeedsFileName(options.memory) &&
        !PlaceholderInFolder(operands[0]))
        throw UsageError("download: with several ports the data file's name is what the device is "
                         "asked for: put {port} into FILE's folder, or use fetch");
}

void CheckOperands(CliOptions& options)
{
    const std::vector<std::string>& operands = options.operands;
    const std::string verb = CommandName(options.command);
    switch (options.command)
    {
    case CliCommand::None:
        throw UsageError("no command given");
    case CliCommand::Upload:
    case CliCommand::Download:
        CheckMemory(options, options.command == CliCommand::Upload ? TransferKind::Upload
                                                                   : TransferKind::Download);
        CheckFile(options);
        return;
    case CliCommand::Fetch:
        if (options.dir.empty())
            throw UsageError("fetch: --dir is missing");
        // Each name becomes a file in the folder; it must stay there.
        for (const std::string& name : operands)
            if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
                throw UsageError("fetch: '" + name + "' is not a file name of the device");
        return;
    case CliCommand::List:
        if (options.ports.size() > 1)
            throw UsageError("list: it reads one device; " + std::to_string(options.ports.size()) +
                             " ports were given");
        [[fallthrough]];
    case CliCommand::Ports:
        if (!operands.empty())
            throw UsageError(verb + ": unexpected argument '" + operands[0] + "'");
        return;
    }
}
} // namespace

const char* CommandName(CliCommand command)
{
    static const char* const kNames[] = {"", "upload", "download", "list", "fetch", "ports"};
    return kNames[static_cast<int>(command)];
}

std::vector<std::string> OptionNames(CliCommand command)
{
    CliOptions unused;
    const OptionList list(unused);
    std::vector<std::string> names;
    for (const CLI::Option* option : list.Options())
        if (list.Takes(command, option))
            names.push_back(OptionList::LongName(option));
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
        Parse(options, std::vector<std::string>(args.begin(), end),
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
