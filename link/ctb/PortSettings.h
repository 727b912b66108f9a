#pragma once

#include <cstdint>

namespace ctb
{
class SerialInfoCalls;

// Parity codes of SerialPort_DCS::parity.
enum Parity : std::int32_t
{
    ParityNone = 0,
    ParityOdd = 1,
    ParityEven = 2,
    ParityMark = 3,
    ParitySpace = 4,
};

// How long a write may go without a single byte accepted before it gives up (the device holds
// CTS low or sent XOFF and never comes back). Generous: a device busy erasing flash may hold the
// line for a few seconds, and progress of any size resets the clock.
constexpr unsigned int kDefaultWriteStallMs = 10000;

// Line settings of a serial port. Open copies them; the record may go right after.
struct SerialPort_DCS
{
    std::int32_t baud = 38400;          // bits per second
    std::int32_t parity = ParityNone;   // one of Parity
    std::uint8_t wordlen = 8;           // data bits, 5 to 8
    std::uint8_t stopbits = 1;          // 2 for two stop bits, anything else one
    bool rtscts = false;                // RTS/CTS hardware handshake
    bool xonxoff = false;               // XON/XOFF flow control in both directions

    // Not a line setting: the bound of a write that makes no progress (see kDefaultWriteStallMs).
    unsigned int writeStallMs = kDefaultWriteStallMs;
    // Nor this: how long a network port may take to connect and agree the line settings with
    // its server (the order time-out).
    unsigned int openTimeoutMs = 3000;
    // Nor these: ask the driver for low latency at open, undone at close (LowLatency.h); the
    // driver calls behind it, null for the system's (tests put theirs).
    bool lowLatency = true;
    const SerialInfoCalls* serialInfoCalls = nullptr;
};
} // namespace ctb
