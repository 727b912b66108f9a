#include "protocol/LongProtocol.h"

#include "protocol/Crc16.h"

#include <algorithm>

CLongProtocol::CLongProtocol(ProgressListener* listener) : m_listener(listener)
{
    m_name = "LONG";
}

int CLongProtocol::CRC16(const char* data, int count)
{
    // Also keeps a negative count from turning into a huge size_t.
    if (count <= 0)
        return 0;
    return Crc16Xmodem(reinterpret_cast<const unsigned char*>(data), static_cast<size_t>(count));
}

CLongProtocol::Family CLongProtocol::FamilyOf(const wxString& memory)
{
    if (!memory.empty() && memory[0] == 'E')
        return Family::EMemory;
    if (memory == "Bootloader K, M, R series")
        return Family::LineBootloader;
    if (memory == "Bootloader QL series")
        return Family::BlockBootloader;
    if (memory == "Data QL series")
        return Family::DataMemory;
    return Family::None;
}

std::string CLongProtocol::ToBytes(const wxString& text)
{
    const wxCharBuffer bytes = text.mb_str(wxConvISO8859_1);
    return std::string(bytes.data(), bytes.length());
}

wxString CLongProtocol::FromBytes(const char* data, size_t count)
{
    return wxString(data, wxConvISO8859_1, count);
}

wxString CLongProtocol::NamePart(const wxString& path)
{
    return path.AfterLast('/');
}

bool CLongProtocol::DeviceName(const wxString& path, size_t limit, std::string& bytes)
{
    const wxString name = NamePart(path);
    bytes = ToBytes(name);
    // A character with no single byte makes the conversion fail and come back short, so the
    // lengths differ.
    return bytes.size() == name.length() && bytes.size() <= limit;
}

unsigned CLongProtocol::ReadReply(std::vector<char>& reply, unsigned expect, long timeout)
{
    // The vector grows but never shrinks, so callers must go by the returned count, not by
    // reply.size().
    if (reply.size() < expect + 1)
        reply.resize(expect + 1);
    char* buffer = reply.data();
    unsigned length = expect;
    m_interface->Read(buffer, length, timeout);
    if (!buffer)
        return 0;
    m_bytesReceived += length;
    return length;
}

unsigned CLongProtocol::Exchange(const char* request, unsigned length, std::vector<char>& reply,
                                 unsigned expect, long timeout)
{
    // The interface reads the reply into the request's buffer, so it must hold both. A request
    // composed in reply itself is compared before growing it, which may move it.
    const bool inPlace = request == reply.data();
    if (reply.size() < std::max(length, expect) + 1)
        reply.resize(std::max(length, expect) + 1);
    if (!inPlace)
        std::copy(request, request + length, reply.begin());
    // What came unasked (a burst of replies, a late one) is no reply to this request.
    if (length > 0)
        m_bytesDropped += m_interface->DiscardInput(0);
    char* buffer = reply.data();
    unsigned count = length;
    m_interface->SendAndRead(buffer, count, expect, timeout, expect == 0 ? 1 : 0);
    if (expect == 0)
        return 0;
    // A null buffer counts as a wrong reply.
    if (!buffer)
        return 0;
    m_bytesReceived += count;
    return count;
}

int CLongProtocol::Open(long orderTimeout)
{
    const int result = m_interface->Connect();
    // A time-out of 0 or less still asks for 1 ms of quiet. The flag stays set until the next
    // Settle.
    if (result == 0 && m_unsettled)
        m_interface->DiscardInput(std::max(1L, orderTimeout));
    return result;
}

int CLongProtocol::EHandshake(const wxString& memory, char wakeUp, long orderTimeout, int failWake,
                              int failSelect)
{
    std::vector<char> reply;
    if (Exchange(&wakeUp, 1, reply, 1, orderTimeout) != 1 || reply[0] != ACK)
        return failWake;
    // Composed apart: the memory name stays as it is.
    const std::string name = ToBytes(memory);
    // Two characters of the name go out at most; a lone "E" is sent as 'E', a zero byte and CR.
    const char select[3] = {name[0], name.size() > 1 ? name[1] : '\0', CR};
    if (Exchange(select, 3, reply, 1, orderTimeout) != 1 || reply[0] != ACK)
        return failSelect;
    return 0;
}

void CLongProtocol::ReportProgress(int percent)
{
    if (m_listener)
        m_listener->Progress(percent);
}

wxString CLongProtocol::read()
{
    wxString text;
    if (m_interface->Connect() == 0)
    {
        // A status request; the reply is shown as it came.
        static const char request[4] = {'S', 'T', 'A', CR};
        std::vector<char> reply;
        const unsigned count = Exchange(request, 4, reply, 16, 1000);
        // reply is at least 17 bytes long whatever came, so count alone marks where the answer
        // ends.
        text = FromBytes(reply.data(), count);
    }
    m_interface->Disconnect();
    return text;
}

void CLongProtocol::enddownload()
{
    if (m_interface->Connect() == 0)
    {
        std::vector<char> reply;
        // Expecting 0 bytes makes this send and return without waiting for an answer.
        Exchange(&ETB, 1, reply, 0, 0);
    }
    m_interface->Disconnect();
}
