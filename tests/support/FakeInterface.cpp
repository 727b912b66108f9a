/*
 * Plays the device side of a protocol from a queue of chunks and records calls, discards and
 * misuse. A write first puts the responder's reply in the queue, so the read in the same call can
 * receive it. Both kinds of read end in Take, which hands out bytes, moves the scripted clock and
 * notices a hang-up; no real time passes.
 */
#include "tests/support/FakeInterface.h"

#include <algorithm>
#include <cstring>

int FakeInterface::Connect()
{
    if (m_keepLog)
        m_calls.push_back({Call::Connect, {}, 0, 0, 0, {}});
    if (m_connected)
        m_faults.push_back("Connect while connected");
    if (m_connectResult != 0)
        return m_connectResult;
    m_connected = true;
    // A new connection ends a hang-up, so chunks queued behind it can be read.
    m_lost = false;
    ++m_connects;
    return 0;
}

int FakeInterface::Disconnect()
{
    if (m_keepLog)
        m_calls.push_back({Call::Disconnect, {}, 0, 0, 0, {}});
    m_connected = false;
    return 0;
}

// Not a byte string a test would feed: marks where the port goes away.
const std::string FakeInterface::kHangup("\0hang-up\0", 9);

unsigned FakeInterface::Take(char* buffer, unsigned wanted, long timeout)
{
    // Written even when nothing is wanted, so the buffer needs room for at least one byte.
    buffer[0] = 0;
    ++m_reads;
    if (!m_lost && m_chunks.empty() && !m_forever.empty())
        m_chunks.push_back({m_forever, false});
    if (!m_lost && !m_chunks.empty() && m_chunks.front().bytes == kHangup)
    {
        m_chunks.pop_front();
        m_lost = true;
    }
    unsigned count = 0;
    if (wanted > 0 && !m_chunks.empty() && !m_lost)
    {
        std::string& front = m_chunks.front().bytes;
        // From a chunk of 10 bytes, a read of 4 takes 4 and leaves 6 in front. An empty chunk
        // gives 0 and is removed, so it is silence for one read.
        count = static_cast<unsigned>(std::min<size_t>(wanted, front.size()));
        std::memcpy(buffer, front.data(), count);
        front.erase(0, count);
        if (front.empty())
            m_chunks.pop_front();
    }
    m_served += count;
    m_nowMs += count > 0 ? m_paceMs : timeout > 0 ? timeout : 0;
    return count;
}

int FakeInterface::SendAndRead(char*& buffer, unsigned int& length, unsigned int maxRead,
                               long timeout, int noRead)
{
    if (!m_connected)
        m_faults.push_back("SendAndRead while not connected");
    // Copies the written bytes now, because Take puts the reply into the same buffer.
    Call call{Call::SendAndRead, std::string(buffer, length), maxRead, timeout, noRead, {}};
    if (m_responder)
    {
        // What the responder feeds while it runs comes after its reply.
        const size_t queued = m_chunks.size();
        // With chunk A waiting, a responder that feeds X and returns R leaves A, R, X.
        const std::string reply = m_responder(call.out);
        if (!reply.empty())
            m_chunks.insert(m_chunks.begin() + static_cast<std::ptrdiff_t>(queued), {reply, false});
    }
    if (noRead == 0)
    {
        length = Take(buffer, maxRead, timeout);
        call.in.assign(buffer, length);
    }
    if (m_keepLog)
        m_calls.push_back(std::move(call));
    return 0;
}

int FakeInterface::Read(char*& buffer, unsigned int& length, long timeout)
{
    if (!m_connected)
        m_faults.push_back("Read while not connected");
    Call call{Call::Read, {}, length, timeout, 0, {}};
    length = Take(buffer, length, timeout);
    call.in.assign(buffer, length);
    if (m_keepLog)
        m_calls.push_back(std::move(call));
    return 0;
}

std::uint64_t FakeInterface::DiscardInput(long quietMs)
{
    if (!m_connected)
        m_faults.push_back("DiscardInput while not connected");
    Discard discard{m_calls.size(), quietMs, {}};
    // Stops at the first fed chunk, so unasked ones behind it stay queued.
    while (!m_lost && !m_chunks.empty() && m_chunks.front().unasked)
    {
        discard.dropped += m_chunks.front().bytes;
        m_chunks.pop_front();
    }
    m_nowMs += quietMs > 0 ? quietMs : 0;
    const std::uint64_t dropped = discard.dropped.size();
    m_discards.push_back(std::move(discard));
    return dropped;
}

std::string FakeInterface::Written() const
{
    // Built from the log, so calls made with KeepLog off are missing.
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
