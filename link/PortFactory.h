#pragma once

#include "link/ctb/OpenError.h"
#include "link/ctb/Port.h"

#include <memory>
#include <string>

// The one place that tells a network port from a serial one.

// How long a port list's look at a network port may take: well inside the probe's limit.
constexpr unsigned int kNetworkProbeMs = 1000;

// What a port name opens: the URL of a network port (given as one, or a COM pointed at one),
// else the name itself, which the serial kit resolves on its own.
std::string PortTarget(const std::string& name);

// A port for the target, not open yet: a network port for a URL, a serial port otherwise.
std::unique_ptr<ctb::Port> MakePort(const std::string& target);

// Opens the target with the kit's defaults and closes it at once, leaving the driver's latency
// alone; a network port by a short connect only. Why it did not open (None when it did).
ctb::OpenError ProbePort(const std::string& target);
