/*
 * Builds the --help texts and the one-line hint that follows a usage error. Wording that several
 * commands share stands once in the constants; HelpText puts a command's own text in front of them
 * and joins them in reading order. Each shared block starts and ends with a line break, so two
 * blocks joined directly have a blank line between them. Nothing here reads the options, defaults
 * or limits it describes, so a change to them elsewhere has to be carried into these words by
 * hand.
 */
#include "cli/HelpText.h"

namespace
{
// A raw string keeps line breaks, indents and backslashes as typed, so the columns on the screen
// are the columns here. The line break right after the opening parenthesis is part of the text and
// makes the blank line above the block. A closing parenthesis followed directly by a double quote
// would end the string; the other order, as after a quoted memory name in parentheses, does no
// harm.
const char kLineOptions[] = R"(
Port and line (each defaults to what the loader's window has saved in
~/.config/Mirolan Loader.conf, or to the window's defaults: COM1, 9600 baud,
8 data bits, no parity, 1 stop bit, no flow control):
  -p, --port PORT       COM1 ... COM16, a device path (/dev/ttyUSB0), a serial
                        device's name under /dev (ttyUSB0, pts/3) or a
                        /dev/serial/by-id link's name
  -b, --baud RATE       bits per second (50 to 4000000)
  --data-bits N         5 to 8
  --parity P            none, odd, even, mark or space
  --stop-bits N         1 or 2
  --rtscts[=on|off], --no-rtscts     RTS/CTS hardware handshake
  --xonxoff[=on|off], --no-xonxoff   Xon/Xoff flow control; it carries text
                        only, not E1 to E4 nor the block bootloader

Time-outs in milliseconds, 1 or more (defaults likewise: 1000, 15000, 2000;
a saved one that is not above 0 is the default, with a note):
  --order-timeout MS    waits for the device's answer to an order
  --write-timeout MS    waits for the device to confirm what was sent
  --read-timeout MS     waits for data (E-memory download)
)";

// Joined into every text but that of ports, which words --json, -q, -h and -V itself; a change to
// those options here has to be made there too.
const char kOutput[] = R"(
Output:
  --json                the result as one JSON document on standard output
  --trace FILE          write every byte sent and received, with time stamps,
                        in hex to FILE (for support)
  -v, --verbose         first show each line setting and time-out in use and
                        where it came from (option, environment, settings
                        file or default), on standard error
  -q, --quiet           no progress and no success message; errors still show
  -h, --help            show this text
  -V, --version         show the program's version
)";

// Upload, download, fetch and the general text each add their own sentence straight after this
// block. It ends in a single line break, so that sentence continues the same paragraph: for
// upload, "The same image goes to every port." A blank line at the end here would split them.
const char kSeveralPorts[] = R"(
Several ports (upload, download, fetch): give --port again, or a comma list
(-p COM5,COM6 -p ttyUSB2). The transfers run in parallel, one progress line
a port, then a table of each port's result, bytes and time.
)";

// The numbers are those of the ExitStatus enum and have to change with it. By the rule for several
// ports, a run where one port cannot be opened, a second fails in its transfer and a third
// succeeds ends with 3, not 1.
const char kExitStatus[] = R"(
Exit status: 0 success, 1 the transfer failed (or a file could not be read or
written), 2 usage error, 3 the port cannot be opened. With several ports: 3
when any port could not be opened, else 1 when any transfer failed, else 0.
)";

// Needed only where --memory is described: upload, download and the general text. The texts of
// list and fetch leave it out, since those commands work on the data memory alone.
const char kMemories[] = R"(
Memories: "Bootloader K, M, R series" (line bootloader), "Bootloader QL series"
(block bootloader), "Data QL series" (data files), E1, E2, E3, E4. In any
letter case, or by their short names: kmr-boot, ql-boot, data, e1 to e4.
)";
} // namespace

