#pragma once

#include "config/InterfaceParams.h"
#include "link/ctb/PortSettings.h"

// The port settings record for the line settings of an interface parameter string (fields 3 to 8),
// with the order time-out (above 0) as a network port's open time-out.
ctb::SerialPort_DCS LineSettingsOf(const InterfaceParams& params);
