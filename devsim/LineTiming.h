#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>

// When bytes cross the line. Without a baud rate everything goes at once; with one, each byte
// takes 10 bit times in either direction: a byte from the PC counts as arrived when its last bit
// would have come in, and the device's bytes leave no faster than the line carries them.
//
// Both directions keep their clock from the first byte of a burst, so that a late wake-up delays
// nothing after it; and both move a slice of the line's time at once (kSlice), not byte by byte,
// except that the last byte of a burst or a piece is taken on its own time.
class LineTiming
{
public:
    using Clock = std::chrono::steady_clock;
    // The line time handled in one go: short against any reply time-out, long enough that the
    // device does not wake for every byte.
    static constexpr Clock::duration kSlice = std::chrono::milliseconds(1);

    explicit LineTiming(unsigned long baud);

    // A moment the device is to act at; last when it is the last byte of a burst from the PC or of
    // a piece to it, the moments a request or a reply is complete.
    struct Wake
    {
        Clock::time_point at;
        bool last = false;
    };

    // --- from the PC ---
    void Received(const std::string& bytes, Clock::time_point now);
    // The bytes at the head that have arrived by now, all at the same moment at (without a baud
    // rate, a whole read; with one, a single byte); 0 when none has. They stay queued.
    std::size_t ArrivedRun(Clock::time_point now, const unsigned char*& bytes, Clock::time_point& at) const;
    // Takes count bytes off the head.
    void TakeInbound(std::size_t count);
    std::optional<unsigned char> PeekInbound() const;
    void PopInbound() { TakeInbound(1); }
    bool InboundEmpty() const { return m_in.empty(); }
    std::size_t InboundCount() const;
    // When the bytes on their way are next to be handed on: once a slice of them has come in,
    // or the burst's last one, whichever is first.
    std::optional<Wake> NextDelivery() const;
    void DropInbound() { m_in.clear(); }

    // --- to the PC ---
    // Queues bytes to go pause after the line has fallen quiet, and not before at (the moment on
    // the line that they answer); a hang-up mark closes the line once everything before it has
    // gone.
    void Queue(std::string bytes, Clock::duration pause, Clock::time_point at);
    void QueueHangUp(Clock::time_point at);
    // How many bytes at the head of the queue may be written now; hangUp is set when the head is a
    // hang-up mark that is due.
    std::size_t Due(Clock::time_point now, bool& hangUp) const;
    unsigned char* Head();
    // When the head's next byte came in whole at the PC's end of the line; each after it follows
    // ByteTime() later.
    Clock::time_point HeadArrival() const { return HeadStart() + m_byteTime; }
    Clock::duration ByteTime() const { return m_byteTime; }
    void Sent(std::size_t count, Clock::time_point now);
    // Drops the head piece and everything after it.
    void DropOutbound() { m_out.clear(); }
    bool OutboundEmpty() const { return m_out.empty(); }
    // When bytes are next to be written: a slice of the head piece, or the rest of it when less.
    std::optional<Wake> NextDue() const;

private:
    struct Piece
    {
        std::string bytes;
        std::size_t offset = 0;
        Clock::duration pause{};
        Clock::time_point queuedAt;
        bool hangUp = false;
    };
    // Bytes from the PC that follow one another on the line: byte i has arrived at first + i
    // byte times.
    struct Burst
    {
        std::string bytes;
        std::size_t taken = 0;
        Clock::time_point first;
        Clock::time_point ArrivalOf(std::size_t index, Clock::duration byteTime) const
        {
            return first + static_cast<long>(index) * byteTime;
        }
    };
    Clock::time_point HeadStart() const;

    Clock::duration m_byteTime{};
    std::size_t m_sliceBytes = 1;
    std::deque<Burst> m_in;
    Clock::time_point m_inFree{};
    std::deque<Piece> m_out;
    Clock::time_point m_outFree{};
};
