/*
 * Translates between port numbers and device names through one table, and reads names more loosely
 * than it hands them out, so each name in the table converts back to its number.
 */
#include "link/ctb/DeviceNames.h"

#include <cctype>

namespace ctb
{
namespace
{
const char* const kNames[kPortCount] = {COM1,  COM2,  COM3,  COM4,  COM5,  COM6,  COM7,  COM8,
                                        COM9,  COM10, COM11, COM12, COM13, COM14, COM15, COM16};

bool StartsWithNoCase(const std::string& text, std::size_t at, const char* prefix)
{
    for (; *prefix; ++prefix, ++at)
    {
        // Only the text is lowered, so the prefix itself must be lower case; a text that ends
        // early is no match.
        if (at >= text.size() ||
            std::tolower(static_cast<unsigned char>(text[at])) != static_cast<unsigned char>(*prefix))
            return false;
    }
    return true;
}
} // namespace

const char* PortDeviceName(int port)
{
    return port >= 1 && port <= kPortCount ? kNames[port - 1] : nullptr;
}

int PortNumberOf(const std::string& devname)
{
    std::size_t at = 0;
    if (devname.compare(0, 4, "\\\\.\\") == 0)
        at = 4;
    if (!StartsWithNoCase(devname, at, "com"))
        return 0;
    at += 3;
    // One or two digits, no leading zero, nothing after them.
    const std::string digits = devname.substr(at);
    if (digits.empty() || digits.size() > 2 || digits[0] == '0')
        return 0;
    // "\\.\com12" leaves "12", giving 1 and then 1 * 10 + 2 = 12; "com17" parses but is above
    // kPortCount and yields 0.
    int port = 0;
    for (const char c : digits)
    {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return 0;
        port = port * 10 + (c - '0');
    }
    return port <= kPortCount ? port : 0;
}
} // namespace ctb
