#pragma once

#include <cstddef>
#include <string>

namespace net::telnet
{
// Command bytes that follow IAC.
enum : unsigned char
{
    SE = 240,
    NOP = 241,
    DM = 242,
    BRK = 243,
    IP = 244,
    AO = 245,
    AYT = 246,
    EC = 247,
    EL = 248,
    GA = 249,
    SB = 250,
    WILL = 251,
    WONT = 252,
    DO = 253,
    DONT = 254,
    IAC = 255,
};

// The options this side talks about.
enum : unsigned char
{
    kBinary = 0,
    kEcho = 1,
    kSuppressGoAhead = 3,
    kComPort = 44,
};

// A sub-negotiation's bytes after its option; a longer one is dropped whole.
constexpr std::size_t kMaxSubnegotiation = 64;

// Appends data as it goes on the wire: every 0xFF doubled.
void AppendEscaped(std::string& wire, const char* data, std::size_t size);
// IAC verb option.
std::string Negotiation(unsigned char verb, unsigned char option);
// IAC SB option payload IAC SE, the payload escaped.
std::string Subnegotiation(unsigned char option, const std::string& payload);

// What the other side said besides data.
struct Event
{
    enum class Kind
    {
        Negotiation,    // code: WILL, WONT, DO or DONT
        Subnegotiation, // payload: the bytes after the option, IAC IAC undone
        Command,        // code: NOP, GA, DM, BRK, AYT, ...: nothing else comes with it
    };
    Kind kind = Kind::Command;
    unsigned char code = 0;
    unsigned char option = 0;
    std::string payload;

    bool operator==(const Event& o) const
    {
        return kind == o.kind && code == o.code && option == o.option && payload == o.payload;
    }
};

// Where the decoder puts what it found, in the order it came.
class Sink
{
public:
    virtual void Data(const char* data, std::size_t size) = 0;
    virtual void Take(const Event& event) = 0;

protected:
    ~Sink() = default;
};

// Splits what the other side sends into data and events, whatever the chunks: a sequence cut
// across two reads comes out as if it had come in one. Nothing is taken from data (in BINARY
// mode a CR NUL is two data bytes).
class Decoder
{
public:
    void Feed(const char* input, std::size_t size, Sink& sink);

private:
    enum class State
    {
        Data,
        Iac,      // after IAC
        Option,   // after IAC WILL/WONT/DO/DONT
        SubStart, // after IAC SB
        Sub,      // in a sub-negotiation's payload
        SubIac,   // after IAC in a sub-negotiation
    };
    void Command(unsigned char byte, Sink& sink);

    State m_state = State::Data;
    unsigned char m_verb = 0;
    Event m_sub;
    bool m_subTooLong = false;
};
} // namespace net::telnet
