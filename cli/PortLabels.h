#pragma once

#include <string>
#include <vector>

// Short names for the ports of one run, for progress lines, messages and file names: "COM5" for a
// port name, otherwise the last part of the device path ("ttyUSB0", a /dev/serial/by-id link's
// name). A name that comes again gets "-2", "-3", ... so that each port's files stay apart.
// ports: as LineOverrides::port holds them ("com5", "\\.\com12", "/dev/pts/3").
std::vector<std::string> PortLabels(const std::vector<std::string>& ports);

// The file of one port of several: every "{port}" in path replaced by label; without one, label
// goes before the extension of the last part ("e2-backup.bin" -> "e2-backup.COM5.bin"), or after
// a name without one ("e2-backup" -> "e2-backup.COM5"). A leading dot starts no extension.
std::string PerPortPath(const std::string& path, const std::string& label);

// Whether path holds the "{port}" placeholder in its folder part (the name part stays as given).
bool PlaceholderInFolder(const std::string& path);
