#pragma once

#include "files/UniqueFd.h"

#include <chrono>
#include <string>
#include <thread>

// A TCP port on 127.0.0.1 for tests that stand in for a serial device server. Listening from
// the start: a connect completes at once, accepted or not. After Close nothing listens there and
// a connect is refused.
class TcpListener
{
public:
    TcpListener(); // throws std::runtime_error when no port can be had
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    unsigned short Port() const { return m_port; }
    // "socket://127.0.0.1:PORT" (or with the scheme given).
    std::string Url(const std::string& scheme = "socket") const;
    // The next connection, once it has come within timeout; an empty descriptor when none did.
    files::UniqueFd Accept(std::chrono::milliseconds timeout);
    void Close();

private:
    files::UniqueFd m_fd;
    unsigned short m_port = 0;
};

// A port number nothing listens on (as far as this process can tell): connects are refused.
unsigned short ClosedTcpPort();

// Carries bytes between one connection to a listener and a device path (a simulated device's
// terminal) as a raw-TCP serial device server does: the device is opened when the connection
// comes and closed when it ends.
class TcpBridge
{
public:
    explicit TcpBridge(std::string devicePath);
    ~TcpBridge();
    TcpBridge(const TcpBridge&) = delete;
    TcpBridge& operator=(const TcpBridge&) = delete;

    std::string Url() const { return m_listener.Url(); }

private:
    void Run();

    TcpListener m_listener;
    std::string m_device;
    files::UniqueFd m_stopRead, m_stopWrite;
    std::thread m_thread;
};
