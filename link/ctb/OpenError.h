#pragma once

namespace ctb
{
// Why the last Open of a port failed.
enum class OpenError
{
    None,             // it did not fail
    UnknownName,      // neither a port name nor an absolute device path
    Absent,           // no such device, or the device is gone
    Busy,             // another program (or another port object) holds it
    PermissionDenied, // the user may not open it
    NotSerial,        // it exists but is not a serial device
    BadSettings,      // the device refused a line setting, or a setting is out of range
    Lost,             // it hung up while being opened: the other side of a pseudo-terminal is
                      // gone, or the device went away
    UnknownHost,      // a network port's host has no address
    Refused,          // nothing takes connections at a network port's host and port
    NoAnswer,         // a network port's server did not answer in time
    Other,
};

// What the window and mirolan-cli say when a port goes away, during a transfer or at its open.
inline constexpr const char kPortLostText[] =
    "Port lost: the serial port went away (adapter unplugged?)";

// A short English description, for messages: "device busy" and the like; kPortLostText for Lost.
const char* OpenErrorText(OpenError error);
} // namespace ctb
