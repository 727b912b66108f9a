#pragma once

#include "cli/CliOptions.h"
#include "config/InterfaceParams.h"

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
