#pragma once

#include <array>
#include <string>

namespace net::telnet
{
// Our side of the option talk (RFC 1143's way: an option's state changes only on an answer or a
// request, and nothing is answered that confirms what is in force, so no two sides loop). We ask
// for BINARY both ways and to do the COM-PORT-OPTION; we take SUPPRESS-GO-AHEAD both ways and
// refuse everything else, once.
class Options
{
public:
    // Our requests, sent right after the connect.
    std::string Start();
    // The answer due to the server's WILL, WONT, DO or DONT (empty when none is).
    std::string Answer(unsigned char verb, unsigned char option);

    // The option is in force on our side (the server said DO) or on the server's (it said WILL).
    bool Ours(unsigned char option) const { return m_us[option] == State::Yes; }
    bool Theirs(unsigned char option) const { return m_them[option] == State::Yes; }
    // We asked to do the option and the server said DONT.
    bool Denied(unsigned char option) const { return m_denied[option]; }

private:
    enum class State : unsigned char
    {
        No,
        Yes,
        WantYes, // asked, no answer yet
    };
    std::array<State, 256> m_us{};
    std::array<State, 256> m_them{};
    std::array<bool, 256> m_denied{};
    std::array<bool, 256> m_refusedUs{};   // a DO of this option got our WONT
    std::array<bool, 256> m_refusedThem{}; // a WILL of this option got our DONT
};
} // namespace net::telnet
