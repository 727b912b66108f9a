#pragma once

#include "cli/RunPlan.h"
#include "files/TemporaryFile.h"

#include <string>

// The image, checked before any device is woken for nothing (the block bootloader's header must
// carry its name): fills in the plan's image, standard input ("-") read whole into stdinCopy
// first. False with the reason.
bool PrepareImage(Plan& plan, PrivateTempFile& stdinCopy, std::string& reason);
