#pragma once

#include "config/InterfaceParams.h"
#include "cli/CliOptions.h"

#include <string>
#include <vector>

// The serial interface as the window would set it up from the user's saved settings
// (config/SavedLink.h): what is not saved is the store's default, a saved text that is no entry of
// the dialog's list is the list's initial entry, a time-out not above 0 the default, and notes says
// why for each saved text not used. Reads the settings file, never writes it.
InterfaceParams SavedInterfaceParams(std::vector<std::string>& notes);

// The saved settings with the command line's overrides on top.
InterfaceParams EffectiveInterfaceParams(const LineOverrides& overrides,
                                         std::vector<std::string>& notes);

// The effective line settings and time-outs, one line each, with where each value came from: the
// option that gave it, the settings file and its key, or the default; for a COM port also where
// its device came from (environment, settings file or default). For example
//   "baud: 115200 (option --baud)"
//   "port: COM1 = /dev/pts/4 (default; device from environment MIROLAN_COM1)"
// The values are those of EffectiveInterfaceParams.
std::vector<std::string> DescribeSettingSources(const LineOverrides& overrides);

// "9600 baud, 8 data bits, no parity, 1 stop bit, RTS/CTS off, Xon/Xoff off"
std::string DescribeLine(const InterfaceParams& params);
// "order 1000 ms, write 15000 ms, read 2000 ms"
std::string DescribeTimeouts(const InterfaceParams& params);
// "COM3" for a port name, the path itself for a device path.
std::string PortLabel(const wxString& port);
