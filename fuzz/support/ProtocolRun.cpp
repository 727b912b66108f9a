/*
 * Checks a finished operation against the call log of its scripted channel. A target decodes its
 * switches with TakeSwitches, runs the operation, then steps a CallWalk through the log in the
 * order it expects; the steps share one position, which Next moves forward. Close or Nothing
 * finishes the walk by proving that no call is left over, and the Expect functions compare the
 * result code and the scratch folder. A mismatch aborts through FUZZ_CHECK.
 */
#include "fuzz/support/ProtocolRun.h"

#include "fuzz/support/Check.h"
#include "fuzz/support/Input.h"
#include "fuzz/support/Scratch.h"

#include <algorithm>

namespace
{
const char* KindName(ScriptedChannel::Call::Kind kind)
{
    switch (kind)
    {
    case ScriptedChannel::Call::Connect:
        return "Connect";
    case ScriptedChannel::Call::Disconnect:
        return "Disconnect";
    case ScriptedChannel::Call::SendAndRead:
        return "SendAndRead";
    case ScriptedChannel::Call::Read:
        return "Read";
    }
    return "?";
}

std::string Join(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + Printable(name);
    return "{" + text + "}";
}
} // namespace

// Both bytes read as zero from an empty input, which means no repeat, a port that opens and two
// time-outs of 0. For example, flags 0x07 sets repeat and failConnect and leaves 1 in rest; a
// time-out byte of 0x85 picks entry 5, 1000 ms, for orderTimeout and entry 8, 60000 ms, for
// otherTimeout.
RunSwitches TakeSwitches(FuzzInput& input)
{
    RunSwitches switches;
    const std::uint8_t flags = input.Byte();
    const std::uint8_t timeouts = input.Byte();
    switches.repeat = flags & 1;
    switches.failConnect = flags & 2;
    switches.rest = static_cast<std::uint8_t>(flags >> 2);
    switches.orderTimeout = TimeoutFrom(timeouts & 15);
    switches.otherTimeout = TimeoutFrom(timeouts >> 4);
    return switches;
}

const ScriptedChannel::Call& CallWalk::Next(Call::Kind kind, const std::string& what)
{
    const auto& calls = m_channel.Calls();
    FUZZ_CHECK(m_at < calls.size(), "call " + std::to_string(m_at) + " (" + what + ", " +
                                         KindName(kind) + ") was never made");
    const Call& call = calls[m_at];
    FUZZ_CHECK(call.kind == kind, "call " + std::to_string(m_at) + " is " + KindName(call.kind) +
                                      " where " + what + " (" + KindName(kind) + ") belongs");
    ++m_at;
    // This points at the channel's own log entry, so a walk belongs after the operation has
    // returned, when the log no longer grows.
    m_last = &call;
    return call;
}

void CallWalk::Connect()
{
    Next(Call::Connect, "opening the port");
}

std::string_view CallWalk::Exchange(const std::string& out, unsigned wanted, long timeout,
                               const std::string& what)
{
    const Call& call = Next(Call::SendAndRead, what);
    const std::string_view sent = m_channel.Out(call);
    FUZZ_CHECK(sent == out, what + ": sent " + Printable(std::string(sent)) + " where " + Printable(out) + " belongs");
    // The awaited count and the time-out must match exactly, so a request that got the right reply
    // with the wrong wait still fails.
    FUZZ_CHECK(!call.noRead && call.wanted == wanted && call.timeout == timeout,
               what + ": awaits " + std::to_string(call.wanted) + " bytes in " +
                   std::to_string(call.timeout) + " ms, not " + std::to_string(wanted) + " in " +
                   std::to_string(timeout));
    return m_channel.In(call);
}

void CallWalk::Send(const std::string& out, const std::string& what)
{
    const Call& call = Next(Call::SendAndRead, what);
    const std::string_view sent = m_channel.Out(call);
    FUZZ_CHECK(sent == out, what + ": sent " + Printable(std::string(sent)) + " where " + Printable(out) + " belongs");
    FUZZ_CHECK(call.noRead, what + ": awaits a reply");
}

std::string_view CallWalk::Read(unsigned wanted, long timeout, const std::string& what)
{
    const Call& call = Next(Call::Read, what);
    // With kAnyTimeout only the count is compared; the caller can then judge the logged time-out
    // itself through Last().
    FUZZ_CHECK(call.wanted == wanted && (timeout == kAnyTimeout || call.timeout == timeout),
               what + ": reads " + std::to_string(call.wanted) + " bytes in " +
                   std::to_string(call.timeout) + " ms, not " + std::to_string(wanted) + " in " +
                   std::to_string(timeout));
    return m_channel.In(call);
}

void CallWalk::Close()
{
    Next(Call::Disconnect, "closing the port");
    // Next has already stepped past the Disconnect, so the position equals the log's size only if
    // that was the last call.
    FUZZ_CHECK(m_at == m_channel.Calls().size(),
               std::to_string(m_channel.Calls().size() - m_at) + " calls after the port was closed");
}

void CallWalk::Nothing() const
{
    FUZZ_CHECK(m_channel.Calls().empty(), std::to_string(m_channel.Calls().size()) +
                                              " calls where the port was not to be opened");
}

void ExpectFolder(const std::vector<std::string>& names, const std::string& why)
{
    // Names() returns its list sorted, so a sorted copy makes the caller's order irrelevant; an
    // extra or missing name still fails.
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end());
    const std::vector<std::string> found = TheScratch().Names();
    FUZZ_CHECK(found == expected, why + ": the folder holds " + Join(found) + ", not " + Join(expected));
}

void ExpectResult(int result, std::initializer_list<int> known, const char* operation)
{
    FUZZ_CHECK(std::find(known.begin(), known.end(), result) != known.end(),
               std::string(operation) + " gave " + std::to_string(result) + ", no result it may give");
}

void ExpectSameResult(int result, int expected, const std::string& why)
{
    FUZZ_CHECK(result == expected, "result " + std::to_string(result) + " where the device's replies call for " +
                                       std::to_string(expected) + " (" + why + ")");
}
