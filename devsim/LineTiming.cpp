/*
 * Works out when bytes would pass over a serial line of a given speed, separately for each
 * direction. It neither sleeps nor reads a clock: the caller passes in the time, asks NextDelivery
 * and NextDue when to wake, then takes input with ArrivedRun and TakeInbound and sends with Due,
 * Head and Sent. m_inFree and m_outFree hold the time at which each direction is free again, which
 * puts bursts and pieces one behind the other. A byte time of zero means no pacing.
 */
#include "devsim/LineTiming.h"

#include <algorithm>

LineTiming::LineTiming(unsigned long baud)
{
    if (baud > 0)
    {
        // A byte is reckoned as ten bit times: at 9600 baud about 1.04 ms.
        m_byteTime = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(10.0 / baud));
        // At least one byte, or a line on which a byte takes longer than kSlice would get slices
        // of nothing.
        m_sliceBytes = std::max<std::size_t>(1, static_cast<std::size_t>(kSlice / m_byteTime));
    }
}

void LineTiming::Received(const std::string& bytes, Clock::time_point now)
{
    // An empty burst must not get into m_in: PeekInbound reads the front burst's next byte without
    // checking that there is one.
    if (bytes.empty())
        return;
    // The PC wrote them no later than now; each waits for the one before it.
    const Clock::time_point start = std::max(m_inFree, now);
    Burst burst;
    burst.bytes = bytes;
    // A byte arrives when its time on the line is over. With 1 ms a byte, three bytes received at
    // 10 on a free line start arriving at 11 and leave the line free at 13; a burst received at 12
    // then starts at 13.
    burst.first = start + m_byteTime;
    m_in.push_back(std::move(burst));
    m_inFree = start + static_cast<long>(bytes.size()) * m_byteTime;
}

std::size_t LineTiming::ArrivedRun(Clock::time_point now, const unsigned char*& bytes,
                                  Clock::time_point& at) const
{
    if (m_in.empty())
        return 0;
    const Burst& burst = m_in.front();
    // Set even when the result is 0 because the byte is still on its way.
    at = burst.ArrivalOf(burst.taken, m_byteTime);
    if (at > now)
        return 0;
    bytes = reinterpret_cast<const unsigned char*>(burst.bytes.data()) + burst.taken;
    // A paced line yields one byte per call, so each comes with its own arrival time. The pointer
    // leads into the front burst and is void once TakeInbound removes it.
    return m_byteTime == Clock::duration::zero() ? burst.bytes.size() - burst.taken : 1;
}

void LineTiming::TakeInbound(std::size_t count)
{
    while (count > 0 && !m_in.empty())
    {
        Burst& burst = m_in.front();
        const std::size_t step = std::min(count, burst.bytes.size() - burst.taken);
        burst.taken += step;
        count -= step;
        // A used-up burst goes at once, so the front one has an untaken byte whenever m_in is not
        // empty.
        if (burst.taken == burst.bytes.size())
            m_in.pop_front();
    }
}

std::optional<unsigned char> LineTiming::PeekInbound() const
{
    // Arrival time is not looked at: the byte may still be on the line. InboundCount likewise
    // includes such bytes.
    if (m_in.empty())
        return std::nullopt;
    return static_cast<unsigned char>(m_in.front().bytes[m_in.front().taken]);
}

std::size_t LineTiming::InboundCount() const
{
    std::size_t count = 0;
    for (const Burst& burst : m_in)
        count += burst.bytes.size() - burst.taken;
    return count;
}

std::optional<LineTiming::Wake> LineTiming::NextDelivery() const
{
    if (m_in.empty())
        return std::nullopt;
    const Burst& burst = m_in.front();
    // Waking once per slice instead of once per byte: with slices of 4, a burst of 10 with 8 taken
    // gives the arrival of its last byte, and true because that ends the burst.
    const std::size_t end = std::min(burst.taken + m_sliceBytes, burst.bytes.size());
    return Wake{burst.ArrivalOf(end - 1, m_byteTime), end == burst.bytes.size()};
}

void LineTiming::Queue(std::string bytes, Clock::duration pause, Clock::time_point at)
{
    // An empty piece would block the queue, as Due would return 0 for it however late it is.
    if (bytes.empty())
        return;
    Piece piece;
    piece.bytes = std::move(bytes);
    piece.pause = pause;
    piece.queuedAt = at;
    m_out.push_back(std::move(piece));
}

void LineTiming::QueueHangUp(Clock::time_point at)
{
    Piece piece;
    piece.queuedAt = at;
    piece.hangUp = true;
    // Queued behind the bytes already waiting, so the hang-up comes due after they have been sent.
    m_out.push_back(std::move(piece));
}

LineTiming::Clock::time_point LineTiming::HeadStart() const
{
    const Piece& head = m_out.front();
    // The pause applies before the first byte of a piece only; the rest follows on without a gap.
    if (head.offset > 0)
        return m_outFree;
    // With the line free at 100 and a pause of 5, a piece queued at 103 starts at 105, one queued
    // at 120 starts at 120.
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
    // Rounded down to whole bytes: 3.5 byte times after the start, three may be written, or fewer
    // if the piece has less left.
    const auto fit = static_cast<std::size_t>((now - start) / m_byteTime);
    return std::min(left, fit);
}

unsigned char* LineTiming::Head()
{
    // Needs a queued piece. The pointer holds until Sent removes that piece.
    Piece& head = m_out.front();
    return reinterpret_cast<unsigned char*>(head.bytes.data()) + head.offset;
}

void LineTiming::Sent(std::size_t count, Clock::time_point now)
{
    Piece& head = m_out.front();
    // Must be read before offset changes, since HeadStart goes by it.
    const Clock::time_point start = HeadStart();
    // A paced line reckons from the planned start and not from now, so a late wake-up does not
    // slow the bytes after it.
    m_outFree = m_byteTime == Clock::duration::zero() ? std::max(start, now)
                                                      : start + static_cast<long>(count) * m_byteTime;
    head.offset += count;
    if (head.offset >= head.bytes.size())
        m_out.pop_front();
}

std::optional<LineTiming::Wake> LineTiming::NextDue() const
{
    if (m_out.empty())
        return std::nullopt;
    const Clock::time_point start = HeadStart();
    const Piece& head = m_out.front();
    if (head.hangUp)
        return Wake{start, true};
    const std::size_t left = head.bytes.size() - head.offset;
    const std::size_t batch = std::min(left, m_sliceBytes);
    // The time at which Due will allow the whole batch. The flag tells that the piece ends with
    // it.
    return Wake{start + static_cast<long>(batch) * m_byteTime, batch == left};
}
