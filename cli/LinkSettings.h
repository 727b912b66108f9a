#pragma once

#include "Kody/InterfaceParams.h"
#include "cli/CliOptions.h"

#include <string>
#include <vector>

// The serial interface as the window would set it up from the user's saved settings, with the
// window's defaults for what is not saved. Reads the settings file, never writes it. A saved value
// that the window's lists could not hold is replaced by the default, and notes says so.
InterfaceParams SavedInterfaceParams(std::vector<std::string>& notes);

// The saved settings with the command line's overrides on top.
InterfaceParams EffectiveInterfaceParams(const LineOverrides& overrides,
                                         std::vector<std::string>& notes);

// "9600 baud, 8 data bits, no parity, 1 stop bit, RTS/CTS off, Xon/Xoff off"
std::string DescribeLine(const InterfaceParams& params);
// "order 1000 ms, write 15000 ms, read 2000 ms"
std::string DescribeTimeouts(const InterfaceParams& params);
// "COM3" for a port name, the path itself for a device path.
std::string PortLabel(const wxString& port);
