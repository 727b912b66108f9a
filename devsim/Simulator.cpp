#include "devsim/Simulator.h"

#include "devsim/Log.h"
#include "devsim/Options.h"
#include "devsim/Pty.h"
#include "devsim/Storage.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/signalfd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

Simulator::Simulator(const Options& options, Log& log, const Storage& storage, Pty& pty)
    : m_options(options), m_log(log), m_storage(storage), m_pty(pty), m_line(options.baud),
      m_toPc(pty, options), m_session(*this)
{
    // Taken over before anyone learns the terminal's path, so that an early stop is clean too.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGHUP);
    if (sigprocmask(SIG_BLOCK, &stop, nullptr) == 0)
        m_signals.Reset(::signalfd(-1, &stop, SFD_NONBLOCK | SFD_CLOEXEC));
    if (!m_signals.Valid())
        throw std::runtime_error(std::string("stop signals cannot be watched: ") + std::strerror(errno));
}

int Simulator::Run()
{
    for (;;)
    {
        const Clock::time_point now = Clock::now();
        std::optional<LineTiming::Wake> wake;
        if (const auto timer = m_session.NextTimer())
            wake = LineTiming::Wake{*timer, false};
        auto earliest = [&wake](std::optional<LineTiming::Wake> other) {
            if (other && (!wake || other->at < wake->at))
                wake = other;
        };
        earliest(m_line.NextDelivery());
        if (!m_writeBlocked)
            earliest(m_line.NextDue());
        if (const auto release = m_toPc.NextRelease(); release && !m_writeBlocked)
            earliest(LineTiming::Wake{*release, true});

        pollfd fds[3] = {{m_signals.Get(), POLLIN, 0},
                         {m_pty.WatchFd(), POLLIN, 0},
                         {m_pty.MasterFd(), static_cast<short>(POLLIN | (m_writeBlocked ? POLLOUT : 0)), 0}};
        // A device on a real line answers at once, where a process that sleeps wakes tens of
        // microseconds late, more from an idle CPU. So the device wakes a little before a request
        // or a reply is complete and waits the rest awake, and stays awake for a moment after its
        // last reply went out, while the PC's next request is to be expected.
        timespec timeout{};
        const bool listening = m_session.IsOpen() && now < m_listenUntil;
        if (wake && !listening)
        {
            const Clock::duration early = wake->last ? kWakeEarly : Clock::duration::zero();
            const auto left = std::max(Clock::duration::zero(), wake->at - now - early);
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            timeout.tv_sec = static_cast<time_t>(ns / 1000000000);
            timeout.tv_nsec = static_cast<long>(ns % 1000000000);
        }
        // Awake, it still lets the kernel's worker that carries its writes to the PC run: on
        // its CPU that worker would wait for the device to sleep.
        if ((wake || listening) && timeout.tv_sec == 0 && timeout.tv_nsec == 0)
            ::sched_yield();
        if (::ppoll(fds, 3, wake || listening ? &timeout : nullptr, nullptr) < 0)
        {
            if (errno == EINTR)
                continue;
            m_log.Error(std::string("poll: ") + std::strerror(errno));
            return 1;
        }
        if (fds[0].revents & POLLIN)
        {
            signalfd_siginfo info{};
            const ssize_t got = ::read(m_signals.Get(), &info, sizeof info);
            m_log.Info(got == static_cast<ssize_t>(sizeof info)
                           ? std::string("stopped by ") + strsignal(static_cast<int>(info.ssi_signo))
                           : std::string("stopped"));
            return 0;
        }
        const Clock::time_point then = Clock::now();
        m_lineNow = then;
        // Open and close events first: a byte read after them belongs to the session they leave.
        OnOpenCloseEvents(then);
        if (!m_hungUp && !m_failed)
            ReadPc(then);
        // A PC that closed and opened the port again since the first look may have sent those
        // bytes to the new session: its close must end the old one before they are taken.
        if (!m_hungUp && !m_failed)
            OnOpenCloseEvents(then);
        if (!m_hungUp && !m_failed)
            DeliverArrived(then);
        m_lineNow = then;
        if (!m_hungUp && !m_failed)
            m_session.OnTimer(then);
        if (!m_hungUp && !m_failed)
            WriteDue(then);
        if (!m_hungUp && !m_failed)
            PassOn(then);
        if (m_failed)
            return 1;
        if (m_hungUp)
            return 0;
    }
}

