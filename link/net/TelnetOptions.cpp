#include "link/net/TelnetOptions.h"

#include "link/net/TelnetCodec.h"

namespace net::telnet
{
namespace
{
bool WeDo(unsigned char option)
{
    return option == kBinary || option == kSuppressGoAhead || option == kComPort;
}

bool TheyMay(unsigned char option)
{
    return option == kBinary || option == kSuppressGoAhead;
}
} // namespace

std::string Options::Start()
{
    m_us[kBinary] = State::WantYes;
    m_them[kBinary] = State::WantYes;
    m_us[kComPort] = State::WantYes;
    return Negotiation(WILL, kBinary) + Negotiation(DO, kBinary) + Negotiation(WILL, kComPort);
}

std::string Options::Answer(unsigned char verb, unsigned char option)
{
    switch (verb)
    {
    case DO:
        if (m_us[option] == State::WantYes)
            m_us[option] = State::Yes; // the answer to ours
        else if (m_us[option] == State::No && WeDo(option))
        {
            m_us[option] = State::Yes;
            return Negotiation(WILL, option);
        }
        else if (m_us[option] == State::No && !m_refusedUs[option])
        {
            m_refusedUs[option] = true;
            return Negotiation(WONT, option);
        }
        return {};
    case DONT:
        if (m_us[option] == State::WantYes)
            m_denied[option] = true;
        if (m_us[option] == State::Yes)
        {
            m_us[option] = State::No;
            return Negotiation(WONT, option);
        }
        m_us[option] = State::No;
        return {};
    case WILL:
        if (m_them[option] == State::WantYes)
            m_them[option] = State::Yes;
        else if (m_them[option] == State::No && TheyMay(option))
        {
            m_them[option] = State::Yes;
            return Negotiation(DO, option);
        }
        else if (m_them[option] == State::No && !m_refusedThem[option])
        {
            m_refusedThem[option] = true;
            return Negotiation(DONT, option);
        }
        return {};
    case WONT:
        if (m_them[option] == State::Yes)
        {
            m_them[option] = State::No;
            return Negotiation(DONT, option);
        }
        m_them[option] = State::No;
        return {};
    default:
        return {};
    }
}
} // namespace net::telnet
