#pragma once

#include <string>

// The port a user names, as the kit opens it: a port name ("com3", "\\.\com12") as the kit's
// name, a device path made absolute, a bare name ("ttyUSB0", a /dev/serial/by-id link's name)
// as its device path, or a network port's URL ("rfc2217://host:7001", "socket://[::1]:4001")
// with its scheme in lower case. Empty, with why in refusal, for a name that is none of them
// or a URL that is not well formed.
std::string GivenPort(const std::string& text, std::string& refusal);

// Two ports that open the same device: one name twice, two paths to one file, or one URL twice
// (the scheme's letter case aside).
bool SamePort(const std::string& a, const std::string& b);