void Simulator::OnOpenCloseEvents(Clock::time_point now)
{
    for (bool event : m_pty.ReadOpenCloseEvents())
    {
        m_log.Traffic(event ? "event: open" : "event: close");
        m_events.push_back(event);
    }
    while (!m_events.empty() && !m_hungUp)
    {
        const bool open = m_events.front();
        m_events.erase(m_events.begin());
        if (open)
        {
            if (m_opens++ == 0)
                StartSession(now);
        }
        else if (m_opens > 0 && --m_opens == 0)
        {
            EndSession(now);
        }
    }
}

void Simulator::StartSession(Clock::time_point now)
{
    m_received = m_sent = m_replies = m_invertedUpTo = 0;
    m_silent = m_wrongNext = m_burstNext = false;
    m_log.Info("the PC opened the port");
    m_session.Opened(now);
}

bool Simulator::ReopenedSince()
{
    for (bool event : m_pty.ReadOpenCloseEvents())
    {
        m_log.Traffic(event ? "event: open (late)" : "event: close (late)");
        m_events.push_back(event);
    }
    return std::find(m_events.begin(), m_events.end(), true) != m_events.end();
}

void Simulator::EndSession(Clock::time_point now)
{
    ReadPc(now);
    // Bytes read up to now may be the next session's when the PC has opened the port again: its
    // open came before them, so it is seen once they are read.
    const bool reopened = ReopenedSince();
    // An E-memory upload ends with an ETB that the PC sends just before it closes the port.
    if (m_session.AwaitsClosingEtb() && m_line.PeekInbound() == ctl::ETB)
    {
        m_line.PopInbound();
        const unsigned char etb = ctl::ETB;
        Deliver(&etb, 1, now);
    }
    if (!reopened && !m_line.InboundEmpty())
    {
        m_log.Warning("the PC closed the port; " + std::to_string(m_line.InboundCount()) +
                      " bytes it sent were not taken");
        m_line.DropInbound();
    }
    m_session.Closed();
    m_log.Info("session: " + std::to_string(m_received) + " bytes received, " + std::to_string(m_sent) +
               " sent");
    m_line.DropOutbound();
    m_toPc.Drop();
    m_writeBlocked = false;
    // What the PC did not read must not reach whoever opens the port next.
    std::string data;
    m_pty.DiscardPcInput(data);
    // Said only now: tests wait for it before they open the port again.
    m_log.Info("the PC closed the port");
    TakePcData(data, now);
}

void Simulator::TakePcData(const std::string& data, Clock::time_point now)
{
    if (data.empty())
        return;
    if (!m_session.IsOpen())
    {
        // Sent after an open whose event was not read yet: that open comes first.
        for (bool event : m_pty.ReadOpenCloseEvents())
            m_events.push_back(event);
        if (!m_events.empty() && m_events.front())
        {
            m_events.erase(m_events.begin());
            if (m_opens++ == 0)
                StartSession(now);
        }
    }
    if (m_session.IsOpen())
    {
        if (m_log.Verbose())
            m_log.Traffic("in: " + HexDump(data));
        m_line.Received(data, now);
    }
    else
        m_log.Warning(std::to_string(data.size()) + " bytes came while the port was closed: dropped");
}

