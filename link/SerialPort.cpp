#include "link/SerialPort.h"

#include <climits>

CSerialPort::CSerialPort(wxString name, ctb::SerialPort_DCS* settings)
    : m_name(std::move(name)), m_settings(settings)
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
    m_lastError = ctb::OpenError::Other;
    try
    {
        auto port = std::make_unique<ctb::SerialPort>();
        // A device path is a file name; the port names are plain ASCII either way.
        const wxScopedCharBuffer name = m_name.mb_str(wxConvFile);
        const int opened = port->Open(name.data() ? name.data() : "", m_settings.get());
        m_lastError = port->LastOpenError();
        if (opened < 0)
            return -1;
        m_port = std::move(port);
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

unsigned int CSerialPort::ReadInto(char* buffer, unsigned int wanted, long timeout)
{
    const unsigned int ms =
        timeout <= 0 ? 0u : timeout >= long(UINT_MAX) ? UINT_MAX : static_cast<unsigned int>(timeout);
    const int got = m_port->Readv(buffer, wanted, ms);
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
    if (sent)
    {
        // The count written is not looked at: a short write shows as a missing reply.
        m_port->Writev(buffer, length, ctb::kNoTimeLimit);
    }
    if (noRead)
        return sent ? 0 : -1;
    // A buffer that held neither a request nor room for a reply has no first byte to clear.
    if (length > 0 || maxRead > 0)
        buffer[0] = 0;
    length = 0;
    if (!sent)
        return -1;
    length = ReadInto(buffer, maxRead, timeout);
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
    length = ReadInto(buffer, wanted, timeout);
    return 0;
}

wxString CSerialPort::GetInterfaceName()
{
    return m_name;
}
