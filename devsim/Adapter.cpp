#include "devsim/Adapter.h"

#include <algorithm>

Adapter::Adapter(Clock::duration latency, std::size_t packet)
    : m_latency(latency), m_packet(std::max<std::size_t>(1, packet)),
      // A few packets on their way to a PC that does not read: enough to keep the line busy.
      m_capacity(std::max<std::size_t>(4096, 4 * m_packet))
{
}

std::size_t Adapter::Room() const
{
    const std::size_t used = m_held.size() + m_released.size();
    return used < m_capacity ? m_capacity - used : 0;
}

void Adapter::Take(const unsigned char* bytes, std::size_t count, Clock::time_point first,
                   Clock::duration byteTime)
{
    count = std::min(count, Room());
    for (std::size_t i = 0; i < count; ++i)
    {
        const Clock::time_point at = first + static_cast<long>(i) * byteTime;
        // A byte that comes after the timer ran out goes in the next packet.
        if (!m_held.empty() && at >= m_heldSince + m_latency)
            LetGo();
        if (m_held.empty())
            m_heldSince = at;
        m_held.push_back(static_cast<char>(bytes[i]));
        if (m_held.size() == m_packet)
            LetGo();
    }
}

void Adapter::Release(Clock::time_point now)
{
    if (!m_held.empty() && now >= m_heldSince + m_latency)
        LetGo();
}

std::optional<Adapter::Clock::time_point> Adapter::NextRelease() const
{
    if (m_held.empty())
        return std::nullopt;
    return m_heldSince + m_latency;
}

void Adapter::Drop()
{
    m_held.clear();
    m_released.clear();
}

void Adapter::LetGo()
{
    m_released += m_held;
    m_held.clear();
}
