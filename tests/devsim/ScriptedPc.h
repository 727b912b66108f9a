#pragma once

#include <string>

// The PC side of a test exchange with the simulated device: opens the terminal raw, writes
// bytes, and reads with a deadline.
class ScriptedPc
{
public:
    // Throws std::runtime_error when the terminal cannot be opened.
    explicit ScriptedPc(const std::string& path);
    ~ScriptedPc() { Close(); }
    ScriptedPc(const ScriptedPc&) = delete;
    ScriptedPc& operator=(const ScriptedPc&) = delete;

    bool Write(const std::string& bytes);
    // Reads until count bytes have come or timeoutMs has passed; returns what came.
    std::string Read(std::size_t count, int timeoutMs);
    // Whatever comes first within timeoutMs: the bytes of one read() call.
    std::string ReadSome(int timeoutMs);
    // True when the device hung up (end of file or an error) within timeoutMs.
    bool SeesHangUp(int timeoutMs);
    // Waits until input is queued, without reading it.
    bool WaitForInput(int timeoutMs);
    // Discards what the device sent and was not read yet.
    void FlushInput();
    void Close();

private:
    int m_fd = -1;
};

// Time-outs of the tests: a reply is waited for at most kReplyMs (it comes at once when the
// device works); silence is checked for kSilenceMs.
constexpr int kReplyMs = 3000;
constexpr int kSilenceMs = 50;
