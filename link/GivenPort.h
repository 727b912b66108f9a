#pragma once

#include <string>

// The port a user names, as the kit opens it: a port name ("com3", "\\.\com12") as the kit's
// name, a device path made absolute, or a bare name ("ttyUSB0", a /dev/serial/by-id link's name)
// as its device path. Empty, with why in refusal, for a name that is none of them.
std::string GivenPort(const std::string& text, std::string& refusal);

// Two ports that open the same device: one name twice, or two paths to one file.
bool SamePort(const std::string& a, const std::string& b);
