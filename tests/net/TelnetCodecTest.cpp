// The Telnet codec: data escaped and unescaped, commands and sub-negotiations found, whatever
// the reads cut the stream into.
#include "link/net/TelnetCodec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
namespace telnet = net::telnet;
using namespace std::string_literals;

// Writes down what the decoder found: data as it came (bytes outside the printable as \xNN),
// each event in angle brackets.
class Transcript : public telnet::Sink
{
public:
    // Leaves no mark where one call ends and the next begins, so the text is the same however the
    // decoder splits the data.
    void Data(const char* data, std::size_t size) override
    {
        for (std::size_t i = 0; i < size; ++i)
            Byte(data[i]);
    }
    void Take(const telnet::Event& e) override
    {
        using Kind = telnet::Event::Kind;
        text += "<";
        if (e.kind == Kind::Negotiation)
            text += Verb(e.code) + " " + std::to_string(e.option);
        else if (e.kind == Kind::Command)
            text += "CMD " + std::to_string(e.code);
        else
        {
            text += "SB " + std::to_string(e.option) + ":";
            for (char c : e.payload)
                Byte(c);
        }
        text += ">";
    }
    std::string text;

private:
    void Byte(char c)
    {
        // Where char is signed, 0xFF would otherwise be negative and print as more than two
        // digits.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F)
            text += c;
        else
        {
            // Room for the backslash, the x, two digits and the closing NUL.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            text += hex;
        }
    }
    static std::string Verb(unsigned char v)
    {
        return v == telnet::WILL ? "WILL" : v == telnet::WONT ? "WONT" : v == telnet::DO ? "DO" : "DONT";
    }
};

// Feeds wire to a single decoder in two parts, or one byte at a time, in which case cut is
// ignored. Whatever is unfinished at the end of one Feed must be carried into the next. cut may be
// 0 or the full size, which makes one part empty, but no more, as the second length would wrap.
std::string Decode(const std::string& wire, std::size_t cut, bool byteByByte = false)
{
    telnet::Decoder decoder;
    Transcript t;
    if (byteByByte)
        for (char c : wire)
            decoder.Feed(&c, 1, t);
    else
    {
        decoder.Feed(wire.data(), cut, t);
        decoder.Feed(wire.data() + cut, wire.size() - cut, t);
    }
    return t.text;
}

// Kept apart from the text after it because a hex escape takes in every hex digit that follows:
// "\xFFb" would be read as one escape. It has to stay above kCases, whose strings are built from
// it at start-up in order of definition.
const std::string IAC = "\xFF"s;

struct Case
{
    const char* name;
    std::string wire;
    std::string found;
};

// A NUL needs the s suffix, since a plain literal would end there. The size limit counts payload
// bytes after unescaping and without the option byte: kMaxSubnegotiation letters pass, but the
// same letters and one doubled 0xFF make one too many. An oversized one vanishes without an event,
// and the "ok" behind it must still arrive as data.
const Case kCases[] = {
    {"plain data", "abc", "abc"},
    {"a doubled 0xFF is one data byte", "a" + IAC + IAC + "b" + IAC + IAC, "a\\xFFb\\xFF"},
    {"CR NUL and CR LF stay", "\r\0\r\nx"s, "\\x0D\\x00\\x0D\\x0Ax"},
    {"negotiations", IAC + "\xFB\x03" + IAC + "\xFD\x01" + IAC + "\xFC" + "\0"s + IAC + "\xFE\x2C",
     "<WILL 3><DO 1><WONT 0><DONT 44>"},
    {"commands between data",
     "x" + IAC + "\xF1" + "y" + IAC + "\xF9" + IAC + "\xF2" + IAC + "\xF3" + IAC + "\xF6" + "z",
     "x<CMD 241>y<CMD 249><CMD 242><CMD 243><CMD 246>z"},
    {"sub-negotiation amid data", "ab" + IAC + "\xFA\x2C\x6B" + "\0"s + IAC + "\xF0" + "cd",
     "ab<SB 44:k\\x00>cd"},
    {"0xFF inside a sub-negotiation", IAC + "\xFA\x2C\x65" + IAC + IAC + "\0"s + IAC + "\xF0",
     "<SB 44:e\\xFF\\x00>"},
    {"a sub-negotiation of the largest size",
     IAC + "\xFA\x2C" + std::string(telnet::kMaxSubnegotiation, 'p') + IAC + "\xF0" + "ok",
     "<SB 44:" + std::string(telnet::kMaxSubnegotiation, 'p') + ">ok"},
    {"a longer one is dropped",
     IAC + "\xFA\x2C" + std::string(telnet::kMaxSubnegotiation + 1, 'p') + IAC + "\xF0" + "ok", "ok"},
    {"a longer one by an escaped 0xFF is dropped",
     IAC + "\xFA\x2C" + std::string(telnet::kMaxSubnegotiation, 'p') + IAC + IAC + IAC + "\xF0" + "ok",
     "ok"},
    {"an unended sub-negotiation gives way to the next command",
     IAC + "\xFA\x2C\x01\x02" + IAC + "\xFB\x01" + "q", "<WILL 1>q"},
};

TEST(TelnetDecoder, FindsTheSameInAnyChunks)
{
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.wire, c.wire.size()), c.found);
        EXPECT_EQ(Decode(c.wire, 0, true), c.found) << "byte by byte";
        // Both ends included: "abc" is cut at 0, 1, 2 and 3. Longer wires are thus cut inside
        // every doubled 0xFF, command and sub-negotiation.
        for (std::size_t cut = 0; cut <= c.wire.size(); ++cut)
            EXPECT_EQ(Decode(c.wire, cut), c.found) << "cut at " << cut;
    }
}

TEST(TelnetEncoder, DoublesEvery0xFFAndNothingElse)
{
    // Not empty, to show that the encoder appends and keeps what is there.
    std::string wire = "x";
    // The length is passed because of the NUL inside: six bytes go in, and the two 0xFF make them
    // eight.
    telnet::AppendEscaped(wire, "a\xFF\xFF\r\0b", 6);
    EXPECT_EQ(wire, "xa" + IAC + IAC + IAC + IAC + "\r\0b"s);

    std::string every;
    for (int b = 0; b < 256; ++b)
        every += static_cast<char>(b);
    std::string escaped;
    telnet::AppendEscaped(escaped, every.data(), every.size());
    // 256 values, with 0xFF alone taking two bytes.
    ASSERT_EQ(escaped.size(), 257u);
    telnet::Decoder decoder;
    Transcript back;
    decoder.Feed(escaped.data(), escaped.size(), back);
    Transcript expected;
    // The raw bytes go straight to the sink, so both transcripts are formatted alike and can
    // differ only by what the codec did; a byte mistaken for a command would show up as an event
    // in brackets.
    expected.Data(every.data(), every.size());
    EXPECT_EQ(back.text, expected.text);
}

TEST(TelnetEncoder, FramesNegotiationsAndSubnegotiations)
{
    EXPECT_EQ(telnet::Negotiation(telnet::WILL, telnet::kComPort), IAC + "\xFB\x2C");
    // Only the payload is escaped, not the frame: of the three 0xFF near the end, the first two
    // are the data byte and the third, with 0xF0, closes the sub-negotiation.
    EXPECT_EQ(telnet::Subnegotiation(telnet::kComPort, "\x01\xFF"s),
              IAC + "\xFA\x2C\x01" + IAC + IAC + IAC + "\xF0");
}
} // namespace
