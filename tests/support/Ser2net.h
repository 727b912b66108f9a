#pragma once

#include "tests/support/TempHome.h"

#include <sys/types.h>

#include <string>
#include <vector>

// Debian's ser2net as a serial device server on this machine: one TCP port for each terminal
// given, on 127.0.0.1, ports chosen free. Started and ready (ser2net listens on every port) when
// constructed, stopped on destruction. Throws std::runtime_error when it does not come up.
//
//   Ser2net server({{device.SlavePath(), Ser2net::Accepter::Rfc2217}});
//   RunCli({"list", "-p", server.Url()});
class Ser2net
{
public:
    enum class Accepter
    {
        Rfc2217, // telnet(rfc2217),tcp: the client sets the line
        Raw,     // tcp: bytes as they are, the line as the file says
    };
    struct Connection
    {
        std::string device; // a terminal, e.g. DevSim::SlavePath()
        Accepter accepter = Accepter::Rfc2217;
    };

    explicit Ser2net(const std::vector<Connection>& connections);
    ~Ser2net();
    Ser2net(const Ser2net&) = delete;
    Ser2net& operator=(const Ser2net&) = delete;

    unsigned short Port(std::size_t index = 0) const { return m_ports.at(index); }
    // "rfc2217://127.0.0.1:PORT" or "socket://127.0.0.1:PORT", as a user names the port.
    std::string Url(std::size_t index = 0) const;

    // Ends it (SIGTERM, SIGKILL when that does not do it): every client's connection closes.
    void Stop();
    bool Running() const { return m_pid > 0 && !m_ended; }
    // What it printed, and the configuration it runs.
    std::string LogText() const;
    std::string ConfigText() const;

    static constexpr const char* kBinaryPath = "/usr/sbin/ser2net";
    static bool Installed();
    // True where a missing ser2net fails the tests instead of skipping them (CI is set).
    static bool Required();
    // A TCP port on 127.0.0.1 that nobody listens on now.
    static unsigned short FreePort();

private:
    bool Start(const std::vector<Connection>& connections, std::string& why);
    bool WaitUntilListening(std::string& why);
    // Sends signal, then SIGKILL when it has not ended within a while; reaps it.
    void End(int signal);

    TempDir m_temp;
    std::string m_config, m_log, m_pidFile;
    std::vector<Accepter> m_accepters;
    std::vector<unsigned short> m_ports;
    pid_t m_pid = -1;
    int m_pidFd = -1;
    bool m_ended = false;
};

// At the top of a test or SetUp: skips without ser2net, or fails when Ser2net::Required().
#define MIROLAN_NEED_SER2NET()                                                                    \
    do                                                                                            \
    {                                                                                             \
        if (!Ser2net::Installed())                                                                \
        {                                                                                         \
            if (Ser2net::Required())                                                              \
                FAIL() << Ser2net::kBinaryPath << " is missing (Debian package ser2net) and CI "  \
                       << "is set";                                                               \
            GTEST_SKIP() << Ser2net::kBinaryPath << " is not installed (Debian package ser2net)"; \
        }                                                                                         \
    } while (false)
