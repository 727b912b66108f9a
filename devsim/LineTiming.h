#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>

// When bytes cross the line. Without a baud rate everything goes at once; with one, each byte
// takes 10 bit times in either direction: a byte from the PC counts as arrived when its last bit
// would have come in, and the device's bytes leave no faster than the line carries them.
class LineTiming
{
public:
    using Clock = std::chrono::steady_clock;

    explicit LineTiming(unsigned long baud);

    // --- from the PC ---
    void Received(const std::string& bytes, Clock::time_point now);
    // Takes the next byte that has arrived by now.
    bool PopArrived(Clock::time_point now, unsigned char& byte);
    std::optional<unsigned char> PeekInbound() const;
    void PopInbound() { m_in.pop_front(); }
    bool InboundEmpty() const { return m_in.empty(); }
    std::size_t InboundCount() const { return m_in.size(); }
    std::optional<Clock::time_point> NextArrival() const;
    void DropInbound() { m_in.clear(); }

    // --- to the PC ---
    // Queues bytes to go pause after the line has fallen quiet; a hang-up mark closes the line
    // once everything before it has gone.
    void Queue(std::string bytes, Clock::duration pause, Clock::time_point now);
    void QueueHangUp(Clock::time_point now);
    // How many bytes at the head of the queue may be written now; hangUp is set when the head is a
    // hang-up mark that is due.
    std::size_t Due(Clock::time_point now, bool& hangUp) const;
    unsigned char* Head();
    void Sent(std::size_t count, Clock::time_point now);
    // Drops the head piece and everything after it.
    void DropOutbound() { m_out.clear(); }
    bool OutboundEmpty() const { return m_out.empty(); }
    std::optional<Clock::time_point> NextDue() const;

private:
    struct Piece
    {
        std::string bytes;
        std::size_t offset = 0;
        Clock::duration pause{};
        Clock::time_point queuedAt;
        bool hangUp = false;
    };
    struct Arrival
    {
        unsigned char byte;
        Clock::time_point at;
    };
    Clock::time_point HeadStart() const;

    Clock::duration m_byteTime{};
    std::deque<Arrival> m_in;
    Clock::time_point m_inFree{};
    std::deque<Piece> m_out;
    Clock::time_point m_outFree{};
};
