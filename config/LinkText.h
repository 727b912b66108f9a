#pragma once

#include "config/InterfaceParams.h"

#include <string>

// The link's settings in words, for a trace or a note.

// "9600 baud, 8 data bits, no parity, 1 stop bit, RTS/CTS off, Xon/Xoff off"
std::string DescribeLine(const InterfaceParams& params);
// "order 1000 ms, write 15000 ms, read 2000 ms"
std::string DescribeTimeouts(const InterfaceParams& params);
