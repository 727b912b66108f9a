#include "config/LinkText.h"

#include "config/LineChoices.h"

std::string DescribeLine(const InterfaceParams& params)
{
    const char* const name = ParityName(params.parity);
    const std::string parity = params.parity == kParityNone ? "no parity"
                               : name                       ? std::string(name) + " parity"
                                                            : "unknown parity";
    return std::to_string(params.baud) + " baud, " + std::to_string(params.dataBits) +
           " data bits, " + parity + ", " + (params.stopBits == 2 ? "2 stop bits" : "1 stop bit") +
           ", RTS/CTS " + (params.rtsCts == 1 ? "on" : "off") + ", Xon/Xoff " +
           (params.xonXoff == 1 ? "on" : "off");
}

std::string DescribeTimeouts(const InterfaceParams& params)
{
    return "order " + std::to_string(params.orderTimeout) + " ms, write " +
           std::to_string(params.writeTimeout) + " ms, read " +
           std::to_string(params.readTimeout) + " ms";
}
