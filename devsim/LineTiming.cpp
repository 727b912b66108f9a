#include "devsim/LineTiming.h"

#include <algorithm>

LineTiming::LineTiming(unsigned long baud)
{
    if (baud > 0)
        m_byteTime = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(10.0 / baud));
}

void LineTiming::Received(const std::string& bytes, Clock::time_point now)
{
    for (const char byte : bytes)
    {
        // The PC wrote them no later than now; each waits for the one before it.
        m_inFree = std::max(m_inFree, now) + m_byteTime;
        m_in.push_back({static_cast<unsigned char>(byte), m_inFree});
    }
}

bool LineTiming::PopArrived(Clock::time_point now, unsigned char& byte)
{
    if (m_in.empty() || m_in.front().at > now)
        return false;
    byte = m_in.front().byte;
    m_in.pop_front();
    return true;
}

std::optional<unsigned char> LineTiming::PeekInbound() const
{
    if (m_in.empty())
        return std::nullopt;
    return m_in.front().byte;
}

std::optional<LineTiming::Clock::time_point> LineTiming::NextArrival() const
{
    if (m_in.empty())
        return std::nullopt;
    return m_in.front().at;
}

void LineTiming::Queue(std::string bytes, Clock::duration pause, Clock::time_point now)
{
    if (bytes.empty())
        return;
    Piece piece;
    piece.bytes = std::move(bytes);
    piece.pause = pause;
    piece.queuedAt = now;
    m_out.push_back(std::move(piece));
}

void LineTiming::QueueHangUp(Clock::time_point now)
{
    Piece piece;
    piece.queuedAt = now;
    piece.hangUp = true;
    m_out.push_back(std::move(piece));
}

LineTiming::Clock::time_point LineTiming::HeadStart() const
{
    const Piece& head = m_out.front();
    if (head.offset > 0)
        return m_outFree;
    return std::max(m_outFree + head.pause, head.queuedAt);
}

std::size_t LineTiming::Due(Clock::time_point now, bool& hangUp) const
{
    hangUp = false;
    if (m_out.empty())
        return 0;
    const Piece& head = m_out.front();
    const Clock::time_point start = HeadStart();
    if (head.hangUp)
    {
        hangUp = start <= now;
        return 0;
    }
    const std::size_t left = head.bytes.size() - head.offset;
    if (m_byteTime == Clock::duration::zero())
        return start <= now ? left : 0;
    // A byte is written when its last bit would reach the PC.
    if (now < start + m_byteTime)
        return 0;
    const auto fit = static_cast<std::size_t>((now - start) / m_byteTime);
    return std::min(left, fit);
}

unsigned char* LineTiming::Head()
{
    Piece& head = m_out.front();
    return reinterpret_cast<unsigned char*>(head.bytes.data()) + head.offset;
}

void LineTiming::Sent(std::size_t count, Clock::time_point now)
{
    Piece& head = m_out.front();
    const Clock::time_point start = HeadStart();
    m_outFree = m_byteTime == Clock::duration::zero() ? std::max(start, now)
                                                      : start + static_cast<long>(count) * m_byteTime;
    head.offset += count;
    if (head.offset >= head.bytes.size())
        m_out.pop_front();
}

std::optional<LineTiming::Clock::time_point> LineTiming::NextDue() const
{
    if (m_out.empty())
        return std::nullopt;
    const Clock::time_point start = HeadStart();
    return m_out.front().hangUp ? start : start + m_byteTime;
}
