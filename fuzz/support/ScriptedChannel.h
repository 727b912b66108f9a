#pragma once

#include "link/Interface.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The device's side of one protocol operation, played from fuzz input. The script is a run of
// items, each opened by one byte:
//   0x00-0xFB  that many bytes, arriving together (a reply, or a piece of one)
//   0xFC       no item: marks where a repeat starts again
//   0xFD       two more bytes give the count (high byte first), then the bytes
//   0xFE       the device hangs up: nothing arrives any more and PortLost() is true
//   0xFF       silence: the read that meets it gets nothing
// A read takes at most what it asks for from the item at hand and leaves the rest to the next
// read; it never takes from two items, as if a pause longer than any time-out lay between them.
// Past the script's end the device is silent or, when told to repeat, plays it again from the
// last mark (or its start): a device that never stops.
//
// Every call is logged. A call while not connected, a connect while connected, or more calls
// than the bound is a fault of the code under test and aborts.
class ScriptedChannel : public CInterface
{
public:
    static constexpr std::uint8_t kLoop = 0xFC, kLong = 0xFD, kHangup = 0xFE, kSilence = 0xFF;

    struct Call
    {
        enum Kind : std::uint8_t
        {
            Connect,
            Disconnect,
            SendAndRead,
            Read
        } kind;
        bool noRead = false;
        bool lost = false;      // the port was gone when the call returned
        std::uint32_t wanted = 0;
        long timeout = 0;
        std::uint32_t outAt = 0, outLength = 0; // into Written()
        std::uint32_t inAt = 0, inLength = 0;   // into Received()
        std::int64_t startMs = 0, endMs = 0;    // the scripted clock around the call
    };

    // paceMs: what a read that gets bytes takes on the scripted clock; one that gets nothing
    // takes its time-out.
    ScriptedChannel(const std::uint8_t* script, std::size_t size, bool repeat, std::size_t maxCalls,
                    long paceMs = 1);

    int Connect() override;
    int Disconnect() override;
    int SendAndRead(char*& buffer, unsigned int& length, unsigned int maxRead, long timeout,
                    int noRead) override;
    int Read(char*& buffer, unsigned int& length, long timeout) override;
    wxString GetInterfaceName() override { return "scripted"; }
    bool PortLost() override { return m_lost; }

    void FailConnect() { m_connectFails = true; }
    // Called at Disconnect, before it takes effect.
    void OnDisconnect(std::function<void()> hook) { m_onDisconnect = std::move(hook); }

    const std::vector<Call>& Calls() const { return m_calls; }
    // Valid while the channel lives and makes no further call.
    std::string_view Out(const Call& call) const
    {
        return std::string_view(m_written).substr(call.outAt, call.outLength);
    }
    std::string_view In(const Call& call) const
    {
        return std::string_view(m_received).substr(call.inAt, call.inLength);
    }
    const std::string& Written() const { return m_written; }
    const std::string& Received() const { return m_received; }

    std::int64_t NowMs() const { return m_nowMs; }
    std::function<std::chrono::steady_clock::time_point()> Clock() const
    {
        return [this] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(m_nowMs)); };
    }

private:
    unsigned Take(char* buffer, unsigned wanted, long timeout);
    // Moves to the next item; false when there is none (the script is over).
    bool NextItem();
    void Advance(long ms);
    Call& Log(Call::Kind kind);

    const std::uint8_t* m_script;
    std::size_t m_size;
    bool m_repeat;
    std::size_t m_maxCalls;
    long m_paceMs;

    std::size_t m_at = 0;      // next item's opening byte
    std::size_t m_loopAt = 0;  // where a repeat starts
    bool m_played = false;     // an item since the script (re)started
    std::size_t m_itemAt = 0;  // bytes of the item at hand not read yet
    std::size_t m_itemLeft = 0;
    bool m_inItem = false;

    std::vector<Call> m_calls;
    std::string m_written, m_received;
    std::function<void()> m_onDisconnect;
    std::int64_t m_nowMs = 0;
    bool m_connected = false;
    bool m_connectFails = false;
    bool m_lost = false;
};
