#pragma once

namespace ctb
{
// Rates without a B-constant (345600 and the like) go through the kernel's termios2 interface,
// which <termios.h> cannot be mixed with; hence this separate unit.

// Sets both directions of the line to baud bits per second; false with errno on failure.
bool SetCustomBaud(int fd, unsigned int baud);
// The output rate the line runs at, or 0 with errno on failure.
unsigned int ReadOutputBaud(int fd);
} // namespace ctb
