/*
 * Checks that opening a port lowers its latency in two places, the driver's ASYNC_LOW_LATENCY flag
 * and the adapter's latency_timer file, and that closing it puts both back. The port runs over a
 * real pseudo-terminal, while in the fixture's tests the flag lives in FakeDriver and the timer is
 * a file in a temporary sysfs tree. A test sets up timer and driver first, then connects, looks at
 * the lowered values, disconnects and looks again. The last two tests do without the fixture: one
 * lets the pseudo-terminal's own driver answer, the other checks only how the timer file is found.
 */
#include "link/LatencyReport.h"
#include "link/LinkStop.h"
#include "link/SerialPort.h"
#include "tests/support/PtyPair.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>
#include <linux/serial.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace
{
// The driver's serial info as a USB adapter's driver keeps it; errors make it a driver that
// refuses.
class FakeDriver : public ctb::SerialInfoCalls
{
public:
    // Counted before the error check, so a refused call shows up in gets too.
    int Get(int, serial_struct& info) const override
    {
        ++gets;
        if (getError)
            return getError;
        // The caller's struct is cleared first, so nothing but the flags carries a value.
        info = serial_struct{};
        info.flags = flags;
        return 0;
    }
    // A refused call is counted but leaves flags as they were; the "UART refuses" row relies on
    // this with one set and flags still 0.
    int Set(int, const serial_struct& info) const override
    {
        ++sets;
        if (setError)
            return setError;
        flags = info.flags;
        return 0;
    }
    // Mutable because the overridden calls are const, yet a Set has to be seen by the next Get.
    mutable int flags = 0;
    int getError = 0;
    int setError = 0;
    mutable int gets = 0;
    mutable int sets = 0;
};

// Read-only even for root: what a sysfs attribute without write permission answers.
const char kReadOnly[] = "/proc/sys/kernel/cap_last_cap";

// Gives the line without its newline, and an empty string when the file cannot be opened.
std::string FirstLine(const std::string& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The pseudo-terminal's slave behind a link named ttyUSB0, with the adapter's sysfs folder in a
// tree of its own.
// A reply the device has sent comes in whole.
void ExpectTransferWorks(CSerialPort& port, PtyPair& pty)
{
    ASSERT_TRUE(pty.Write("pong"));
    char bytes[8] = {};
    char* buffer = bytes;
    unsigned int length = 4;
    // length goes in as the number of bytes wanted and comes back as the number read.
    EXPECT_EQ(0, port.Read(buffer, length, 1000));
    EXPECT_EQ("pong", std::string(bytes, length));
}

// Member order matters: m_sysfs is initialised from m_root, so m_root has to be declared before
// it. Ports are given the address of m_driver, so a port must not outlive the fixture; the tests
// keep theirs in local variables.
class LowLatency : public ::testing::Test
{
protected:
    LowLatency()
    {
        fs::create_directories(m_root.Path() + "/dev");
        // The link lends the pseudo-terminal an adapter's name, so that a lookup by the name
        // ttyUSB0 reaches the device folder made below.
        fs::create_symlink(m_pty.SlavePath(), DevicePath());
        fs::create_directories(DeviceFolder());
    }

    std::string DevicePath() const { return m_root.Path() + "/dev/ttyUSB0"; }
    std::string DeviceFolder() const { return m_root.Path() + "/sys/class/tty/ttyUSB0/device"; }
    std::string TimerFile() const { return DeviceFolder() + "/latency_timer"; }

    // latency_timer holding text; kReadOnly: one that refuses writes; null: none.
    void Timer(const char* text)
    {
        // Compares addresses, not text: only the kReadOnly array itself selects the link, and an
        // equal string from elsewhere would be written into the file as the timer's value.
        if (text == kReadOnly)
            fs::create_symlink(kReadOnly, TimerFile());
        else if (text)
            std::ofstream(TimerFile()) << text << "\n";
    }
    std::string TimerText() const { return FirstLine(TimerFile()); }

    std::unique_ptr<CSerialPort> Port(bool lowLatency = true)
    {
        auto settings = std::make_unique<ctb::SerialPort_DCS>();
        settings->lowLatency = lowLatency;
        settings->serialInfoCalls = &m_driver;
        return std::make_unique<CSerialPort>(wxString(DevicePath()), settings.release());
    }


    TempDir m_root;
    PtyPair m_pty;
    ScopedEnv m_sysfs{"MIROLAN_SYSFS_ROOT", (m_root.Path() + "/sys").c_str()};
    FakeDriver m_driver;
};
} // namespace

TEST_F(LowLatency, EachDriverAndTimerIsSaidAndLeftAsItWas)
{
    // Read at run time because the value depends on the running kernel; it serves as both the
    // expected timer and part of the expected report.
    const std::string readOnly = FirstLine(kReadOnly);
    const struct
    {
        const char* name;
        int getError, setError, flags;
        const char* timer;
        int flagsOpen;          // the driver's flags while open
        const char* timerOpen;  // latency_timer while open
        // Two when the flag is set and later restored, one when the driver refuses and there is
        // nothing to restore, none when the flag is already set or cannot be read.
        int sets;               // TIOCSSERIAL calls, open and close
        std::string report;
    } cases[] = {
        {"FTDI adapter", 0, 0, 0, "16", ASYNC_LOW_LATENCY, "1", 2,
         "latency: ASYNC_LOW_LATENCY set, latency_timer 16 -> 1 ms (restored on close)"},
        {"already low", 0, 0, ASYNC_LOW_LATENCY, "1", ASYNC_LOW_LATENCY, "1", 0,
         "latency: ASYNC_LOW_LATENCY already set, latency_timer already 1 ms"},
        {"other flags kept", 0, 0, ASYNC_SPD_HI, "2", ASYNC_SPD_HI | ASYNC_LOW_LATENCY, "1", 2,
         "latency: ASYNC_LOW_LATENCY set, latency_timer 2 -> 1 ms (restored on close)"},
        {"pseudo-terminal", ENOTTY, 0, 0, nullptr, 0, nullptr, 0,
         "latency: the driver does not take ASYNC_LOW_LATENCY (a pseudo-terminal)"},
        {"no flag, timer writable", ENOTTY, 0, 0, "16", 0, "1", 0,
         "latency: the driver does not take ASYNC_LOW_LATENCY (a pseudo-terminal), "
         "latency_timer 16 -> 1 ms (restored on close)"},
        {"UART refuses", 0, EPERM, 0, nullptr, 0, nullptr, 1,
         "latency: the driver refused ASYNC_LOW_LATENCY (Operation not permitted)"},
        {"no latency_timer", 0, 0, 0, nullptr, ASYNC_LOW_LATENCY, nullptr, 2,
         "latency: ASYNC_LOW_LATENCY set (restored on close)"},
        {"latency_timer not writable", 0, 0, 0, kReadOnly, ASYNC_LOW_LATENCY, readOnly.c_str(), 2,
         "latency: ASYNC_LOW_LATENCY set, latency_timer " + readOnly +
             " ms, not writable (restored on close)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears the previous row's timer. For a link this removes the link and not its target,
        // and a row without a timer must find none.
        fs::remove(TimerFile());
        Timer(c.timer);
        // Resets flags, errors and both counters; otherwise sets would add up over the rows.
        m_driver = FakeDriver();
        m_driver.getError = c.getError;
        m_driver.setError = c.setError;
        m_driver.flags = c.flags;
        auto port = Port();
        // Never a reason not to open.
        ASSERT_EQ(0, port->Connect());
        EXPECT_EQ(c.flagsOpen, m_driver.flags);
        // A null timer means there is no file, and a null pointer must not be compared with a
        // string.
        if (c.timer)
        {
            EXPECT_EQ(c.timerOpen, TimerText());
        }
        EXPECT_EQ(c.report, LowLatencyReport(port->LowLatency()));
        ExpectTransferWorks(*port, m_pty);
        port->Disconnect();
        EXPECT_EQ(c.flags, m_driver.flags);
        if (c.timer)
        {
            // In the read-only row c.timer holds a path, so the value read beforehand is compared
            // instead.
            EXPECT_EQ(c.timer == kReadOnly ? readOnly : c.timer, TimerText());
        }
        // Checked after Disconnect, so the restoring call is included.
        EXPECT_EQ(c.sets, m_driver.sets);
    }
}

TEST_F(LowLatency, RestoredHoweverTheTransferEnds)
{
    // Written once for all the cases: neither the file nor m_driver is reset in the loop, so each
    // round also starts from what the previous close restored.
    Timer("16");
    const struct
    {
        const char* name;
        // Each function ends the transfer in its own way but leaves the disconnect to the loop, so
        // the same restore checks follow every ending.
        void (*end)(CSerialPort& port, PtyPair& pty);
    } cases[] = {
        {"success", [](CSerialPort& port, PtyPair& pty) { ExpectTransferWorks(port, pty); }},
        {"no reply",
         [](CSerialPort& port, PtyPair&) {
             char bytes[4];
             char* buffer = bytes;
             unsigned int length = 4;
             port.Read(buffer, length, 20);
             EXPECT_EQ(0u, length);
         }},
        {"lost",
         [](CSerialPort& port, PtyPair& pty) {
             // Only the terminal hangs up here; the fake driver and the timer file still answer,
             // so a restore is expected even from a lost port.
             pty.CloseMaster();
             char bytes[4];
             char* buffer = bytes;
             unsigned int length = 4;
             port.Read(buffer, length, 1000);
             EXPECT_TRUE(port.PortLost());
         }},
        {"stop",
         [](CSerialPort& port, PtyPair&) {
             LinkStop stop;
             port.SetStop(&stop);
             stop.Raise();
             char bytes[4];
             char* buffer = bytes;
             unsigned int length = 4;
             port.Read(buffer, length, 5000);
             EXPECT_EQ(0u, length);
             // stop is local to this function while the port lives on to the Disconnect in the
             // loop, so the port must let go of it first.
             port.SetStop(nullptr);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new pseudo-terminal for each case, since "lost" closes its master; the device link is
        // then pointed at the new slave.
        PtyPair pty;
        fs::remove(DevicePath());
        fs::create_symlink(pty.SlavePath(), DevicePath());
        auto port = Port();
        ASSERT_EQ(0, port->Connect());
        EXPECT_EQ(ASYNC_LOW_LATENCY, m_driver.flags);
        EXPECT_EQ("1", TimerText());
        c.end(*port, pty);
        port->Disconnect();
        EXPECT_EQ(0, m_driver.flags);
        EXPECT_EQ("16", TimerText());
    }
}

TEST_F(LowLatency, APortThatIsGoneHasNothingToRestore)
{
    Timer("16");
    auto port = Port();
    ASSERT_EQ(0, port->Connect());
    // Unplugged: the driver answers EIO and the device's attributes go.
    m_pty.CloseMaster();
    // Changed only after Connect, so the open has already lowered both values and the close does
    // have something it could try to restore.
    m_driver.getError = EIO;
    fs::remove(TimerFile());
    char bytes[4];
    char* buffer = bytes;
    unsigned int length = 4;
    port->Read(buffer, length, 1000);
    EXPECT_TRUE(port->PortLost());
    EXPECT_EQ(0, port->Disconnect());
    // setError is still 0, so a restoring Set would succeed and be counted; one call shows that
    // the close made none.
    EXPECT_EQ(1, m_driver.sets); // the open's only
    // The folder is still there, so a write that creates missing files would leave one behind.
    EXPECT_FALSE(fs::exists(TimerFile())); // no file made where the attribute was
}

TEST_F(LowLatency, OffTouchesNothing)
{
    Timer("16");
    auto port = Port(false);
    ASSERT_EQ(0, port->Connect());
    EXPECT_EQ("16", TimerText());
    // The second argument is the option that the report names in brackets as the reason.
    EXPECT_EQ("latency: off (--no-low-latency)",
              LowLatencyReport(port->LowLatency(), "--no-low-latency"));
    ExpectTransferWorks(*port, m_pty);
    port->Disconnect();
    // Not even a Get is allowed when the setting is off.
    EXPECT_EQ(0, m_driver.gets + m_driver.sets);
    EXPECT_EQ("16", TimerText());
}

TEST(LowLatencyOnAPseudoTerminal, TheDriverRefusesAndTheLinkWorks)
{
    // With an empty tree no latency_timer can be found, so the report speaks of the flag alone.
    TempDir emptySysfs;
    const ScopedEnv sysfs("MIROLAN_SYSFS_ROOT", emptySysfs.Path().c_str());
    PtyPair pty;
    CSerialPort port(wxString(pty.SlavePath()), new ctb::SerialPort_DCS);
    ASSERT_EQ(0, port.Connect());
    // No FakeDriver is passed in, so ENOTTY is the pseudo-terminal's own answer.
    EXPECT_EQ(ENOTTY, port.LowLatency().flagError);
    EXPECT_EQ("latency: the driver does not take ASYNC_LOW_LATENCY (a pseudo-terminal)",
              LowLatencyReport(port.LowLatency()));
    ExpectTransferWorks(port, pty);
    port.Disconnect();
    // Closed as before: the port opens again.
    EXPECT_EQ(0, port.Connect());
}

TEST(LatencyTimerFile, IsFoundByTheTerminalsNameOrTheNodeALinkLeadsTo)
{
    TempDir root;
    const std::string sys = root.Path() + "/sys";
    const ScopedEnv sysfs("MIROLAN_SYSFS_ROOT", sys.c_str());
    const std::string timer = sys + "/class/tty/ttyUSB3/device/latency_timer";
    fs::create_directories(fs::path(timer).parent_path());
    std::ofstream(timer) << "16\n";
    fs::create_directories(sys + "/class/tty/ttyS0/device"); // a UART: no latency_timer
    const std::string dev = root.Path() + "/dev";
    fs::create_directories(dev + "/serial/by-id");
    std::ofstream(dev + "/ttyUSB3").put('\n');
    std::ofstream(dev + "/ttyS0").put('\n');
    // A relative target is resolved from the link's own folder: two levels up from serial/by-id is
    // dev, where ttyUSB3 lies.
    fs::create_symlink("../../ttyUSB3", dev + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0");
    fs::create_symlink("ttyUSB3", dev + "/mirolan-A1");
    const struct
    {
        std::string path;
        // Empty when the device has no latency_timer.
        std::string file;
    } cases[] = {
        {dev + "/ttyUSB3", timer},
        {dev + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0", timer},
        {dev + "/mirolan-A1", timer},
        {dev + "/ttyS0", ""},
        {dev + "/ttyUSB7", ""}, // not there
        {"/dev/null", ""},
    };
    // ttyUSB3 is found by its own name, while mirolan-A1 has no entry under class/tty and is found
    // only through the node its link leads to.
    for (const auto& c : cases)
        EXPECT_EQ(c.file, ctb::LatencyTimerFileOf(c.path)) << c.path;
}