bool Simulator::ReadPc(Clock::time_point now)
{
    for (;;)
    {
        std::string data;
        bool flushed = false;
        const Pty::ReadResult result = m_pty.Read(data, flushed);
        if (result == Pty::ReadResult::Nothing)
            return true;
        if (result == Pty::ReadResult::Error)
        {
            m_log.Error(std::string("reading the terminal: ") + std::strerror(errno));
            m_failed = true;
            return false;
        }
        TakePcData(data, now);
        if (flushed)
            m_session.OnInputFlushed(now);
    }
}

void Simulator::DeliverArrived(Clock::time_point now)
{
    const unsigned char* bytes = nullptr;
    Clock::time_point at;
    std::size_t count;
    while (!m_hungUp && (count = m_line.ArrivedRun(now, bytes, at)) > 0)
    {
        // Off the line before the session sees them: a family asks what else is on its way.
        m_run.assign(reinterpret_cast<const char*>(bytes), count);
        m_line.TakeInbound(count);
        const auto* run = reinterpret_cast<const unsigned char*>(m_run.data());
        for (std::size_t next = 0; next < count && !m_hungUp;)
        {
            m_runAfter = count - next - 1;
            next += Deliver(run + next, count - next, at);
        }
        m_runAfter = 0;
    }
}

std::size_t Simulator::Deliver(const unsigned char* bytes, std::size_t count, Clock::time_point now)
{
    m_lineNow = now;
    if (const Fault* fault = FindFault(Fault::Point::Rx, m_received + 1))
    {
        m_log.Info("fault: " + fault->Describe());
        if (fault->action == Fault::Action::HangUp)
        {
            m_line.QueueHangUp(now);
            m_silent = true;
        }
        else if (fault->action == Fault::Action::Silent)
            m_silent = true;
        else if (fault->action == Fault::Action::Burst)
            m_burstNext = true;
        else
            m_wrongNext = true;
        count = 1;
    }
    // The byte a later fault is attached to comes in on its own.
    for (const Fault& fault : m_options.faults)
        if (fault.point == Fault::Point::Rx && fault.index > m_received + 1)
            count = std::min<std::size_t>(count, fault.index - m_received - 1);
    const std::size_t taken = m_session.OnBytes(bytes, count, now);
    m_received += taken;
    return taken;
}

bool Simulator::MoreInputQueued()
{
    return m_runAfter > 0 || !m_line.InboundEmpty() || m_pty.Unread() > 0;
}

const Fault* Simulator::FindFault(Fault::Point point, unsigned long count) const
{
    for (const Fault& fault : m_options.faults)
        if (fault.point == point && fault.index == count)
            return &fault;
    return nullptr;
}

void Simulator::Send(Reply reply)
{
    // A reply leaves after what it answers arrived, however late that was handled.
    const Clock::time_point now = m_lineNow;
    ++m_replies;
    const std::string name = reply.index ? reply.step + ":" + std::to_string(reply.index) : reply.step;
    if (m_silent)
    {
        m_log.Traffic("silent: " + name + " not sent");
        return;
    }
    // A hang-up wins over silence, silence over a wrong reply or a burst.
    auto rank = [](const Fault& fault) {
        return fault.action == Fault::Action::HangUp ? 3 : fault.action == Fault::Action::Silent ? 2 : 1;
    };
    const Fault* chosen = nullptr;
    for (const Fault& fault : m_options.faults)
        if (fault.MatchesStep(reply.step, reply.index, m_replies) && (!chosen || rank(fault) > rank(*chosen)))
            chosen = &fault;
    if (chosen)
    {
        m_log.Info("fault: " + chosen->Describe() + " (reply " + name + ")");
        if (chosen->action == Fault::Action::HangUp)
        {
            m_line.QueueHangUp(now);
            m_silent = true;
            return;
        }
        if (chosen->action == Fault::Action::Silent)
        {
            m_silent = true;
            return;
        }
        if (chosen->action == Fault::Action::Burst)
            reply.bytes = Repeated(reply.bytes, m_options.burstCount);
        else
            reply.bytes = reply.wrong;
    }
    else if (m_wrongNext)
    {
        m_log.Info("fault: wrong reply " + name);
        reply.bytes = reply.wrong;
    }
    else if (m_burstNext)
    {
        m_log.Info("fault: burst of " + name);
        reply.bytes = Repeated(reply.bytes, m_options.burstCount);
    }
    m_wrongNext = m_burstNext = false;
    if (m_log.Verbose())
        m_log.Traffic("out " + name + ": " + HexDump(reply.bytes));
    const std::size_t piece = m_options.split ? m_options.split : reply.bytes.size();
    const auto pause = std::chrono::milliseconds(m_options.splitPauseMs);
    for (std::size_t at = 0; at < reply.bytes.size(); at += piece)
        m_line.Queue(reply.bytes.substr(at, piece), at ? Clock::duration(pause) : Clock::duration::zero(),
                     now);
}

