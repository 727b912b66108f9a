#pragma once

#include "cli/ProgressDisplay.h"
#include "config/InterfaceParams.h"
#include "link/MeteredInterface.h"
#include "link/SerialPort.h"
#include "link/TraceInterface.h"
#include "protocol/LongProtocol.h"
#include "protocol/ProgressListener.h"
#include "transfer/Transfer.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

// One port as a command sees it: the serial port with the line settings, optionally traced,
// metered, and the protocol on top, reporting progress to a display on the board. A run on
// several ports has one of these a port, each used by that port's thread alone.
class DeviceSession : private ProgressListener
{
public:
    // trace: an open file for the trace, taken over, or null. prefix: what the port's progress
    // lines begin with ("COM5: " in a run on several ports, else empty).
    DeviceSession(const InterfaceParams& params, std::FILE* trace, OutputBoard& board,
                  std::string prefix);
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    CLongProtocol& Protocol() { return m_protocol; }
    const MeteredInterface& Meter() const { return m_meter; }
    const InterfaceParams& Params() const { return m_params; }

    enum class Direction
    {
        Out, // an upload: the image bytes the device confirmed count
        In,  // the bytes received count
    };
    // The display of the next transfer; counts start again. expectedBytes: the image's size for
    // an upload, else 0.
    void BeginTransfer(const std::string& label, Direction direction, std::uint64_t expectedBytes);
    // Only a transfer that succeeded shows 100 % last. bytes, when given, is the count the
    // closing message says (the file's size); otherwise an upload's bar ends at the image bytes
    // the device confirmed.
    void EndTransfer(bool succeeded, std::optional<std::uint64_t> bytes = std::nullopt);

    // The transfer core on this port: the next operation, and how it ended.
    Transfer Core() { return Transfer(m_protocol, &m_port); }
    // Why the port could not be opened, in words, with the port and its device.
    std::string OpenFailure() const;

    // Says on the board, at the first open only, what was done for low latency (a network
    // port: its own notes).
    void SayLatencyOnOpen(const std::string& whyOff);

    // A line in the trace, if there is one.
    void Note(const std::string& text);

private:
    void Progress(int percent) override;
    // What the bar counts now.
    std::uint64_t Moved() const;

    InterfaceParams m_params;
    CSerialPort m_port;
    std::unique_ptr<TraceInterface> m_trace;
    MeteredInterface m_meter;
    CLongProtocol m_protocol;
    OutputBoard& m_board;
    std::string m_prefix;
    int m_row = -1;
    std::unique_ptr<ProgressDisplay> m_display;
    Direction m_direction = Direction::Out;
};
