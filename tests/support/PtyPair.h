#pragma once

#include <chrono>
#include <string>

// A pseudo-terminal pair for tests: the code under test opens the slave path as its serial
// device, the test plays the device on the master. The line is raw from the start, so bytes
// written before the slave is opened are neither echoed nor held for a line end.
class PtyPair
{
public:
    PtyPair(); // throws std::runtime_error when no pair can be made
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& SlavePath() const { return m_slavePath; }
    int MasterFd() const { return m_master; }
    bool MasterOpen() const { return m_master >= 0; }

    // Writes all of bytes to the master; false when the master is closed, the write fails or
    // the slave side has not taken them within timeout.
    bool Write(const std::string& bytes,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    // Reads from the master until count bytes have come or timeout has passed; returns what came.
    // Ends early when the slave side is closed and nothing is left to read.
    std::string Read(std::size_t count, std::chrono::milliseconds timeout);
    // Closes the master: to the slave side this is the device being unplugged.
    void CloseMaster();

private:
    int m_master = -1;
    std::string m_slavePath;
};
