#pragma once

#include "fuzz/support/ScriptedChannel.h"
#include "protocol/LongProtocol.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// What every protocol target's input begins with: a byte of switches, then one of time-outs.
struct RunSwitches
{
    bool repeat = false;      // bit 0: the script plays again without end
    bool failConnect = false; // bit 1: the port cannot be opened
    std::uint8_t rest = 0;    // bits 2-7, for the target
    long orderTimeout = 0;    // low half of the second byte
    long otherTimeout = 0;    // high half: the write or read time-out
};
class FuzzInput;
RunSwitches TakeSwitches(FuzzInput& input);

// A protocol object talking to a scripted device on the scripted clock.
struct ProtocolRun
{
    ProtocolRun(const std::uint8_t* script, std::size_t size, bool repeat, std::size_t maxCalls,
                long paceMs = 1)
        : channel(script, size, repeat, maxCalls, paceMs)
    {
        protocol.SetInterface(&channel);
        protocol.SetClock(channel.Clock());
    }
    ScriptedChannel channel;
    CLongProtocol protocol{nullptr};
};

// Walks through the calls an operation made, in the order the protocol prescribes them; any
// other call aborts.
class CallWalk
{
public:
    using Call = ScriptedChannel::Call;
    explicit CallWalk(const ScriptedChannel& channel) : m_channel(channel) {}

    void Connect();
    // Replies are views into the channel's log.
    // A request that awaits wanted bytes within timeout; gives the reply.
    std::string_view Exchange(const std::string& out, unsigned wanted, long timeout, const std::string& what);
    // A request without a reply.
    void Send(const std::string& out, const std::string& what);
    // A read of at most wanted bytes within timeout (any time-out for kAnyTimeout); gives what
    // came.
    static constexpr long kAnyTimeout = -0x7fffffffL - 1;
    std::string_view Read(unsigned wanted, long timeout, const std::string& what);
    // The last call found the port gone.
    bool Lost() const { return m_last && m_last->lost; }
    const Call& Last() const { return *m_last; }
    // Disconnect, and nothing after it.
    void Close();
    // No call at all.
    void Nothing() const;

private:
    const Call& Next(Call::Kind kind, const std::string& what);

    const ScriptedChannel& m_channel;
    std::size_t m_at = 0;
    const Call* m_last = nullptr;
};

// The folder holds exactly these names.
void ExpectFolder(const std::vector<std::string>& names, const std::string& why);
void ExpectResult(int result, std::initializer_list<int> known, const char* operation);
void ExpectSameResult(int result, int expected, const std::string& why);
