/*
 * Plays a device from a byte script and logs each call made on the port, on a simulated clock, so
 * that no real time is spent waiting. SendAndRead and Read need a successful Connect first; they
 * log the call, then draw the reply through Take, which fetches script items with NextItem and
 * moves the clock with Advance. Log entries refer by offset to the shared buffers of written and
 * received bytes. After a hang-up replies stay empty until the next successful Connect.
 */
#include "fuzz/support/ScriptedChannel.h"

#include "fuzz/support/Check.h"

#include <algorithm>
#include <cstring>

namespace
{
// Far beyond any time-out, far below where the clock's nanoseconds would overflow.
constexpr std::int64_t kLongestWaitMs = 100LL * 24 * 3600 * 1000;
constexpr std::int64_t kClockEndMs = 100LL * 365 * 24 * 3600 * 1000;
} // namespace

ScriptedChannel::ScriptedChannel(const std::uint8_t* script, std::size_t size, bool repeat,
                                 std::size_t maxCalls, long paceMs)
    : m_script(script), m_size(size), m_repeat(repeat), m_maxCalls(maxCalls), m_paceMs(paceMs)
{
}

ScriptedChannel::Call& ScriptedChannel::Log(Call::Kind kind)
{
    FUZZ_CHECK(m_calls.size() < m_maxCalls,
               "more than " + std::to_string(m_maxCalls) + " calls: the operation does not end");
    Call call{};
    call.kind = kind;
    call.startMs = call.endMs = m_nowMs;
    call.outAt = static_cast<std::uint32_t>(m_written.size());
    call.inAt = static_cast<std::uint32_t>(m_received.size());
    m_calls.push_back(call);
    return m_calls.back();
}

int ScriptedChannel::Connect()
{
    FUZZ_CHECK(!m_connected, "Connect while connected");
    Log(Call::Connect);
    if (m_connectFails)
        return -1;
    m_connected = true;
    m_lost = false;
    return 0;
}

int ScriptedChannel::Disconnect()
{
    // An open port is not required here: the walks expect a Disconnect even after a Connect that
    // failed.
    Log(Call::Disconnect);
    if (m_onDisconnect)
        m_onDisconnect();
    m_connected = false;
    return 0;
}

void ScriptedChannel::Advance(long ms)
{
    // A negative time-out counts as no wait, and the cap keeps the addition below from overflowing
    // even for the largest long.
    const std::int64_t step = std::clamp<std::int64_t>(ms, 0, kLongestWaitMs);
    m_nowMs = std::min(m_nowMs + step, kClockEndMs);
}

bool ScriptedChannel::NextItem()
{
    for (;;)
    {
        if (m_at >= m_size)
        {
            // A repeat that met no item would go round for good.
            if (!m_repeat || !m_played)
                return false;
            m_at = m_loopAt;
            m_played = false;
            continue;
        }
        const std::uint8_t head = m_script[m_at++];
        if (head == kLoop)
        {
            m_loopAt = m_at;
            continue;
        }
        m_played = true;
        m_inItem = true;
        if (head == kHangup)
        {
            m_lost = true;
            m_itemLeft = 0;
            return true;
        }
        std::size_t count = 0;
        if (head == kLong)
        {
            // The high byte comes first: 0x01 0x04 makes 260. A length byte past the script's end
            // reads as 0, and the count is cut below to the bytes that remain.
            const std::size_t high = m_at < m_size ? m_script[m_at++] : 0;
            const std::size_t low = m_at < m_size ? m_script[m_at++] : 0;
            count = high << 8 | low;
        }
        else if (head != kSilence)
            count = head;
        m_itemAt = m_at;
        m_itemLeft = std::min(count, m_size - m_at);
        m_at += m_itemLeft;
        return true;
    }
}

unsigned ScriptedChannel::Take(char* buffer, unsigned wanted, long timeout)
{
    unsigned count = 0;
    if (!m_lost)
    {
        // An item that is used up (or silence, or an empty one) is what this read meets.
        if (!m_inItem || m_itemLeft == 0)
            m_inItem = NextItem();
        if (m_inItem && !m_lost)
        {
            // One read takes from one item only. With 5 bytes left and 2 wanted, this read gets 2
            // and the next goes on at the third.
            count = static_cast<unsigned>(std::min<std::size_t>(wanted, m_itemLeft));
            std::memcpy(buffer, m_script + m_itemAt, count);
            m_received.append(reinterpret_cast<const char*>(m_script + m_itemAt), count);
            m_itemAt += count;
            m_itemLeft -= count;
            // Silence, or an item read to its end, is not met again.
            if (m_itemLeft == 0)
                m_inItem = false;
        }
    }
    // Bytes that arrive cost the device's pace; a read that gets nothing costs its whole time-out,
    // also once the device has hung up.
    Advance(count > 0 ? m_paceMs : timeout);
    return count;
}

int ScriptedChannel::SendAndRead(char*& buffer, unsigned int& length, unsigned int maxRead,
                                 long timeout, int noRead)
{
    FUZZ_CHECK(m_connected, "SendAndRead while not connected");
    FUZZ_CHECK(buffer != nullptr || (length == 0 && maxRead == 0), "SendAndRead without a buffer");
    Call& call = Log(Call::SendAndRead);
    call.noRead = noRead != 0;
    call.wanted = noRead ? 0 : maxRead;
    call.timeout = timeout;
    m_written.append(buffer, length);
    call.outLength = length;
    // A request without a reply takes nothing from the script, does not move the clock and leaves
    // length as it was.
    if (!noRead)
    {
        if (maxRead > 0 || length > 0)
            buffer[0] = 0;
        // Request and reply share this buffer, so the request had to be logged above before the
        // reply overwrites it.
        length = Take(buffer, maxRead, timeout);
        call.inLength = length;
    }
    call.lost = m_lost;
    call.endMs = m_nowMs;
    return 0;
}

int ScriptedChannel::Read(char*& buffer, unsigned int& length, long timeout)
{
    FUZZ_CHECK(m_connected, "Read while not connected");
    FUZZ_CHECK(buffer != nullptr || length == 0, "Read without a buffer");
    Call& call = Log(Call::Read);
    call.wanted = length;
    call.timeout = timeout;
    if (length > 0)
        buffer[0] = 0;
    length = Take(buffer, length, timeout);
    call.inLength = length;
    call.lost = m_lost;
    call.endMs = m_nowMs;
    return 0;
}
