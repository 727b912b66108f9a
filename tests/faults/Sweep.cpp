/*
 * Runs a transfer against a fresh simulated device at each fault position and checks the result
 * code, the time taken, the state of the port and the bytes left behind. HangUpPositions turns a
 * list of byte pieces into such positions. Run passes them one by one to RunOne, which files each
 * problem under its kind through Note. Summary and Report only read what has gathered in the
 * members, so they have something to tell only after Run.
 */
#include "tests/faults/Sweep.h"

#include "link/SerialPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>

namespace faults
{
namespace
{
using Clock = std::chrono::steady_clock;

// Generous: the bound is there to catch a wait without end, not to time anything.
constexpr std::chrono::milliseconds kSlack(3000);
// The device logs a fault before the PC can see its effect; this only covers a slow log write.
constexpr int kFaultLogWaitMs = 2000;

std::string CodeText(int code)
{
    return code == kOk ? "OK" : std::to_string(code);
}

std::string CodesText(const std::set<int>& codes)
{
    std::string text;
    for (int code : codes)
        text += (text.empty() ? "" : " or ") + CodeText(code);
    return text;
}

// "tx:3 tx:4 tx:5 frame" -> "tx:3..5 frame".
std::string Ranges(const std::vector<std::string>& labels)
{
    std::string text;
    std::string prefix;
    long first = -1, last = -1;
    // Writes the pending run and closes it; first is -1 while no run is open. A run of one number
    // comes out without the dots, as in tx:7.
    auto flush = [&] {
        if (first < 0)
            return;
        text += (text.empty() ? "" : " ") + prefix + std::to_string(first);
        if (last > first)
            text += ".." + std::to_string(last);
        first = last = -1;
    };
    for (const std::string& label : labels)
    {
        const std::size_t colon = label.rfind(':');
        const std::string head = colon == std::string::npos ? label : label.substr(0, colon + 1);
        const std::string tail = colon == std::string::npos ? "" : label.substr(colon + 1);
        const bool numbered = !tail.empty() && tail.find_first_not_of("0123456789") == std::string::npos;
        const long number = numbered ? std::stol(tail) : -1;
        // A run grows only under the same prefix and by exactly one, so tx:3 tx:5 stays two items
        // and tx:4 rx:5 does too. The prefix keeps its colon.
        if (numbered && first >= 0 && head == prefix && number == last + 1)
        {
            last = number;
            continue;
        }
        flush();
        if (numbered)
        {
            prefix = head;
            first = last = number;
        }
        else
            text += (text.empty() ? "" : " ") + label;
    }
    // A run still open after the last label would be lost without this.
    flush();
    return text;
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}
} // namespace

std::vector<Position> HangUpPositions(const std::vector<Piece>& pieces, const std::string& point)
{
    std::vector<Position> positions;
    // Counts through all pieces without a reset, because the device numbers bytes over the whole
    // transfer. With pieces of 1, 1 and 258 bytes the third one covers tx:3 to tx:260.
    std::size_t n = 0;
    for (const Piece& piece : pieces)
        for (std::size_t i = 0; i < piece.length; ++i)
        {
            Position at;
            at.label = point + ":" + std::to_string(++n);
            at.options = {"--hangup-at", at.label};
            at.allowed = piece.cut;
            at.hangUp = true;
            positions.push_back(at);
        }
    // Keeps hangUp set although nothing fires; RunOne therefore looks at whether the fault fired
    // before it expects a lost port.
    Position past;
    past.label = point + ":" + std::to_string(n + 1);
    past.options = {"--hangup-at", past.label};
    past.allowed = {kOk};
    past.fires = false;
    past.hangUp = true;
    positions.push_back(past);
    return positions;
}

// Keeps a reference, so the transfer must outlive the sweep. The bound allows each wait the longer
// of the two time-outs: 6 waits at 250 ms give 1500 ms, and the slack makes it 4500 ms.
Sweep::Sweep(Transfer& transfer, std::string title, Timeouts timeouts)
    : m_transfer(transfer), m_title(std::move(title)), m_timeouts(timeouts),
      m_bound(std::chrono::milliseconds(transfer.Waits() * std::max(timeouts.order, timeouts.data)) +
              kSlack)
{
}

void Sweep::Run(const std::vector<Position>& positions)
{
    // Even indexes start with an old target, so tx:1 checks that the file is kept and tx:2 that
    // none appears.
    for (std::size_t i = 0; i < positions.size(); ++i)
        RunOne(positions[i], i % 2 == 0);
}

void Sweep::Note(const std::string& kind, const std::string& label, const std::string& detail)
{
    // The first lookup of a kind creates its entry. The detail is kept for the first label only;
    // later positions just add their label.
    Found& found = m_problems[kind];
    if (found.labels.empty())
        found.firstDetail = label + ": " + detail;
    found.labels.push_back(label);
}

void Sweep::RunOne(const Position& at, bool targetExists)
{
    std::vector<std::string> options = m_transfer.DeviceOptions();
    options.insert(options.end(), at.options.begin(), at.options.end());
    DevSim device(options);
    // Needs the running device, since its paths belong to this one run, and must be done before
    // the transfer starts.
    m_transfer.Prepare(device, targetExists);

    CSerialPort port(wxString::FromUTF8(device.SlavePath()), nullptr);
    CLongProtocol protocol(nullptr);
    protocol.SetInterface(&port);
    const Clock::time_point start = Clock::now();
    const int code = m_transfer.Run(protocol, m_timeouts);
    const Clock::duration took = Clock::now() - start;

    ++m_positions;
    ++m_codes[code];
    m_spent += took;
    m_longest = std::max(m_longest, took);
    // Takes the log here because the device is gone once this run returns, long before Report
    // prints it.
    auto note = [&](const std::string& kind, const std::string& detail) {
        Note(kind, at.label, detail);
        Found& found = m_problems[kind];
        if (found.deviceLog.empty())
            found.deviceLog = device.LogText();
    };

    // The kind follows from what was allowed: if OK was, any other code is an unexpected failure;
    // if not, an OK is a false success and the rest are failures with the wrong code.
    if (!at.allowed.count(code))
        note(at.allowed.count(kOk) ? "failed where it should succeed"
                                   : code == kOk ? "OK though the device failed" : "wrong failure code",
             "result " + CodeText(code) + ", allowed " + CodesText(at.allowed));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(took);
    if (ms >= m_bound)
        note("returned late (hang)", std::to_string(ms.count()) + " ms, bound " +
                                         std::to_string(m_bound.count()) + " ms");
    // The transfer has to close the port itself, on failure as well as on success.
    if (port.IsConnected())
        note("port left open", "after the call");
    for (const auto& [kind, detail] : m_transfer.Verify(code, device, at))
        note(kind, detail);

    // Looked at first: the log watch costs more to set up than most runs take.
    const bool fired = device.LogText().find("fault: ") != std::string::npos ||
                       (at.fires && device.WaitForLog("fault: ", kFaultLogWaitMs));
    // A position that never fires would pass for a tested one, and a fault past the end would mean
    // that the piece list is too short.
    if (fired != at.fires)
        note(at.fires ? "fault never reached" : "fault reached past the end",
             "the device log " + std::string(fired ? "shows" : "lacks") + " it");

    // The PC may end an upload without reading again after the device went: only a failure must
    // have seen it.
    CInterface& link = port;
    const bool lost = link.PortLost();
    if (at.hangUp && fired && code != kOk && !lost)
        note("port loss not reported", "PortLost() false after the device hung up");
    // A silent device still holds its end of the line, so a time-out must not be taken for a lost
    // port.
    if ((!at.hangUp || !fired) && lost)
        note("port loss reported wrongly", "PortLost() true, the device is still there");
}

std::string Sweep::Summary() const
{
    std::ostringstream line;
    line << "[faults] " << m_transfer.Name() << ", " << m_title << ": " << m_positions << " positions;";
    for (const auto& [code, count] : m_codes)
        line << " " << CodeText(code) << " x" << count;
    std::vector<std::string> all;
    for (const auto& [kind, found] : m_problems)
        all.insert(all.end(), found.labels.begin(), found.labels.end());
    // One position can show several kinds of problem. Sorting brings its repeated labels together,
    // which std::unique needs to count it once.
    std::sort(all.begin(), all.end());
    line << "; positions with problems: " << std::unique(all.begin(), all.end()) - all.begin();
    char times[96];
    std::snprintf(times, sizeof times, "; %.1f s in calls, longest %.2f s", Seconds(m_spent),
                  Seconds(m_longest));
    line << times;
    return line.str();
}

void Sweep::Report() const
{
    // ADD_FAILURE does not stop the test, so each kind gets its own failure, in the alphabetical
    // order of the map.
    for (const auto& [kind, found] : m_problems)
        ADD_FAILURE() << m_transfer.Name() << ", " << m_title << ": " << kind << " at "
                      << found.labels.size() << " positions: " << Ranges(found.labels)
                      << "\n  first: " << found.firstDetail << "\n  device log of the first:\n"
                      << found.deviceLog;
}
} // namespace faults
