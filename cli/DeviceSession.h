#pragma once

#include "Kody/InterfaceParams.h"
#include "cli/MeteredInterface.h"
#include "cli/ProgressDisplay.h"
#include "protocol/ProgressListener.h"
#include "cli/TraceInterface.h"
#include "link/SerialPort.h"
#include "protocol/LongProtocol.h"

#include <cstdio>
#include <memory>
#include <string>

// The device as one command sees it: the serial port with the line settings, optionally traced,
// metered, and the protocol on top, reporting progress to a display.
class DeviceSession : private ProgressListener
{
public:
    // trace: an open file for the trace, taken over, or null.
    DeviceSession(const InterfaceParams& params, std::FILE* trace, ProgressStyle style);
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    CLongProtocol& Protocol() { return m_protocol; }
    const MeteredInterface& Meter() const { return m_meter; }
    const InterfaceParams& Params() const { return m_params; }

    enum class Direction
    {
        Out, // the bytes sent count
        In,  // the bytes received count
    };
    // The display of the next transfer; counts start again.
    void BeginTransfer(const std::string& label, Direction direction, std::uint64_t expectedBytes);
    // A transfer that succeeded shows 100% last, whatever the protocol reported before.
    void EndTransfer(bool succeeded);

    // True when the last transfer could not open the port.
    bool OpenFailed() const { return m_meter.ConnectFailed(); }
    // True when the port went away during the last transfer.
    bool PortLost() { return m_port.PortLost(); }
    // Why, in words, with the port and its device.
    std::string OpenFailure() const;

    // A line in the trace, if there is one.
    void Note(const std::string& text);

private:
    void Progress(int percent) override;

    InterfaceParams m_params;
    CSerialPort m_port;
    std::unique_ptr<TraceInterface> m_trace;
    MeteredInterface m_meter;
    CLongProtocol m_protocol;
    ProgressStyle m_style;
    std::unique_ptr<ProgressDisplay> m_display;
    Direction m_direction = Direction::Out;
};