// Each command's case returns its complete text, so the code after the switch is reached only by
// None or by a value that has no case. A new command needs a case here and a line in the general
// text's command list.
std::string HelpText(CliCommand command)
{
    switch (command)
    {
    case CliCommand::Upload:
        // The first piece is made a std::string because two string literals or character arrays
        // cannot be joined with +; from there on each + appends to a string.
        return std::string(R"(Usage: mirolan-cli upload --memory NAME [OPTION]... FILE
Send the memory image FILE (*.bin, *.hex, *.s19), unchanged, into the memory
NAME: an E-memory (E1 to E4) in frames, the line bootloader ("Bootloader K, M,
R series") line by line, the block bootloader ("Bootloader QL series") in
CRC-16 blocks. FILE '-' reads the image from standard input.
  -m, --memory NAME     the target memory
  --verify              read the E-memory back after the upload and compare;
                        a difference fails (exit 1) with the first offset
                        that differs. Only for E1 to E4.
)") + kMemories + kLineOptions + kSeveralPorts +
               R"(The same image goes to every port.
)" + kOutput + kExitStatus;
    case CliCommand::Download:
        // The pieces are joined, not run through a formatter, so {port} comes out just as it
        // stands here, braces included.
        return std::string(R"(Usage: mirolan-cli download --memory NAME [OPTION]... FILE
Read the memory NAME into FILE: an E-memory (E1 to E4) whole, or from the data
memory ("Data QL series") the data file named like FILE's last part (LOG1.txt
asks the device for LOG1.txt). FILE is replaced only when the download is
complete; a failed one leaves it as it was. FILE '-' writes to standard output
(one port only).
  -m, --memory NAME     the memory to read
)") + kMemories + kLineOptions + kSeveralPorts +
               R"(Each port's file is FILE with the port's name before the extension
(e2-backup.bin from COM5 is e2-backup.COM5.bin), or FILE with the port's name
in place of {port} (e2-{port}.bin).
)" + kOutput + kExitStatus;
    case CliCommand::List:
        // Leaves out kSeveralPorts because the command takes one port only, as its own text says;
        // kLineOptions still applies, with the order time-out that decides how long the end of the
        // list takes.
        return std::string(R"(Usage: mirolan-cli list [OPTION]...
Print the names of the data files that the device's data memory holds, one a
line, as the device sends them. The end of the list is the device falling
silent: it takes three order time-outs. One port only. Names that fetch would
not make files of are left out, and said on standard error.
)") + kLineOptions + kOutput + kExitStatus;
    case CliCommand::Fetch:
        // Names the folder rule for one port, DIR/NAME; the rule for several, DIR/PORT/NAME, comes
        // after kSeveralPorts. The two have to agree with each other and with the last lines of
        // the general text's port section.
        return std::string(R"(Usage: mirolan-cli fetch --dir DIR [OPTION]... [NAME]...
Download data files of the data memory into the folder DIR, each as DIR/NAME,
with ".txt" added when NAME has no dot (as the window's file selection names
them). Without NAMEs every listed file is fetched, and a device that sends no
list at all is a failure. Listed names that begin with '.', hold a '/' or a
control byte, and a second name saved as the same file, are left out and said.
The path of each file written is printed; a file that fails is reported and
the others go on.
  --dir DIR             the folder for the files (it must exist)
  --no-clobber          keep a file that DIR already holds: it is not
                        downloaded again
)") + kLineOptions + kSeveralPorts +
               R"(Each port's files go into DIR/PORT/ (out/COM5/POM001.txt).
)" + kOutput + kExitStatus;
    case CliCommand::Ports:
        // One literal with no shared block, so the plain return converts it to std::string. The
        // line settings, time-outs, --trace and --verbose are left out of this text.
        return R"(Usage: mirolan-cli ports [--json]
Show COM1 to COM16 with the Linux device each stands for and whether it is
present, absent, busy (held by another program) or not permitted (the user is
not in the group 'dialout'). A port is pointed at another device with the
setting /Ports/COMn in ~/.config/Mirolan Loader.conf, or for one run with the
environment variable MIROLAN_COMn.

Then every serial device the machine has (USB adapters, modem-class devices,
on-board UARTs), with the USB vendor:product id, maker, product and serial
number where known, its /dev/serial/by-id links, and the COM numbers that stand
for it. The port of a transfer may be given as any of them: a COM name, a path,
a bare name (ttyUSB0) or a by-id link's name.
  --json                one JSON document on standard output instead
  -q, --quiet           taken, as by every command; ports shows no progress
  -h, --help            show this text
  -V, --version         show the program's version
)";
    // Breaks instead of returning, to fall to the general text below.
    case CliCommand::None:
        break;
    }
    // Repeats in short form the options that belong to single commands (--memory, --verify, --dir,
    // --no-clobber), which the command texts describe in full; a changed option has to be edited
    // in both places.
    return std::string(R"(Usage: mirolan-cli COMMAND [OPTION]... [ARGUMENT]...
The Mirolan Loader's transfers, for scripts: the same protocol and serial port
as the window, with the settings the window has saved.

Commands:
  upload --memory NAME FILE     send a memory image into the device
  download --memory NAME FILE   read an E-memory or one data file into FILE
  list                          print the names of the device's data files
  fetch --dir DIR [NAME]...     download data files into DIR (all without NAMEs)
  ports                         show COM1 to COM16 and whether each can be used

'mirolan-cli COMMAND --help' tells more about each. Options may come before or
after the command; '--' ends them.
)") + kMemories +
           R"(
Transfer options:
  -m, --memory NAME     upload, download: the memory
  --verify              upload into E1 to E4: read back and compare
  --dir DIR             fetch: the folder for the files
  --no-clobber          fetch: keep the files DIR already holds
  FILE '-'              upload: the image from standard input; download: to
                        standard output (one port only)
)" + kLineOptions +
           kSeveralPorts + R"(download writes each port's FILE with the port's name before the extension
(e2-backup.COM5.bin) or in place of {port}; fetch writes DIR/PORT/NAME.
)" + kOutput +
           R"(
Progress goes to standard error: a bar on a terminal, a line per percentage
otherwise. Names and paths go to standard output.

On a production line, for example:
  mirolan-cli upload -m e2 --verify -p ttyUSB0,ttyUSB1,ttyUSB2 image.bin
  mirolan-cli fetch -p COM5 -p COM6 --dir out --no-clobber --json
)" + kExitStatus;
}

std::string UsageHint(CliCommand command)
{
    const std::string name = CommandName(command);
    // An empty command name adds no space either: the hint is then "Try 'mirolan-cli --help'.",
    // and with the name upload it is "Try 'mirolan-cli upload --help'." The text has no line break
    // at its end.
    return "Try 'mirolan-cli " + (name.empty() ? std::string() : name + " ") + "--help'.";
}
