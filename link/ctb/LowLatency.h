#pragma once

#include <string>

struct serial_struct;

namespace ctb
{
// The driver's serial-info calls, a seam for tests. Each answers 0, or the errno of its failure.
class SerialInfoCalls
{
public:
    virtual ~SerialInfoCalls() = default;
    virtual int Get(int fd, serial_struct& info) const = 0;       // TIOCGSERIAL
    virtual int Set(int fd, const serial_struct& info) const = 0; // TIOCSSERIAL
};

// The real ioctls.
const SerialInfoCalls& SystemSerialInfoCalls();

// What an open did to make replies come at once, kept for the restore at close and the report.
// A USB adapter holds what it receives until its latency timer runs out (16 ms on FTDI chips).
struct LowLatencyState
{
    enum class Flag
    {
        Untouched,  // not asked for
        Set,        // ASYNC_LOW_LATENCY was off and is on now
        AlreadySet, // it was on: nothing to restore
        NotTaken,   // the driver has no serial info (errno in flagError)
        Refused,    // the driver would not set it (errno in flagError)
    };
    bool requested = false;
    Flag flag = Flag::Untouched;
    int flagError = 0;
    bool pseudoTerminal = false;
    int oldFlags = 0; // the driver's flags before, when flag is Set

    // The device's latency_timer in sysfs; empty when it has none.
    std::string timerFile;
    int timerBefore = -1; // ms as read before anything was changed; -1 unreadable
    int timerAfter = -1;  // ms as read at the end of the open
    bool timerWritten = false;     // we wrote 1: timerBefore goes back at close
    bool timerNotWritable = false; // it was above 1 and the write failed

    bool Changed() const { return flag == Flag::Set || timerWritten; }
};

// The sysfs latency_timer of the device at devicePath (under MIROLAN_SYSFS_ROOT when set):
// /sys/class/tty/NAME/device/latency_timer, NAME being the path's own name when that is a
// terminal's name (a test's or udev's link), else the name of the node it resolves to. Empty
// when there is none.
std::string LatencyTimerFileOf(const std::string& devicePath);

// Asks the driver for low latency and sets the latency timer to 1 ms where it can. Never fails:
// what the driver refuses stays as it was.
LowLatencyState ApplyLowLatency(int fd, const std::string& devicePath, const SerialInfoCalls& calls);

// Puts back what ApplyLowLatency changed, in reverse order; a port that is gone answers nothing
// and that is no error. Once for each ApplyLowLatency.
void RestoreLowLatency(int fd, const LowLatencyState& state, const SerialInfoCalls& calls);
} // namespace ctb