std::string Simulator::Repeated(const std::string& bytes, unsigned long count)
{
    std::string all;
    for (unsigned long i = 0; i < count; ++i)
        all += bytes;
    return all;
}

void Simulator::WriteDue(Clock::time_point now)
{
    m_writeBlocked = false;
    for (;;)
    {
        bool hangUp = false;
        std::size_t count = m_line.Due(now, hangUp);
        if (hangUp)
            return HangUp("as told");
        if (count == 0)
            return;
        unsigned char* bytes = m_line.Head();
        // Byte faults: the n-th byte sent is byte m_sent + 1 + i.
        for (std::size_t i = 0; i < count; ++i)
        {
            const Fault* fault = FindFault(Fault::Point::Tx, m_sent + 1 + i);
            if (!fault)
                continue;
            if (fault->action == Fault::Action::Wrong)
            {
                // Once only, though a short write may bring the byte round again.
                if (m_sent + 1 + i > m_invertedUpTo)
                {
                    m_log.Info("fault: " + fault->Describe());
                    bytes[i] = static_cast<unsigned char>(~bytes[i]);
                    m_invertedUpTo = m_sent + 1 + i;
                }
                continue;
            }
            // Silence or hang-up: the bytes before it still go.
            count = i;
            if (count == 0)
            {
                m_log.Info("fault: " + fault->Describe());
                m_silent = true;
                m_line.DropOutbound();
                if (fault->action == Fault::Action::HangUp)
                    HangUp("as told");
                return;
            }
            break;
        }
        const long written = m_toPc.Write(bytes, count, m_line.HeadArrival(), m_line.ByteTime());
        if (written < 0)
        {
            m_log.Error(std::string("writing the terminal: ") + std::strerror(errno));
            m_failed = true;
            return;
        }
        if (written == 0)
        {
            // The PC is not reading: wait until the terminal takes more.
            m_writeBlocked = true;
            return;
        }
        m_sent += static_cast<unsigned long>(written);
        m_line.Sent(static_cast<std::size_t>(written), now);
        if (m_line.OutboundEmpty() && m_toPc.Empty())
            m_listenUntil = Clock::now() + kListen;
    }
}

void Simulator::PassOn(Clock::time_point now)
{
    bool full = false;
    const long written = m_toPc.Flush(now, full);
    if (written < 0)
    {
        m_log.Error(std::string("writing the terminal: ") + std::strerror(errno));
        m_failed = true;
    }
    m_writeBlocked = m_writeBlocked || full;
    if (written > 0 && m_line.OutboundEmpty() && m_toPc.Empty())
        m_listenUntil = Clock::now() + kListen;
}

void Simulator::HangUp(const std::string& why)
{
    // What the adapter holds still reaches the PC, as the replies queued before it do.
    m_toPc.Drain();
    m_log.Info("hanging up (" + why + "): the terminal is closed");
    m_pty.HangUp();
    m_hungUp = true;
}
