// The block bootloader variant against a real YMODEM receiver: lrzsz's rz behind a pseudo-terminal.
#include "tests/protocol/UploadFixture.h"

#include "link/SerialPort.h"

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <chrono>
#include <filesystem>
#include <iterator>

namespace upload_test
{
namespace
{
using Clock = std::chrono::steady_clock;

// A negative time-out would make poll wait for ever, so a deadline already passed gives 0. The
// cast drops fractions: 2.7 ms left gives 2, and 5 ms too late gives 0, not -5.
int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits until path exists in its folder, watching the folder rather than polling it.
bool WaitForPath(const std::string& folder, const std::string& path,
                 std::chrono::milliseconds limit)
{
    // Closes the inotify descriptor on each of the returns below.
    struct Descriptor
    {
        int fd;
        ~Descriptor()
        {
            if (fd >= 0)
                close(fd);
        }
    } watcher{inotify_init1(IN_CLOEXEC | IN_NONBLOCK)};
    const int watch = watcher.fd;
    if (watch < 0)
        return false;
    // Watched before the first look at the path, so a link made between the two still wakes poll.
    if (inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0)
        return false;
    const auto deadline = Clock::now() + limit;
    for (;;)
    {
        // symlink_status looks at the link itself, so the link counts even if its target cannot be
        // reached.
        if (std::filesystem::exists(std::filesystem::symlink_status(path)))
            return true;
        pollfd fd{watch, POLLIN, 0};
        const int ready = poll(&fd, 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        // On time-out or a poll error the path gets one last look, which decides the result.
        if (ready <= 0)
            return std::filesystem::exists(std::filesystem::symlink_status(path));
        char events[4096];
        // Empties the queue, or the next poll would return at once. The events are not examined,
        // since the loop looks for the path again; the non-blocking read ends the drain with -1.
        while (read(watch, events, sizeof events) > 0)
        {
        }
    }
}

// socat with rz behind a pseudo-terminal whose slave is folder/tty; rz writes into folder.
class RzReceiver
{
public:
    explicit RzReceiver(const std::string& folder) : m_tty(folder + "/tty")
    {
        const std::string pty = "PTY,link=" + m_tty + ",raw,echo=0";
        const std::string log = folder + "/../rz.log";
        m_pid = fork();
        if (m_pid == 0)
        {
            const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (err >= 0)
                dup2(err, 2);
            // rz stores files in its working directory. The log is opened before this step, so a
            // relative folder still resolves from the parent's directory.
            if (chdir(folder.c_str()) != 0)
                _exit(126);
            execlp("socat", "socat", pty.c_str(), "EXEC:rz --ymodem -y,pipes", (char*)nullptr);
            // Reached only when execlp fails. _exit leaves the test's exit handlers and the stdio
            // buffers copied by fork alone.
            _exit(127);
        }
        m_ready = m_pid > 0 && WaitForPath(folder, m_tty, std::chrono::seconds(10));
    }

    ~RzReceiver()
    {
        // Once Finished has reaped the child, its pid may belong to another process, so it must
        // not be signalled again.
        if (m_pid > 0 && !m_reaped)
        {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

    bool Ready() const { return m_ready; }
    const std::string& Tty() const { return m_tty; }

    // Waits for socat (and so rz) to end; true when it ended with status 0.
    bool Finished(std::chrono::milliseconds limit)
    {
        // waitpid has no time limit; a pidfd becomes readable when the process ends, so poll can
        // wait for it with one.
        const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
        if (pidfd < 0)
            return false;
        pollfd fd{pidfd, POLLIN, 0};
        const auto deadline = Clock::now() + limit;
        int ready;
        while ((ready = poll(&fd, 1, MillisecondsLeft(deadline))) < 0 && errno == EINTR)
        {
        }
        close(pidfd);
        int status = 0;
        // On time-out the child stays unreaped and m_reaped stays false, which leaves the
        // destructor to stop it.
        if (ready <= 0 || waitpid(m_pid, &status, 0) != m_pid)
            return false;
        m_reaped = true;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    std::string m_tty;
    pid_t m_pid = -1;
    bool m_ready = false;
    bool m_reaped = false;
};

TEST(UploadToRz, ReceiverStoresTheImageFilledToAWholeBlock)
{
    TempDir dir;
    const std::string received = dir.Path() + "/received";
    std::filesystem::create_directory(received);
    // Two whole blocks and a short one: every kind of data block.
    const std::string bytes = Pattern(2 * 1024 + 100);
    const std::string image = dir.Path() + "/firmware.bin";
    WriteFile(image, bytes);

    RzReceiver rz(received);
    ASSERT_TRUE(rz.Ready()) << "socat did not make its pseudo-terminal";
    CSerialPort port(wxString::FromUTF8(rz.Tty()), nullptr);
    CLongProtocol protocol(nullptr);
    protocol.SetInterface(&port);
    // rz answers EOT with ACK after about a second and with 'C' a second later.
    const long writeTimeout = 3000;
    EXPECT_EQ(UPLOAD_OK, protocol.upload(kBlock, wxString::FromUTF8(image), 1000, writeTimeout))
        << ReadFile(dir.Path() + "/rz.log");
    EXPECT_TRUE(rz.Finished(std::chrono::seconds(10))) << ReadFile(dir.Path() + "/rz.log");
    EXPECT_EQ(bytes + std::string(128 - 100, 0x1C), ReadFile(received + "/firmware.bin"));
}
} // namespace
} // namespace upload_test
