#include "devsim/Session.h"

#include "devsim/BlockBootloader.h"
#include "devsim/DataMemory.h"
#include "devsim/EMemory.h"
#include "devsim/LineBootloader.h"
#include "devsim/Log.h"
#include "devsim/Options.h"

Session::Session(DeviceContext& context) : m_context(context) {}

void Session::Opened(Clock::time_point now)
{
    m_family.reset();
    m_text.Clear();
    m_open = true;
    m_heard = false;
    m_readySent = false;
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
    m_open = false;
}

void Session::SendReady(Clock::time_point now)
{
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
    if (options.mode == Options::Mode::All && !m_heard && !m_readySent)
        return m_openedAt + std::chrono::milliseconds(options.readyAfterMs);
    if (AwaitingBlock() && options.readyRepeatMs > 0)
        return m_lastActivity + std::chrono::milliseconds(options.readyRepeatMs);
    return std::nullopt;
}

void Session::OnTimer(Clock::time_point now)
{
    const auto due = NextTimer();
    if (due && *due <= now)
        SendReady(now);
}

std::size_t Session::OnBytes(const unsigned char* bytes, std::size_t count, Clock::time_point now)
{
    m_heard = true;
    m_lastActivity = now;
    std::size_t taken = 1;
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
    if (m_text.Empty())
    {
        const bool block = m_readySent || m_context.GetOptions().mode == Options::Mode::Block;
        if (block && (byte == ctl::SOH || byte == ctl::STX))
        {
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
        lines->OnLine(m_text);
        if (!lines->Done())
            m_family = std::move(lines);
    }
    m_text.Clear();
}
