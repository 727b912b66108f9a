#include "cli/DeviceSession.h"

#include "config/LinkText.h"
#include "link/InterfaceLine.h"
#include "link/LatencyReport.h"
#include "link/PortNames.h"
#include "transfer/Meanings.h"

namespace
{
CInterface& Traced(CInterface& port, std::unique_ptr<TraceInterface>& trace, std::FILE* file)
{
    if (!file)
        return port;
    trace = std::make_unique<TraceInterface>(port, file, "mirolan-cli");
    return *trace;
}
} // namespace

DeviceSession::DeviceSession(const InterfaceParams& params, std::FILE* trace, OutputBoard& board,
                             std::string prefix)
    : m_params(params),
      m_port(params.port, new ctb::SerialPort_DCS(LineSettingsOf(params))),
      m_meter(Traced(m_port, m_trace, trace)),
      m_protocol(this),
      m_board(board),
      m_prefix(std::move(prefix))
{
    // On a board that keeps a row a port, the rows stand in the order the ports were given,
    // whichever thread draws first.
    if (m_board.KeepsRows())
        m_row = m_board.AddRow();
    m_protocol.SetInterface(&m_meter);
    m_meter.SetListener([this] {
        if (m_display)
            m_display->Bytes(Moved());
    });

    const std::string port(params.port.mb_str(wxConvFile));
    const std::optional<PortPath> device = ResolvePortName(port);
    Note("port " + PortLabel(params.port) + (device ? " = " + device->path : std::string()) +
         ": " + DescribeLine(params));
    Note("time-outs: " + DescribeTimeouts(params));
    Note("interface " + FormatInterfaceParams(params).ToStdString());
}

void DeviceSession::SayLatencyOnOpen(const std::string& whyOff)
{
    m_port.OnOpen([this, whyOff, said = false](const CSerialPort& port) mutable {
        if (!std::exchange(said, true))
            for (const std::string& line : OpenReport(port, whyOff))
                m_board.Message("mirolan-cli: " + m_prefix + line);
    });
}

std::uint64_t DeviceSession::Moved() const
{
    // An upload's framing and handshakes are no part of the image: the bar counts what the
    // device confirmed, as the message after a failure does.
    return m_direction == Direction::Out ? m_protocol.ImageBytesConfirmed() : m_meter.Received();
}

void DeviceSession::Progress(int percent)
{
    if (!m_display)
        return;
    // An upload's share comes from the confirmed bytes: the protocol reports some before the
    // device has answered.
    if (m_direction == Direction::Out)
        m_display->Bytes(Moved());
    else
        m_display->Percent(percent);
}

void DeviceSession::BeginTransfer(const std::string& label, Direction direction,
                                  std::uint64_t expectedBytes)
{
    m_display.reset();
    m_meter.ResetCounts();
    m_direction = direction;
    // A port keeps its one row on a board that keeps rows; otherwise each transfer has its own.
    if (m_row < 0 || !m_board.KeepsRows())
        m_row = m_board.AddRow();
    m_display = std::make_unique<ProgressDisplay>(m_board, m_row, m_prefix + label, expectedBytes);
}

void DeviceSession::EndTransfer(bool succeeded, std::optional<std::uint64_t> bytes)
{
    if (!m_display)
        return;
    m_display->Finish(succeeded, bytes ? bytes : std::optional<std::uint64_t>(Moved()));
    m_display.reset();
}

std::string DeviceSession::OpenFailure() const
{
    return PortOpenFailure(std::string(m_params.port.mb_str(wxConvFile)), m_port.LastOpenError(),
                           m_port.LastOpenDetail());
}

void DeviceSession::Note(const std::string& text)
{
    if (m_trace)
        m_trace->Note(text);
}
