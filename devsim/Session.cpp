/*
 * Works out from the first bytes of an exchange which protocol the PC speaks, and passes later
 * bytes to the Family object made for it. While no family is set, bytes go one at a time through
 * Dispatch, which either starts a family or collects a text line. A finished family is dropped, so
 * the next byte is judged afresh. Timers share this state: NextTimer derives the deadline from the
 * flags and OnTimer acts on it.
 */
#include "devsim/Session.h"

#include "devsim/BlockBootloader.h"
#include "devsim/DataMemory.h"
#include "devsim/EMemory.h"
#include "devsim/LineBootloader.h"
#include "devsim/Log.h"
#include "devsim/Options.h"

#include <algorithm>

Session::Session(DeviceContext& context) : m_context(context) {}

void Session::Opened(Clock::time_point now)
{
    m_family.reset();
    m_text.Clear();
    m_open = true;
    m_heard = false;
    m_readySent = false;
    m_loneSoh = false;
    m_readyCount = 0;
    m_openedAt = m_lastActivity = now;
    if (m_context.GetOptions().mode == Options::Mode::Block)
        SendReady(now);
}

void Session::Closed()
{
    if (m_family)
        m_family->OnClosed();
    else if (!m_text.Empty())
        m_context.GetLog().Warning("the PC closed the port inside a text line (" +
                                   std::to_string(m_text.Length()) + " bytes, no CR LF)");
    m_family.reset();
    m_text.Clear();
    m_loneSoh = false;
    m_open = false;
}

void Session::SendReady(Clock::time_point now)
{
    // Setting this also ends the first-'C' case in NextTimer, whose deadline would otherwise stay
    // in the past and fire at every wake-up.
    m_readySent = true;
    m_lastActivity = now;
    m_context.Send(Reply::Control("c", ++m_readyCount, std::string(1, static_cast<char>(ctl::READY))));
}

void Session::OnInputFlushed(Clock::time_point now)
{
    if (m_open && AwaitingBlock() && !m_heard)
    {
        m_context.GetLog().Traffic("the PC flushed its input: 'C' again");
        SendReady(now);
    }
}

std::optional<Session::Clock::time_point> Session::NextTimer() const
{
    const Options& options = m_context.GetOptions();
    if (!m_open)
        return std::nullopt;
    // Tested first, because a lone SOH leaves m_readySent set and the repeat case below would
    // otherwise send another 'C'.
    if (m_loneSoh)
        return m_lastActivity + LoneSohWait();
    if (options.mode == Options::Mode::All && !m_heard && !m_readySent)
        return m_openedAt + std::chrono::milliseconds(options.readyAfterMs);
    // Counted from the last 'C' or received byte; a readyRepeatMs of 0 turns repeats off.
    if (AwaitingBlock() && options.readyRepeatMs > 0)
        return m_lastActivity + std::chrono::milliseconds(options.readyRepeatMs);
    return std::nullopt;
}

Session::Clock::duration Session::LoneSohWait() const
{
    // A block's next byte follows at once, one character time later on an imitated line.
    const unsigned long baud = m_context.GetOptions().baud;
    // Ten bit times per byte, in microseconds: 1200 baud gives 8333, so the wait is about 33 ms;
    // 9600 baud gives 1041, and the 20 ms minimum applies.
    const auto byteTime = std::chrono::microseconds(baud ? 10000000 / baud : 0);
    return std::max<Clock::duration>(std::chrono::milliseconds(20), 4 * byteTime);
}

void Session::OnTimer(Clock::time_point now)
{
    // The event loop calls this at every wake-up, so the deadline is checked again here.
    const auto due = NextTimer();
    if (!due || *due > now)
        return;
    if (!m_loneSoh)
        return SendReady(now);
    // The PC sent SOH and waits: an E-memory wake-up, though a 'C' went before it.
    m_context.GetLog().Traffic("SOH alone after 'C': an E-memory wake-up");
    m_loneSoh = false;
    m_readySent = false;
    m_family = std::make_unique<EMemoryUpload>(m_context);
}

std::size_t Session::OnBytes(const unsigned char* bytes, std::size_t count, Clock::time_point now)
{
    m_heard = true;
    m_lastActivity = now;
    // Without a family one byte is taken per call, since it may start a family that must get the
    // rest; the caller offers the remainder again.
    std::size_t taken = 1;
    if (m_loneSoh)
    {
        // More came after the SOH: a block after all.
        m_loneSoh = false;
        // The held SOH was counted as taken when it came, so it is replayed here and not included
        // in the result.
        m_readySent = false;
        m_family = std::make_unique<BlockBootloader>(m_context);
        m_family->OnByte(ctl::SOH);
    }
    if (m_family)
        taken = m_family->OnBytes(bytes, count);
    else
        Dispatch(bytes[0]);
    if (m_family && m_family->Done())
        m_family.reset();
    return taken;
}

void Session::Dispatch(unsigned char byte)
{
    // Control bytes choose a family only at the start of a line; inside one they are added to the
    // text.
    if (m_text.Empty())
    {
        const bool blockMode = m_context.GetOptions().mode == Options::Mode::Block;
        const bool block = m_readySent || blockMode;
        // A PC that paused after opening got the 'C' of every mode, and may still wake an
        // E-memory: an SOH with nothing after it waits to see which it is.
        if (block && !blockMode && byte == ctl::SOH && !m_context.MoreInputQueued())
        {
            m_loneSoh = true;
            return;
        }
        if (block && (byte == ctl::SOH || byte == ctl::STX))
        {
            // Cleared so that no 'C' is repeated once this family is done.
            m_readySent = false;
            m_family = std::make_unique<BlockBootloader>(m_context);
            m_family->OnByte(byte);
            return;
        }
        if (byte == ctl::SOH)
        {
            m_family = std::make_unique<EMemoryUpload>(m_context);
            return;
        }
        if (byte == ctl::ENQ)
        {
            m_family = std::make_unique<EMemoryDownload>(m_context);
            return;
        }
        if (byte == ctl::ETB)
        {
            m_context.GetLog().Info("ETB with no upload to end: ignored");
            return;
        }
        if (byte < 0x20 && byte != '\t' && byte != ctl::CR && byte != ctl::LF)
        {
            m_context.GetLog().Error("received " + DescribeByte(byte) +
                                     ", which begins no exchange: ignored");
            return;
        }
    }
    if (m_text.Add(byte))
        OnTextLine();
}

void Session::OnTextLine()
{
    const std::string body = m_text.Body();
    if (m_text.Defect().empty() && body == "OSK")
        ServeFileList(m_context);
    else if (m_text.Defect().empty() && body.compare(0, 3, "OKO") == 0)
        ServeDataFile(m_context, body.substr(3));
    else
    {
        // Any other text is an image line for the line bootloader.
        auto lines = std::make_unique<LineBootloader>(m_context);
        // The family reads the line from m_text, so the clearing below has to come after this.
        lines->OnLine(m_text);
        if (!lines->Done())
            m_family = std::move(lines);
    }
    m_text.Clear();
}
