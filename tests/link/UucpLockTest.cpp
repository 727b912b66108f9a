// Lock files of other programs: a live holder makes a port busy, a stale one is ignored.
#include "link/PortProbe.h"
#include "link/PortSurvey.h"
#include "link/ctb/SerialPort.h"
#include "link/ctb/UucpLock.h"
#include "tests/link/LockFiles.h"
#include "tests/support/PtyPair.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>

namespace
{
TEST(UucpLock, NamesTheRealDeviceBelowDev)
{
    TempDir links;
    const std::string link = links.Path() + "/usb-FTDI_1234-if00-port0";
    ASSERT_EQ(::symlink("/dev/null", link.c_str()), 0);
    const std::pair<std::string, std::string> cases[] = {
        {"/dev/ttyUSB0", "LCK..ttyUSB0"},
        {"/dev/pts/3", "LCK..pts_3"},   // below /dev: each '/' becomes '_'
        {link, "LCK..null"},            // a by-id link locks what it points at
        {"/tmp/sim/tty5", "LCK..tty5"}, // outside /dev: the base name
    };
    for (const auto& [device, name] : cases)
        EXPECT_EQ(ctb::UucpLockName(device), name) << device;
}

TEST(UucpLock, OnlyALiveHolderOtherThanUsMakesThePortBusy)
{
    TempDir locks;
    const ScopedEnv env("MIROLAN_LOCK_DIR", locks.Path().c_str());
    PtyPair pty;
    const std::string lock = locks.Path() + "/" + ctb::UucpLockName(pty.SlavePath());
    SleepingChild holder;
    const std::string busy = "in use by process " + std::to_string(holder.Pid()) + " (sleep)";

    struct Case
    {
        const char* what;
        std::optional<std::string> content; // nothing: no lock file
        const char* detail;                 // null: the port opens
    };
    const Case cases[] = {
        {"text, live", TextLock(holder.Pid()), busy.c_str()},
        {"text without padding", std::to_string(holder.Pid()), busy.c_str()},
        {"binary, live", BinaryLock(holder.Pid()), busy.c_str()},
        {"text, dead", TextLock(DeadPid()), nullptr},
        {"binary, dead", BinaryLock(DeadPid()), nullptr},
        {"ours", TextLock(::getpid()), nullptr},
        {"pid 0", TextLock(0), nullptr},
        {"garbage", std::string("minicom\n"), nullptr},
        {"empty", std::string(), nullptr},
        {"none", std::nullopt, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ::unlink(lock.c_str());
        if (c.content)
            WriteLock(lock, *c.content);
        ctb::SerialPort port;
        const int opened = port.Open(pty.SlavePath().c_str());
        if (c.detail)
        {
            EXPECT_EQ(opened, -1);
            EXPECT_EQ(port.LastOpenError(), ctb::OpenError::Busy);
            EXPECT_EQ(port.LastOpenDetail(), c.detail);
        }
        else
        {
            EXPECT_EQ(opened, 0);
            EXPECT_EQ(port.LastOpenDetail(), "");
        }
        // Not ours: a stale lock is left where it is.
        struct stat st;
        EXPECT_EQ(::stat(lock.c_str(), &st) == 0, c.content.has_value());
    }
}
// The window's port list and the survey behind mirolan-cli ports both see the lock.
TEST(UucpLock, TheProbeAndTheSurveySeeALockedPortAsBusy)
{
    TempHome home;
    TempDir locks;
    PtyPair held;
    SleepingChild holder;
    WriteLock(locks.Path() + "/" + ctb::UucpLockName(held.SlavePath()), TextLock(holder.Pid()));
    const ScopedEnv env({{"MIROLAN_LOCK_DIR", locks.Path()}, {"MIROLAN_COM2", held.SlavePath()}});

    PortProbe probe({held.SlavePath()});
    ASSERT_TRUE(probe.WaitUntil(PortProbe::Clock::now() + std::chrono::seconds(5)));
    EXPECT_EQ(probe.Answers()[0], ctb::OpenError::Busy);
    const std::vector<ComPortState> states = SurveyComPorts();
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states[1].error, ctb::OpenError::Busy);
}
} // namespace
