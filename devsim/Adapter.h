#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

// A USB serial adapter between the line and the PC. It does not pass on each byte as it comes:
// it holds them until its latency timer runs out (counted from the first byte held) or a USB
// packet's worth is held, then lets them all go at once. So a short reply reaches the PC up to
// the latency late; a long one comes in packets.
class Adapter
{
public:
    using Clock = std::chrono::steady_clock;

    Adapter(Clock::duration latency, std::size_t packet);

    // How many more bytes it takes now: what it let go and the PC has not taken is bounded.
    std::size_t Room() const;
    // Takes count bytes off the line (at most Room()): the first came in at first, each next one
    // byteTime after it.
    void Take(const unsigned char* bytes, std::size_t count, Clock::time_point first, Clock::duration byteTime);
    // Lets go what is held when its time has come by now.
    void Release(Clock::time_point now);
    // When what is held is to go; none when nothing is held.
    std::optional<Clock::time_point> NextRelease() const;

    // What has been let go and is for the PC to read, oldest first.
    const std::string& Released() const { return m_released; }
    void Delivered(std::size_t count) { m_released.erase(0, count); }

    bool Empty() const { return m_held.empty() && m_released.empty(); }
    void Drop();

private:
    void LetGo();

    Clock::duration m_latency;
    std::size_t m_packet;
    std::size_t m_capacity;
    std::string m_held; // never more than a packet
    Clock::time_point m_heldSince{};
    std::string m_released;
};
