#pragma once

#include <wx/string.h>

#include <optional>
#include <string>

// Which Linux device each of the sixteen serial ports stands for.
//
//   COM1 - COM4    /dev/ttyS0 - /dev/ttyS3
//   COM5 - COM8    /dev/ttyUSB0 - /dev/ttyUSB3
//   COM9 - COM12   /dev/ttyACM0 - /dev/ttyACM3
//   COM13 - COM16  /dev/ttyUSB4 - /dev/ttyUSB7
//
// The user can point port n elsewhere with the setting "/Ports/COMn" of the configuration file,
// and the environment variable MIROLAN_COMn wins over both. A value that does not start with "/"
// is a name under /dev ("ttyUSB0", "serial/by-id/..."), unless it is a network port's URL
// ("rfc2217://host:7001", "socket://host:4001"), which stands as it is; blank values count as
// unset.

enum class PortPathSource
{
    Table,       // the table above
    UserSetting, // "/Ports/COMn" in the configuration file
    Environment, // MIROLAN_COMn
    AsGiven,     // the name was a device path (or a network port's URL) already
};

struct PortPath
{
    std::string path;
    PortPathSource source = PortPathSource::Table;
};

// The table's device for port 1 to 16, without overrides; empty for any other number.
std::string DefaultPortDevicePath(int port);

// The device port 1 to 16 stands for now, overrides included; nothing for any other number.
std::optional<PortPath> PortDevicePath(int port);

// The device a name stands for: a port name ("com3", "\\.\com12", "COM3") goes through
// PortDevicePath, an absolute path ("/dev/ttyUSB0") or a network port's URL is taken as itself.
// Nothing for any other text.
std::optional<PortPath> ResolvePortName(const std::string& name);

// "COM1 = /dev/ttyS0" ("COM3 = rfc2217://host:7001") for a port name, with where its device
// came from in source: "device by default", "device from environment MIROLAN_COM1" or "device
// from settings file ..., key /Ports/COM1". Any other name as given, source left as it is.
std::string DescribePortDevice(const std::string& name, std::string& source);

// "COM3" for a port name, the path itself for a device path.
std::string PortLabel(const wxString& port);

// How the source reads in a message: "default", "setting /Ports/COM3", "MIROLAN_COM3", "path".
std::string DescribePortPathSource(int port, PortPathSource source);
