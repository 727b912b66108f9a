#include "cli/DeviceSession.h"

#include "cli/LinkSettings.h"
#include "cli/Messages.h"
#include "link/PortNames.h"
#include "link/ctb/DeviceNames.h"

namespace
{
CInterface& Traced(CInterface& port, std::unique_ptr<TraceInterface>& trace, std::FILE* file)
{
    if (!file)
        return port;
    trace = std::make_unique<TraceInterface>(port, file);
    return *trace;
}
} // namespace

DeviceSession::DeviceSession(const InterfaceParams& params, std::FILE* trace, ProgressStyle style)
    : m_params(params),
      m_port(params.port, new ctb::SerialPort_DCS(LineSettingsOf(params))),
      m_meter(Traced(m_port, m_trace, trace)),
      m_protocol(nullptr),
      m_style(style)
{
    m_protocol.SetInterface(&m_meter);
    m_protocol.SetProgressListener(this);
    m_meter.SetListener([this] {
        if (m_display)
            m_display->Bytes(m_direction == Direction::Out ? m_meter.Sent() : m_meter.Received());
    });

    const std::string port(params.port.mb_str(wxConvFile));
    const std::optional<PortPath> device = ResolvePortName(port);
    Note("port " + PortLabel(params.port) + (device ? " = " + device->path : std::string()) +
         ": " + DescribeLine(params));
    Note("time-outs: " + DescribeTimeouts(params));
    Note("interface " + FormatInterfaceParams(params).ToStdString());
}

void DeviceSession::Progress(int percent)
{
    if (m_display)
        m_display->Percent(percent);
}

void DeviceSession::BeginTransfer(const std::string& label, Direction direction,
                                  std::uint64_t expectedBytes)
{
    m_display.reset();
    m_meter.ResetCounts();
    m_direction = direction;
    m_display = std::make_unique<ProgressDisplay>(m_style, stderr, label, expectedBytes);
}

void DeviceSession::EndTransfer(bool succeeded)
{
    if (m_display && succeeded)
        m_display->Percent(100);
    m_display.reset();
}

std::string DeviceSession::OpenFailure() const
{
    const std::string port(m_params.port.mb_str(wxConvFile));
    const std::optional<PortPath> device = ResolvePortName(port);
    std::string where = device ? device->path : std::string();
    if (device && device->source != PortPathSource::Table && device->source != PortPathSource::AsGiven)
        where += ", from " + DescribePortPathSource(ctb::PortNumberOf(port), device->source);
    return OpenFailureText(PortLabel(m_params.port), where, m_port.LastOpenError());
}

void DeviceSession::Note(const std::string& text)
{
    if (m_trace)
        m_trace->Note(text);
}
