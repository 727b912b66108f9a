#pragma once

#include "link/Interface.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// A scripted byte channel for protocol tests. Every call is logged; reads are served from a queue
// of reply chunks. A chunk stands for bytes that arrive together: a read takes at most its wanted
// count from the front chunk, and a chunk boundary is a pause longer than any time-out, so a read
// never spans two chunks. An empty queue (or an empty chunk) is silence: the read returns nothing.
// A chunk fed as unasked has arrived already when the chunks before it are gone: the device sent it
// on its own (a burst, a late reply), and DiscardInput drops it. A fed chunk is a reply still to
// come, which no discard reaches.
class FakeInterface : public CInterface
{
public:
    struct Call
    {
        enum Kind
        {
            Connect,
            Disconnect,
            SendAndRead,
            Read
        } kind;
        std::string out;      // bytes written (SendAndRead)
        unsigned wanted = 0;  // maxRead, or the count asked of Read
        long timeout = 0;
        int noRead = 0;
        std::string in;       // bytes the call received
    };

    int Connect() override;
    int Disconnect() override;
    int SendAndRead(char*& buffer, unsigned int& length, unsigned int maxRead, long timeout,
                    int noRead) override;
    int Read(char*& buffer, unsigned int& length, long timeout) override;
    wxString GetInterfaceName() override { return "fake"; }
    bool PortLost() override { return m_lost; }
    std::uint64_t DiscardInput(long quietMs) override;

    // Script.
    void Feed(const std::string& chunk) { m_chunks.push_back({chunk, false}); }
    void FeedUnasked(const std::string& chunk) { m_chunks.push_back({chunk, true}); }
    void FeedSilence() { m_chunks.push_back({std::string(), false}); }
    // Called with the bytes of every write; what it returns (if not empty) is queued as a chunk,
    // before any chunk that the responder itself feeds (FeedUnasked: what follows the reply).
    void Respond(std::function<std::string(const std::string&)> responder)
    {
        m_responder = std::move(responder);
    }
    void FailConnect(int code = -1) { m_connectResult = code; }
    // Once the chunks before it are read, the port goes away: reads get nothing, PortLost().
    void FeedHangup() { m_chunks.push_back({kHangup, false}); }
    // Once the queue is empty, chunk is served again and again: a device that never stops.
    void FeedForever(const std::string& chunk) { m_forever = chunk; }
    // A scripted clock, in ms: a read that gets nothing takes its time-out, one that gets bytes
    // takes pace ms. Give it to the protocol with Clock().
    void SetPace(long paceMs) { m_paceMs = paceMs; }
    // Off: calls are no longer logged, so that a run of millions of reads stays small.
    void KeepLog(bool keep) { m_keepLog = keep; }
    long NowMs() const { return m_nowMs; }
    std::function<std::chrono::steady_clock::time_point()> Clock() const
    {
        return [this] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(m_nowMs)); };
    }

    // A DiscardInput: made when at calls had been logged, what it waited for, what it dropped.
    struct Discard
    {
        size_t at = 0;
        long quietMs = 0;
        std::string dropped;
    };

    // What happened.
    const std::vector<Call>& Calls() const { return m_calls; }
    // Kept apart from Calls, whose count and order the tests of every exchange rely on.
    const std::vector<Discard>& Discards() const { return m_discards; }
    std::string Written() const;                // all bytes written, in order
    std::vector<std::string> Writes() const;    // each write on its own
    bool Connected() const { return m_connected; }
    int ConnectCount() const { return m_connects; }
    // A call made while not connected, or a connect while connected, is a protocol fault.
    const std::vector<std::string>& Faults() const { return m_faults; }
    size_t PendingChunks() const { return m_chunks.size(); }
    // Reads served, and bytes they received.
    size_t ReadCount() const { return m_reads; }
    unsigned long long BytesServed() const { return m_served; }

private:
    static const std::string kHangup;
    unsigned Take(char* buffer, unsigned wanted, long timeout);

    struct Chunk
    {
        std::string bytes;
        bool unasked = false;
    };
    std::deque<Chunk> m_chunks;
    std::vector<Discard> m_discards;
    std::function<std::string(const std::string&)> m_responder;
    std::vector<Call> m_calls;
    std::vector<std::string> m_faults;
    std::string m_forever;
    bool m_lost = false;
    bool m_keepLog = true;
    long m_paceMs = 0;
    long m_nowMs = 0;
    size_t m_reads = 0;
    unsigned long long m_served = 0;
    int m_connectResult = 0;
    bool m_connected = false;
    int m_connects = 0;
};

// Bytes written in C++ source without fuss: B("\x02") etc. keep embedded zeros with this.
inline std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int v : values)
        bytes.push_back(static_cast<char>(v));
    return bytes;
}
