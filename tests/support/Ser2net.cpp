#include "tests/support/Ser2net.h"

#include "tests/support/ChildWait.h"
#include "tests/support/TestFiles.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace
{
// ser2net is up within milliseconds; the margin is for a machine busy with builds.
constexpr int kReadyTimeoutMs = 5000;
constexpr int kStopTimeoutMs = 2000;
constexpr int kAttempts = 5;

// The inodes of the TCP sockets listening on port, from the kernel's table.
std::set<std::string> ListeningInodes(unsigned short port)
{
    std::set<std::string> inodes;
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); // the heading
    while (std::getline(table, line))
    {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
            timeout >> inode;
        const std::size_t colon = local.find(':');
        if (state != "0A" || colon == std::string::npos) // 0A: LISTEN
            continue;
        if (std::strtoul(local.c_str() + colon + 1, nullptr, 16) == port)
            inodes.insert(inode);
    }
    return inodes;
}

// The socket inodes among the descriptors of process pid.
std::set<std::string> SocketInodesOf(pid_t pid)
{
    std::set<std::string> inodes;
    std::error_code code;
    std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", code), end;
    for (; !code && it != end; it.increment(code))
    {
        std::error_code linkCode;
        const std::string text = std::filesystem::read_symlink(it->path(), linkCode).string();
        if (!linkCode && text.rfind("socket:[", 0) == 0 && text.back() == ']')
            inodes.insert(text.substr(8, text.size() - 9));
    }
    return inodes;
}
} // namespace

bool Ser2net::Installed()
{
    return ::access(kBinaryPath, X_OK) == 0;
}

bool Ser2net::Required()
{
    const char* ci = std::getenv("CI");
    return ci && *ci;
}

unsigned short Ser2net::FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(fd);
    if (!bound)
        throw std::runtime_error(std::string("no free TCP port: ") + std::strerror(errno));
    return ntohs(address.sin_port);
}

Ser2net::Ser2net(const std::vector<Connection>& connections)
    : m_config(m_temp.Path() + "/ser2net.yaml"), m_log(m_temp.Path() + "/ser2net.log"),
      m_pidFile(m_temp.Path() + "/ser2net.pid")
{
    std::string why;
    // A port found free may be taken by someone else before ser2net binds it: then again, on
    // other ports.
    for (int attempt = 0; attempt < kAttempts; ++attempt)
    {
        if (Start(connections, why))
            return;
        // One whose port was taken takes no SIGTERM: it waits for its ports forever.
        End(why == "clash" ? SIGKILL : SIGTERM);
        if (why != "clash")
            break;
    }
    throw std::runtime_error("ser2net did not start: " + why + "\n" + LogText());
}

Ser2net::~Ser2net()
{
    Stop();
}

std::string Ser2net::Url(std::size_t index) const
{
    const char* scheme = m_accepters.at(index) == Accepter::Rfc2217 ? "rfc2217://" : "socket://";
    return scheme + std::string("127.0.0.1:") + std::to_string(Port(index));
}

std::string Ser2net::LogText() const
{
    return ReadFile(m_log);
}

std::string Ser2net::ConfigText() const
{
    return ReadFile(m_config);
}

bool Ser2net::Start(const std::vector<Connection>& connections, std::string& why)
{
    m_accepters.clear();
    m_ports.clear();
    m_ended = false;
    std::ostringstream yaml;
    for (std::size_t i = 0; i < connections.size(); ++i)
    {
        unsigned short port;
        do
            port = FreePort();
        while (std::find(m_ports.begin(), m_ports.end(), port) != m_ports.end());
        m_ports.push_back(port);
        m_accepters.push_back(connections[i].accepter);
        // nodelay: ser2net's socket would otherwise hold a reply's last piece until the loader's
        // delayed ACK for the piece before came (40 ms or more on Linux), on every exchange.
        const char* stack = connections[i].accepter == Accepter::Rfc2217 ? "telnet(rfc2217),tcp(nodelay=true)"
                                                                         : "tcp(nodelay=true)";
        // kickolduser: a client that reconnects before ser2net saw the last one go is let in.
        // chardelay off: ser2net would otherwise hold each reply for two characters' time (at
        // least 1 ms) before passing it on, which stop-and-wait pays on every exchange.
        yaml << "connection: &port" << i << "\n"
             << "  accepter: " << stack << ",127.0.0.1," << port << "\n"
             << "  connector: serialdev," << connections[i].device << ",38400n81,local\n"
             << "  options:\n"
             << "    kickolduser: true\n"
             << "    chardelay: false\n";
    }
    WriteFile(m_config, yaml.str());

    // -n: in the foreground; -d: its messages on standard output; -u: no UUCP lock files, which
    // a user may not write.
    std::vector<std::string> args = {kBinaryPath, "-n", "-d", "-u", "-c", m_config, "-P", m_pidFile};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned = ::posix_spawn(&m_pid, kBinaryPath, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
    {
        m_pid = -1;
        why = std::string(kBinaryPath) + ": " + std::strerror(spawned);
        return false;
    }
    // Called directly: glibc 2.36's declaration lacks C linkage in C++.
    m_pidFd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
    return WaitUntilListening(why);
}

// Ready once ser2net's own descriptors hold a listening socket on every port: a connect is then
// accepted. A trial connect would not do: ser2net opens the device for it, a session the device
// behind would see, and it cannot tell ser2net from another program that took the port first.
bool Ser2net::WaitUntilListening(std::string& why)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadyTimeoutMs);
    for (;;)
    {
        int status = 0;
        if (WaitForChild(m_pid, m_pidFd, 0, status))
        {
            m_ended = true;
            why = "it ended with status " + std::to_string(status);
            return false;
        }
        const std::set<std::string> own = SocketInodesOf(m_pid);
        bool ready = true;
        for (unsigned short port : m_ports)
        {
            const std::set<std::string> listening = ListeningInodes(port);
            ready = ready && std::any_of(listening.begin(), listening.end(),
                                         [&](const std::string& inode) { return own.count(inode); });
        }
        if (ready)
            return true;
        if (LogText().find("Address already in use") != std::string::npos)
        {
            why = "clash";
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline)
        {
            why = "not listening after " + std::to_string(kReadyTimeoutMs) + " ms";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void Ser2net::Stop()
{
    End(SIGTERM);
}

void Ser2net::End(int signal)
{
    if (m_pid > 0 && !m_ended)
    {
        int status = 0;
        ::kill(m_pid, signal);
        if (!WaitForChild(m_pid, m_pidFd, kStopTimeoutMs, status))
        {
            ::kill(m_pid, SIGKILL);
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR)
            {
            }
        }
        m_ended = true;
    }
    if (m_pidFd >= 0)
        ::close(m_pidFd);
    m_pidFd = -1;
}
