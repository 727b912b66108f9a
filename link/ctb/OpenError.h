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
    Other,
};

// A short English description, for messages: "device busy" and the like.
const char* OpenErrorText(OpenError error);
} // namespace ctb
