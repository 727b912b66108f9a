#pragma once

#include "devsim/Family.h"
#include "devsim/TextLine.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>

// One session: the PC has the port open. Tells the families apart by their first bytes and
// hands the exchange to the family's side; sends the block bootloader's ready sign 'C'.
class Session
{
public:
    using Clock = std::chrono::steady_clock;

    explicit Session(DeviceContext& context);
    void Opened(Clock::time_point now);
    void Closed();
    bool IsOpen() const { return m_open; }

    void OnByte(unsigned char byte, Clock::time_point now) { OnBytes(&byte, 1, now); }
    // Bytes that came together at now (count > 0); returns how many were taken, at least one.
    std::size_t OnBytes(const unsigned char* bytes, std::size_t count, Clock::time_point now);
    // The PC flushed its input: a 'C' sent before it is lost.
    void OnInputFlushed(Clock::time_point now);
    std::optional<Clock::time_point> NextTimer() const;
    void OnTimer(Clock::time_point now);
    bool AwaitsClosingEtb() const { return m_family && m_family->AwaitsClosingEtb(); }

private:
    void Dispatch(unsigned char byte);
    void OnTextLine();
    void SendReady(Clock::time_point now);
    // How long an SOH after 'C' may stand alone and still begin a block.
    Clock::duration LoneSohWait() const;
    // A 'C' is out and nothing has begun since.
    bool AwaitingBlock() const { return m_readySent && !m_family && m_text.Empty(); }

    DeviceContext& m_context;
    std::unique_ptr<Family> m_family;
    TextLine m_text;
    bool m_open = false;
    bool m_heard = false;     // the PC has sent something in this session
    bool m_readySent = false; // 'C' sent, no block begun
    bool m_loneSoh = false;   // an SOH after 'C', nothing after it yet (see Dispatch)
    unsigned long m_readyCount = 0;
    Clock::time_point m_openedAt, m_lastActivity;
};
