#pragma once

#include "cli/CliOptions.h"
#include "cli/ExitStatus.h"

// Runs a parsed command line; messages go to standard error, results (names, paths, the port
// table) to standard output. Returns the exit status.
int RunCommand(const CliOptions& options);
