// Plain reads and writes come out whole however the kernel cuts them, signals included.
#include "files/FdIo.h"
#include "files/UniqueFd.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Lock-free, so the handler may count and another thread read the count.
std::atomic<int> g_caught{0};

void Caught(int)
{
    ++g_caught;
}

// SIGUSR1 caught without SA_RESTART, so that a blocking call it interrupts comes back early:
// with EINTR when nothing moved yet, else short.
class InterruptingSignal
{
public:
    InterruptingSignal()
    {
        g_caught = 0;
        struct sigaction action = {};
        action.sa_handler = Caught;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGUSR1, &action, &m_old);
    }
    ~InterruptingSignal() { ::sigaction(SIGUSR1, &m_old, nullptr); }
    InterruptingSignal(const InterruptingSignal&) = delete;
    InterruptingSignal& operator=(const InterruptingSignal&) = delete;

private:
    struct sigaction m_old;
};

struct Pipe
{
    files::UniqueFd in, out;
    explicit Pipe(int capacity = 0)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) == 0)
        {
            in.reset(fds[0]);
            out.reset(fds[1]);
        }
        if (capacity > 0)
            ::fcntl(out.get(), F_SETPIPE_SZ, capacity);
    }
};

// A thread of this process, known by its kernel id.
class Worker
{
public:
    template <typename Body>
    explicit Worker(Body body)
        : m_thread([this, body] {
              m_tid = static_cast<pid_t>(::syscall(SYS_gettid));
              body();
              m_done = true;
          })
    {
    }
    ~Worker() { m_thread.join(); }

    // True once the thread sleeps in the system call number call; false when it ended first or
    // not within 5 s.
    bool BlockedIn(long call) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline && !m_done)
        {
            if (m_tid != 0)
            {
                std::ifstream state("/proc/self/task/" + std::to_string(m_tid) + "/syscall");
                long number = -1;
                if (state >> number && number == call)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Sends the signal and waits until its handler ran: the call it came in has ended.
    bool Interrupt()
    {
        const int before = g_caught;
        ::pthread_kill(m_thread.native_handle(), SIGUSR1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (g_caught == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return g_caught != before;
    }

private:
    std::atomic<pid_t> m_tid{0};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

std::string Pattern(size_t count)
{
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>((i * 13 + i / 251) & 0xff);
    return bytes;
}

// Interrupted before anything came, and again after the first piece.
void FeedInterrupted(Worker& reader, int out)
{
    for (const char* piece : {"abc", "def"})
    {
        ASSERT_TRUE(reader.BlockedIn(SYS_read));
        ASSERT_TRUE(reader.Interrupt());
        ASSERT_TRUE(reader.BlockedIn(SYS_read)) << "the read ended with the signal";
        ASSERT_EQ(::write(out, piece, 3), 3);
    }
}

TEST(FdIo, ReadFullGoesOnAfterASignalUntilEveryByteIsIn)
{
    const InterruptingSignal signal;
    Pipe pipe;
    char buffer[6] = {};
    ssize_t got = 0;
    int error = 0;
    {
        Worker reader([&] {
            got = files::ReadFull(pipe.in.get(), buffer, sizeof buffer);
            error = errno;
        });
        FeedInterrupted(reader, pipe.out.get());
        // A reader still waiting after a failure sees the end.
        pipe.out.reset();
    }
    EXPECT_EQ(g_caught, 2);
    EXPECT_EQ(got, 6) << std::strerror(error);
    EXPECT_EQ(std::string(buffer, sizeof buffer), "abcdef");
}

TEST(FdIo, ReadFullStopsAtTheEndAndSaysAnError)
{
    Pipe pipe;
    ASSERT_EQ(::write(pipe.out.get(), "xy", 2), 2);
    pipe.out.reset();
    char buffer[5];
    EXPECT_EQ(files::ReadFull(pipe.in.get(), buffer, sizeof buffer), 2);
    EXPECT_EQ(std::string(buffer, 2), "xy");
    EXPECT_EQ(files::ReadFull(pipe.in.get(), buffer, sizeof buffer), 0);
    EXPECT_EQ(files::ReadFull(pipe.out.get(), buffer, sizeof buffer), -1);
    EXPECT_EQ(errno, EBADF);
}

// A pipe smaller than the data takes it in short writes; a signal cuts one shorter still, or
// makes it fail with EINTR while the pipe is full.
TEST(FdIo, WriteAllPutsEverythingThroughShortAndInterruptedWrites)
{
    const InterruptingSignal signal;
    Pipe pipe(4096);
    const std::string data = Pattern(256 * 1024);
    bool written = false;
    std::string received;
    {
        Worker writer([&] {
            written = files::WriteAll(pipe.out.get(), data.data(), data.size());
            // The end is seen also when the writer gave up early.
            pipe.out.reset();
        });
        char buffer[4096];
        for (;;)
        {
            // Twice while the pipe is full: the first cuts a write short, the second comes
            // before the next one moved anything.
            for (int i = 0; i < 2 && writer.BlockedIn(SYS_write); ++i)
                EXPECT_TRUE(writer.Interrupt());
            const ssize_t got = files::ReadSome(pipe.in.get(), buffer, sizeof buffer);
            EXPECT_GE(got, 0) << std::strerror(errno);
            if (got <= 0)
                break;
            received.append(buffer, static_cast<size_t>(got));
        }
    }
    EXPECT_GT(g_caught, 0);
    EXPECT_TRUE(written);
    EXPECT_EQ(received.size(), data.size());
    EXPECT_TRUE(received == data);
}

TEST(FdIo, CopyTakesEveryPieceInOrder)
{
    TempDir dir;
    const std::string data = Pattern(200000);
    std::ofstream(dir.Path() + "/from", std::ios::binary) << data;
    const files::UniqueFd from(::open((dir.Path() + "/from").c_str(), O_RDONLY | O_CLOEXEC));
    const files::UniqueFd to(
        ::open((dir.Path() + "/to").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(from && to);
    EXPECT_EQ(files::Copy(from.get(), to.get()), files::CopyEnd::Done);
    std::ifstream copied(dir.Path() + "/to", std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(copied), {}) == data);
}

TEST(FdIo, CopySaysWhichSideFailed)
{
    TempDir dir;
    const std::string file = dir.Path() + "/file";
    std::ofstream(file, std::ios::binary) << Pattern(200000);
    const files::UniqueFd readable(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    const files::UniqueFd folder(::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(readable && folder);
    const struct
    {
        const char* what;
        int from, to;
        files::CopyEnd end;
        int error;
    } cases[] = {
        {"a folder is no source", folder.get(), readable.get(), files::CopyEnd::ReadFailed, EISDIR},
        {"a file open for reading takes nothing", readable.get(), readable.get(),
         files::CopyEnd::SinkRefused, EBADF},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        errno = 0;
        EXPECT_EQ(files::Copy(c.from, c.to), c.end);
        EXPECT_EQ(errno, c.error);
    }
}

TEST(FdIo, ForEachPieceEndsWhenTheSinkRefuses)
{
    TempDir dir;
    const std::string file = dir.Path() + "/file";
    std::ofstream(file, std::ios::binary) << Pattern(200000);
    const files::UniqueFd readable(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    std::vector<size_t> pieces;
    const files::CopyEnd end =
        files::ForEachPiece(readable.get(), [&](const char*, size_t count) {
            pieces.push_back(count);
            return pieces.size() < 2;
        });
    EXPECT_EQ(end, files::CopyEnd::SinkRefused);
    EXPECT_EQ(pieces.size(), 2u);
}
} // namespace
