#include "link/SerialPort.h"

#include "link/PortFactory.h"
#include "link/net/PortUrl.h"

#include <algorithm>
#include <climits>

CSerialPort::CSerialPort(wxString name, ctb::SerialPort_DCS* settings, PortMaker makePort)
    : m_makePort(makePort ? std::move(makePort) : PortMaker(MakePort)), m_name(std::move(name)),
      m_settings(settings)
{
}

CSerialPort::~CSerialPort()
{
    Disconnect();
}

int CSerialPort::Connect()
{
    if (m_port)
        return 0;
    m_lost = false;
    m_lastError = ctb::OpenError::Other;
    m_lastDetail.clear();
    try
    {
        // A device path is a file name; the port names and URLs are plain ASCII either way.
        const wxScopedCharBuffer name = m_name.mb_str(wxConvFile);
        const std::string target = PortTarget(name.data() ? name.data() : "");
        std::unique_ptr<ctb::Port> port = m_makePort(target);
        port->WatchStop(m_stop);
        const int opened = port->Open(target.c_str(), m_settings.get());
        m_lastError = port->LastOpenError();
        m_lastDetail = port->LastOpenDetail();
        if (opened < 0)
            return -1;
        m_latency = port->LowLatency();
        m_notes = port->OpenNotes();
        m_network = net::IsNetworkPortName(target);
        m_port = std::move(port);
        if (m_opened)
            m_opened(*this);
        return 0;
    }
    catch (...)
    {
        m_port.reset();
        return -1;
    }
}

int CSerialPort::Disconnect()
{
    if (m_port)
    {
        m_port->Close();
        m_port.reset();
    }
    return 0;
}

void CSerialPort::SetStop(const LinkStop* stop)
{
    m_stop = stop;
    if (m_port)
        m_port->WatchStop(stop);
}

long CSerialPort::LineTimeMs(const ctb::SerialPort_DCS& settings, unsigned long long count)
{
    // Start bit, data bits, parity bit, stop bits.
    const unsigned long long bits = 1ull + settings.wordlen +
                                    (settings.parity != ctb::ParityNone ? 1 : 0) +
                                    (settings.stopbits == 2 ? 2 : 1);
    const unsigned long long baud = settings.baud > 0 ? static_cast<unsigned long long>(settings.baud) : 1;
    const unsigned long long limit = static_cast<unsigned long long>(LONG_MAX) / (bits * 1000);
    if (count >= limit)
        return LONG_MAX;
    return static_cast<long>((count * bits * 1000 + baud - 1) / baud);
}

unsigned int CSerialPort::ReadInto(char* buffer, unsigned int wanted, long timeout,
                                   unsigned long long lineBytes)
{
    // A time-out of 0 asks for what has arrived already; that stays so.
    unsigned long long ms = timeout <= 0 ? 0ull : static_cast<unsigned long long>(timeout);
    if (ms > 0)
    {
        const ctb::SerialPort_DCS defaults;
        ms += static_cast<unsigned long long>(LineTimeMs(m_settings ? *m_settings : defaults, lineBytes));
        ms += m_port->AllowanceMs();
    }
    const int got = m_port->Readv(buffer, wanted, static_cast<unsigned int>(std::min<unsigned long long>(ms, UINT_MAX)));
    m_lost = m_lost || m_port->Lost();
    return got > 0 ? static_cast<unsigned int>(got) : 0u;
}

int CSerialPort::SendAndRead(char*& buffer, unsigned int& length, unsigned int maxRead, long timeout,
                             int noRead)
{
    if (!buffer && (length > 0 || maxRead > 0))
        return -1;
    // Not connected: nothing goes out and nothing comes back, so that the request left in the
    // buffer is never taken for a reply.
    const bool sent = m_port != nullptr;
    unsigned int written = 0;
    if (sent)
    {
        // A short write shows as a missing reply; only what went out is waited for.
        const int count = m_port->Writev(buffer, length, ctb::kNoTimeLimit);
        written = count > 0 ? static_cast<unsigned int>(count) : 0u;
        m_lost = m_lost || m_port->Lost();
    }
    if (noRead)
        return sent ? 0 : -1;
    // A buffer that held neither a request nor room for a reply has no first byte to clear.
    if (length > 0 || maxRead > 0)
        buffer[0] = 0;
    length = 0;
    if (!sent)
        return -1;
    // The reply cannot begin before the request has left: both are on the line in turn.
    length = ReadInto(buffer, maxRead, timeout, 0ull + written + maxRead);
    return 0;
}

int CSerialPort::Read(char*& buffer, unsigned int& length, long timeout)
{
    const unsigned int wanted = length;
    if (!buffer && wanted > 0)
        return -1;
    if (wanted > 0)
        buffer[0] = 0;
    length = 0;
    if (!m_port)
        return -1;
    length = ReadInto(buffer, wanted, timeout, wanted);
    return 0;
}

std::uint64_t CSerialPort::DiscardInput(long quietMs)
{
    // More than the driver and the adapter hold at once; beyond it the device is streaming.
    constexpr unsigned long kMaxQueued = 64 * 1024;
    constexpr unsigned long kMaxLate = 1024 * 1024;
    constexpr long kQuietRounds = 4;
    if (!m_port)
        return 0;
    unsigned long dropped = 0;
    if (quietMs <= 0)
        dropped = m_port->DiscardInput(0, 0, kMaxQueued);
    else
    {
        // Silence on the device's line reaches us only after the way back from it.
        const long allowance = std::min<long>(m_port->AllowanceMs(), UINT_MAX / 2);
        const long quiet = std::min<long>(quietMs, (UINT_MAX / 2 - allowance) / kQuietRounds);
        dropped = m_port->DiscardInput(static_cast<unsigned int>(quiet + allowance),
                                       static_cast<unsigned int>(quiet * kQuietRounds + allowance),
                                       kMaxLate);
    }
    m_lost = m_lost || m_port->Lost();
    return dropped;
}

wxString CSerialPort::GetInterfaceName()
{
    return m_name;
}
