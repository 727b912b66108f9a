/*
 * Writes the text behind --help, for the program or for one command, and the hint shown after a
 * usage error. HelpText makes a fresh OptionList and installs Help as its CLI11 formatter; CLI11
 * then calls make_help, which lays out the whole text itself. The wording about a command comes
 * from TextOf, while the options, their groups and their order come from the list, so a new option
 * shows up here without a change. A new command needs a case in TextOf and a place in make_help's
 * list of commands.
 */
#include "cli/HelpText.h"

#include "cli/OptionList.h"

#include <cctype>
#include <sstream>

namespace
{
// The help is a reminder; the manual page mirolan-cli(1) tells the whole of each command.
const char kMemoriesText[] = R"(
Memories: "Bootloader K, M, R series", "Bootloader QL series", "Data QL series",
E1, E2, E3, E4; in any letter case, or as kmr-boot, ql-boot, data, e1 to e4.
)";

const char kProgramText[] = R"(
Several ports: give --port again, or a comma list (-p COM5,COM6 -p ttyUSB2).
FILE '-' is standard input for upload, standard output for download.

Exit status: 0 success, 1 the transfer failed (or a file could not be read or
written), 2 usage error, 3 the port cannot be opened.

The manual page mirolan-cli(1) tells more.
)";

// What the help says of a command besides its options.
struct CommandText
{
    const char* usage;   // after "Usage: mirolan-cli "
    const char* summary; // its line in the program's list of commands, and its help's first line
    const char* after;   // after the options
};

CommandText TextOf(CliCommand command)
{
    switch (command)
    {
    case CliCommand::Upload:
        return {"upload --memory NAME [OPTION]... FILE", "send a memory image into the device",
                kMemoriesText};
    case CliCommand::Download:
        return {"download --memory NAME [OPTION]... FILE", "read an E-memory or one data file into FILE",
                kMemoriesText};
    case CliCommand::List:
        return {"list [OPTION]...", "print the names of the device's data files", ""};
    case CliCommand::Fetch:
        return {"fetch --dir DIR [OPTION]... [NAME]...", "download data files into DIR (all without NAMEs)",
                ""};
    case CliCommand::Ports:
        return {"ports [--json]", "show COM1 to COM16 and whether each can be used", ""};
    case CliCommand::None:
        break;
    }
    return {"COMMAND [OPTION]... [ARGUMENT]...",
            "The Mirolan Loader's transfers, for scripts: the same protocol and serial port\n"
            "as the window, with the settings the window has saved.",
            kProgramText};
}

// "upload --memory NAME FILE": a usage without the options that any command takes.
std::string Listed(std::string usage)
{
    // The usage of fetch becomes "fetch --dir DIR [NAME]...". The text searched for starts with a
    // blank, so no double blank is left behind. The usage of ports has no such part and comes back
    // unchanged.
    const std::string any = " [OPTION]...";
    const std::size_t at = usage.find(any);
    return at == std::string::npos ? usage : usage.erase(at, any.size());
}

// The help of one command, or of the program: its options as the list has them, in the list's
// groups and order.
class Help : public CLI::Formatter
{
public:
    Help(const OptionList& list, CliCommand command) : m_list(list), m_command(command)
    {
        column_width(24);
    }

    std::string make_option_name(const CLI::Option* option, bool) const override
    {
        // For -m,--memory the loops build "-m, --memory, ", and the last two characters are then
        // cut off.
        std::string names;
        for (const std::string& name : option->get_snames())
            names += "-" + name + ", ";
        for (const std::string& name : option->get_lnames())
            names += "--" + name + ", ";
        return names.substr(0, names.size() - 2);
    }

    std::string make_option_opts(const CLI::Option* option) const override
    {
        // The text brings its own spacing from OptionList: " NAME" stands apart from the option's
        // name, "[=on|off]" directly against it.
        return option->get_option_text();
    }

    std::string make_help(const CLI::App*, std::string, CLI::AppFormatMode) const override
    {
        const CommandText text = TextOf(m_command);
        std::ostringstream out;
        // A command's summary, which the list of commands shows as a phrase, as a sentence.
        std::string summary = text.summary;
        // The phrase for upload becomes "Send a memory image into the device."; the program's own
        // summary is already a sentence. The cast to unsigned char is needed because toupper is
        // undefined for negative values.
        if (m_command != CliCommand::None)
            summary = static_cast<char>(std::toupper(static_cast<unsigned char>(summary[0]))) +
                      summary.substr(1) + ".";
        out << "Usage: mirolan-cli " << text.usage << "\n" << summary << "\n";
        if (m_command == CliCommand::None)
        {
            out << "\nCommands:\n";
            for (CliCommand command : {CliCommand::Upload, CliCommand::Download, CliCommand::List,
                                       CliCommand::Fetch, CliCommand::Ports})
            {
                const CommandText each = TextOf(command);
                const std::string shown = Listed(each.usage);
                // "upload --memory NAME FILE" has 25 characters and gets 5 blanks, so the
                // summaries line up. A usage of 30 or more gets one blank; testing the size first
                // keeps the unsigned subtraction from wrapping.
                out << "  " << shown << std::string(shown.size() < 30 ? 30 - shown.size() : 1, ' ')
                    << each.summary << "\n";
            }
            out << "\n'mirolan-cli COMMAND --help' tells more about each. Options may come before or\n"
                   "after the command; '--' ends them.\n"
                << kMemoriesText;
        }
        std::string group;
        for (const CLI::Option* option : m_list.Options())
        {
            // Comes before the group is looked at, so that a group with no option for this command
            // gets no heading.
            if (!m_list.Takes(m_command, option))
                continue;
            // A heading is written when the group changes, so the options of a group must stand
            // together in the list or the heading would be repeated.
            if (option->get_group() != group)
            {
                group = option->get_group();
                out << "\n" << group << ":\n";
            }
            // The base class formats the entry and calls back the two overrides above for its left
            // column.
            out << make_option(option, false);
        }
        out << text.after;
        return out.str();
    }

private:
    const OptionList& m_list;
    CliCommand m_command;
};
} // namespace

std::string HelpText(CliCommand command)
{
    // The list keeps a reference to this, so it is declared first; nothing is parsed here and no
    // value arrives in it.
    CliOptions unused;
    OptionList list(unused);
    list.App().formatter(std::make_shared<Help>(list, command));
    return list.App().help();
}

std::string UsageHint(CliCommand command)
{
    // The blank is added together with the name, so an empty name leaves a single space before
    // --help.
    const std::string name = CommandName(command);
    return "Try 'mirolan-cli " + (name.empty() ? std::string() : name + " ") + "--help'.";
}
