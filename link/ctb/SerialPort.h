#pragma once

#include "link/ctb/Port.h"
#include "link/ctb/PortSettings.h"
#include "link/ctb/UniqueFd.h"

#include <string>

class LinkStop;

namespace ctb
{
// A serial port over termios. Opening takes the device for this object alone: a second open,
// from this program or another, fails until Close. Reads and writes wait on the descriptor
// (never sleep), and a device that hangs up or disappears ends every wait at once.
class SerialPort : public Port
{
public:
    SerialPort() = default;
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // devname: a port name (ctb::COM1 ... ctb::COM16, mapped to a device by PortNames.h) or an
    // absolute device path. settings: a SerialPort_DCS*, or null for the defaults (38400 8N1,
    // no flow control). An open port is closed first.
    int Open(const char* devname, const void* settings = nullptr) override;
    int Close() override;
    bool IsOpen() const override { return static_cast<bool>(m_fd); }

    int Readv(char* buffer, unsigned int count, unsigned int timeoutMs) override;
    // Besides the time-out, a write gives up once no byte at all has been accepted for the
    // record's writeStallMs; the result then falls short of count.
    int Writev(const char* buffer, unsigned int count, unsigned int timeoutMs) override;

    // Reads and drops input until quietMs pass without a byte (0: only what has arrived, without
    // waiting), overallMs have passed since the call, or maxBytes are dropped. The count dropped.
    unsigned long DiscardInput(unsigned int quietMs, unsigned int overallMs,
                               unsigned long maxBytes) override;

    // Once stop is raised, every wait of a read, a write or a discard ends at once, with what
    // that call has read or written so far; a write cut short leaves its queued output to be
    // dropped at Close. Not owned; null: no stop.
    void WatchStop(const LinkStop* stop) override { m_stop = stop; }

    // True once the device hung up or failed (unplugged, EIO) since the last Open.
    bool Lost() const override { return m_lost; }

    // Why the last Open failed (None after a success), and the system error behind it.
    OpenError LastOpenError() const override { return m_lastError; }
    int LastOpenErrno() const override { return m_lastErrno; }
    // Who holds the port when a lock file of another program said it is busy; else empty.
    std::string LastOpenDetail() const override { return m_lastDetail; }
    // What the last Open did for low latency (nothing asked for before an open).
    const LowLatencyState& LowLatency() const override { return m_latency; }
    // The device path the last Open tried (empty when the name meant no device).
    const std::string& DevicePath() const { return m_path; }

private:
    int Fail(OpenError error, int sysError);

    UniqueFd m_fd;
    bool m_exclusive = false;  // TIOCEXCL is ours to clear
    bool m_stalled = false;    // a write gave up with output still queued
    bool m_lost = false;       // the device went away
    const LinkStop* m_stop = nullptr;
    LowLatencyState m_latency;
    const SerialInfoCalls* m_infoCalls = nullptr; // set while m_latency has something to restore
    unsigned int m_writeStallMs = kDefaultWriteStallMs;
    std::string m_path;
    OpenError m_lastError = OpenError::None;
    int m_lastErrno = 0;
    std::string m_lastDetail;
};
} // namespace ctb
