#include "cli/HelpText.h"

#include "cli/OptionList.h"

#include <sstream>

namespace
{
const char kMemoriesText[] = R"(
Memories: "Bootloader K, M, R series" (line bootloader), "Bootloader QL series"
(block bootloader), "Data QL series" (data files), E1, E2, E3, E4. In any
letter case, or by their short names: kmr-boot, ql-boot, data, e1 to e4.
)";

const char kSeveralPorts[] = R"(
Several ports (upload, download, fetch): give --port again, or a comma list
(-p COM5,COM6 -p ttyUSB2). The transfers run in parallel, one progress line
a port, then a table of each port's result, bytes and time.
)";

const char kExitStatus[] = R"(
Exit status: 0 success, 1 the transfer failed (or a file could not be read or
written), 2 usage error, 3 the port cannot be opened. With several ports: 3
when any port could not be opened, else 1 when any transfer failed, else 0.
)";

// What the help says of a command besides its options.
struct CommandText
{
    const char* usage;   // after "Usage: mirolan-cli "
    const char* summary; // its line in the program's list of commands
    const char* about;   // before the options
    std::string after;   // after them
};

CommandText TextOf(CliCommand command)
{
    switch (command)
    {
    case CliCommand::Upload:
        return {"upload --memory NAME [OPTION]... FILE", "send a memory image into the device",
                R"(Send the memory image FILE (*.bin, *.hex, *.s19), unchanged, into the memory
NAME: an E-memory (E1 to E4) in frames, the line bootloader ("Bootloader K, M,
R series") line by line, the block bootloader ("Bootloader QL series") in
CRC-16 blocks. FILE '-' reads the image from standard input.
)",
                kMemoriesText + std::string(kSeveralPorts) + "The same image goes to every port.\n" +
                    kExitStatus};
    case CliCommand::Download:
        return {"download --memory NAME [OPTION]... FILE", "read an E-memory or one data file into FILE",
                R"(Read the memory NAME into FILE: an E-memory (E1 to E4) whole, or from the data
memory ("Data QL series") the data file named like FILE's last part (LOG1.txt
asks the device for LOG1.txt). FILE is replaced only when the download is
complete; a failed one leaves it as it was. FILE '-' writes to standard output
(one port only).
)",
                kMemoriesText + std::string(kSeveralPorts) +
                    R"(Each port's file is FILE with the port's name before the extension
(e2-backup.bin from COM5 is e2-backup.COM5.bin), or FILE with the port's name
in place of {port} (e2-{port}.bin).
)" + kExitStatus};
    case CliCommand::List:
        return {"list [OPTION]...", "print the names of the device's data files",
                R"(Print the names of the data files that the device's data memory holds, one a
line, as the device sends them. The end of the list is the device falling
silent: it takes three order time-outs. One port only. Names that fetch would
not make files of are left out, and said on standard error.
)",
                kExitStatus};
    case CliCommand::Fetch:
        return {"fetch --dir DIR [OPTION]... [NAME]...", "download data files into DIR (all without NAMEs)",
                R"(Download data files of the data memory into the folder DIR, each as DIR/NAME,
with ".txt" added when NAME has no dot (as the window's file selection names
them). Without NAMEs every listed file is fetched, and a device that sends no
list at all is a failure. Listed names that begin with '.', hold a '/' or a
control byte, and a second name saved as the same file, are left out and said.
The path of each file written is printed; a file that fails is reported and
the others go on.
)",
                kSeveralPorts + std::string("Each port's files go into DIR/PORT/ (out/COM5/POM001.txt).\n") +
                    kExitStatus};
    case CliCommand::Ports:
        return {"ports [--json]", "show COM1 to COM16 and whether each can be used",
                R"(Show COM1 to COM16 with the Linux device each stands for and whether it is
present, absent, busy (held by another program) or not permitted (the user is
not in the group 'dialout'). A port is pointed at another device with the
setting /Ports/COMn in ~/.config/Mirolan Loader.conf, or for one run with the
environment variable MIROLAN_COMn.

Then every serial device the machine has (USB adapters, modem-class devices,
on-board UARTs), with the USB vendor:product id, maker, product and serial
number where known, its /dev/serial/by-id links, and the COM numbers that stand
for it. The port of a transfer may be given as any of them: a COM name, a path,
a bare name (ttyUSB0) or a by-id link's name.
)",
                {}};
    case CliCommand::None:
        break;
    }
    return {"COMMAND [OPTION]... [ARGUMENT]...", "",
            R"(The Mirolan Loader's transfers, for scripts: the same protocol and serial port
as the window, with the settings the window has saved.
)",
            kSeveralPorts + std::string(R"(download writes each port's FILE with the port's name before the extension
(e2-backup.COM5.bin) or in place of {port}; fetch writes DIR/PORT/NAME.

Progress goes to standard error: a bar on a terminal, a line per percentage
otherwise. Names and paths go to standard output. FILE '-' is standard input
for upload, standard output for download (one port only).

On a production line, for example:
  mirolan-cli upload -m e2 --verify -p ttyUSB0,ttyUSB1,ttyUSB2 image.bin
  mirolan-cli fetch -p COM5 -p COM6 --dir out --no-clobber --json
)") + kExitStatus};
}

// "upload --memory NAME FILE": a usage without the options that any command takes.
std::string Listed(std::string usage)
{
    const std::string any = " [OPTION]...";
    const std::size_t at = usage.find(any);
    return at == std::string::npos ? usage : usage.erase(at, any.size());
}

// text broken into lines of at most 79 characters, at blanks.
std::string Wrapped(const std::string& text)
{
    std::string lines, word;
    std::size_t column = 0;
    std::istringstream words(text);
    while (words >> word)
    {
        const bool fits = column == 0 || column + 1 + word.size() <= 79;
        lines += column == 0 ? "" : fits ? " " : "\n";
        column = (fits && column != 0 ? column + 1 : 0) + word.size();
        lines += word;
    }
    return lines;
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
        std::string names;
        for (const std::string& name : option->get_snames())
            names += "-" + name + ", ";
        for (const std::string& name : option->get_lnames())
            names += "--" + name + ", ";
        return names.substr(0, names.size() - 2);
    }

    std::string make_option_opts(const CLI::Option* option) const override
    {
        return option->get_option_text();
    }

    std::string make_help(const CLI::App*, std::string, CLI::AppFormatMode) const override
    {
        const CommandText text = TextOf(m_command);
        std::ostringstream out;
        out << "Usage: mirolan-cli " << text.usage << "\n" << text.about;
        if (m_command == CliCommand::None)
        {
            out << "\nCommands:\n";
            for (CliCommand command : {CliCommand::Upload, CliCommand::Download, CliCommand::List,
                                       CliCommand::Fetch, CliCommand::Ports})
            {
                const CommandText each = TextOf(command);
                const std::string shown = Listed(each.usage);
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
            if (!m_list.Takes(m_command, option))
                continue;
            if (option->get_group() != group)
            {
                group = option->get_group();
                out << "\n" << Wrapped(group + ":") << "\n";
            }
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
    CliOptions unused;
    OptionList list(unused);
    list.App().formatter(std::make_shared<Help>(list, command));
    return list.App().help();
}

std::string UsageHint(CliCommand command)
{
    const std::string name = CommandName(command);
    return "Try 'mirolan-cli " + (name.empty() ? std::string() : name + " ") + "--help'.";
}
