/*
 * Asks a telnet server for the line settings of a serial port and keeps track of its answers. The
 * constructor turns the settings record into five code and value pairs, Requests writes them out
 * as subnegotiations, and Take matches each incoming payload to its pair. Done and Missing read
 * the answered marks and the purge mark that Take leaves. A server that answers with another value
 * still counts as having answered; the difference goes into m_detail.
 */
#include "link/net/ComPortOption.h"

#include "link/net/TelnetCodec.h"

namespace net
{
namespace
{
// Client codes; the server's answers and notifications are these plus 100.
enum : std::uint8_t
{
    kSignature = 0,
    kSetBaudRate = 1,
    kSetDataSize = 2,
    kSetParity = 3,
    kSetStopSize = 4,
    kSetControl = 5,
    kNotifyLineState = 6,
    kNotifyModemState = 7,
    kFlowSuspend = 8,
    kFlowResume = 9,
    kPurgeData = 12,
    kServer = 100,
};

// SET-CONTROL values.
enum : std::uint32_t
{
    kNoFlow = 1,
    kXonXoff = 2,
    kRtsCts = 3,
    kDtrOn = 8,
    kRtsOn = 11,
    // Sent with kPurgeData, not with kSetControl, so it does not clash with kRtsCts.
    kPurgeBoth = 3,
};

// Takes the value as sent, one above ctb::Parity: 1 is none, 3 is even. A server may send
// anything, so an unknown value is shown as its number.
std::string ParityName(std::uint32_t value)
{
    static const char* const names[] = {"none", "odd", "even", "mark", "space"};
    return value >= 1 && value <= 5 ? names[value - 1] : "code " + std::to_string(value);
}

std::string FlowName(std::uint32_t value)
{
    static const char* const names[] = {"none", "XON/XOFF", "RTS/CTS"};
    return value >= 1 && value <= 3 ? names[value - 1] : "code " + std::to_string(value);
}

// "parity even", "115200 baud": a setting's value as a sentence names it.
std::string Named(std::uint8_t code, std::uint32_t value)
{
    switch (code)
    {
    case kSetBaudRate:
        return std::to_string(value) + " baud";
    case kSetDataSize:
        return std::to_string(value) + " data bits";
    case kSetParity:
        return "parity " + ParityName(value);
    case kSetStopSize:
        if (value == 1)
            return "1 stop bit";
        return value == 3 ? "1.5 stop bits" : std::to_string(value) + " stop bits";
    // kSetControl ends here, with the flow control values.
    default:
        return value == kNoFlow ? "no flow control" : FlowName(value) + " flow control";
    }
}

// "even", "115200": the value alone, after "not".
std::string Bare(std::uint8_t code, std::uint32_t value)
{
    switch (code)
    {
    case kSetParity:
        return ParityName(value);
    case kSetControl:
        return FlowName(value);
    default:
        return std::to_string(value);
    }
}

std::string Request(std::uint8_t code, std::uint32_t value, bool fourBytes = false)
{
    // The four-byte form goes high byte first: 115200 is 0x0001C200, sent as 00 01 C2 00. The
    // short form keeps only the low byte of the value.
    std::string payload(1, static_cast<char>(code));
    if (fourBytes)
        for (int shift = 24; shift >= 0; shift -= 8)
            payload += static_cast<char>((value >> shift) & 0xFF);
    else
        payload += static_cast<char>(value);
    return telnet::Subnegotiation(telnet::kComPort, payload);
}
} // namespace

ComPortOption::ComPortOption(const ctb::SerialPort_DCS& line)
{
    // RTS/CTS wins when the record asks for both kinds of flow control.
    const std::uint32_t flow = line.rtscts ? kRtsCts : line.xonxoff ? kXonXoff : kNoFlow;
    // The order matters: Unaskable and Confirmed pick these entries by index. Parity moves up by
    // one, so ParityEven (2) is asked for as 3.
    m_settings = {
        {kSetBaudRate, static_cast<std::uint32_t>(line.baud)},
        {kSetDataSize, line.wordlen},
        {kSetParity, static_cast<std::uint32_t>(line.parity) + 1},
        {kSetStopSize, line.stopbits == 2 ? 2u : 1u},
        {kSetControl, flow},
    };
    // With RTS/CTS the line is the server's to drive.
    m_rts = !line.rtscts;
}

std::string ComPortOption::Unaskable() const
{
    // A negative baud rate became a value above 0x7FFFFFFF in the constructor; the cast back shows
    // the number the caller gave. Stop bits and flow control need no check, as the constructor
    // yields only valid values for them.
    const std::uint32_t baud = m_settings[0].asked;
    if (baud == 0 || baud > 0x7FFFFFFFu)
        return "a baud rate of " + std::to_string(static_cast<std::int32_t>(baud)) +
               " cannot be set";
    if (m_settings[1].asked < 5 || m_settings[1].asked > 8)
        return std::to_string(m_settings[1].asked) + " data bits cannot be set";
    if (m_settings[2].asked < 1 || m_settings[2].asked > 5)
        return "parity code " + std::to_string(static_cast<std::int32_t>(m_settings[2].asked) - 1) +
               " cannot be set";
    return {};
}

std::string ComPortOption::Requests() const
{
    std::string wire;
    for (const Setting& s : m_settings)
        wire += Request(s.code, s.asked, s.code == kSetBaudRate);
    // Done waits for the answer to this purge, but not for those to the DTR and RTS requests after
    // it.
    wire += Request(kPurgeData, kPurgeBoth);
    wire += Request(kSetControl, kDtrOn);
    if (m_rts)
        wire += Request(kSetControl, kRtsOn);
    return wire;
}

void ComPortOption::Take(const std::string& payload)
{
    if (payload.empty())
        return;
    const auto code = static_cast<std::uint8_t>(payload[0]);
    const std::string value = payload.substr(1);
    // These three are handled before the check for a value because the code alone is enough for
    // them.
    if (code == kServer + kFlowSuspend)
        m_suspended = true;
    else if (code == kServer + kFlowResume)
        m_suspended = false;
    else if (code == kServer + kPurgeData)
        m_purged = true;
    if (code <= kServer || value.empty())
        return; // ours echoed, the signature, or nothing to read
    std::uint32_t got = 0;
    if (code == kServer + kSetBaudRate)
    {
        // A baud rate answer cut short is ignored, and the setting stays unanswered.
        if (value.size() < 4)
            return;
        // High byte first again: 00 00 25 80 gives 9600.
        for (int i = 0; i < 4; ++i)
            got = (got << 8) | static_cast<unsigned char>(value[static_cast<std::size_t>(i)]);
    }
    else
        got = static_cast<unsigned char>(value[0]);
    // SET-CONTROL also answers BREAK, DTR and RTS (4 to 12): those are not waited for.
    if (code == kServer + kSetControl && got >= 4 && got <= 12)
        return;
    for (Setting& s : m_settings)
    {
        // Only the first answer to a setting counts; later notifications of the same code change
        // nothing.
        if (code != kServer + s.code || s.answered)
            continue;
        s.answered = true;
        // The first mismatch is kept. With 115200 asked and 9600 received, the text is "the server
        // set 9600 baud, not 115200"; a received 0 reads as a refusal.
        if (got != s.asked && m_detail.empty())
            m_detail = got == 0 ? "the server would not set " + Named(s.code, s.asked)
                                : "the server set " + Named(s.code, got) + ", not " +
                                      Bare(s.code, s.asked);
    }
}

// Tells that everything was answered, not that the server agreed.
bool ComPortOption::Done() const
{
    if (!m_purged)
        return false;
    for (const Setting& s : m_settings)
        if (!s.answered)
            return false;
    return true;
}

std::string ComPortOption::Missing() const
{
    // Names the first unanswered setting in the order they were asked; the result is empty exactly
    // when Done is true.
    for (const Setting& s : m_settings)
        if (!s.answered)
            return "the server did not answer the setting of " + Named(s.code, s.asked);
    return m_purged ? std::string() : "the server did not answer the purge of its buffers";
}

std::string ComPortOption::Confirmed() const
{
    static const char letters[] = "NOEMS";
    const std::uint32_t parity = m_settings[2].asked;
    // Gives, for example, "115200 8N1, no flow control". These are the values asked for, so they
    // describe the server's line only once all are answered without a mismatch.
    return std::to_string(m_settings[0].asked) + " " + std::to_string(m_settings[1].asked) +
           (parity >= 1 && parity <= 5 ? letters[parity - 1] : '?') +
           std::to_string(m_settings[3].asked) + ", " + Named(kSetControl, m_settings[4].asked);
}
} // namespace net
