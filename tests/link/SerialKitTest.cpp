/*
 * Exercises ctb::SerialPort and its helpers against pseudo-terminals, with the test playing the
 * device on the master side. The port under test opens the slave by path, which passes through
 * settings checks, exclusive locking and raw line setup before any bytes move. Since the exclusive
 * flag and the input queue belong to the terminal and not to a descriptor, a second descriptor can
 * watch them from outside. That observer has to be opened before the port, because an exclusive
 * terminal refuses later opens. Waits are bounded, so a failure shows up as an assertion and not
 * as a hang.
 */
#include "link/ctb/DeviceNames.h"
#include "link/ctb/LineSettings.h"
#include "link/ctb/SerialPort.h"
#include "tests/link/LineProbe.h"
#include "tests/support/PtyPair.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <functional>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace
{
// A second, plain descriptor on the slave, opened before the port takes it: lets the test look
// at the line (exclusive flag, input queue) without going through the code under test.
ctb::UniqueFd OpenObserver(const std::string& path)
{
    // O_NOCTTY keeps the slave from becoming the test's controlling terminal, whose hang-up would
    // signal the process. O_NONBLOCK keeps the open itself from waiting.
    return ctb::UniqueFd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
}

// Gives 1 when exclusive, 0 when not, and -1 when the query fails, so a failed query cannot pass
// for a cleared flag.
int ExclusiveFlag(int fd)
{
    int flag = -1;
    return ::ioctl(fd, TIOCGEXCL, &flag) == 0 ? flag : -1;
}

// Bytes received by the slave and not yet read. A failed query gives -1, which matches none of the
// counts the tests wait for.
int QueuedInput(int fd)
{
    int n = -1;
    return ::ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}

// Waits (bounded) until condition holds; for states that no descriptor reports.
bool Eventually(const std::function<bool()>& condition)
{
    // The condition is tested before the clock, so it gets at least one try however late the
    // thread is scheduled.
    const auto deadline = Clock::now() + 5s;
    while (!condition())
    {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The list also holds ".", ".." and the descriptor that reads the directory. These extras are the
// same on every call, so comparing two sizes is sound, but a single size is not the number of open
// descriptors.
std::vector<std::string> OpenDescriptors()
{
    std::vector<std::string> fds;
    if (DIR* dir = ::opendir("/proc/self/fd"))
    {
        while (const dirent* entry = ::readdir(dir))
            fds.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    return fds;
}

// The descriptor of this process that refers to path, or -1.
int DescriptorOf(const std::string& path)
{
    for (const std::string& fd : OpenDescriptors())
    {
        // readlink does not terminate its result; the zeroed array and the byte held back do.
        char target[PATH_MAX] = {};
        const std::string link = "/proc/self/fd/" + fd;
        // The link test comes before stoi for a reason: "." and ".." are not links, so readlink
        // fails on them and they never reach the conversion.
        if (::readlink(link.c_str(), target, sizeof target - 1) > 0 && path == target)
            return std::stoi(fd);
    }
    return -1;
}

// Runs attempt in a child process and gives its exit code.
int InChild(const std::function<int()>& attempt)
{
    const pid_t child = ::fork();
    // _exit ends the child without running the exit handlers or flushing the stdio buffers it
    // copied from the test process.
    if (child == 0)
        ::_exit(attempt());
    int status = 0;
    // A failed fork or a child killed by a signal gives -1, so 0 can only come from attempt
    // itself.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Word length and stop bits are narrowed to eight bits, so pass values that fit; baud and parity
// keep their sign, which the refusal test relies on.
ctb::SerialPort_DCS Settings(int baud, int parity, int wordlen, int stopbits, bool rtscts,
                             bool xonxoff)
{
    ctb::SerialPort_DCS dcs;
    dcs.baud = baud;
    dcs.parity = parity;
    dcs.wordlen = static_cast<std::uint8_t>(wordlen);
    dcs.stopbits = static_cast<std::uint8_t>(stopbits);
    dcs.rtscts = rtscts;
    dcs.xonxoff = xonxoff;
    return dcs;
}
} // namespace

TEST(SerialKit, DeviceNamesOfTheSixteenPorts)
{
    EXPECT_STREQ("com1", ctb::COM1);
    EXPECT_STREQ("com9", ctb::COM9);
    EXPECT_STREQ("\\\\.\\com10", ctb::COM10);
    EXPECT_STREQ("\\\\.\\com16", ctb::COM16);
    for (int port = 1; port <= ctb::kPortCount; ++port)
        EXPECT_EQ(port, ctb::PortNumberOf(ctb::PortDeviceName(port))) << port;
    EXPECT_EQ(nullptr, ctb::PortDeviceName(0));
    EXPECT_EQ(nullptr, ctb::PortDeviceName(17));
}

TEST(SerialKit, LineSettingsAreAppliedAsTheRecordSays)
{
    // One record and what it must become. The last members are the expected termios values; size
    // and parity are flag bits, not the codes used in the record.
    struct Case
    {
        const char* name;
        bool useDefaults; // open with no record
        ctb::SerialPort_DCS dcs;
        unsigned int baud;
        tcflag_t size, parity;
        bool twoStops, rtscts, xonxoff;
    };
    // CMSPAR turns parity into a fixed bit: with PARODD it is mark, without it space. The first
    // case pins the defaults used when no record is given: 38400, 8 bits, no parity, one stop bit.
    const Case cases[] = {
        {"no record", true, {}, 38400, CS8, 0, false, false, false},
        {"9600 8N1", false, Settings(9600, ctb::ParityNone, 8, 1, false, false), 9600, CS8, 0,
         false, false, false},
        {"115200 7O2 rts/cts", false, Settings(115200, ctb::ParityOdd, 7, 2, true, false), 115200,
         CS7, PARENB | PARODD, true, true, false},
        {"921600 6E1 xon/xoff", false, Settings(921600, ctb::ParityEven, 6, 1, false, true),
         921600, CS6, PARENB, false, false, true},
        {"345600 5M2 both", false, Settings(345600, ctb::ParityMark, 5, 2, true, true), 345600,
         CS5, PARENB | PARODD | CMSPAR, true, true, true},
        {"300 8S1, stop code 0 is one", false, Settings(300, ctb::ParitySpace, 8, 0, false, false),
         300, CS8, PARENB | CMSPAR, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PtyPair pty;
        ctb::SerialPort port;
        ASSERT_EQ(0, port.Open(pty.SlavePath().c_str(), c.useDefaults ? nullptr : &c.dcs));
        // Termios read through the master shows the slave's line. A pseudo-terminal keeps
        // everything but the framing: it always reports 8 bits without parity.
        termios line{};
        ASSERT_EQ(0, ::tcgetattr(pty.MasterFd(), &line));
        // Compared as a plain number, since a rate such as 345600 has no termios constant.
        EXPECT_EQ(c.baud, LineOutputBaud(pty.MasterFd()));
        // PARENB is masked out because the pseudo-terminal does not keep it: for 7O2 only PARODD
        // is left to compare. The whole set is checked further down on the built structure.
        EXPECT_EQ(c.parity & (PARODD | CMSPAR), line.c_cflag & (PARODD | CMSPAR));
        EXPECT_EQ(c.twoStops, (line.c_cflag & CSTOPB) != 0);
        EXPECT_EQ(c.rtscts, (line.c_cflag & CRTSCTS) != 0);
        EXPECT_EQ(c.xonxoff, (line.c_iflag & IXON) != 0);
        EXPECT_EQ(c.xonxoff, (line.c_iflag & IXOFF) != 0);
        // Raw: no line editing, echo, signals or translation.
        EXPECT_EQ(0u, line.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
        EXPECT_EQ(0u, line.c_oflag & OPOST);
        EXPECT_EQ(0u, line.c_iflag & (ICRNL | INLCR | ISTRIP));
        // With VMIN at 1, a blocking read on the descriptor waits for at least one byte instead of
        // returning empty.
        EXPECT_EQ(1, line.c_cc[VMIN]);

        // The framing as it goes to a real UART.
        termios noisy{};
        // Starts from flags that several cases do not want, so the builder must clear bits as well
        // as set them. For 9600 8N1, CS5, PARENB, CSTOPB and CRTSCTS all have to go.
        noisy.c_cflag = CS5 | PARENB | CSTOPB | CRTSCTS;
        noisy.c_iflag = IXON | IXOFF | ICRNL;
        noisy.c_lflag = ICANON | ECHO;
        const termios built = ctb::RawLineTermios(noisy, c.useDefaults ? ctb::SerialPort_DCS{} : c.dcs);
        EXPECT_EQ(c.size, built.c_cflag & CSIZE);
        EXPECT_EQ(c.parity, built.c_cflag & (PARENB | PARODD | CMSPAR));
        EXPECT_EQ(c.twoStops, (built.c_cflag & CSTOPB) != 0);
        EXPECT_EQ(c.rtscts, (built.c_cflag & CRTSCTS) != 0);
        EXPECT_EQ(c.xonxoff, (built.c_iflag & (IXON | IXOFF)) == (IXON | IXOFF));
        EXPECT_EQ(0u, built.c_lflag & (ICANON | ECHO));
        EXPECT_EQ(0u, built.c_iflag & ICRNL);
        EXPECT_NE(0u, built.c_cflag & (CREAD | CLOCAL));
    }
}

TEST(SerialKit, OutOfRangeSettingsAreRefusedAndLeaveThePortFree)
{
    // Each record has one value out of range. Word lengths 4 and 9 sit just outside the accepted 5
    // to 8.
    const ctb::SerialPort_DCS bad[] = {
        Settings(0, ctb::ParityNone, 8, 1, false, false),
        Settings(-9600, ctb::ParityNone, 8, 1, false, false),
        Settings(9600, 5, 8, 1, false, false),
        Settings(9600, -1, 8, 1, false, false),
        Settings(9600, ctb::ParityNone, 4, 1, false, false),
        Settings(9600, ctb::ParityNone, 9, 1, false, false),
    };
    PtyPair pty;
    const ctb::UniqueFd observer = OpenObserver(pty.SlavePath());
    for (const ctb::SerialPort_DCS& dcs : bad)
    {
        SCOPED_TRACE(testing::Message() << dcs.baud << " parity " << dcs.parity << " bits "
                                        << int(dcs.wordlen));
        ctb::SerialPort port;
        EXPECT_EQ(-1, port.Open(pty.SlavePath().c_str(), &dcs));
        EXPECT_EQ(ctb::OpenError::BadSettings, port.LastOpenError());
        EXPECT_FALSE(port.IsOpen());
        // The observer keeps the terminal alive, so a flag left behind by the refused open would
        // still show here.
        EXPECT_EQ(0, ExclusiveFlag(observer.get()));
        // The refused port still exists at this point, so it must have let go of the device by
        // itself and not through its destructor.
        ctb::SerialPort next;
        EXPECT_EQ(0, next.Open(pty.SlavePath().c_str()));
    }
}

TEST(SerialKit, OpenFailsWithTheReasonForDevicesThatCannotBeUsed)
{
    // Points COM16 at a missing path, so the result does not depend on what is plugged in.
    ScopedEnv missing("MIROLAN_COM16", "/dev/mirolan-test-no-such-port");
    // /dev/null and the root directory exist but are not terminals, which is told apart from a
    // missing path. A bare ttyS0 is no port name here, although a setting may hold such a name.
    const struct
    {
        const char* name;
        ctb::OpenError why;
    } cases[] = {
        {"/dev/mirolan-test-no-such-device", ctb::OpenError::Absent},
        {ctb::COM16, ctb::OpenError::Absent},
        {"/dev/null", ctb::OpenError::NotSerial},
        {"/", ctb::OpenError::NotSerial},
        {"com17", ctb::OpenError::UnknownName},
        {"ttyS0", ctb::OpenError::UnknownName},
        {"", ctb::OpenError::UnknownName},
        {nullptr, ctb::OpenError::UnknownName},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        ctb::SerialPort port;
        EXPECT_EQ(-1, port.Open(c.name));
        EXPECT_EQ(c.why, port.LastOpenError());
        EXPECT_FALSE(port.IsOpen());
        // A port that is not open gives -1 even for an empty read; 0 is kept for an open port that
        // moved no bytes.
        EXPECT_EQ(-1, port.Readv(nullptr, 0, 0));
        EXPECT_EQ(-1, port.Writev("x", 1, 0));
    }
}

TEST(SerialKit, AHeldPortCannotBeOpenedAgainUntilClosed)
{
    PtyPair pty;
    const ctb::UniqueFd observer = OpenObserver(pty.SlavePath());
    ctb::SerialPort holder;
    ASSERT_EQ(0, holder.Open(pty.SlavePath().c_str()));
    EXPECT_EQ(1, ExclusiveFlag(observer.get()));

    ctb::SerialPort other;
    EXPECT_EQ(-1, other.Open(pty.SlavePath().c_str()));
    EXPECT_EQ(ctb::OpenError::Busy, other.LastOpenError());
    // The failed attempt must not take the holder's exclusivity away.
    EXPECT_EQ(1, ExclusiveFlag(observer.get()));
    // Nor may another program of the same user get it.
    EXPECT_EQ(0, InChild([&] {
                  ctb::SerialPort port;
                  return port.Open(pty.SlavePath().c_str()) == -1 &&
                                 port.LastOpenError() == ctb::OpenError::Busy
                             ? 0
                             : 1;
              }));

    holder.Close();
    // Cleared, or the pseudo-terminal would stay locked against other users.
    EXPECT_EQ(0, ExclusiveFlag(observer.get()));
    EXPECT_EQ(0, InChild([&] {
                  // Local to the lambda, so its destructor closes the port before the child calls
                  // _exit.
                  ctb::SerialPort port;
                  return port.Open(pty.SlavePath().c_str()) == 0 ? 0 : 1;
              }));
    // The object whose open failed earlier can be used again.
    EXPECT_EQ(0, other.Open(pty.SlavePath().c_str()));
}

TEST(SerialKit, DeletingAnOpenPortFreesIt)
{
    PtyPair pty;
    {
        // Left open on purpose: the end of the scope has to do what Close does.
        ctb::SerialPort port;
        ASSERT_EQ(0, port.Open(pty.SlavePath().c_str()));
    }
    ctb::SerialPort again;
    EXPECT_EQ(0, again.Open(pty.SlavePath().c_str()));
}

TEST(SerialKit, NoDescriptorOutlivesThePortOrReachesChildPrograms)
{
    PtyPair pty;
    // Taken while the pair is already open, so only descriptors added by the ports can change the
    // count.
    const auto before = OpenDescriptors().size();
    {
        ctb::SerialPort port;
        ASSERT_EQ(0, port.Open(pty.SlavePath().c_str()));
        const int fd = DescriptorOf(pty.SlavePath());
        ASSERT_GE(fd, 0);
        // Close-on-exec keeps a program started by this process from inheriting the line and
        // holding it open.
        EXPECT_NE(0, ::fcntl(fd, F_GETFD) & FD_CLOEXEC);

        // Four ways to fail, at different stages of opening. They live until the scope ends, and
        // none may leave a descriptor behind.
        ctb::SerialPort busy, absent, notSerial, badSettings;
        EXPECT_EQ(-1, busy.Open(pty.SlavePath().c_str()));
        EXPECT_EQ(-1, absent.Open("/dev/mirolan-test-no-such-device"));
        EXPECT_EQ(-1, notSerial.Open("/dev/null"));
        // Closed first, so that the next open is not refused merely because the port is held.
        port.Close();
        const ctb::SerialPort_DCS dcs = Settings(9600, ctb::ParityNone, 9, 1, false, false);
        EXPECT_EQ(-1, badSettings.Open(pty.SlavePath().c_str(), &dcs));
        ASSERT_EQ(0, port.Open(pty.SlavePath().c_str()));
        // Opening an open port closes it first.
        ASSERT_EQ(0, port.Open(pty.SlavePath().c_str()));
    }
    EXPECT_EQ(before, OpenDescriptors().size());
}

TEST(SerialKit, HangUpEndsAReadAtOnceWithWhatArrived)
{
    PtyPair pty;
    const ctb::UniqueFd observer = OpenObserver(pty.SlavePath());
    ctb::SerialPort port;
    ASSERT_EQ(0, port.Open(pty.SlavePath().c_str()));

    // Two bytes wait in the line before the read starts; a hang-up would discard them.
    ASSERT_TRUE(pty.Write("ab"));
    ASSERT_TRUE(Eventually([&] { return QueuedInput(observer.get()) == 2; }));
    char buffer[10] = {};
    // A value that Readv is not expected to give, so a reader that never stored its result is
    // noticed.
    int got = -2;
    Clock::duration took{};
    std::thread reader([&] {
        const auto start = Clock::now();
        // Asks for ten bytes with a ten-second limit while only two will come, so an early return
        // can only be due to the hang-up.
        got = port.Readv(buffer, sizeof buffer, 10000);
        took = Clock::now() - start;
    });
    // Once the reader has the two bytes it waits for eight more: unplug then.
    ASSERT_TRUE(Eventually([&] { return QueuedInput(observer.get()) == 0; }));
    pty.CloseMaster();
    reader.join();
    EXPECT_EQ(2, got);
    EXPECT_EQ("ab", std::string(buffer, 2));
    EXPECT_LT(took, 5s) << "waited for the time-out instead of ending at the hang-up";

    // Writing to the gone device does not wait for the stall bound either.
    const auto start = Clock::now();
    // The device is gone but the port is still open, hence 0 bytes written and not -1.
    EXPECT_EQ(0, port.Writev("xyz", 3, ctb::kNoTimeLimit));
    EXPECT_LT(Clock::now() - start, 5s);
    EXPECT_EQ(0, port.Readv(buffer, 4, 10000));
    // Still measured from before the write, so the write and the read together must stay under the
    // bound.
    EXPECT_LT(Clock::now() - start, 5s);
}

TEST(SerialKit, AReadOfNothingReturnsAtOnceAndAReadTakesNoMoreThanAsked)
{
    PtyPair pty;
    ctb::SerialPort port;
    ASSERT_EQ(0, port.Open(pty.SlavePath().c_str()));
    ASSERT_TRUE(pty.Write("ABCDEF"));
    const auto start = Clock::now();
    char buffer[8] = {};
    // Nothing is asked for, so it must neither wait out the ten seconds nor consume any of the six
    // queued bytes.
    EXPECT_EQ(0, port.Readv(buffer, 0, 10000));
    EXPECT_LT(Clock::now() - start, 5s);
    EXPECT_EQ(4, port.Readv(buffer, 4, 10000));
    // Four of the six bytes are gone; this asks for four more, gets "EF" and ends at its 20 ms
    // limit.
    EXPECT_EQ(2, port.Readv(buffer + 4, 4, 20));
    EXPECT_EQ("ABCDEF", std::string(buffer, 6));
}

TEST(SerialKit, AReadWithNoTimeOutTakesWhatHasArrivedAndNoMore)
{
    PtyPair pty;
    const ctb::UniqueFd observer = OpenObserver(pty.SlavePath());
    ctb::SerialPort port;
    ASSERT_EQ(0, port.Open(pty.SlavePath().c_str()));
    ASSERT_TRUE(pty.Write("abc"));
    // Bytes written to the master reach the slave's queue a little later, and a read with no
    // time-out would miss them without this wait.
    ASSERT_TRUE(Eventually([&] { return QueuedInput(observer.get()) == 3; }));
    char buffer[8] = {};
    EXPECT_EQ(3, port.Readv(buffer, sizeof buffer, 0));
    EXPECT_EQ("abc", std::string(buffer, 3));
    // An empty line gives 0 and does not count as a lost device.
    EXPECT_EQ(0, port.Readv(buffer, sizeof buffer, 0));
    EXPECT_FALSE(port.Lost());
}

TEST(SerialKit, AWriteThatMakesNoProgressGivesUpAfterTheStallBound)
{
    PtyPair pty; // the master never reads: the line fills up and stays full
    ctb::SerialPort_DCS dcs;
    dcs.rtscts = true;
    // Limits the time without progress, not the whole write. It is what ends the write below,
    // which has no time limit of its own.
    dcs.writeStallMs = 40;
    ctb::SerialPort port;
    ASSERT_EQ(0, port.Open(pty.SlavePath().c_str(), &dcs));
    // 1 << 20 is 1,048,576 bytes, far more than a pseudo-terminal buffers.
    const std::string big(1 << 20, 'x');
    const int written = port.Writev(big.data(), static_cast<unsigned int>(big.size()),
                                    ctb::kNoTimeLimit);
    // The count of bytes accepted before the stall is returned, not an error.
    EXPECT_GT(written, 0);
    EXPECT_LT(written, static_cast<int>(big.size()));
    port.Close();
    pty.Read(big.size() * 2, 200ms); // what the stalled write left in the line

    // Once the device takes bytes again, a write goes through whole.
    ctb::SerialPort_DCS healthy;
    ASSERT_EQ(0, port.Open(pty.SlavePath().c_str(), &healthy));
    std::string received;
    // Has to read at the same time as the write, which cannot finish until the master makes room.
    std::thread device([&] { received = pty.Read(big.size(), 5s); });
    EXPECT_EQ(static_cast<int>(big.size()),
              port.Writev(big.data(), static_cast<unsigned int>(big.size()), ctb::kNoTimeLimit));
    device.join();
    EXPECT_EQ(big, received);
}
