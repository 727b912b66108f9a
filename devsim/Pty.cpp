/*
 * Sets up a pseudo-terminal whose master the device reads and writes without blocking, and a
 * symbolic link to its slave. The constructor opens both ends, makes the line raw, turns packet
 * mode on and then watches the slave. Read strips the packet byte and notes flushes by the PC,
 * while ReadOpenCloseEvents tells of the port being opened and closed. PtyLink works on its own,
 * given a path and a target.
 */
#include "devsim/Pty.h"

#include "files/FdIo.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace
{
// Reads errno, so it must come straight after the call that failed.
[[noreturn]] void Fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}
} // namespace

Pty::Pty()
{
    m_master.Reset(::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!m_master.Valid())
        Fail("posix_openpt");
    if (::grantpt(m_master.Get()) != 0)
        Fail("grantpt");
    if (::unlockpt(m_master.Get()) != 0)
        Fail("unlockpt");
    char name[PATH_MAX];
    if (::ptsname_r(m_master.Get(), name, sizeof name) != 0)
        Fail("ptsname_r");
    m_slavePath = name;

    m_slave.Reset(::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!m_slave.Valid())
        Fail(m_slavePath);
    termios settings{};
    if (::tcgetattr(m_slave.Get(), &settings) != 0)
        Fail("tcgetattr");
    ::cfmakeraw(&settings);
    if (::tcsetattr(m_slave.Get(), TCSANOW, &settings) != 0)
        Fail("tcsetattr");
    int on = 1;
    if (::ioctl(m_master.Get(), TIOCPKT, &on) != 0)
        Fail("TIOCPKT");

    // Watched after the device's own open, so that only other openers are seen.
    m_watch.Reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!m_watch.Valid())
        Fail("inotify_init1");
    if (::inotify_add_watch(m_watch.Get(), name, IN_OPEN | IN_CLOSE) < 0)
        Fail("inotify_add_watch " + m_slavePath);
}

Pty::ReadResult Pty::Read(std::string& data, bool& pcFlushed)
{
    // Room for the status byte and up to 4096 bytes of data.
    unsigned char buffer[4097];
    const ssize_t count = files::ReadSome(m_master.Get(), buffer, sizeof buffer);
    if (count > 0)
    {
        // Packet mode: a first byte of 0 is data, anything else a status report.
        if (buffer[0] == TIOCPKT_DATA)
            data.append(reinterpret_cast<const char*>(buffer + 1), static_cast<std::size_t>(count - 1));
        else if (buffer[0] & TIOCPKT_FLUSHREAD)
            pcFlushed = true;
        // Also returned for a bare status report, with data unchanged. pcFlushed is never cleared
        // here, so the caller has to reset it.
        return ReadResult::Data;
    }
    if (count < 0 && errno == EAGAIN)
        return ReadResult::Nothing;
    return ReadResult::Error;
}

long Pty::Write(const unsigned char* data, std::size_t count)
{
    const ssize_t written = files::WriteSome(m_master.Get(), data, count);
    if (written >= 0)
        return written;
    return errno == EAGAIN ? 0 : -1;
}

std::size_t Pty::Unread() const
{
    int count = 0;
    if (::ioctl(m_master.Get(), FIONREAD, &count) != 0 || count < 0)
        return 0;
    return static_cast<std::size_t>(count);
}

void Pty::DiscardPcInput(std::string& data)
{
    ::tcflush(m_slave.Get(), TCIFLUSH);
    // The flush is reported on the master like one of the PC's: take that report now, so that
    // a later one is known to be the PC's.
    bool flushed = false;
    Read(data, flushed);
}

std::vector<bool> Pty::ReadOpenCloseEvents()
{
    std::vector<bool> events;
    alignas(inotify_event) char buffer[4096];
    for (;;)
    {
        const ssize_t count = files::ReadSome(m_watch.Get(), buffer, sizeof buffer);
        // An empty queue (EAGAIN) ends the loop, and so does an error.
        if (count <= 0)
            return events;
        for (ssize_t at = 0; at < count;)
        {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            if (event.mask & IN_OPEN)
                events.push_back(true);
            if (event.mask & IN_CLOSE)
                events.push_back(false);
            // Records vary in length, a fixed part and event.len bytes of name, and one read can
            // hold several.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
    }
}

void Pty::HangUp()
{
    m_watch.Reset();
    m_slave.Reset();
    m_master.Reset();
}

bool PtyLink::Create(const std::string& path, const std::string& target, std::string& error)
{
    struct stat old{};
    // lstat looks at the link itself, so a link whose target is gone is still found and replaced;
    // stat would miss it, and symlink would then fail.
    if (::lstat(path.c_str(), &old) == 0)
    {
        if (!S_ISLNK(old.st_mode))
        {
            error = path + " exists and is not a symbolic link: not replaced";
            return false;
        }
        ::unlink(path.c_str());
    }
    if (::symlink(target.c_str(), path.c_str()) != 0)
    {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // Set only after success, so Remove does not touch a path this object did not link.
    m_path = path;
    m_target = target;
    return true;
}

void PtyLink::Remove()
{
    if (m_path.empty())
        return;
    char target[PATH_MAX];
    // readlink adds no terminating NUL, so the text is taken by its length.
    const ssize_t length = ::readlink(m_path.c_str(), target, sizeof target - 1);
    // Someone else's link by now is left alone.
    if (length >= 0 && std::string(target, static_cast<std::size_t>(length)) == m_target)
        ::unlink(m_path.c_str());
    // Makes a second call, such as the destructor's, do nothing.
    m_path.clear();
}
