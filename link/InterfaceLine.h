#pragma once

#include "config/InterfaceParams.h"
#include "link/ctb/PortSettings.h"

// The port settings record for the line settings of an interface parameter string (fields 3 to 8).
ctb::SerialPort_DCS LineSettingsOf(const InterfaceParams& params);
