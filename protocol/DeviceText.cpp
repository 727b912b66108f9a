/*
 * Escapes device bytes for display: ShownDeviceText copies printable ASCII itself and hands each
 * remaining byte, backslash included, to AppendEscapedByte.
 */
#include "protocol/DeviceText.h"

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
        if (byte >= 0x20 && byte < 0x7F && byte != '\\')
            out += c;
        else
            AppendEscapedByte(out, byte);
    }
    return out;
}
