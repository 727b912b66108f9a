#pragma once

#include "cli/OutputBoard.h"

#include <string>

// Copies a finished download to the board's result stream (standard output). Returns why it
// failed, as the message says it ("download failed: cannot write to standard output: ..."), or
// empty text. A full standard output is marked as said.
std::string CopyToResult(const std::string& path, OutputBoard& board);
