#pragma once

#include "link/ctb/IOBase.h"
#include "link/ctb/LowLatency.h"
#include "link/ctb/OpenError.h"

#include <string>
#include <vector>

class LinkStop;

namespace ctb
{
// What the byte channel drives: a serial port on this machine, or one reached over the network.
// Open takes a SerialPort_DCS* (null: the defaults).
class Port : public IOBase
{
public:
    // Reads and drops input until quietMs pass without a byte (0: only what has arrived, without
    // waiting), overallMs have passed since the call, or maxBytes are dropped. The count dropped.
    virtual unsigned long DiscardInput(unsigned int quietMs, unsigned int overallMs,
                                       unsigned long maxBytes) = 0;
    // Once stop is raised, every wait ends at once with what that call has so far. Not owned.
    virtual void WatchStop(const LinkStop* stop) = 0;
    // True once the device (or the connection to it) went away since the last Open.
    virtual bool Lost() const = 0;
    // Why the last Open failed (None after a success), and the system error behind it.
    virtual OpenError LastOpenError() const = 0;
    virtual int LastOpenErrno() const = 0;
    // More about the last failed Open, for people ("the server set 9600 baud, not 115200");
    // empty when the error says it all.
    virtual std::string LastOpenDetail() const { return {}; }
    // What the last Open did for low latency.
    virtual const LowLatencyState& LowLatency() const = 0;
    // Added to every exchange's time-out: what the way to the device takes besides the line
    // (0 for a serial port on this machine).
    virtual unsigned int AllowanceMs() const { return 0; }
    // What the last Open did that a user may want told once (-v), one line each.
    virtual std::vector<std::string> OpenNotes() const { return {}; }
};
} // namespace ctb
