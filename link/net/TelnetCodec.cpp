#include "link/net/TelnetCodec.h"

#include <algorithm>

namespace net::telnet
{
void AppendEscaped(std::string& wire, const char* data, std::size_t size)
{
    const char* end = data + size;
    while (data != end)
    {
        const char* iac = std::find(data, end, static_cast<char>(IAC));
        wire.append(data, iac);
        if (iac == end)
            break;
        wire.append(2, static_cast<char>(IAC));
        data = iac + 1;
    }
}

std::string Negotiation(unsigned char verb, unsigned char option)
{
    return {static_cast<char>(IAC), static_cast<char>(verb), static_cast<char>(option)};
}

std::string Subnegotiation(unsigned char option, const std::string& payload)
{
    std::string wire = {static_cast<char>(IAC), static_cast<char>(SB), static_cast<char>(option)};
    AppendEscaped(wire, payload.data(), payload.size());
    wire += static_cast<char>(IAC);
    wire += static_cast<char>(SE);
    return wire;
}

void Decoder::Command(unsigned char byte, Sink& sink)
{
    switch (byte)
    {
    case IAC:
    {
        static const char escaped = static_cast<char>(IAC);
        sink.Data(&escaped, 1);
        m_state = State::Data;
        return;
    }
    case WILL:
    case WONT:
    case DO:
    case DONT:
        m_verb = byte;
        m_state = State::Option;
        return;
    case SB:
        m_state = State::SubStart;
        return;
    default:
        Event event;
        event.kind = Event::Kind::Command;
        event.code = byte;
        sink.Take(event);
        m_state = State::Data;
        return;
    }
}

void Decoder::Feed(const char* input, std::size_t size, Sink& sink)
{
    const char* p = input;
    const char* end = input + size;
    while (p != end)
    {
        if (m_state == State::Data)
        {
            const char* iac = std::find(p, end, static_cast<char>(IAC));
            if (iac != p)
                sink.Data(p, static_cast<std::size_t>(iac - p));
            if (iac == end)
                return;
            m_state = State::Iac;
            p = iac + 1;
            continue;
        }
        const auto byte = static_cast<unsigned char>(*p++);
        switch (m_state)
        {
        case State::Iac:
            Command(byte, sink);
            break;
        case State::Option:
        {
            Event event;
            event.kind = Event::Kind::Negotiation;
            event.code = m_verb;
            event.option = byte;
            sink.Take(event);
            m_state = State::Data;
            break;
        }
        case State::SubStart:
            m_sub = Event();
            m_sub.kind = Event::Kind::Subnegotiation;
            m_sub.option = byte;
            m_subTooLong = false;
            m_state = State::Sub;
            break;
        case State::Sub:
            if (byte == IAC)
                m_state = State::SubIac;
            else if (m_sub.payload.size() < kMaxSubnegotiation)
                m_sub.payload += static_cast<char>(byte);
            else
                m_subTooLong = true;
            break;
        case State::SubIac:
            if (byte == IAC)
            {
                if (m_sub.payload.size() < kMaxSubnegotiation)
                    m_sub.payload += static_cast<char>(IAC);
                else
                    m_subTooLong = true;
                m_state = State::Sub;
            }
            else if (byte == SE)
            {
                if (!m_subTooLong)
                    sink.Take(m_sub);
                m_state = State::Data;
            }
            else
            {
                // A sub-negotiation left unended: dropped, and what follows its IAC is a
                // command of its own.
                Command(byte, sink);
            }
            break;
        case State::Data:
            break;
        }
    }
}
} // namespace net::telnet
