#pragma once

#include <wx/string.h>

#include <cstdint>
#include <optional>

// The interface parameter string that describes a serial interface: eleven fields joined by ";",
// for example "COM;com1;9600;8;0;1;0;0;1000;15000;2000":
//   kind ("COM"), port device name, baud rate, data bits, parity code (0 none, 1 odd, 2 even),
//   stop bits, RTS/CTS, Xon/Xoff, order, write and read time-outs in milliseconds.
// A twelfth field "0" turns low latency off; it is written only then, so that the string of the
// default stays the eleven fields.
struct InterfaceParams
{
    wxString port;
    std::int32_t baud = 0;
    std::int32_t dataBits = 0;
    std::int32_t parity = 0;
    std::int32_t stopBits = 0;
    std::int32_t rtsCts = 0;  // on only for exactly 1
    std::int32_t xonXoff = 0; // on only for exactly 1
    std::int32_t orderTimeout = 0;
    std::int32_t writeTimeout = 0;
    std::int32_t readTimeout = 0;
    bool lowLatency = true; // ask the driver for low latency at open
};

inline constexpr int kInterfaceParamFields = 11;

// "COM;" and the port, then every number as ";%ld". A negative time-out is written as 0.
wxString FormatInterfaceParams(const InterfaceParams& params);

// Reads a string written by FormatInterfaceParams (or by hand). Nothing when it does not describe
// a serial interface: the text before the first ";" is not exactly "COM", or there are fewer than
// eleven fields (then why, if given, says so). Numbers follow NumberFromText and are not checked;
// the twelfth field, or the eleventh when there is no twelfth, is the rest of the string. Low
// latency is off only for a twelfth field that reads as 0.
std::optional<InterfaceParams> ParseInterfaceParams(const wxString& text, wxString* why = nullptr);
