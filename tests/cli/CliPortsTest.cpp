// "ports": each of COM1 to COM16 with its device and whether it can be used.
#include "tests/cli/CliRun.h"
#include "tests/support/ScopedEnv.h"

#include "link/ctb/SerialPort.h"
#include "link/ctb/UucpLock.h"
#include "tests/link/LockFiles.h"
#include "tests/support/FakeSysfs.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TcpListener.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

namespace
{
// "COM2   /dev/pts/3 (MIROLAN_COM2)   present" read as its words.
std::vector<std::string> Words(const std::string& line)
{
    // Splits on any run of blanks, so the tests do not depend on how wide the columns are padded.
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

TEST(CliPorts, ShowsEachPortsDeviceAndState)
{
    TempHome home;
    TempDir work;
    PtyPair free, held;
    ctb::SerialPort holder;
    // Holds one terminal open for the whole test, so the program has to find it in use.
    ASSERT_GE(holder.Open(held.SlavePath().c_str()), 0);

    std::map<std::string, std::string> env;
    // Points all sixteen numbers at paths in an empty temporary folder, so no real port of the
    // machine can change the result. The two assignments below then replace COM2 and COM12.
    for (int n = 1; n <= 16; ++n)
        env[ComVariable(n)] = work.Path() + "/tty" + std::to_string(n);
    env["MIROLAN_COM2"] = free.SlavePath();
    env["MIROLAN_COM12"] = held.SlavePath();

    // A made-up device tree, so the list after the table does not depend on the machine either.
    FakeSysfs tree;
    env["MIROLAN_SYSFS_ROOT"] = tree.Sys();
    env["MIROLAN_DEV_ROOT"] = tree.Dev();

    const CliResult r = RunCli({"ports"}, env);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    // Sixteen rows and the blank line after them. The indexing below needs at least these 17.
    ASSERT_GE(lines.size(), 17u) << r.out;
    EXPECT_EQ("", lines[16]) << "the COM table, then the devices";
    // The table has no heading row, so COMn stands at index n - 1.
    const auto expected = [&](int n, const std::string& device, const char* state) {
        const std::string port = "COM" + std::to_string(n);
        return std::vector<std::string>{port, device, "(MIROLAN_" + port + ")", state};
    };
    EXPECT_EQ(Words(lines[1]), expected(2, free.SlavePath(), "present"));
    EXPECT_EQ(Words(lines[11]), expected(12, held.SlavePath(), "busy"));
    EXPECT_EQ(Words(lines[0]), expected(1, work.Path() + "/tty1", "absent"));
    EXPECT_EQ(Words(lines[15]), expected(16, work.Path() + "/tty16", "absent"));

    // The probe left the free port free.
    ctb::SerialPort after;
    // Opening a port that is held would fail, as the busy state of COM12 shows, so success here
    // means the probe let go of it.
    EXPECT_GE(after.Open(free.SlavePath().c_str()), 0);
}
// A COM pointed at a serial device server: its URL where a device path stands, present while
// something takes connections there.
TEST(CliPorts, ShowsAComOnAServerPresentWhileItListens)
{
    TempHome home;
    // Closing the second listener leaves a well-formed URL on which nothing accepts connections
    // any more. The two cases differ in that alone.
    TcpListener listening, closed;
    closed.Close();
    const std::pair<const TcpListener*, const char*> cases[] = {{&listening, "present"},
                                                                {&closed, "absent"}};
    for (const auto& [server, state] : cases)
    {
        SCOPED_TRACE(state);
        const std::map<std::string, std::string> env{{"MIROLAN_COM3", server->Url()}};
        const CliResult text = RunCli({"ports"}, env);
        EXPECT_EQ(text.status, 0) << text.err;
        const std::vector<std::string> lines = Lines(text.out);
        ASSERT_GE(lines.size(), 3u) << text.out;
        EXPECT_EQ(Words(lines[2]),
                  (std::vector<std::string>{"COM3", server->Url(), "(MIROLAN_COM3)", state}));

        const CliResult json = RunCli({"ports", "--json"}, env);
        EXPECT_EQ(json.status, 0) << json.err;
        const nlohmann::json document = nlohmann::json::parse(json.out);
        // Compares the whole object, so a missing or additional key fails as well as a wrong
        // value.
        EXPECT_EQ(document["ports"][2], nlohmann::json({{"port", "COM3"},
                                                        {"device", server->Url()},
                                                        {"source", "MIROLAN_COM3"},
                                                        {"state", state}}));
    }
}

// Every serial device of the machine, what sysfs knows of it and the COM numbers standing for it.
TEST(CliPorts, ListsTheMachinesSerialDevicesAsTextAndJson)
{
    TempHome home;
    FakeSysfs tree;
    // COM3 is given through the by-id link, not the device node. The program must follow the link
    // to see that it stands for ttyUSB0.
    const std::string byId = tree.Dev() + "/serial/by-id/" + FakeSysfs::kFtdiLink;
    std::map<std::string, std::string> env{{"MIROLAN_SYSFS_ROOT", tree.Sys()},
                                           {"MIROLAN_DEV_ROOT", tree.Dev()},
                                           {"MIROLAN_COM3", byId}};

    const CliResult text = RunCli({"ports"}, env);
    EXPECT_EQ(text.status, 0) << text.err;
    const std::vector<std::string> lines = Lines(text.out);
    // Sixteen COM rows, a blank line, the heading, and four lines for three devices: the FTDI
    // adapter takes a second line for its by-id link.
    ASSERT_EQ(lines.size(), 16u + 1 + 1 + 4) << text.out;
    EXPECT_EQ("Serial devices:", lines[17]);
    // Only COM3 is set in env, so COM5 here, and COM9 and COM1 below, come from the program's own
    // numbering. A device lists every number that leads to it.
    EXPECT_EQ("  " + tree.Dev() + "/ttyUSB0  usb 0403:6001  FTDI FT232R USB UART  serial A10K1234  = "
              "COM3, COM5",
              lines[18]);
    EXPECT_EQ("      " + byId, lines[19]);
    EXPECT_EQ("  " + tree.Dev() + "/ttyACM0  usb 2341:0043  Arduino (www.arduino.cc) Uno  = COM9",
              lines[20]);
    // A port that is not on USB has no ids, product or serial number to show, only its path and
    // number.
    EXPECT_EQ("  " + tree.Dev() + "/ttyS0  = COM1", lines[21]);

    const CliResult json = RunCli({"ports", "--json"}, env);
    EXPECT_EQ(json.status, 0) << json.err;
    const nlohmann::json document = nlohmann::json::parse(json.out);
    ASSERT_EQ(document["ports"].size(), 16u) << json.out;
    // The state is taken from the answer itself, so any value passes; the device and where it came
    // from are what is checked.
    EXPECT_EQ(document["ports"][2],
              nlohmann::json({{"port", "COM3"}, {"device", byId}, {"source", "MIROLAN_COM3"},
                              {"state", document["ports"][2]["state"]}}));
    const nlohmann::json& devices = document["devices"];
    ASSERT_EQ(devices.size(), 3u) << json.out;
    EXPECT_EQ(devices[0]["name"], "ttyUSB0");
    EXPECT_EQ(devices[0]["vendor_id"], "0403");
    EXPECT_EQ(devices[0]["serial"], "A10K1234");
    // An array, since a device may have more than one link.
    EXPECT_EQ(devices[0]["by_id"], nlohmann::json::array({byId}));
    EXPECT_EQ(devices[0]["ports"], nlohmann::json::array({"COM3", "COM5"}));
    EXPECT_EQ(devices[2]["ports"], nlohmann::json::array({"COM1"}));

    // --port takes the bare names.
    for (const char* port : {"ttyUSB0", FakeSysfs::kFtdiLink})
    {
        // Listing may still fail on these devices, so any status but 2 is accepted. The short
        // order time-out keeps the wait for an answer brief.
        const CliResult list = RunCli({"list", "--port", port, "--order-timeout", "20"}, env);
        EXPECT_NE(list.status, 2) << port << ": " << list.err;
    }
}
// A port claimed by another program's lock file is busy while that program lives.
TEST(CliPorts, ShowsAPortLockedByALiveProgramAsBusy)
{
    TempHome home;
    TempDir locks;
    // Neither terminal is opened by anyone, so a busy state can come only from the lock files.
    PtyPair held, stale;
    // Must stay alive until the program has run, because its process id is what makes the first
    // lock count.
    SleepingChild holder;
    WriteLock(locks.Path() + "/" + ctb::UucpLockName(held.SlavePath()), TextLock(holder.Pid()));
    // The same kind of lock file, but with the id of a process that no longer exists.
    WriteLock(locks.Path() + "/" + ctb::UucpLockName(stale.SlavePath()), TextLock(DeadPid()));
    const std::map<std::string, std::string> env{{"MIROLAN_LOCK_DIR", locks.Path()},
                                                 {"MIROLAN_COM2", held.SlavePath()},
                                                 {"MIROLAN_COM3", stale.SlavePath()}};
    const CliResult r = RunCli({"ports"}, env);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_GE(lines.size(), 3u) << r.out;
    EXPECT_EQ(Words(lines[1]).back(), "busy") << lines[1];
    // The lock left by the dead process does not count, so the port is shown as usable.
    EXPECT_EQ(Words(lines[2]).back(), "present") << lines[2];
}
} // namespace
