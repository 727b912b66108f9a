#include "protocol/DeviceText.h"

#include <cstddef>
#include <cstdint>

namespace
{
bool PrintableAscii(unsigned char byte)
{
    return byte >= 0x20 && byte < 0x7F && byte != '\\';
}

// The length of the valid UTF-8 sequence at text[at] (2 to 4), its code point in cp; 0 when the
// bytes there are no such sequence (overlong, a surrogate, beyond U+10FFFF, cut short).
std::size_t Utf8Sequence(const std::string& text, std::size_t at, std::uint32_t& cp)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        length = 2;
        cp = lead & 0x1Fu;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        cp = lead & 0x0Fu;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        cp = lead & 0x07u;
    }
    else
        return 0;
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
    {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(at + i) & 0x3Fu);
    }
    const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}
} // namespace

void AppendEscapedByte(std::string& out, unsigned char byte)
{
    switch (byte)
    {
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    case '\\':
        out += "\\\\";
        return;
    default:
        break;
    }
    static const char kHex[] = "0123456789abcdef";
    out += "\\x";
    // The unsigned parameter keeps both indexes within 0 to 15: 0x1B gives 1 and 11, so \x1b is
    // appended.
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

std::string ShownDeviceText(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (PrintableAscii(byte))
            out += c;
        else
            AppendEscapedByte(out, byte);
    }
    return out;
}

std::string EscapePath(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();)
    {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte < 0x80)
        {
            if (PrintableAscii(byte))
                out += bytes[at];
            else
                AppendEscapedByte(out, byte);
            ++at;
            continue;
        }
        std::uint32_t cp = 0;
        const std::size_t length = Utf8Sequence(bytes, at, cp);
        // C1 controls are escape sequences to many terminals, in UTF-8 as well.
        if (length == 0 || cp < 0xA0)
        {
            const std::size_t count = length == 0 ? 1 : length;
            for (std::size_t i = 0; i < count; ++i)
                AppendEscapedByte(out, static_cast<unsigned char>(bytes[at + i]));
            at += count;
            continue;
        }
        out.append(bytes, at, length);
        at += length;
    }
    return out;
}

std::string Latin1ToUtf8(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            out += c;
        else
        {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}
