#pragma once

#include "link/Interface.h"
#include "link/ctb/OpenError.h"
#include "link/ctb/Port.h"
#include "link/ctb/PortSettings.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The byte channel over a serial port, on this machine or on a serial device server. The port is
// held only between Connect and Disconnect.
class CSerialPort : public CInterface
{
public:
    // Makes the port for what a name opens (PortFactory.h); tests put their own.
    using PortMaker = std::function<std::unique_ptr<ctb::Port>(const std::string& target)>;

    // name: the port's device name ("com1", "\\.\com10"), a device path or a network port's
    // URL. Takes the settings record (null means the defaults). Opens nothing.
    CSerialPort(wxString name, ctb::SerialPort_DCS* settings, PortMaker makePort = nullptr);
    // Closes the port if it is still open.
    ~CSerialPort() override;
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // 0 when the port is open (also when it already was), -1 when it cannot be opened.
    int Connect() override;
    // Closes the port when it is open; always 0.
    int Disconnect() override;
    // Writes length bytes from buffer (no time limit besides the port's stall bound); unless
    // noRead, reads at most maxRead bytes into the same buffer within timeout ms and sets length
    // to the count received. Not connected: sends nothing, length 0 unless noRead, result -1.
    // A time-out above 0 is lengthened by the time the request and the reply take on the line at
    // the set speed: a slow line must not turn a whole reply into a cut one; and by the port's
    // allowance, what the way to a network port takes.
    int SendAndRead(char*& buffer, unsigned int& length, unsigned int maxRead, long timeout,
                    int noRead) override;
    // Reads at most length bytes within timeout ms (lengthened as above for the bytes asked
    // for, and by the allowance); length becomes the count received.
    int Read(char*& buffer, unsigned int& length, long timeout) override;
    wxString GetInterfaceName() override;
    bool PortLost() override { return m_lost; }
    // Drops what has arrived (quietMs 0), or waits for quietMs of silence (at most four times
    // that in all), the port's allowance added to each: a device that never stops talking holds
    // the next request back no longer. A byte bound each way besides. Not connected: nothing.
    std::uint64_t DiscardInput(long quietMs) override;
    // Watched by the port from the next Connect on, and at once when it is open.
    void SetStop(const LinkStop* stop) override;

    // How long count bytes take on the line with these settings, in ms, rounded up.
    static long LineTimeMs(const ctb::SerialPort_DCS& settings, unsigned long long count);

    bool IsConnected() const { return m_port != nullptr; }
    // What the last Connect that opened the port did for low latency (undone at Disconnect).
    const ctb::LowLatencyState& LowLatency() const { return m_latency; }
    // True when the last Connect that opened the port reached it over the network.
    bool IsNetwork() const { return m_network; }
    // What that Connect did that a user may want told once, one line each (a network port's).
    const std::vector<std::string>& OpenNotes() const { return m_notes; }
    // Called on the connecting thread after each Connect that opens the port.
    void OnOpen(std::function<void(const CSerialPort&)> opened) { m_opened = std::move(opened); }
    // Why the last Connect failed (None when it did not), and more about it for people (empty
    // when the error says it all).
    ctb::OpenError LastOpenError() const { return m_lastError; }
    const std::string& LastOpenDetail() const { return m_lastDetail; }

private:
    // Reads within timeout plus the line time of lineBytes.
    unsigned int ReadInto(char* buffer, unsigned int wanted, long timeout,
                          unsigned long long lineBytes);

    PortMaker m_makePort;
    std::unique_ptr<ctb::Port> m_port;
    wxString m_name;
    std::unique_ptr<ctb::SerialPort_DCS> m_settings;
    ctb::OpenError m_lastError = ctb::OpenError::None;
    std::string m_lastDetail;
    bool m_lost = false;
    bool m_network = false;
    const LinkStop* m_stop = nullptr;
    ctb::LowLatencyState m_latency;
    std::vector<std::string> m_notes;
    std::function<void(const CSerialPort&)> m_opened;
};
