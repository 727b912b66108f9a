#pragma once

#include "devsim/Adapter.h"

#include <chrono>
#include <cstddef>
#include <optional>

class Pty;
struct Options;

// Hands what the device sends to the PC's end of the terminal: straight away, or through an
// imitated USB adapter (--adapter-latency) that holds it first.
class PcWriter
{
public:
    using Clock = std::chrono::steady_clock;

    PcWriter(Pty& pty, const Options& options);

    // Bytes that crossed the line, the first at first, each next one byteTime later. Returns how
    // many were taken: 0 when none can be now (the PC is not reading), -1 on an error of the
    // terminal.
    long Write(const unsigned char* bytes, std::size_t count, Clock::time_point first, Clock::duration byteTime);
    // Writes what the adapter has let go by now. Returns how many bytes went, -1 on an error;
    // full is set when the terminal took not all of them.
    long Flush(Clock::time_point now, bool& full);
    // Lets everything held go now, as far as the terminal takes it (before a hang-up).
    void Drain();
    // When the adapter lets go what it holds; none without one or when it holds nothing.
    std::optional<Clock::time_point> NextRelease() const;
    bool Empty() const { return !m_adapter || m_adapter->Empty(); }
    void Drop();

private:
    Pty& m_pty;
    std::optional<Adapter> m_adapter;
};
