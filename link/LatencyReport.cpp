/*
 * Puts the outcome of opening a port into words. For a local port, the flag's result and the
 * timer's result are worded separately and joined into one line, while a network port's own notes
 * are passed on unchanged. Nothing here touches the device, since all of it is read from the state
 * passed in or from the port.
 */
#include "link/LatencyReport.h"

#include "link/SerialPort.h"

#include <cstring>

namespace
{
using Flag = ctb::LowLatencyState::Flag;

std::string FlagPart(const ctb::LowLatencyState& state)
{
    // Copied into a string at once, because a later strerror call may overwrite the buffer it
    // returns.
    const std::string error = std::strerror(state.flagError);
    switch (state.flag)
    {
    case Flag::Set:
        return "ASYNC_LOW_LATENCY set";
    case Flag::AlreadySet:
        return "ASYNC_LOW_LATENCY already set";
    case Flag::NotTaken:
        return "the driver does not take ASYNC_LOW_LATENCY (" +
               (state.pseudoTerminal ? std::string("a pseudo-terminal") : error) + ")";
    case Flag::Refused:
        return "the driver refused ASYNC_LOW_LATENCY (" + error + ")";
    case Flag::Untouched:
        break;
    }
    return {};
}

std::string TimerPart(const ctb::LowLatencyState& state)
{
    const auto ms = [](int value) { return std::to_string(value) + " ms"; };
    if (state.timerFile.empty())
        return {};
    // A negative value marks a failed reading. Tested before the comparison below, or -1 and -1
    // would read as "already -1 ms".
    if (state.timerBefore < 0 || state.timerAfter < 0)
        return "latency_timer unreadable";
    // Comes before the equality test, so that an unchanged timer that could not be written is not
    // reported as already right.
    if (state.timerNotWritable)
        return "latency_timer " + ms(state.timerAfter) + ", not writable";
    if (state.timerBefore == state.timerAfter)
        return "latency_timer already " + ms(state.timerAfter);
    return "latency_timer " + std::to_string(state.timerBefore) + " -> " + ms(state.timerAfter);
}
} // namespace

std::string LowLatencyReport(const ctb::LowLatencyState& state, const std::string& whyOff)
{
    if (!state.requested)
        return "latency: off" + (whyOff.empty() ? std::string() : " (" + whyOff + ")");
    std::string text = "latency: " + FlagPart(state);
    const std::string timer = TimerPart(state);
    if (!timer.empty())
        text += ", " + timer;
    if (state.Changed())
        text += " (restored on close)";
    return text;
}

std::vector<std::string> OpenReport(const CSerialPort& port, const std::string& whyOff)
{
    if (port.IsNetwork())
        return port.OpenNotes();
    return {LowLatencyReport(port.LowLatency(), whyOff)};
}
