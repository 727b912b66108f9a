#pragma once

#include "devsim/Family.h"
#include "devsim/Fault.h"
#include "devsim/LineTiming.h"
#include "devsim/PcWriter.h"
#include "devsim/Session.h"
#include "devsim/UniqueFd.h"

#include <string>
#include <vector>

class Log;
class Pty;
class Storage;
struct Options;

// The device's event loop: follows the PC opening and closing the port, takes its bytes as they
// arrive on the (imitated) line, and sends the replies, misbehaving where told to.
class Simulator : private DeviceContext
{
public:
    // Throws std::runtime_error when the stop signals cannot be watched.
    Simulator(const Options& options, Log& log, const Storage& storage, Pty& pty);
    // Serves until a stop signal (returns 0) or a hang-up asked for (returns 0); 1 on a failure
    // of the terminal itself.
    int Run();

private:
    using Clock = std::chrono::steady_clock;
    // How much before a request or a reply is complete the device wakes, to wait the rest awake.
    static constexpr Clock::duration kWakeEarly = std::chrono::microseconds(100);
    // How long it stays awake for the PC's next request after a reply has gone out.
    static constexpr Clock::duration kListen = std::chrono::milliseconds(1);

    void Send(Reply reply) override;
    bool MoreInputQueued() override;
    Log& GetLog() override { return m_log; }
    const Storage& GetStorage() override { return m_storage; }
    const Options& GetOptions() override { return m_options; }

    void OnOpenCloseEvents(Clock::time_point now);
    void StartSession(Clock::time_point now);
    // Ends the session the PC closed; what it sent is kept only for a session it opened since.
    void EndSession(Clock::time_point now);
    // Takes the open and close events that came since the last look; true when an open waits.
    bool ReopenedSince();
    bool ReadPc(Clock::time_point now);
    // Bytes from the PC, for the session they belong to.
    void TakePcData(const std::string& data, Clock::time_point now);
    void DeliverArrived(Clock::time_point now);
    // Hands bytes that arrived together at now to the session, up to the next byte that a fault
    // is attached to; returns how many it took.
    std::size_t Deliver(const unsigned char* bytes, std::size_t count, Clock::time_point now);
    void WriteDue(Clock::time_point now);
    // Writes what the adapter, when there is one, has let go by now.
    void PassOn(Clock::time_point now);
    void HangUp(const std::string& why);
    const Fault* FindFault(Fault::Point point, unsigned long count) const;
    // A burst: bytes count times over.
    static std::string Repeated(const std::string& bytes, unsigned long count);

    const Options& m_options;
    Log& m_log;
    const Storage& m_storage;
    Pty& m_pty;
    LineTiming m_line;
    PcWriter m_toPc;
    // When what is being handled happened on the line: a byte's arrival, else the wake-up.
    Clock::time_point m_lineNow;
    Session m_session;
    UniqueFd m_signals;

    int m_opens = 0;            // open descriptors of the PC side
    std::vector<bool> m_events; // open/close events read but not handled yet
    std::string m_run;         // bytes being delivered, taken off the line already
    std::size_t m_runAfter = 0; // of them, those after the byte being handled
    Clock::time_point m_listenUntil{}; // awake for the PC's next request until then
    bool m_writeBlocked = false;
    bool m_hungUp = false;
    bool m_failed = false;
    // Per session.
    unsigned long m_received = 0, m_sent = 0, m_replies = 0;
    unsigned long m_invertedUpTo = 0; // tx byte faults already applied
    bool m_silent = false;    // a fault silenced the device until the port closes
    bool m_wrongNext = false; // the next reply is to be wrong (rx fault)
    bool m_burstNext = false; // the next reply is to be sent several times over (rx fault)
};
