#pragma once

#include "link/ctb/OpenError.h"
#include "link/ctb/PortSettings.h"

#include <termios.h>

namespace ctb
{
// True when every value of the record is in range.
bool ValidLineSettings(const SerialPort_DCS& settings);

// current in raw mode with the record's settings. A rate without a B-constant is left at
// B38400 here; ApplyLineSettings sets it apart.
termios RawLineTermios(termios current, const SerialPort_DCS& settings);

// Puts the open serial line fd into raw mode with the record's settings and checks that the
// device took them. OpenError::None on success; errno tells more on failure.
OpenError ApplyLineSettings(int fd, const SerialPort_DCS& settings);
} // namespace ctb
