/*
 * Plays a fixed script of steps to one TCP client on a thread of its own, while the test drives
 * the client from the main thread. The constructor has the listener ready before it starts the
 * thread, so a client may connect as soon as the object exists. The two threads meet in two
 * places: a mutex-guarded flag that lets a Gate step go on, and the join in Finish, after which
 * the failure text and the collected bytes can be read without a lock. The first step that fails
 * ends the script, and its message is what Finish returns.
 */
#include "tests/net/ScriptedServer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstdio>
#include <stdexcept>

using namespace std::chrono_literals;

namespace
{
// Generous: a step waits for a condition and goes on the moment it holds.
constexpr int kStepLimitMs = 5000;

std::string Hex(const std::string& bytes)
{
    std::string out;
    // Unsigned, so that 0xFF prints as "FF" and is not sign-extended to a negative int.
    for (unsigned char c : bytes)
    {
        char b[4];
        std::snprintf(b, sizeof b, "%02X ", c);
        out += b;
    }
    return out;
}
} // namespace

ScriptedServer::ScriptedServer(std::vector<Step> script)
    : m_listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    // The port stays 0, so the system picks a free one and parallel tests do not collide;
    // getsockname then reads back which it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (!m_listener || ::bind(m_listener.get(), reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(m_listener.get(), 1) != 0 ||
        ::getsockname(m_listener.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("no listener");
    m_port = ntohs(address.sin_port);
    // Started last: a throw above leaves no running thread behind, and Play finds the listener
    // already set up.
    m_thread = std::thread([this, script = std::move(script)]() mutable { Play(std::move(script)); });
}

ScriptedServer::~ScriptedServer()
{
    // Without this, a test that leaves early while the script waits at a Gate would hang in the
    // join.
    Release();
    if (m_thread.joinable())
        m_thread.join();
}

std::string ScriptedServer::Url(const std::string& scheme) const
{
    return scheme + "://127.0.0.1:" + std::to_string(m_port);
}

void ScriptedServer::Release()
{
    {
        // Set under the lock, so a release that comes before the script reaches its Gate is
        // remembered, not lost.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
    }
    m_released.notify_all();
}

std::string ScriptedServer::Finish()
{
    // Does not open a Gate, so Release has to come first. A second call skips the join and returns
    // the same text.
    if (m_thread.joinable())
        m_thread.join();
    return m_failure;
}

void ScriptedServer::Play(std::vector<Step> script)
{
    pollfd p{m_listener.get(), POLLIN, 0};
    if (::poll(&p, 1, kStepLimitMs) != 1)
    {
        m_failure = "no connection came";
        return;
    }
    files::UniqueFd peer(::accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    // Each step a segment of its own, at once.
    const int one = 1;
    ::setsockopt(peer.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // TCP keeps no message borders: one read may bring the bytes of two Expect steps, and the
    // surplus waits here for the next.
    std::string unread; // received, not yet matched
    // True once unread holds size bytes, at once if it already does. False on a timeout, a close
    // or an error, with whatever came still in unread. The time limit starts anew with each
    // arrival.
    const auto receive = [&](std::size_t size) {
        char buffer[4096];
        while (unread.size() < size)
        {
            pollfd q{peer.get(), POLLIN, 0};
            if (::poll(&q, 1, kStepLimitMs) != 1)
                return false;
            const ssize_t n = ::recv(peer.get(), buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            unread.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    };
    for (std::size_t i = 0; i < script.size(); ++i)
    {
        const Step& step = script[i];
        const std::string where = "step " + std::to_string(i) + ": ";
        switch (step.kind)
        {
        case Step::Kind::Expect:
            if (!receive(step.bytes.size()) || unread.compare(0, step.bytes.size(), step.bytes) != 0)
            {
                m_failure = where + "expected " + Hex(step.bytes) + "got " + Hex(unread);
                return;
            }
            unread.erase(0, step.bytes.size());
            break;
        case Step::Kind::Send:
            // MSG_NOSIGNAL makes a send to a client that has gone fail here instead of ending the
            // test process with SIGPIPE.
            if (::send(peer.get(), step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL) !=
                static_cast<ssize_t>(step.bytes.size()))
            {
                m_failure = where + "the send failed";
                return;
            }
            std::this_thread::sleep_for(5ms); // so that the next step is a read of its own
            break;
        case Step::Kind::Gate:
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_released.wait(lock, [this] { return m_open; });
            // Shuts the gate again, so each Gate step needs a Release of its own; two releases
            // before one Gate count as one.
            m_open = false;
            break;
        }
        case Step::Kind::Close:
            peer.reset();
            return;
        case Step::Kind::Collect:
            // A size that is never reached, so this reads until the client closes or stays silent
            // for the step limit.
            receive(static_cast<std::size_t>(-1));
            m_collected = std::move(unread);
            return;
        }
    }
    // Until the client closes: nothing more may come.
    receive(static_cast<std::size_t>(-1));
    // Also catches bytes that came along with an earlier Expect and that no step matched.
    if (!unread.empty())
        m_failure = "after the script: " + Hex(unread);
}
