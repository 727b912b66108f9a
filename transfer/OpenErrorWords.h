#pragma once

#include "link/ctb/OpenError.h"

// Why a port could not be opened, in the words of each place that says it; one table behind them.

// The window's status field after the port's name: "absent" for "COM5 absent".
const char* OpenStatusWord(ctb::OpenError error);
// mirolan-cli's reason after "cannot open COM5 (/dev/ttyS4): ", with what to do where there is
// something to do.
const char* OpenAdvice(ctb::OpenError error);
// The state column of mirolan-cli ports: "present", "busy".
const char* PortStateWord(ctb::OpenError error);
// True where the window says the advice in a sentence besides the status word: a network port's
// reasons, which a short word leaves open.
bool OpenAdviceSaid(ctb::OpenError error);
