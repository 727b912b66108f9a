#pragma once

#include "tests/support/PtyPair.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace faults
{
// A device that answers a fixed opening and then sends without end (up to a cap, so that a PC
// that never stops still lets the test finish), played on the master of a pseudo-terminal.
// Whatever the PC sends meanwhile is read and dropped. While it sends it notes the process's
// resident memory, so that the PC's use of memory can be seen while the stream runs.
class EndlessDevice
{
public:
    struct Exchange
    {
        std::size_t request; // bytes to await from the PC
        std::string reply;
    };
    // unit(i): the i-th piece of the stream (from 0). paced: after the opening each byte from the
    // PC lets one piece go (an E-memory sends a frame per ACK); otherwise they go at once.
    EndlessDevice(std::vector<Exchange> opening, std::function<std::string(std::uint64_t)> unit,
                  std::uint64_t cap, bool paced = false);
    ~EndlessDevice();
    EndlessDevice(const EndlessDevice&) = delete;
    EndlessDevice& operator=(const EndlessDevice&) = delete;

    const std::string& SlavePath() const { return m_line.SlavePath(); }
    // Stream bytes written so far.
    std::uint64_t Streamed() const { return m_streamed; }
    bool ReachedCap() const { return m_streamed >= m_cap; }
    // The highest resident set seen while streaming, in bytes.
    std::uint64_t PeakResident() const { return m_peak; }

    static std::uint64_t Resident();

private:
    void Run();

    PtyPair m_line;
    int m_slave = -1;  // held so that the line stays set up whatever the PC does
    int m_stop[2] = {-1, -1};
    std::vector<Exchange> m_opening;
    std::function<std::string(std::uint64_t)> m_unit;
    std::uint64_t m_cap;
    bool m_paced;
    std::atomic<std::uint64_t> m_streamed{0};
    std::atomic<std::uint64_t> m_peak{0};
    std::thread m_thread;
};
} // namespace faults
