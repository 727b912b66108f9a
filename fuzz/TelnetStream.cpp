// What a serial device server sends, played from the input in chunks of any size, through the
// Telnet decoder and the rfc2217 session. Input: the line settings asked, then chunks, each a
// length byte and that many bytes.
#include "fuzz/support/Check.h"
#include "fuzz/support/Input.h"
#include "link/net/Rfc2217Session.h"
#include "link/net/TelnetCodec.h"

#include <vector>

namespace
{
using net::telnet::Event;

struct Recorded : net::telnet::Sink
{
    std::string data;
    std::vector<Event> events;
    void Data(const char* bytes, std::size_t size) override { data.append(bytes, size); }
    void Take(const Event& event) override { events.push_back(event); }
};

ctb::SerialPort_DCS LineFrom(std::uint8_t choice)
{
    static const std::int32_t kBauds[] = {300, 9600, 38400, 115200, 65535, 16777215, 921600, 255};
    ctb::SerialPort_DCS line;
    line.baud = kBauds[choice & 7];
    line.parity = (choice >> 3) % 5;
    line.stopbits = choice & 0x40 ? 2 : 1;
    line.rtscts = choice & 0x80;
    line.xonxoff = !line.rtscts && (choice & 0x20);
    return line;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const ctb::SerialPort_DCS line = LineFrom(input.Byte());
    std::vector<std::string> chunks;
    std::string whole;
    while (input.RestSize() > 0)
    {
        chunks.push_back(input.Bytes(input.Byte()));
        whole += chunks.back();
    }

    // However the stream is cut, the decoder finds the same data and the same events.
    Recorded once, cut;
    net::telnet::Decoder oneDecoder, cutDecoder;
    oneDecoder.Feed(whole.data(), whole.size(), once);
    for (const std::string& chunk : chunks)
        cutDecoder.Feed(chunk.data(), chunk.size(), cut);
    FUZZ_CHECK(once.data == cut.data, Printable(whole));
    FUZZ_CHECK(once.events == cut.events, Printable(whole));
    FUZZ_CHECK(once.data.size() <= whole.size(), Printable(whole));
    for (const Event& event : once.events)
        FUZZ_CHECK(event.payload.size() <= net::telnet::kMaxSubnegotiation, Printable(event.payload));

    // The data, escaped again, decodes to itself and nothing else.
    std::string wire;
    net::telnet::AppendEscaped(wire, once.data.data(), once.data.size());
    Recorded again;
    net::telnet::Decoder againDecoder;
    againDecoder.Feed(wire.data(), wire.size(), again);
    FUZZ_CHECK(again.data == once.data && again.events.empty(), Printable(once.data));

    // The session keeps no more than it was given, and what it says back stays in proportion
    // to what came, whatever the server does.
    net::Rfc2217Session session(line);
    std::size_t said = session.Outgoing().size();
    session.Outgoing().clear();
    FUZZ_CHECK(said <= 64, std::to_string(said));
    std::string kept;
    for (const std::string& chunk : chunks)
    {
        std::string out(chunk.size(), '\0');
        const std::size_t n = session.Take(chunk.data(), chunk.size(), out.data());
        FUZZ_CHECK(n <= chunk.size(), Printable(chunk));
        kept.append(out, 0, n);
        said = session.Outgoing().size();
        FUZZ_CHECK(said <= 2 * chunk.size() + 256, Printable(chunk));
        session.Outgoing().clear();
        FUZZ_CHECK(session.Unkept().size() <= 80, Printable(session.Unkept()));
        FUZZ_CHECK(!session.Ready() || session.Error() == ctb::OpenError::None, session.Detail());
        FUZZ_CHECK((session.Error() == ctb::OpenError::None) == session.Detail().empty(),
                   session.Detail());
    }
    // Only the device's data is kept: it is all in what the decoder found.
    FUZZ_CHECK(kept.size() <= once.data.size(), Printable(kept));
    FUZZ_CHECK(once.data.compare(once.data.size() - kept.size(), kept.size(), kept) == 0,
               Printable(kept));
    return 0;
}
