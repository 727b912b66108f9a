/*
 * Runs the Telnet talk with the server on bytes alone. The public Take feeds the decoder, which
 * hands data and events back to the private overrides; these fill the caller's buffer, pass
 * answers to ComPortOption and append replies to m_outgoing for the owner to send.
 */
#include "link/net/Rfc2217Session.h"

#include <algorithm>
#include <cstring>

namespace net
{
namespace
{
constexpr const char kNoComPort[] =
    "the server does not take the COM-PORT-OPTION: use socket:// for a raw TCP port";
}

Rfc2217Session::Rfc2217Session(const ctb::SerialPort_DCS& line) : m_com(line)
{
    m_outgoing = m_options.Start();
}

std::size_t Rfc2217Session::Take(const char* input, std::size_t size, char* out)
{
    // The caller's buffer is held only while the decoder runs, since Data has no other way to
    // reach it.
    m_out = out;
    m_kept = 0;
    m_decoder.Feed(input, size, *this);
    m_out = nullptr;
    return m_kept;
}

void Rfc2217Session::Data(const char* data, std::size_t size)
{
    // Before the purge's answer it is what the purge drops.
    constexpr std::size_t kUnkeptMax = 80;
    // The purge's answer can arrive in the middle of one Take: data before it goes to m_unkept,
    // data after it to the caller.
    if (!m_com.Purged())
    {
        // The text never grows past 80 bytes, so the subtraction cannot wrap: with 70 held, 10 of
        // the next 30 are added.
        m_unkept.append(data, std::min(size, kUnkeptMax - m_unkept.size()));
        return;
    }
    std::memcpy(m_out + m_kept, data, size);
    m_kept += size;
}

void Rfc2217Session::Take(const telnet::Event& event)
{
    using Kind = telnet::Event::Kind;
    if (event.kind == Kind::Negotiation)
    {
        // A WONT is about the server's side, but a server that says it of this option will
        // not take ours either.
        if (event.option == telnet::kComPort && event.code == telnet::WONT &&
            !m_options.Ours(telnet::kComPort))
            m_refused = true;
        m_outgoing += m_options.Answer(event.code, event.option);
        // Checked after Answer, so the requests queue behind the reply to the option. m_asked is
        // never reset, so they go out once per session.
        if (!m_asked && m_options.Ours(telnet::kComPort))
        {
            m_asked = true;
            m_outgoing += m_com.Requests();
        }
    }
    else if (event.kind == Kind::Subnegotiation && event.option == telnet::kComPort)
        m_com.Take(event.payload);
}

ctb::OpenError Rfc2217Session::Error() const
{
    if (Refused())
        return ctb::OpenError::BadSettings;
    return m_com.Error();
}

std::string Rfc2217Session::Detail() const
{
    return Refused() ? kNoComPort : m_com.Detail();
}

bool Rfc2217Session::Refused() const
{
    return m_refused || m_options.Denied(telnet::kComPort);
}

std::string Rfc2217Session::Missing() const
{
    if (!m_asked)
        return "the server did not answer the COM-PORT-OPTION";
    return m_com.Missing();
}
} // namespace net
