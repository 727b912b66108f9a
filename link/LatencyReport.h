#pragma once

#include "link/ctb/LowLatency.h"

#include <string>
#include <vector>

class CSerialPort;

// What an open did for low latency, in one line for people, for example
//   "latency: ASYNC_LOW_LATENCY set, latency_timer 16 -> 1 ms (restored on close)"
//   "latency: the driver does not take ASYNC_LOW_LATENCY (a pseudo-terminal)"
//   "latency: off (--no-low-latency)"
// whyOff: what turned it off, said in brackets when it is off (empty: nothing said).
std::string LowLatencyReport(const ctb::LowLatencyState& state, const std::string& whyOff = {});

// What -v says of a port's open, one line each: the low latency line above for a port on this
// machine; a network port's own notes in its place (its server's driver is out of reach).
std::vector<std::string> OpenReport(const CSerialPort& port, const std::string& whyOff = {});
