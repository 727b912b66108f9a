/*
 * Hands each call to the wrapped interface and writes what passed to the trace file. Requests are
 * written before the inner call, replies and results after it. Bytes cuts data into rows, HexLine
 * formats a row and Entry puts the time in front; Note writes lines without a time.
 */
#include "link/TraceInterface.h"

#include "version/Version.h"

#include <wx/datetime.h>

#include <algorithm>
#include <cctype>

namespace
{
// Bytes steps by this and HexLine pads to it, so the text column lines up only while both use the
// same value.
constexpr std::size_t kBytesPerLine = 16;
} // namespace

// Owns file from here on and closes it on destruction. Entry times count from m_start on the
// steady clock, so setting the system clock does not bend them; the wall-clock time in the heading
// ties them to the date.
TraceInterface::TraceInterface(CInterface& inner, std::FILE* file, const std::string& program)
    : InterfaceDecorator(inner), m_file(file), m_start(std::chrono::steady_clock::now())
{
    // Support reads a trace against the program that wrote it.
    Note(program + " " MIROLAN_VERSION);
    Note("trace started " +
         wxDateTime::UNow().Format("%Y-%m-%d %H:%M:%S.%l").ToStdString() +
         "; times in seconds from then");
}

// count must not exceed 16: the resize to 48 characters that pads a short row would cut the hex of
// a longer one.
std::string TraceInterface::HexLine(const char* data, std::size_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
    {
        // Where char is signed, a byte from 0x80 up would be negative and its shifted value would
        // index outside kDigits.
        const unsigned char byte = static_cast<unsigned char>(data[i]);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
        hex += ' ';
        text += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.';
    }
    hex.resize(kBytesPerLine * 3, ' ');
    return hex + "|" + text + "|";
}

void TraceInterface::Entry(const std::string& text)
{
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    std::fprintf(m_file.get(), "%12.6f  %s\n", seconds, text.c_str());
    std::fflush(m_file.get());
}

void TraceInterface::Note(const std::string& text)
{
    std::fprintf(m_file.get(), "# %s\n", text.c_str());
    std::fflush(m_file.get());
}

void TraceInterface::Bytes(const char* direction, const char* data, std::size_t count)
{
    // A count of 0 writes no row. 20 bytes give a row of 16 led by the arrow and a row of 4 led by
    // "+16".
    for (std::size_t at = 0; at < count; at += kBytesPerLine)
    {
        // Continuation lines carry the offset instead of the arrow.
        const std::string lead =
            at == 0 ? std::string(direction) : "+" + std::to_string(at);
        std::string padded = lead;
        // Pads the lead to five characters but never shortens it: an offset such as +10000 shifts
        // its row instead of losing a digit.
        padded.resize(std::max<std::size_t>(lead.size(), 5), ' ');
        Entry(padded + " " + HexLine(data + at, std::min(kBytesPerLine, count - at)));
    }
}

// Writes the bytes first, then a remark if fewer came than asked for: 3 of 8 gives a row and "3 of
// 8 wanted". The time-out shown is the caller's; an inner CSerialPort adds line time and the
// port's allowance to it.
void TraceInterface::Received(const char* data, unsigned int got, unsigned int wanted, long timeout)
{
    if (got == 0)
    {
        if (wanted > 0)
            Entry("<-    nothing (" + std::to_string(wanted) + " wanted within " +
                  std::to_string(timeout) + " ms)");
        return;
    }
    Bytes("<-", data, got);
    if (got < wanted)
        Entry("<-    " + std::to_string(got) + " of " + std::to_string(wanted) +
              " wanted within " + std::to_string(timeout) + " ms");
}

int TraceInterface::Connect()
{
    const int result = Inner().Connect();
    Entry(result == 0 ? "open" : "open failed");
    return result;
}

int TraceInterface::Disconnect()
{
    const int result = Inner().Disconnect();
    Entry("close");
    return result;
}

int TraceInterface::SendAndRead(char*& buffer, unsigned int& length, unsigned int maxRead,
                                long timeout, int noRead)
{
    // The reply lands in the request's buffer: the request is traced before it is gone.
    if (buffer)
        Bytes("->", buffer, length);
    const int result = Inner().SendAndRead(buffer, length, maxRead, timeout, noRead);
    // On failure the request's rows already stand in the trace, so this entry corrects them. With
    // noRead a success adds nothing, since length then holds no reply count.
    if (result != 0)
        Entry("--    not open: nothing sent");
    else if (!noRead)
        Received(buffer, length, maxRead, timeout);
    return result;
}

int TraceInterface::Read(char*& buffer, unsigned int& length, long timeout)
{
    // length goes in as the count wanted and comes back as the count received, so the first value
    // is kept for Received.
    const unsigned int wanted = length;
    const int result = Inner().Read(buffer, length, timeout);
    if (result != 0)
        Entry("--    not open: nothing read");
    else
        Received(buffer, length, wanted, timeout);
    return result;
}

std::uint64_t TraceInterface::DiscardInput(long quietMs)
{
    const std::uint64_t dropped = Inner().DiscardInput(quietMs);
    // Before every request: only a drop, or a wait for quiet, is worth a line.
    if (quietMs > 0)
        Entry("<-    waited for " + std::to_string(quietMs) + " ms of quiet; dropped " +
              std::to_string(dropped) + " bytes");
    else if (dropped > 0)
        Entry("<-    dropped " + std::to_string(dropped) + " bytes that came unasked");
    return dropped;
}
