#include "link/InterfaceLine.h"

namespace
{
std::uint8_t ByteOr(std::int32_t value, std::uint8_t fallback)
{
    return value >= 0 && value <= 255 ? static_cast<std::uint8_t>(value) : fallback;
}
} // namespace

ctb::SerialPort_DCS LineSettingsOf(const InterfaceParams& params)
{
    ctb::SerialPort_DCS dcs;
    dcs.baud = params.baud;
    // A word length that does not fit a byte becomes 0, which the port refuses, rather than
    // being cut down to a length it would accept.
    dcs.wordlen = ByteOr(params.dataBits, 0);
    dcs.parity = params.parity;
    dcs.stopbits = ByteOr(params.stopBits, 1);
    dcs.rtscts = params.rtsCts == 1;
    dcs.xonxoff = params.xonXoff == 1;
    dcs.lowLatency = params.lowLatency;
    // A network port's connect and its line's agreement are the first answer the order waits for.
    if (params.orderTimeout > 0)
        dcs.openTimeoutMs = static_cast<unsigned int>(params.orderTimeout);
    return dcs;
}
