#pragma once

#include "cli/CliOptions.h"

#include <string>

// --help of the program (command None) or of one command.
std::string HelpText(CliCommand command);
// The one-line reminder after a usage error.
std::string UsageHint(CliCommand command);
