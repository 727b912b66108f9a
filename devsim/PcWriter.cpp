/*
 * Passes the device's bytes to the terminal directly or, when a latency is set, into an imitated
 * adapter, which Flush empties into the terminal as time passes.
 */
#include "devsim/PcWriter.h"

#include "devsim/Options.h"
#include "devsim/Pty.h"

#include <algorithm>

PcWriter::PcWriter(Pty& pty, const Options& options) : m_pty(pty)
{
    if (options.adapterLatencyMs > 0)
        m_adapter.emplace(std::chrono::milliseconds(options.adapterLatencyMs), options.adapterPacket);
}

long PcWriter::Write(const unsigned char* bytes, std::size_t count, Clock::time_point first,
                     Clock::duration byteTime)
{
    if (!m_adapter)
        return m_pty.Write(bytes, count);
    // Only what the adapter has room for is taken, so the caller must offer the rest again.
    count = std::min(count, m_adapter->Room());
    m_adapter->Take(bytes, count, first, byteTime);
    return static_cast<long>(count);
}

long PcWriter::Flush(Clock::time_point now, bool& full)
{
    full = false;
    if (!m_adapter)
        return 0;
    m_adapter->Release(now);
    const std::string& out = m_adapter->Released();
    if (out.empty())
        return 0;
    const long written = m_pty.Write(reinterpret_cast<const unsigned char*>(out.data()), out.size());
    if (written < 0)
        return -1;
    full = static_cast<std::size_t>(written) < out.size();
    // Only what the terminal took counts as delivered: with 60 of 100 bytes written, 60 are
    // reported and full is set.
    m_adapter->Delivered(static_cast<std::size_t>(written));
    return written;
}

void PcWriter::Drain()
{
    if (!m_adapter)
        return;
    // The latest possible time makes any hold count as expired.
    m_adapter->Release(Clock::time_point::max());
    bool full = false;
    Flush(Clock::time_point::max(), full);
}

std::optional<PcWriter::Clock::time_point> PcWriter::NextRelease() const
{
    return m_adapter ? m_adapter->NextRelease() : std::nullopt;
}

void PcWriter::Drop()
{
    if (m_adapter)
        m_adapter->Drop();
}
