#pragma once

#include "link/ctb/OpenError.h"
#include "link/ctb/PortSettings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace net
{
// The line settings asked of a server by the COM-PORT-OPTION, and its answers: each request's
// code comes back plus 100 with the value the server set, in whatever order it likes.
class ComPortOption
{
public:
    explicit ComPortOption(const ctb::SerialPort_DCS& line);

    // Why the record cannot be asked for at all; empty when it can.
    std::string Unaskable() const;
    // Baud, data size, parity, stop size and flow control, a purge of both buffers, then DTR
    // and RTS on (RTS only without RTS/CTS), as sub-negotiations.
    std::string Requests() const;

    // A COM-PORT-OPTION sub-negotiation from the server (its payload). Notifications of the line
    // and modem state are swallowed; answers that come again count the first time.
    void Take(const std::string& payload);

    // Every line setting and the purge answered as asked.
    bool Done() const;
    // The purge was answered: what the device sends from now on is kept.
    bool Purged() const { return m_purged; }
    // The server asked us to stop writing (and not yet to go on).
    bool Suspended() const { return m_suspended; }
    // BadSettings once an answer is not what was asked, with Detail saying which.
    ctb::OpenError Error() const
    {
        return m_detail.empty() ? ctb::OpenError::None : ctb::OpenError::BadSettings;
    }
    const std::string& Detail() const { return m_detail; }
    // What is still unanswered, for a time-out: "the server did not answer ...".
    std::string Missing() const;
    // "115200 8N1, no flow control": what the server confirmed.
    std::string Confirmed() const;

private:
    struct Setting
    {
        std::uint8_t code;   // the request's code; the answer's is 100 more
        std::uint32_t asked;
        bool answered = false;
    };
    std::vector<Setting> m_settings;
    bool m_rts = true;
    bool m_purged = false;
    bool m_suspended = false;
    std::string m_detail;
};
} // namespace net
