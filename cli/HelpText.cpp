#include "cli/HelpText.h"

namespace
{
const char kLineOptions[] = R"(
Port and line (each defaults to what the loader's window has saved in
~/.config/Mirolan Loader.conf, or to the window's defaults: COM1, 9600 baud,
8 data bits, no parity, 1 stop bit, no flow control):
  --port PORT           COM1 ... COM16, or a device path (/dev/ttyUSB0)
  --baud RATE           bits per second
  --data-bits N         5 to 8
  --parity P            none, odd, even, mark or space
  --stop-bits N         1 or 2
  --rtscts[=on|off], --no-rtscts     RTS/CTS hardware handshake
  --xonxoff[=on|off], --no-xonxoff   Xon/Xoff flow control

Time-outs in milliseconds (defaults likewise: 1000, 15000, 2000):
  --order-timeout MS    waits for the device's answer to an order
  --write-timeout MS    waits for the device to confirm what was sent
  --read-timeout MS     waits for data (E-memory download)

Output:
  --trace FILE          write every byte sent and received, with time stamps,
                        in hex to FILE (for support)
  -q, --quiet           no progress and no success message; errors still show
  -h, --help            show this text
  --version             show the program's version
)";

const char kExitStatus[] = R"(
Exit status: 0 success, 1 the transfer failed (or a file could not be read or
written), 2 usage error, 3 the port cannot be opened.
)";

const char kMemories[] = R"(
Memories: "Bootloader K, M, R series" (line bootloader), "Bootloader QL series"
(block bootloader), "Data QL series" (data files), E1, E2, E3, E4.
)";
} // namespace

std::string HelpText(CliCommand command)
{
    switch (command)
    {
    case CliCommand::Upload:
        return std::string(R"(Usage: mirolan-cli upload --memory NAME [OPTION]... FILE
Send the memory image FILE (*.bin, *.hex, *.s19), unchanged, into the memory
NAME: an E-memory (E1 to E4) in frames, the line bootloader ("Bootloader K, M,
R series") line by line, the block bootloader ("Bootloader QL series") in
CRC-16 blocks.
  --memory NAME         the target memory
)") + kMemories + kLineOptions + kExitStatus;
    case CliCommand::Download:
        return std::string(R"(Usage: mirolan-cli download --memory NAME [OPTION]... FILE
Read the memory NAME into FILE: an E-memory (E1 to E4) whole, or from the data
memory ("Data QL series") the data file named like FILE's last part (LOG1.txt
asks the device for LOG1.txt). FILE is replaced only when the download is
complete; a failed one leaves it as it was.
  --memory NAME         the memory to read
)") + kMemories + kLineOptions + kExitStatus;
    case CliCommand::List:
        return std::string(R"(Usage: mirolan-cli list [OPTION]...
Print the names of the data files that the device's data memory holds, one a
line, as the device sends them. The end of the list is the device falling
silent: it takes three order time-outs.
)") + kLineOptions + kExitStatus;
    case CliCommand::Fetch:
        return std::string(R"(Usage: mirolan-cli fetch --dir DIR [OPTION]... [NAME]...
Download data files of the data memory into the folder DIR, each as DIR/NAME,
with ".txt" added when NAME has no dot (as the window's file selection names
them). Without NAMEs every listed file is fetched. The path of each file
written is printed; a file that fails is reported and the others go on.
  --dir DIR             the folder for the files (it must exist)
)") + kLineOptions + kExitStatus;
    case CliCommand::Ports:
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
)";
    case CliCommand::None:
        break;
    }
    return std::string(R"(Usage: mirolan-cli COMMAND [OPTION]... [ARGUMENT]...
The Mirolan Loader's transfers, for scripts: the same protocol and serial port
as the window, with the settings the window has saved.

Commands:
  upload --memory NAME FILE     send a memory image into the device
  download --memory NAME FILE   read an E-memory or one data file into FILE
  list                          print the names of the device's data files
  fetch --dir DIR [NAME]...     download data files into DIR (all without NAMEs)
  ports                         show COM1 to COM16 and whether each can be used

'mirolan-cli COMMAND --help' tells more about each.
)") + kMemories + kLineOptions +
           R"(
Progress goes to standard error: a bar on a terminal, a line per percentage
otherwise. Names and paths go to standard output.
)" + kExitStatus;
}

std::string UsageHint(CliCommand command)
{
    const std::string name = CommandName(command);
    return "Try 'mirolan-cli " + (name.empty() ? std::string() : name + " ") + "--help'.";
}
