#pragma once

#include "link/ctb/OpenError.h"
#include "link/ctb/PortSettings.h"

namespace ctb
{
// Puts the open serial line fd into raw mode with the record's settings and checks that the
// device took them. OpenError::None on success; errno tells more on failure.
OpenError ApplyLineSettings(int fd, const SerialPort_DCS& settings);
} // namespace ctb
