#include "tests/support/FakeInterface.h"

#include <algorithm>
#include <cstring>

int FakeInterface::Connect()
{
    m_calls.push_back({Call::Connect, {}, 0, 0, 0, {}});
    if (m_connected)
        m_faults.push_back("Connect while connected");
    if (m_connectResult != 0)
        return m_connectResult;
    m_connected = true;
    ++m_connects;
    return 0;
}

int FakeInterface::Disconnect()
{
    m_calls.push_back({Call::Disconnect, {}, 0, 0, 0, {}});
    m_connected = false;
    return 0;
}

unsigned FakeInterface::Take(char* buffer, unsigned wanted)
{
    buffer[0] = 0;
    if (wanted == 0 || m_chunks.empty())
        return 0;
    std::string& front = m_chunks.front();
    const unsigned count = static_cast<unsigned>(std::min<size_t>(wanted, front.size()));
    std::memcpy(buffer, front.data(), count);
    front.erase(0, count);
    if (front.empty())
        m_chunks.pop_front();
    return count;
}

int FakeInterface::SendAndRead(char*& buffer, unsigned int& length, unsigned int maxRead,
                               long timeout, int noRead)
{
    if (!m_connected)
        m_faults.push_back("SendAndRead while not connected");
    Call call{Call::SendAndRead, std::string(buffer, length), maxRead, timeout, noRead, {}};
    if (m_responder)
    {
        const std::string reply = m_responder(call.out);
        if (!reply.empty())
            m_chunks.push_back(reply);
    }
    if (noRead == 0)
    {
        length = Take(buffer, maxRead);
        call.in.assign(buffer, length);
    }
    m_calls.push_back(std::move(call));
    return 0;
}

int FakeInterface::Read(char*& buffer, unsigned int& length, long timeout)
{
    if (!m_connected)
        m_faults.push_back("Read while not connected");
    Call call{Call::Read, {}, length, timeout, 0, {}};
    length = Take(buffer, length);
    call.in.assign(buffer, length);
    m_calls.push_back(std::move(call));
    return 0;
}

std::string FakeInterface::Written() const
{
    std::string all;
    for (const Call& call : m_calls)
        all += call.out;
    return all;
}

std::vector<std::string> FakeInterface::Writes() const
{
    std::vector<std::string> writes;
    for (const Call& call : m_calls)
        if (call.kind == Call::SendAndRead)
            writes.push_back(call.out);
    return writes;
}
