#pragma once

#include "link/Interface.h"

#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// A scripted byte channel for protocol tests. Every call is logged; reads are served from a queue
// of reply chunks. A chunk stands for bytes that arrive together: a read takes at most its wanted
// count from the front chunk, and a chunk boundary is a pause longer than any time-out, so a read
// never spans two chunks. An empty queue (or an empty chunk) is silence: the read returns nothing.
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

    // Script.
    void Feed(const std::string& chunk) { m_chunks.push_back(chunk); }
    void FeedSilence() { m_chunks.push_back(std::string()); }
    // Called with the bytes of every write; what it returns (if not empty) is queued as a chunk.
    void Respond(std::function<std::string(const std::string&)> responder)
    {
        m_responder = std::move(responder);
    }
    void FailConnect(int code = -1) { m_connectResult = code; }

    // What happened.
    const std::vector<Call>& Calls() const { return m_calls; }
    std::string Written() const;                // all bytes written, in order
    std::vector<std::string> Writes() const;    // each write on its own
    bool Connected() const { return m_connected; }
    int ConnectCount() const { return m_connects; }
    // A call made while not connected, or a connect while connected, is a protocol fault.
    const std::vector<std::string>& Faults() const { return m_faults; }
    size_t PendingChunks() const { return m_chunks.size(); }

private:
    unsigned Take(char* buffer, unsigned wanted);

    std::deque<std::string> m_chunks;
    std::function<std::string(const std::string&)> m_responder;
    std::vector<Call> m_calls;
    std::vector<std::string> m_faults;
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
